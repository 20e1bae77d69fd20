// Kestrabel (28, System 11): the reply player of the music and of commands 7, 28, 212 and 213,
// the music duck, the game over seen in two stages, the goals of the sound-command windows, the
// colour and x-ray lamps of the solenoids, and the turntable, its post and the figure.

#include "OtherRig.h"

#include "boards/Sys11Board.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "objects/BallActors.h"
#include "objects/PBObjectKit.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableSmoke.h"
#include "tables/TableClasses.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Kestrabel.h"

#include <vector>

namespace kestrabel_test {

// Most tests set channel 3's music or a display row, send a command and count updates. The reply
// player, the duck and the end stage all keep their countdowns in the shared gKestrabel, so the
// number of Frames before each check matters exactly.
class KestrabelTest : public other_rig::OtherRigTest<CPBTableKestrabel> {
protected:
    // Changes one bit and keeps the others of its byte. Solenoid 26, for example, is bit 2 of byte
    // 3.
    static void Solenoid(int n, bool on) {
        if (on)
            EMUIO.Solenoids[n / 8] = uint8_t(EMUIO.Solenoids[n / 8] | (1u << (n % 8)));
        else
            EMUIO.Solenoids[n / 8] = uint8_t(EMUIO.Solenoids[n / 8] & ~(1u << (n % 8)));
    }
};

TEST_F(KestrabelTest, TheReplyPlayerSendsTheMusicsBytesAndPlaysThePendingCommand) {
    Play();
    // Command 24 while music 20 plays: dropped, 532 pending, nothing sent.
    SetChannel(3, 20);
    // A marker that the player does not send here. As long as it stands, no reply has gone out.
    Sys11_SoundReply = 0xAA;
    EXPECT_EQ(mTable->FilterSoundCommand(24), 0);
    // The pending command is the music's number plus 512: 20 gives 532, and 13 gives 525 below.
    EXPECT_EQ(gKestrabel.pendingCommand, 532);
    Frames(30);
    EXPECT_EQ(Sys11_SoundReply, 0xAA);
    EXPECT_EQ(gKestrabel.pendingCommand, 532) << "until a reply goes out";
    // Music 13: (47, 16) (137, 0) end; the pending command plays with the first reply.
    SetChannel(3, 13);
    EXPECT_EQ(mTable->FilterSoundCommand(24), 0);
    EXPECT_EQ(gKestrabel.pendingCommand, 525);
    // The first wait of music 13 is 47 updates, so 46 must leave the marker alone and the next one
    // sends 16.
    Frames(46);
    EXPECT_EQ(Sys11_SoundReply, 0xAA);
    Frames(1);
    EXPECT_EQ(Sys11_SoundReply, 16);
    // The reply and the pending command go out in the same update, and the pending slot is emptied
    // so the command plays once.
    EXPECT_EQ(gKestrabel.pendingCommand, 0);
    EXPECT_EQ(RomTable_NewestCommand(), 525);
    // The wait of the next pair is loaded as soon as the first byte is sent.
    EXPECT_EQ(gKestrabel.replyCountdown, 137);
    Frames(137);
    EXPECT_EQ(Sys11_SoundReply, 0);
    EXPECT_EQ(gKestrabel.sequence, nullptr) << "the end mark stops the player";
    // Stopped music: 24 is dropped and loads nothing.
    SetChannel(3, 0);
    EXPECT_EQ(mTable->FilterSoundCommand(24), 0);
    EXPECT_EQ(gKestrabel.sequence, nullptr);
}

TEST_F(KestrabelTest, CommandSevenLoopsItsBytesAndTwoTwelveCutsInAndDucksTheMusic) {
    Play();
    EXPECT_EQ(mTable->FilterSoundCommand(7), 7);
    const int bytes[] = {53, 54, 55, 56, 57, 58, 59};
    // Each wait comes before its byte: 53 goes out after 127 updates, 54 after 122 more, and so
    // on.
    const int waits[] = {127, 122, 101, 96, 73, 75, 75};
    for (int i = 0; i < 7; ++i) {
        Frames(waits[i]);
        EXPECT_EQ(Sys11_SoundReply, bytes[i]) << i;
    }
    // After the last byte the player waits 1800 updates, and the round then starts with 53 at
    // once.
    Frames(1799);
    EXPECT_EQ(Sys11_SoundReply, 59);
    Frames(1);
    EXPECT_EQ(Sys11_SoundReply, 53) << "the loop sends the first byte again";
    // The countdown holds the wait for 54. The opening wait of 127 belongs to the first round
    // only.
    EXPECT_EQ(gKestrabel.replyCountdown, 122);
    // 212 sends 64 on the next update, ducks channel 3 for 120 updates, then the sequence goes on.
    Frames(10);
    EXPECT_EQ(mTable->FilterSoundCommand(212), 212);
    Frames(1);
    EXPECT_EQ(Sys11_SoundReply, 64);
    // 64 takes the place of 54, which was due next. The countdown therefore already holds 101, the
    // wait for 55, and 54 is skipped in this round.
    EXPECT_EQ(gKestrabel.replyCountdown, 101) << "the sequence continues";
    Frames(101);
    EXPECT_EQ(Sys11_SoundReply, 55);
    // One update sent 64 and 101 more led to 55, so 120 - 102 = 18 are left of the duck.
    EXPECT_EQ(gKestrabel.duckCountdown, 18);
    Frames(18);
    EXPECT_EQ(gKestrabel.duckCountdown, 0);
    // 213 ducks for 180 updates; command 0 lifts the duck at once and is dropped.
    EXPECT_EQ(mTable->FilterSoundCommand(213), 213);
    // The byte is set inside the filter call. It goes out with a later update.
    EXPECT_EQ(gKestrabel.replyByte, 80);
    EXPECT_EQ(gKestrabel.duckCountdown, 180);
    // A result of 0 means that nothing is to be played, yet the command still has its effect on
    // the duck.
    EXPECT_EQ(mTable->FilterSoundCommand(0), 0);
    EXPECT_EQ(gKestrabel.duckCountdown, 0);
}

TEST_F(KestrabelTest, TheGameOverWaitsForTheGameEndStage) {
    const std::vector<uint16_t> over = {0,      0x0876, 0x2209, 0x083D, 0x0876, 0x0079, 0x086D, 0x2201,
                                        0,      0x086D, 0x0039, 0x003F, 0x1873, 0x0079, 0x086D};
    const std::vector<uint16_t> stage = {0x1400, 0x0009, 0x0009, 0, 0, 0x0536, 0x0877, 0x2201,
                                         0x0039, 0x0876, 0x0009, 0x0009};
    Play();
    // Cleared by hand so that a later 1 can come only from the steps of this test.
    EmuHW.MachineGameOver = 0;
    // Without an end stage, sound 5 must not end the game.
    mTable->OnSoundCommand(5);
    Row(over);
    Frames(2);
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "no stage yet";
    // Showing this row once is enough. The stage stays set when the game-over text replaces it.
    Row(stage);
    Frames(1);
    EXPECT_EQ(gKestrabel.endStage, 1);
    Row(over);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    // The stage's countdown with music 13 or 15, or sound 5 or 7, end the game too.
    struct Case {
        int music, updates, command;
        int over;
    };
    // Music 13 ends the game when all 240 updates have run, while 15 is stopped one short and 14
    // does not count. In the last case command 7 ends the game after a single update, with no
    // music playing.
    for (const Case& c : {Case{13, 240, 0, 1}, Case{15, 239, 0, 0}, Case{14, 240, 0, 0}, Case{0, 1, 7, 1}}) {
        StartGame();
        EmuHW.MachineGameOver = 0;
        // The game-over text from before must go, or it would end the game by itself once the
        // stage is set.
        Row({});
        SetChannel(3, c.music);
        // The stage and its countdown are written directly, so each case starts at a known count
        // of 240.
        gKestrabel.endStage = 1;
        gKestrabel.endStageCountdown = 240;
        Frames(c.updates);
        if (c.command) mTable->OnSoundCommand(c.command);
        EXPECT_EQ(EmuHW.MachineGameOver, c.over) << c.music << "/" << c.updates;
    }
    StartGame();
    Row({0, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0, 0x2209, 0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038,
         0x086D},
        1);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1) << "the attract text on row 1";
}

