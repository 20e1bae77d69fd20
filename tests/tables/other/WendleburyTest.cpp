// Wendlebury (6, System 11): the sound board's replies and sequences, the music paused at 170 and
// resumed at 167, commands swallowed while players are added, the goal windows of sound commands,
// solenoid 14's goal, the camera hand-over, the walls around the holders and the effect sound.

#include "OtherRig.h"

#include "boards/Sys11Board.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "support/tables/RomTableSmoke.h"
#include "tables/TableClasses.h"
#include "tables/other/Wendlebury.h"

#include <vector>

namespace wendlebury_test {

// Drives the Wendlebury class by calling its sound filter, solenoid and game-over entry points
// directly, then checks the countdowns, goal progress and flags they leave behind. Delayed effects
// are stepped with Frames, so each limit is checked to the exact update. Much of the state is
// global (gWendlebury, the sound channels, the sound history), so a test sets the values it
// depends on just before the call that reads them.
class WendleburyTest : public other_rig::OtherRigTest<CPBTableWendlebury> {
protected:
    // Replaces the whole history, so commands from earlier steps can't satisfy or block a rule
    // that looks back through it.
    static void History(std::initializer_list<int> commands) {
        Emu_ClearSoundHistory();
        int i = 0;
        for (int c : commands) Emu_SoundHistory.Commands[i++] = c;
        Emu_SoundHistory.Count = i;
    }
};

TEST_F(WendleburyTest, TheReplyToCommandsTwelveToSixteenWaitsByTheMachinesRam) {
    Play();
    struct Case {
        int command;
        uint8_t ram;
        int updates;
    };
    // Command 12 appears with two RAM bytes and gives 53 and 55 updates, so the wait depends on
    // the byte at 0x0012 as well as on the command.
    const Case cases[] = {{12, 0x07, 53}, {12, 0x03, 55}, {16, 0x1F, 149}, {14, 0xE0, 94}};
    for (const Case& c : cases) {
        Sys11_Board.Memory[0x0012] = c.ram;
        EXPECT_EQ(mTable->FilterSoundCommand(c.command), c.command);
        EXPECT_EQ(gWendlebury.replyCountdown, c.updates) << c.command << "/" << int(c.ram);
    }
    // 0xAA is a marker: it must survive the first update (2 to 1) and be overwritten only when the
    // countdown reaches 0.
    Sys11_SoundReply = 0xAA;
    gWendlebury.replyCountdown = 2;
    Frames(1);
    EXPECT_EQ(gWendlebury.replyCountdown, 1);
    EXPECT_EQ(Sys11_SoundReply, 0xAA);
    Frames(1);
    EXPECT_EQ(gWendlebury.replyCountdown, 0);
    EXPECT_EQ(Sys11_SoundReply, 0) << "the reply byte reached the machine";
}

TEST_F(WendleburyTest, MusicPausesAndResumesCommandsAreSwallowedAndTheSequencesPlay) {
    // Three players leave two to add. Commands 430 and 432 are swallowed for those two, so 431
    // passes.
    Play(3);
    EXPECT_EQ(mTable->mAddPlayersActive, 2);
    EXPECT_EQ(mTable->FilterSoundCommand(430), 0);
    EXPECT_EQ(mTable->FilterSoundCommand(432), 0);
    EXPECT_EQ(mTable->FilterSoundCommand(431), 431) << "no players left to add";
    Emu_SoundChannels[3].Command = 40;
    Emu_SoundChannels[3].Stopped = 0;
    EXPECT_EQ(mTable->FilterSoundCommand(170), 0);
    EXPECT_EQ(gWendlebury.savedMusic, 40);
    EXPECT_EQ(mTable->mGoalProgress[9], 300);
    EXPECT_EQ(mTable->mGoalProgress[5], 300);
    EXPECT_EQ(mTable->FilterSoundCommand(167), 167);
    History({277});
    EXPECT_EQ(mTable->FilterSoundCommand(3), 3);
    // 277 alone let command 3 through above; with 322 there as well it is swallowed.
    History({322, 5, 277});
    EXPECT_EQ(mTable->FilterSoundCommand(3), 0) << "both in the history";
    // 322 after the initials schedules the long sequence 180 updates on.
    gWendlebury.initialsSeen = 1;
    Emu_SoundChannels[3].Stopped = 1;
    EXPECT_EQ(mTable->FilterSoundCommand(322), 322);
    EXPECT_EQ(gWendlebury.initialsSeen, 0);
    EXPECT_EQ(gWendlebury.sequenceCountdown, 180);
    // While channel 3 plays 29 it waits for its end.
    gWendlebury.initialsSeen = 1;
    // Cleared by hand, because the 180 left by the case above would hide whether 322 started the
    // countdown too early.
    gWendlebury.sequenceCountdown = 0;
    Emu_SoundChannels[3].Stopped = 0;
    Emu_SoundChannels[3].Command = 29;
    mTable->FilterSoundCommand(322);
    EXPECT_EQ(gWendlebury.sequenceCountdown, 0);
    ASSERT_NE(Emu_SoundEndWatch.Callback, nullptr);
    // Calls the end watch directly in place of a real sample end; only then does the countdown
    // start.
    Emu_SoundEndWatch.Callback(29);
    EXPECT_EQ(gWendlebury.sequenceCountdown, 180);
    // The watch is global, so it is emptied to keep this callback out of later tests.
    Emu_SoundEndWatch = {};
}

TEST_F(WendleburyTest, SoundCommandsOpenTheDisplayWindowsAndSolenoidFourteenCountsWithout277) {
    Play();
    const std::vector<uint16_t> goal1 = {0x0039, 0x0877, 0x1873, 0x1873, 0x2500, 0x0000, 0x0873, 0x0877,
                                         0x086D, 0x086D, 0x0079, 0x1136, 0x083D, 0x0079, 0x1873, 0x086D};
    for (int after : {120, 121}) {
        ForgetGoals();
        Row({});
        mTable->OnSoundCommand(146);
        // The row is first seen on update number "after": 119 blank updates and one more make 120,
        // the last that counts.
        Frames(after - 1);
        Row(goal1);
        Frames(1);
        EXPECT_EQ(HasGoal(1), after == 120) << after;
    }
    Row({});
    mTable->OnSoundCommand(2);
    EXPECT_TRUE(HasGoal(3));
    History({277});
    mTable->OnSolenoid(14, 1);
    EXPECT_FALSE(HasGoal(4));
    History({12});
    // The state is 0 here, so the goal does not depend on the solenoid being switched on.
    mTable->OnSolenoid(14, 0);
    EXPECT_TRUE(HasGoal(4));
}

TEST_F(WendleburyTest, TheCameraFlagWaitsForOneBallAndSolenoidFiveHandsTheCameraBack) {
    Play();
    BallsInPlay(2);
    // mTwoBalls follows the ball count in the table's update, so a frame must run before the
    // command is sent.
    Frames(1);
    EXPECT_EQ(T()->mTwoBalls, 1);
    mTable->OnSoundCommand(166);
    EXPECT_EQ(T()->mCameraFlag, 0);
    EXPECT_EQ(mTable->mGoalProgress[2], 120) << "the window opens anyway";
    BallsInPlay(1);
    Frames(1);
    EXPECT_EQ(T()->mTwoBalls, 0);
    mTable->OnSoundCommand(387);
    EXPECT_EQ(T()->mCameraFlag, 1);
    BallsInPlay(0);
    mTable->OnSolenoid(5, 1);
    EXPECT_EQ(T()->mCameraFlag, 1) << "no ball active";
    BallsInPlay(1);
    mTable->OnSolenoid(5, 0);
    EXPECT_EQ(T()->mCameraFlag, 0);
    EXPECT_NE(TableClasses_Find("CPBTableWendlebury"), nullptr);
}

TEST_F(WendleburyTest, TheEffectSoundStopsAHundredMillisecondsAfterSolenoidThirteenOrAtTheGamesEnd) {
    Play();
    mTable->OnSolenoid(13, 1);
    EXPECT_EQ(T()->mEffectOn, 1);
    mTable->OnSolenoid(13, 0);
    EXPECT_EQ(T()->mEffectOffMs, 100);
    // A frame is 16 ms: six make 96 ms, short of the 100, and the seventh makes 112.
    Frames(6);
    EXPECT_EQ(T()->mEffectOn, 1);
    Frames(1);
    EXPECT_EQ(T()->mEffectOn, 0);
    mTable->OnSolenoid(13, 1);
    mTable->GameOver(1);
    EXPECT_EQ(T()->mEffectOn, 0);
}

} // namespace wendlebury_test
