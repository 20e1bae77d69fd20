// Lindqvor: the goal windows opened by sound calls and closed by texts, pictures and a held lamp,
// the start sounds of added players, the channel-stop veto and the tracked ball.

#include "support/tables/RomTableRig.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundCommands.h"
#include "objects/CPBBall.h"
#include "tables/wpc/Lindqvor.h"

namespace lindqvor_test {

// The tests queue sounds, texts, pictures and a lamp on the rig's timeline, run the updates and
// compare the recorded goals. A sound call opens a window that a later text or picture has to
// meet, so the distance between the two frames matters as much as their content. The sound filter
// and the channel-stop hook are called directly, and their answers depend on counters and history
// kept from earlier calls. Channel 3 and the lamp are set outside the table and are put back at
// the end.
class LindqvorTest : public rom_table_rig::RomRigTest<CPBTableLindqvor> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    void Step(const char* text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
    // The machine's lamp 72 (through the board's lamp map) from the next update on.
    void Lamp72(bool on) {
        // The lambda copies the value because it runs later, inside the update, when this call has
        // long returned.
        timeline.At(timeline.Frame(), [on] { Emu_SetLamp(72, on ? 1 : 0); });
    }
    bool IsJingle(int command) {
        // The filter may pick one of these seven, so a test can ask for membership but not for a
        // fixed number.
        for (int c : {1324, 1100, 1202, 1271, 2002, 803, 1101})
            if (c == command) return true;
        return false;
    }
};

TEST_F(LindqvorTest, SoundCallsOpenWindowsThatTextsAndPicturesClose) {
    struct Case {
        int command;
        const char* text; // null: picture
        char picture;
        int music;
        // Updates between the sound call and the text or picture.
        int shownAfter;
        // One bit for each goal, so 1u << 5 stands for goal 5 alone.
        uint32_t goals;
    };
    // The window after command 20 is tried at both sides of its end: a text 239 updates later
    // counts, one 240 later does not. Command 199 takes a picture where 835 takes the text, and
    // the total after 2017 counts only while music plays.
    const Case cases[] = {
        {1042, "", 0, 0, 0, 1u << 0},
        {20, "QUICK DRAW!", 0, 0, 239, 1u << 1},
        {20, "QUICK DRAW!", 0, 0, 240, 0},
        {1966, "BAD GUY SHOT!", 0, 0, 10, 1u << 2},
        {1252, "", 0, 0, 0, 1u << 4},
        {835, "TARVE SAVED!", 0, 0, 10, 1u << 5},
        {199, "TARVE SAVED!", 0, 0, 10, 0}, // the picture is required
        {199, nullptr, 'A', 0, 59, 1u << 5},
        {2017, nullptr, 'C', 0, 5, 1u << 6},
        {2017, "500,000", 0, 3, 5, 1u << 6},
        {2017, "500,000", 0, 0, 5, 0}, // the music stopped
        {2027, "", 0, 0, 0, 1u << 7},
        {1308, "BALL ADDED", 0, 0, 5, 1u << 8},
        {68, "YOU WIN", 0, 0, 5, 1u << 9},
        {68, "TARVE SAVED!", 0, 0, 5, 1u << 5},
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ForgetGoals();
        Show(timeline.Frame(), "");
        DarkDisplay(timeline.Frame());
        SetChannel(3, c.music);
        // One frame later than the cleared display, so the old text and picture are gone before
        // the sound opens its window.
        const int call = timeline.Frame() + 1;
        timeline.Sound(call, c.command);
        if (c.text)
            Show(call + c.shownAfter, c.text);
        else
            ShowPicture(call + c.shownAfter, CPBTableLindqvor::Picture(c.picture));
        // Runs through the frame of the text: with shownAfter 239 that is the cleared frame, the
        // call and 239 more, 241 in all.
        Frames(2 + c.shownAfter);
        // Comparing the whole mask also catches a goal that was recorded by mistake.
        EXPECT_EQ(GoalMask(), c.goals);
    }
    SetChannel(3, 0);
}

TEST_F(LindqvorTest, GoalThreeFromCompletedAndItsPictureOrTheLampHeld) {
    Play();
    Step("COMPLETED");
    Step("");
    Frames(120); // the window runs out without the picture
    EXPECT_FALSE(HasGoal(3));
    EXPECT_EQ(T()->mCompletedSeen, 0);
    Step("COMPLETED"); // looked for again
    // This time the picture comes inside the window, which records the goal and clears
    // mCompletedSeen in the same update.
    ShowPicture(timeline.Frame(), CPBTableLindqvor::Picture('B'));
    Frames(1);
    EXPECT_EQ(T()->mCompletedSeen, 0);
    EXPECT_TRUE(HasGoal(3));
    ForgetGoals();
    DarkDisplay(timeline.Frame());
    Lamp72(true);
    // 200 and 300 lit updates together would be plenty, but the dark one between them restarts the
    // count; the goal needs 301 in a row.
    Frames(200);
    Lamp72(false);
    Frames(1);
    Lamp72(true);
    Frames(300);
    EXPECT_FALSE(HasGoal(3)) << "a dark update starts the count again";
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
    Lamp72(false);
    // The lamp change is only queued, so one more update is needed to really turn it off.
    Frames(1);
}

TEST_F(LindqvorTest, AddedPlayersStartSoundsAreSwallowedAndChannelSixKept) {
    Play(3);
    // Players 2 and 3 were added, giving 2 x 2 = 4 sounds to handle.
    ASSERT_EQ(T()->mAddPlayersActive, 4) << "two sounds per added player";
    // 0 refuses the stop: channel 6 keeps playing while added players' sounds are due, and other
    // channels may stop.
    EXPECT_EQ(LQVSoundStopHook(6), 0);
    EXPECT_EQ(LQVSoundStopHook(5), 1);
    EXPECT_EQ(LQVSoundStopHook(-1), 1);
    EXPECT_EQ(T()->FilterSoundCommand(857), 0);
    EXPECT_EQ(T()->FilterSoundCommand(858), 0);
    // The four calls from 857 to 292 use up the count of 4; three are swallowed, and 856 becomes
    // the one jingle.
    EXPECT_TRUE(IsJingle(T()->FilterSoundCommand(856)));
    EXPECT_EQ(T()->FilterSoundCommand(292), 0);
    EXPECT_EQ(T()->mAddPlayersActive, 0);
    // With the count at 0 the same command passes unchanged, and channel 6 may be stopped again.
    EXPECT_EQ(T()->FilterSoundCommand(857), 857);
    EXPECT_EQ(LQVSoundStopHook(6), 1);
    // The first start sound of a game is replaced once.
    EXPECT_TRUE(IsJingle(T()->FilterSoundCommand(2002)));
    EXPECT_EQ(T()->FilterSoundCommand(803), 803);
    // Arms the replacement of the first start sound again, as for a new game.
    T()->ResetGoalState();
    EXPECT_TRUE(IsJingle(T()->FilterSoundCommand(1271)));
    // 73 after 72 becomes 22; 990 ends the initials.
    Emu_SoundHistory = {};
    Emu_RecordSoundCmd(72);
    EXPECT_EQ(T()->FilterSoundCommand(73), 22);
    // 73 is changed only directly after 72; another command in the history leaves it as it is.
    Emu_RecordSoundCmd(5);
    EXPECT_EQ(T()->FilterSoundCommand(73), 73);
    EmuHW.MachineEnterInitials = 1;
    EXPECT_EQ(T()->FilterSoundCommand(990), 990);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
}

TEST_F(LindqvorTest, TheCameraFollowsOnlyALoneBallInPlay) {
    Play();
    for (int i = 0; i < T()->mBallCount; ++i) T()->mBalls[i]->mState = kPBBallNone;
    // -2 stands for no ball at all, and -1 below for more than one.
    EXPECT_EQ(T()->GetTrackedBall(), -2);
    T()->mBalls[1]->mState = kPBBallInPlay;
    EXPECT_EQ(T()->GetTrackedBall(), 1);
    T()->mBalls[2]->mState = kPBBallTrapping; // held in a lock
    EXPECT_EQ(T()->GetTrackedBall(), -1);
    T()->mForcedTrackedBall = 0;
    // A forced index wins over the balls' states: ball 0 is not even in play. -1 turns the forcing
    // off.
    EXPECT_EQ(T()->GetTrackedBall(), 0);
    T()->mForcedTrackedBall = -1;
}

} // namespace lindqvor_test