TEST_F(KestrabelTest, SoundCommandsOpenTheWindowsOfTheDisplayGoals) {
    Play();
    struct Case {
        int command, goal;
        std::vector<uint16_t> row0, row1;
    };
    // Each entry names the command that opens the window, the goal and the text that completes it.
    // An empty row1 means that row 0 is enough.
    const std::vector<Case> cases = {
        {235, 2, {0, 0, 0, 0, 0x0536, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136}, {}},
        {238, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0079, 0x5500, 0x2201, 0x1873, 0x0877}, {0x2A0F, 0x0877, 0x0038, 0x0038}},
        {84, 5, {0, 0, 0x001E, 0, 0, 0x0877, 0, 0, 0, 0, 0x0039, 0, 0, 0x1470}, {0, 0, 0x0873, 0, 0, 0x003F, 0, 0, 0, 0, 0x2201}},
        {199, 7, {0, 0, 0x1873, 0x0079, 0x0071, 0x0038, 0x0079, 0x5500, 0, 0x0006, 0x0840, 0x085B, 0x0840, 0x084F}, {}},
        {15, 8, {0, 0, 0, 0x083D, 0x0877, 0x4409, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136, 0x086D}, {}},
        {85, 9, {0, 0x001E, 0, 0, 0, 0, 0x0877, 0, 0, 0, 0x0039, 0, 0, 0x1470}, {0, 0x0873, 0, 0, 0, 0, 0x003F, 0, 0, 0, 0x2201}},
    };
    for (const Case& c : cases) {
        ForgetGoals();
        // The text stands before the command comes, which proves that the text without a window
        // records nothing.
        Row(c.row0);
        Row(c.row1, 1);
        Frames(1);
        EXPECT_FALSE(HasGoal(c.goal)) << c.goal << ": no window";
        mTable->OnSoundCommand(c.command);
        Frames(1);
        EXPECT_TRUE(HasGoal(c.goal)) << c.goal;
        // For goals on two rows the window is opened afresh with row 1 blank, so only the missing
        // row can be the reason for the failure.
        if (!c.row1.empty()) {
            // Row 0 alone does not do.
            ForgetGoals();
            Row({}, 1);
            mTable->OnSoundCommand(c.command);
            Frames(1);
            EXPECT_FALSE(HasGoal(c.goal)) << c.goal << ": row 1 missing";
        }
        // Blank both rows, or this case's text would still stand when the next goal is tried.
        Row({});
        Row({}, 1);
    }
    // The window closes after 240 updates.
    ForgetGoals();
    mTable->OnSoundCommand(235);
    // The rows are blank for the whole window. The text appears for update 241, one too late.
    Frames(240);
    Row({0, 0, 0, 0, 0x0536, 0x2209, 0x0038, 0x0038, 0x2209, 0x003F, 0x1136});
    Frames(1);
    EXPECT_FALSE(HasGoal(2));
    // Window 6 completes goal 4 too, with goal 4's own window closed.
    ForgetGoals();
    // Command 240 opens window 6. Goal 4 is recorded along with goal 6, although command 238 was
    // not sent after the goals were forgotten.
    mTable->OnSoundCommand(240);
    Row({0x086D, 0x0873, 0x0079, 0x0039, 0x2209, 0x0877, 0x0038});
    Frames(1);
    EXPECT_TRUE(HasGoal(6));
    EXPECT_TRUE(HasGoal(4));
    // Goals 0 and 3 need no window.
    Row({0, 0, 0, 0, 0x0536, 0, 0x5036, 0x0877, 0x2500, 0, 0x0039, 0x003F, 0x003F, 0x0038});
    // Neither the text nor command 69 needs an earlier command to open anything.
    mTable->OnSoundCommand(69);
    Frames(1);
    EXPECT_TRUE(HasGoal(0));
    EXPECT_TRUE(HasGoal(3));
}

