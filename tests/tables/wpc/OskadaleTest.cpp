// Oskadale: the goals from the display text, lamps, switches, sound commands and the status line;
// the targets that count just after their lamp went out; the patched sound rows; the tracked ball;
// the heads-up lamp picture; the voices after a pause. Its visor on a fixture bank.

#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "emu/core/EmuHW.h"
#include "objects/CPBBall.h"
#include "objects/CPBObjectBank.h"
#include "tables/common/VisorToy.h"
#include "tables/wpc/Oskadale.h"

namespace oskadale_test {

// Checks goals, sound rows, camera, lamp picture and voices on a scripted timeline, and the visor
// on a fixture with a target bank. Goals that need several steps keep their place in mGoalProgress
// between updates, so the tests read that as well as the final result. Blank texts and ForgetGoals
// separate the cases of a loop. The visor test sets the bank's depth directly and reads the angle
// that the visor takes from it.
class OskadaleTest : public rom_table_rig::RomRigTest<CPBTableOskadale> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    void Blank() { Show(timeline.Frame(), ""); }
};

TEST_F(OskadaleTest, TheDiceGameCountsOnlyWhenTheWinIsFollowedByItsScore) {
    Play();
    for (const auto& [after, recorded] : {std::pair{"240,000,000", true}, std::pair{"THANK YOU", false}}) {
        SCOPED_TRACE(after);
        ForgetGoals();
        int f = timeline.Frame();
        Show(f, "DICE GAME WAGER");
        Show(f + 2, "YOU WIN");
        Show(f + 6, after);
        // Five updates read the frames f to f + 4, in three of which YOU WIN is showing. The
        // progress must stand at 2 and not grow with each of them.
        Frames(5);
        EXPECT_EQ(T()->mGoalProgress[5], 2) << "several frames of YOU WIN keep the step";
        // The two further updates reach f + 6, where the next text decides: a score records the
        // goal, anything else does not.
        Frames(2);
        EXPECT_EQ(HasGoal(5), recorded);
        EXPECT_EQ(T()->mGoalProgress[5], 0) << "the game starts over either way";
        Blank();
        Frames(1);
    }
}

TEST_F(OskadaleTest, ACasinoRunTotalOfAMilliardOnTheStatusLineCounts) {
    Play();
    for (const auto& [total, recorded] :
         {std::pair{"1,000,000,000", true}, std::pair{"999,999,990", false}}) {
        SCOPED_TRACE(total);
        ForgetGoals();
        const int f = timeline.Frame();
        Show(f, "CASINO RUN CHAMP");
        Frames(2);
        EXPECT_EQ(T()->mGoalProgress[8], 1);
        ShowAt(timeline.Frame(), uint16_t(EmuHW.StatusTextAddress), total, 29);
        // When the status line has an address of its own, the champion text must be blanked
        // separately. When both share 0x326 the total has already replaced it, and a blank would
        // wipe the total.
        if (EmuHW.StatusTextAddress != 0x326) Blank();
        Frames(1);
        EXPECT_EQ(HasGoal(8), recorded);
        EXPECT_EQ(T()->mGoalProgress[8], 0);
        Blank();
        Frames(1);
    }
}

TEST_F(OskadaleTest, ATargetCountsWhileItsLampIsLitAndFourHundredMsAfter) {
    Play();
    for (const auto& [darkMs, recorded] : {std::pair{0, true}, std::pair{300, true}, std::pair{500, false}}) {
        SCOPED_TRACE(darkMs);
        ForgetGoals();
        timeline.Lamp(timeline.Frame(), 16, true); // matrix lamp 17, target 43
        Frames(2);
        timeline.Lamp(timeline.Frame(), 16, false);
        // One update is always run so that the lamp going out is read even for 0 ms. At 16 ms a
        // frame, 300 ms becomes 1 + 18 = 19 updates and 500 ms becomes 1 + 31 = 32.
        Frames(1 + darkMs / gFrameTimeMs);
        T()->SetSwitch(43, 1);
        T()->SetSwitch(43, 0);
        EXPECT_EQ(HasGoal(1), recorded);
        // At 16 ms a frame these 30 updates last 480 ms, more than the 400 ms of grace, so the
        // lamp of this case cannot help the next.
        Frames(30);
    }
    ForgetGoals();
    T()->SetSwitch(41, 1);
    EXPECT_FALSE(HasGoal(1)) << "a target whose lamp never lit";
}

