// Corvallen (51, System 11): the music filter (replacements, requests held while music 3 or 7
// plays and replayed at its end, commands 70 to 74 half a second late), the sound board's
// replies, the patched sound rows, the multiball flag, the goals of the display, the switch
// window and the held lamp, the lamp panel's lit digits and the teleport toy.

#include "OtherRig.h"

#include "boards/Sys11Board.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/TableClasses.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Corvallen.h"

#include <vector>

namespace corvallen_test {

class CorvallenTest : public other_rig::OtherRigTest<CPBTableCorvallen> {};

TEST_F(CorvallenTest, MusicCommandsFollowTheMusicPlaying) {
    Play();
    // The columns are the music on channel 3, the last request that passed, the command sent and
    // what the filter returns, where 0 means the command is dropped.
    struct Case {
        int music, lastRequest, command, played;
    };
    // The same command depends on both music and history: 65 over music 4 becomes 4, but is
    // dropped if the last request was 67. Over music 10 it becomes 7, and with no music it passes
    // as 65. Command 79 over music 78 turns into 512, a row that the table patches itself.
    const Case cases[] = {
        {4, 0, 65, 4},     {4, 67, 65, 0},   {67, 0, 65, 0},   {10, 0, 65, 7},    {0, 0, 65, 65},
        {9, 0, 66, 2},     {4, 0, 66, 66},   {15, 0, 69, 11},  {67, 0, 69, 69},   {78, 0, 79, 512},
        {1, 0, 66, 0},     {13, 0, 80, 0},   {8, 0, 77, 0},
        // Sound effects pass whatever music plays.
        {1, 0, 30, 30},    {3, 0, 12, 12},   {13, 0, 94 - 90, 4},
    };
    for (const Case& c : cases) {
        // The filter's memory is global, so it is emptied before the case's last request is put
        // in; in the other order the reset would wipe it.
        gCorvallen.Reset();
        gCorvallen.lastRequest = c.lastRequest;
        SetChannel(3, c.music);
        EXPECT_EQ(mTable->FilterSoundCommand(c.command), c.played) << c.music << "/" << c.command;
    }
    gCorvallen.Reset();
    SetChannel(3, 0);
    mTable->FilterSoundCommand(78);
    EXPECT_EQ(gCorvallen.lastRequest, 78);
    mTable->FilterSoundCommand(90);
    EXPECT_EQ(gCorvallen.lastRequest, 78) << "only 65 to 79 are music requests";
}

TEST_F(CorvallenTest, ARequestWhileMusicThreePlaysWaitsForItsEndAndCommandSeventyForHalfASecond) {
    Play();
    SetChannel(3, 0);
    // With no music playing the request passes and is remembered as the last one; the replay
    // further down depends on it.
    EXPECT_EQ(mTable->FilterSoundCommand(77), 77);
    SetChannel(3, 3);
    // A held request returns 0, is kept as pending, and sets the watch on the end of music 3.
    EXPECT_EQ(mTable->FilterSoundCommand(66), 0);
    EXPECT_EQ(gCorvallen.pendingRequest, 66);
    EXPECT_EQ(gCorvallen.replayArmed, 1);
    EXPECT_EQ(Emu_SoundEndWatch.Command, 3);
    // There is only one pending place: 68 overwrites 66.
    EXPECT_EQ(mTable->FilterSoundCommand(68), 0);
    EXPECT_EQ(gCorvallen.pendingRequest, 68);
    ASSERT_NE(Emu_SoundEndWatch.Callback, nullptr);
    // Calls the watch by hand, as if music 3 had ended. What is played is 77, the last request
    // that got through, and not the held 68; the callback also disarms the replay and empties the
    // pending place.
    Emu_SoundEndWatch.Callback(3);
    EXPECT_EQ(RomTable_NewestCommand(), 77) << "the last request that passed";
    EXPECT_EQ(gCorvallen.replayArmed, 0);
    EXPECT_EQ(gCorvallen.pendingRequest, 0);
    // Command 70: dropped now, played on its row's channel half a second later.
    SetChannel(3, 0);
    EXPECT_EQ(mTable->FilterSoundCommand(70), 0);
    EXPECT_EQ(gCorvallen.delayedCommand, 70);
    EXPECT_EQ(gCorvallen.delayedChannel, 1);
    Frames(1);
    EXPECT_EQ(gCorvallen.delayedCommand, 70) << "not yet";
    // Moves the start back by 0.51 seconds instead of running half a second of updates; the next
    // update finds the delay over, sends 70 and clears the delayed command.
    gCorvallen.delayStart -= 0.51;
    Frames(1);
    EXPECT_EQ(gCorvallen.delayedCommand, 0);
    EXPECT_EQ(RomTable_NewestCommand(), 70);
}

TEST_F(CorvallenTest, TheRowsArePatchedAndMusicOnChannelThreeStartsItsReplies) {
    // Row 512 takes its values from this row 9: its sample is the 0x0F7B0099 given here, with the
    // same channel 3 and loop -1. The rows are set before Play, ahead of the patching.
    sounds.SetRow(9, table_rig::RigSample(9), 0x0F7B0099, 3, -1);
    for (int c : {5, 6}) sounds.SetRow(c, table_rig::RigSample(c), 0, 3);
    Play();
    const EmuSoundCommand* row512 = RomTable_SoundRow(512);
    ASSERT_NE(row512, nullptr);
    EXPECT_EQ(row512->Sample, 0x0F7B0099u);
    EXPECT_EQ(row512->Channel, 3);
    EXPECT_EQ(row512->Loop, -1);
    EXPECT_EQ(RomTable_SoundRow(207)->DuckPercent, 20);
    struct Link {
        int command, next;
    };
    // The linked rows name the command that follows them, for example 1 goes on to 9.
    for (const Link& l : {Link{1, 9}, Link{12, 2}, Link{69, 11}, Link{74, 5}})
        EXPECT_EQ(RomTable_SoundRow(l.command)->NextCommand, l.next) << l.command;
    ASSERT_NE(T()->mReplies.Get(), nullptr);
    for (int c : {5, 6}) {
        // A mark other than 0, so a reply of 0 afterwards shows that the filter has written it.
        Sys11_SoundReply = 0xAA;
        // Empties the reply slots, so the key found in slot 3, the slot of music channel 3,
        // belongs to this command and not to the one before.
        T()->mReplies.Reset();
        EXPECT_EQ(mTable->FilterSoundCommand(c), c);
        EXPECT_EQ(T()->mReplies.Get()->mSlots[3].Key, c);
        EXPECT_EQ(T()->mReplies.Get()->mSlots[3].Value, 32u) << "both reply 32";
        EXPECT_EQ(Sys11_SoundReply, 0) << "a step pending: 0 at once";
    }
}

TEST_F(CorvallenTest, GoalsFromTheDisplayTheSwitchWindowAndTheHeldLamp) {
    Play();
    const std::vector<uint16_t> g2 = {0, 0x0876, 0x003E, 0x1873, 0x1873, 0x2500, 0, 0x003E,
                                      0x0873, 0, 0x2A0F, 0x003F, 0x1136, 0x003E, 0x086D};
    struct Case {
        int after;
        bool recorded;
    };
    // The update that reads the row counts too: after 119 updates the row is read in the 120th and
    // still counts, after 120 it is read in the 121st and does not.
    for (const Case& c : {Case{119, true}, Case{120, false}}) {
        ForgetGoals();
        mTable->SetSwitch(32, 1);
        mTable->SetSwitch(32, 0);
        Frames(c.after);
        Row(g2);
        Frames(1);
        EXPECT_EQ(HasGoal(2), c.recorded) << c.after;
        // Blanks the row, so the next case is not judged by codes still standing there.
        Row({});
    }
    ForgetGoals();
    // A single dark update throws away the 119 lit ones before it: the next 119 are not enough
    // either, and only the 120th in a row records the goal.
    SetLamp(23, true);
    Frames(119);
    SetLamp(23, false);
    Frames(1);
    SetLamp(23, true);
    Frames(119);
    EXPECT_FALSE(HasGoal(4));
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
    // Goal 8 needs its word on both rows; goal 5 its first 13 and 12 positions.
    const std::vector<uint16_t> g8 = {0, 0, 0, 0, 0x0536, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136};
    // The word on row 0 alone must not count; the same codes are then added on row 1.
    Row(g8);
    Frames(1);
    EXPECT_FALSE(HasGoal(8));
    Row(g8, 1);
    Frames(1);
    EXPECT_TRUE(HasGoal(8));
    // Row 0 carries two codes beyond its 13 compared positions and row 1 one beyond its 12, and
    // the goal is still recorded.
    Row({0, 0, 0x1470, 0x2500, 0x5036, 0x0877, 0x2500, 0, 0x0038, 0x003F, 0x003F, 0x0873, 0, 0x0079, 0x0079});
    Row({0, 0, 0, 0, 0, 0x0006, 0x003F, 0x80BF, 0x003F, 0x003F, 0x003F, 0, 0x0006}, 1);
    Frames(1);
    EXPECT_TRUE(HasGoal(5)) << "the positions after the word do not count";
}

TEST_F(CorvallenTest, TheMultiballFlagHoldsTheCameraUntilADrainLeavesTwoBalls) {
    balls = 3;
    Play();
    BallsInPlay(2);
    Frames(1);
    EXPECT_EQ(T()->mMultiball, 1);
    // During multiball no single ball is tracked, which is reported as -1.
    EXPECT_EQ(mTable->GetTrackedBall(), -1);
    mTable->mMultiballCameraDelay = 5;
    EXPECT_EQ(mTable->SetMultiballCameraDelay(1), mTable->mMultiballCameraDelayLength);
    EXPECT_EQ(mTable->mMultiballCameraDelay, 5);
    // A drain with three balls in play keeps the flag; the same call with two clears it.
    BallsInPlay(3);
    mTable->OnBallDrained(nullptr);
    EXPECT_EQ(T()->mMultiball, 1);
    BallsInPlay(2);
    mTable->OnBallDrained(nullptr);
    EXPECT_EQ(T()->mMultiball, 0);
    // The lamp panel's words light row 1's digits before the display is drawn.
    Row({0x003F, 0x1136, 0x0038, 0x2500, 0, 0x2A6D, 0x0006, 0x08E6, 0x086F, 0x086D, 0, 0x0039, 0x0877, 0x0038,
         0x0038});
    Row({0, 0x0006, 0x0840, 0x087F, 0x003F, 0x003F, 0x0840, 0x084F, 0x0866, 0x0007, 0x0840, 0x086D, 0x084F, 0x003F,
         0x003F},
        1);
    mTable->DrawHud();
    // Position 7 of row 1 held 0x084F and has every segment lit after DrawHud, while position 10
    // keeps its 0x0840. The first index is the position, the second the row.
    EXPECT_EQ(EMUIO.AlphaSegments[7][1], 0xFFFF);
    EXPECT_EQ(EMUIO.AlphaSegments[10][1], 0x0840);
    EXPECT_NE(TableClasses_Find("CPBTableCorvallen"), nullptr);
}

class CorvallenToyTest : public ext_toy_fixture::ExtToyTest<CPBTableCorvallen> {};

TEST_F(CorvallenToyTest, TheTeleportSendsTheBallOnFromItsTargetAtItsSpeed) {
    Toy("TeleportToPos", "", {}, nullptr, {100, 200, 30});
    // The first three numbers are the direction, the fourth the speed factor. The direction has
    // length 2 and is normalised first; otherwise the ball would leave at 15 instead of 7.5.
    CPBUnique* teleport = Toy("Teleport", kCBCorvallenTeleport, {0, 2, 0, 1.5f});
    CPBBall* ball = BallInPlay();
    // The velocity (3, 4, 0) has speed 5. Only this speed is carried over: the new direction is
    // the toy's, so x ends at 0.
    Touch(teleport, ball, {3, 4, 0});
    Updates(teleport, 1);
    const CVector3 at = ball->GetPosition();
    EXPECT_FLOAT_EQ(at.x, 100.0f);
    EXPECT_FLOAT_EQ(at.y, 200.0f);
    EXPECT_FLOAT_EQ(ball->GetVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(ball->GetVelocity().y, 7.5f) << "1.5 x the speed 5 along the normalised direction";
}

} // namespace corvallen_test