TEST_F(KestrabelTest, TheColourFollowsSolenoidsTwentyFourToTwentySixAndTheXRayLampsThirtyOne) {
    Play(1, rom_table_smoke::SmokeToy("XRayLamps", ""));
    ASSERT_NE(T()->mXRayLamps, nullptr);
    struct Case {
        int solenoid, colour;
    };
    // The named solenoid and the higher ones up to 26 are on together: 26 alone gives 3, 25 with
    // 26 gives 2, and all three give 1. The lowest one that is on decides. The case of -1 turns
    // all three off.
    for (const Case& c : {Case{26, 3}, Case{25, 2}, Case{24, 1}, Case{-1, 0}}) {
        for (int s = 24; s <= 26; ++s) Solenoid(s, s >= c.solenoid && c.solenoid > 0);
        Frames(1);
        EXPECT_EQ(gKestrabel.appliedColour, c.colour) << c.solenoid;
    }
    Solenoid(31, true);
    Frames(1);
    // The lamps work in reverse: solenoid 31 on hides them, off shows them.
    EXPECT_FALSE(PBActor_IsVisible(T()->mXRayLamps));
    Solenoid(31, false);
    Frames(1);
    EXPECT_TRUE(PBActor_IsVisible(T()->mXRayLamps));
    EXPECT_NE(TableClasses_Find("CPBTableKestrabel"), nullptr);
}