TEST_F(OskadaleTest, Lamp23HeldFor181FramesInARow) {
    Play();
    timeline.Lamp(timeline.Frame(), 22, true);
    // Lamp 23 has index 22. It goes dark for the single frame 100, which is enough to lose the 100
    // frames counted so far.
    timeline.Lamp(timeline.Frame() + 100, 22, false);
    timeline.Lamp(timeline.Frame() + 101, 22, true);
    // The first 101 updates cover the broken run. The 180 after them are one short of the needed
    // 181, which the next update completes.
    Frames(101 + 180);
    EXPECT_FALSE(HasGoal(4)) << "the dark frame started the count again";
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
}

TEST_F(OskadaleTest, TextSwitchAndSoundGoals) {
    struct Case {
        const char* text; // shown for one frame, or null
        int switchNumber; // closed first, or 0
        int command;      // passed through the filter, or 0
        int goal;
        bool recorded;
    };
    // The two MEGA OSKADALE rows stand side by side on purpose: the first closes switch 36 and
    // counts, the second does not. A window left open by the first would show up as a goal in the
    // second.
    const Case cases[] = {
        {"BONUS CASHED IN", 0, 0, 3, true}, {"WINNINGS DOUBLED", 0, 0, 2, true},
        {"FOUR OF A KIND", 0, 0, 6, true},  {nullptr, 57, 0, 0, true},
        {"MEGA OSKADALE", 36, 0, 9, true},  {"MEGA OSKADALE", 0, 0, 9, false},
        {nullptr, 0, 3119, 7, true},        {nullptr, 0, 3130, 4, true},
        {nullptr, 38, 0, 0, false},
    };
    Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.goal) + (c.text ? c.text : ""));
        ForgetGoals();
        if (c.switchNumber) T()->SetSwitch(c.switchNumber, 1);
        // The filter must return the command unchanged. Recording the goal is a side effect of
        // passing it through.
        if (c.command) { EXPECT_EQ(T()->FilterSoundCommand(c.command), c.command); }
        if (c.text) Show(timeline.Frame(), c.text);
        Frames(1);
        EXPECT_EQ(HasGoal(c.goal), c.recorded);
        // No goal besides the expected one may be recorded.
        EXPECT_EQ(GoalMask() & ~(1u << c.goal), 0u);
        if (c.switchNumber) T()->SetSwitch(c.switchNumber, 0);
        Blank();
        Frames(1);
    }
    // The MEGA window lasts 240 frames.
    ForgetGoals();
    T()->SetSwitch(36, 1);
    // After 240 updates the text is read in the 241st, just outside the window.
    Frames(240);
    Show(timeline.Frame(), "MEGA OSKADALE");
    Frames(1);
    EXPECT_FALSE(HasGoal(9));
}

TEST_F(OskadaleTest, SoundRowsPlayOnThreeChannelsAfterEveryReset) {
    Play();
    // The lambda returns a copy read afresh at each call, so it shows the table as it is now. A
    // change has to go through RomTable_SoundRow itself.
    auto row = [](int c) { return *RomTable_SoundRow(c); };
    EXPECT_EQ(row(106).Channel, 4);
    EXPECT_EQ(row(107).Channel, 5);
    // 107 and 108 repeat 106 on channels 5 and 6, so one sound is spread over three channels.
    EXPECT_EQ(row(107).DuplicateOf, 106);
    EXPECT_EQ(row(108).Channel, 6);
    EXPECT_EQ(row(108).DuplicateOf, 106);
    EXPECT_EQ(row(274).DuckPercent, 50);
    EXPECT_EQ(row(276).DuckPercent, 50) << "the repeats duck as their command does";
    EXPECT_EQ(row(1301).DuckPercent, 95);
    EXPECT_EQ(row(667).DuplicateOf, 666);
    EXPECT_EQ(row(667).DuckPercent, 100);
    EXPECT_EQ(row(1357).DuplicateOf, 1355);
    // The channel is changed by hand to show that the reset patches the row again.
    RomTable_SoundRow(107)->Channel = 1;
    T()->ResetObjects(2);
    EXPECT_EQ(row(107).Channel, 5);
}

TEST_F(OskadaleTest, TheCameraKeepsTheRememberedBallWhileOneIsHeld) {
    Play();
    for (int i = 0; i < T()->mBallCount; ++i) T()->mBalls[i]->mState = kPBBallNone;
    // The result is -2 with no ball, the index with one ball in play and -1 with two.
    EXPECT_EQ(T()->GetTrackedBall(), -2);
    T()->mBalls[0]->mState = kPBBallInPlay;
    EXPECT_EQ(T()->GetTrackedBall(), 0);
    T()->mBalls[1]->mState = kPBBallInPlay;
    EXPECT_EQ(T()->GetTrackedBall(), -1);
    T()->mBalls[0]->mState = kPBBallTrapping;
    T()->mBalls[1]->mState = kPBBallNone;
    // A ball held in a trap does not bring a new choice: the -1 remembered from two balls stays,
    // although only ball 0 is left.
    EXPECT_EQ(T()->GetTrackedBall(), -1) << "one held, the remembered -1";
}

TEST_F(OskadaleTest, TheHeadsUpLampPictureFollowsLamp63) {
    Play();
    std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
    auto picture = CPBTableOskadale::HudLampPicture(1920, 1080, 0, 0);
    EXPECT_EQ(picture.bitmap, 0x111B0033u);
    EXPECT_FLOAT_EQ(picture.size, 96.0f);
    // The picture touches the right edge: 1920 - 96 gives x 1824.
    EXPECT_FLOAT_EQ(picture.x, 1920.0f - 96.0f);
    EXPECT_FLOAT_EQ(picture.y, 0.0f);
    // Lamp 63 has index 62, which is bit 6 of byte 7.
    EMUIO.Lamps[62 / 8] |= 1 << (62 % 8);
    picture = CPBTableOskadale::HudLampPicture(1080, 3840, 0, 40);
    EXPECT_EQ(picture.bitmap, 0x111B0034u);
    // In both calls the size is a twentieth of the longer side: 96 of 1920 and 192 of 3840.
    EXPECT_FLOAT_EQ(picture.size, 192.0f);
    EXPECT_FLOAT_EQ(picture.y, 30.0f);
}

// The table once faded its voices out at a pause and never back.
TEST_F(OskadaleTest, BothVoicesComeBackAfterAPause) {
    Play();
    rom_table_rig::FadeVoices voices;
    T()->SetSoundActive(0);
    EXPECT_EQ(voices.effectVoice.mTargetVolume, 0.0f);
    EXPECT_EQ(voices.ambientVoice.mTargetVolume, 0.0f);
    T()->SetSoundActive(1);
    // The volumes are read after one update, not straight after the call that turns the sound on
    // again.
    Frames(1);
    EXPECT_FLOAT_EQ(voices.effectVoice.mTargetVolume, 0.8f);
    EXPECT_GT(voices.ambientVoice.mTargetVolume, 0.0f);
}

class OskadaleVisorTest : public ext_toy_fixture::ExtToyTest<CPBTableOskadale> {
protected:
    CPBObjectBank* Bank() {
        return dynamic_cast<CPBObjectBank*>(
            field->Make(physics_playfield::Def(PB_OBJECTTYPE_OBJBANK, "TargetBank")));
    }
};

TEST_F(OskadaleVisorTest, TheVisorTurnsWithTheBankAndKeepsItsPlaceBehindTheCoinDoor) {
    CPBObjectBank* bank = Bank();
    ASSERT_NE(bank, nullptr);
    bank->mTravel = 50.0f;
    bank->mDepth = 0.0f;
    CPBUnique* visor = Toy("Visor", "CPBOskadaleVisorSetCB", {30.0f});
    field->Finish();
    ASSERT_NE(PBUnique_State<VisorState>(visor), nullptr);
    const float base = PBUnique_State<VisorState>(visor)->baseRot.x;
    Updates(visor, 1);
    EXPECT_FLOAT_EQ(Rotation(visor).x, base) << "a bank at rest";
    bank->mDepth = 50.0f;
    Updates(visor, 1);
    // The angle follows depth / travel: 50 of 50 takes off the full 30 degrees, and 25 of 50
    // further down takes off 15.
    EXPECT_FLOAT_EQ(Rotation(visor).x, base - 30.0f) << "a bank at full travel";
    // The depth changes without an update, so the visor still stands at the old angle. With the
    // coin door screen shown, reset 0 must leave it there, while reset 5 moves it to the new
    // depth.
    bank->mDepth = 25.0f;
    gTableMenuLink.coinDoorScreenShown = [] { return 1; };
    visor->onReset(visor, 0);
    EXPECT_FLOAT_EQ(Rotation(visor).x, base - 30.0f);
    visor->onReset(visor, 5);
    EXPECT_FLOAT_EQ(Rotation(visor).x, base - 15.0f);
    // The menu link is global, so the callback is removed before another test can call it.
    gTableMenuLink.coinDoorScreenShown = nullptr;
}

TEST_F(OskadaleVisorTest, WithoutABankTheVisorStaysPut) {
    CPBUnique* visor = Toy("Visor", "CPBOskadaleVisorSetCB", {30.0f});
    field->Finish();
    // The angle is read after the field is finished and must survive the updates, as there is no
    // bank to follow.
    const float base = Rotation(visor).x;
    Updates(visor, 3);
    EXPECT_FLOAT_EQ(Rotation(visor).x, base);
}

} // namespace oskadale_test