class KestrabelToyTest : public ext_toy_fixture::ExtToyTest<CPBTableKestrabel> {
protected:
    // Solenoid 14 is bit 6 of byte 1. The whole byte is written, so solenoids 8 to 13 and 15 go
    // off as well.
    static void Solenoid14(bool on) { EMUIO.Solenoids[1] = on ? 0x40 : 0; }
};

TEST_F(KestrabelToyTest, TheMotorTurnsTheTableAndThePostFlingsBallsOutward) {
    CPBUnique* post = Toy("Post", kCBKestrabelTurnTablePost, {2.0f, 0.0f, 0.0f});
    CPBUnique* turntable = Toy("TurnTable", kCBKestrabelTurnTable, {5.0f, 0.5f}, "Post");
    // Toys are built singly here, so the test sets the table's pointer itself before it writes to
    // the motor port.
    table->mTurnTable = turntable;
    auto* s = PBUnique_State<KestrabelTurnTableState>(turntable);
    auto* p = PBUnique_State<KestrabelPostState>(post);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(p, nullptr);
    CPBBall* ball = BallInPlay();
    // Stopped: the post pushes nothing.
    ball->SetPosition(10.0f, 0.0f, 0.0f);
    Touch(post, ball);
    EXPECT_EQ(post->mPushVector.x, 0.0f);
    Kestrabel_MotorPort(0x80);
    EXPECT_EQ(p->motor, 1);
    // Only bit 7 runs the motor: 0x80 and 0xFF turn it on, and 0x7F, with every other bit set,
    // turns it off.
    Kestrabel_MotorPort(0xFF);
    EXPECT_EQ(p->motor, 1);
    // 73 x 5 = 365, which wraps to 5. The full step is added from the first update on, and the
    // linked post turns by the same angle.
    Updates(turntable, 73);
    EXPECT_FLOAT_EQ(s->angle, 5.0f) << "73 x 5 degrees wrap past 360";
    EXPECT_FLOAT_EQ(Rotation(post).z, Rotation(turntable).z);
    // The post faces along x: a ball ahead of it is pushed out, one behind it is not.
    struct Case {
        float x, y;
        float pushX;
    };
    for (const Case& c : {Case{10, 0, 2.0f}, Case{-10, 0, 0.0f}, Case{0, 10, 0.0f}}) {
        // The post has turned with the table, so it is set back to face along x before each touch.
        // Otherwise the expected pushes would be off by that angle.
        PBActor_TurnTo(post->GetActor(), {0, 0, 0});
        ball->SetPosition(c.x, c.y, 0.0f);
        Touch(post, ball);
        EXPECT_NEAR(post->mPushVector.x, c.pushX, 1e-4f) << c.x << "," << c.y;
    }
    Kestrabel_MotorPort(0x7F);
    EXPECT_EQ(p->motor, 0);
    Updates(turntable, 1);
    EXPECT_EQ(s->lastSpeed, 0.0f);
    Touch(post, ball);
    EXPECT_EQ(post->mPushVector.x, 0.0f);
}

// At 4 degrees an update the limit of 10 is reached in the third: 4, 8, then held at 10 instead of
// 12. Phase 0 tilts back, 1 is at the limit, 2 returns and 3 rests.
TEST_F(KestrabelToyTest, TheFigureReachesItsLimitBeforeItReturns) {
    CPBUnique* figure = Toy("Figure", kCBKestrabelCharacter, {4.0f, 10.0f});
    auto* s = PBUnique_State<KestrabelCharacterState>(figure);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->phase, 3);
    figure->onSolenoid(figure, 1, 0);
    Updates(figure, 1);
    figure->onSolenoid(figure, 0, 0); // released while still tilting back
    Updates(figure, 1);
    // The release came after the first update, but the tilt goes on until the limit.
    EXPECT_EQ(s->phase, 0);
    Updates(figure, 1);
    EXPECT_EQ(s->phase, 1);
    EXPECT_FLOAT_EQ(s->angle, -10.0f);
    Updates(figure, 1);
    EXPECT_EQ(s->phase, 2);
    // Three updates are enough to bring the angle from -10 back to 0, where it is held and the
    // figure rests.
    Updates(figure, 3);
    EXPECT_EQ(s->phase, 3);
    EXPECT_FLOAT_EQ(s->angle, 0.0f);
    Solenoid14(true);
    Updates(figure, 1);
    EXPECT_EQ(s->lamp->state, kPBLampOn);
    // Solenoid 14 is still on, so it is the reset itself that turns the lamp off.
    figure->onReset(figure, 2);
    EXPECT_EQ(s->lamp->state, kPBLampOff);
}

} // namespace kestrabel_test
