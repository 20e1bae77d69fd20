// Norrvasset: a new game that waits for the turbo wheel, the light level, the tilt hold after a
// launch, the initials text, the goals; its wheel, race car, entry collision, sound triggers and
// hole on a fixture playfield.

#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectKit.h"
#include "table/CabinetButtons.h"
#include "tables/common/HoleSwirl.h"
#include "tables/common/SoundTriggers.h"
#include "tables/wpc/Norrvasset.h"
#include "tables/wpc/NorrvassetToys.h"

namespace norrvasset_test {

// Tests the table's rules on a scripted timeline and its toys on a fixture playfield. The turbo
// wheel links the two: its state decides whether a new game may start, and in the toy tests its
// pulses, angle and pockets decide what happens to a ball. Texts, pictures and memory values are
// queued for a frame and read by the next update, while switches, solenoids and sound commands act
// at once. Toy tests make their objects first, finish the field and then call the callbacks.
class NorrvassetTest : public rom_table_rig::RomRigTest<CPBTableNorrvasset> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
};

TEST_F(NorrvassetTest, ANewGameWaitsForTheWheelToStandStill) {
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    UseTimeline();
    EXPECT_FALSE(T()->WheelTurning()) << "no wheel";
    // A bare object with only a wheel state attached takes the place of the playfield toy, so the
    // test can set the wheel's speed directly.
    CPBUnique toy;
    auto* wheel = PBUnique_MakeState<NorrvassetWheelState>(&toy);
    ASSERT_NE(wheel, nullptr);
    T()->mTurboWheel = &toy;
    wheel->speed = 10.0f;
    gNumPlayers = 1;
    gGameMode = 1;
    // The call returns 1 even though the game is only put off. The waiting time and gGameStarted
    // tell the two cases apart.
    EXPECT_EQ(T()->StartNewGame(1), 1);
    EXPECT_EQ(T()->mStartDelayMs, 1000);
    EXPECT_EQ(gGameStarted, 0) << "not started now";
    T()->Update();
    // While the wheel turns, each update sets the wait back to 4000 and then takes off its own 16
    // ms.
    EXPECT_EQ(T()->mStartDelayMs, 4000 - 16);
    wheel->speed = 0.0f;
    wheel->drive = 0;
    // From 3984 ms, 248 updates of 16 leave 16, and the next one reaches 0.
    for (int i = 0; i < 248; ++i) T()->Update();
    EXPECT_GT(T()->mStartDelayMs, 0);
    T()->Update();
    EXPECT_EQ(T()->mStartDelayMs, 0) << "4000 ms after the wheel last turned";
    // A still wheel: the game starts at once, with its own start presses and the lights off.
    EXPECT_EQ(T()->StartNewGame(1), 1);
    EXPECT_EQ(T()->mStartDelayMs, 0);
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 30);
    EXPECT_EQ(gCabinetPresses.delayFrames, 1);
    EXPECT_EQ(gStartButtonHold, 50);
    EXPECT_EQ(T()->mLightLevel, 0.0f);
    // The table's pointer is cleared before the state is freed, because the toy is a local object
    // and the table outlives it.
    T()->mTurboWheel = nullptr;
    FreeUniqueState(&toy);
}

TEST_F(NorrvassetTest, TextSequencesAndTheTiltHold) {
    Play();
    struct Step {
        const char* text;
        int goal;
        bool recorded;
    };
    // Each inner list is one sequence of texts that starts with no goals. For goal 6, RACE COW may
    // repeat before the 50,000,000, but another text in between breaks the sequence.
    const std::vector<std::vector<Step>> cases = {
        {{"TURBO MULTXYZ", 4, true}},
        {{"CHECKERED FLAGS", 5, true}},
        {{"SKILL SHOT", 0, true}},
        {{"LITEUP WAVE", 3, false}, {"COMPLETED", 3, true}},
        {{"RACE COW", 6, false}, {"OTHER", 6, false}, {"50,000,000", 6, false}},
        {{"RACE COW", 6, false}, {"RACE COW", 6, false}, {"50,000,000", 6, true}},
    };
    for (const auto& steps : cases) {
        ForgetGoals();
        for (const Step& s : steps) {
            SCOPED_TRACE(s.text);
            Show(timeline.Frame(), s.text);
            Frames(1);
            EXPECT_EQ(HasGoal(s.goal), s.recorded);
        }
        // A blank ends each sequence, so the next one does not begin with the old text still
        // showing.
        Show(timeline.Frame(), "");
        Frames(1);
    }
    T()->LaunchBall(nullptr);
    EXPECT_EQ(T()->mLaunchTimer, 120);
    // TILT shows from the launch on but is held back for the 120 updates of the launch timer:
    // nothing after 119, and the flag is set two updates later.
    Show(timeline.Frame(), "TILT");
    Frames(119);
    EXPECT_EQ(gTilted, 0);
    Frames(2);
    EXPECT_EQ(gTilted, 1);
    Show(timeline.Frame(), "PIT RECORD");
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
}

TEST_F(NorrvassetTest, PicturesRamAndTheSoundGoal) {
    Play();
    // Each letter picks one picture and must record exactly one goal, since the whole mask is
    // compared.
    for (const auto& [which, goal] : {std::pair{'A', 2}, std::pair{'B', 1}, std::pair{'C', 9}}) {
        ForgetGoals();
        ShowPicture(timeline.Frame(), CPBTableNorrvasset::Picture(which));
        Frames(1);
        EXPECT_EQ(GoalMask(), 1u << goal) << which;
        // The display goes dark for one update, so the picture is gone before the goals are
        // forgotten for the next one.
        DarkDisplay(timeline.Frame());
        Frames(1);
    }
    ForgetGoals();
    timeline.Ram(timeline.Frame(), WpcAddressSpace, 0x8B0, {199});
    Frames(1);
    EXPECT_FALSE(HasGoal(7));
    // The value at 0x8B0 has to reach 200 for goal 7; 199 was refused just above.
    timeline.Ram(timeline.Frame(), WpcAddressSpace, 0x8B0, {200});
    timeline.Ram(timeline.Frame(), WpcAddressSpace, 0x8B3, {1});
    Frames(1);
    EXPECT_TRUE(HasGoal(7));
    EXPECT_TRUE(HasGoal(8));
    // Goal 1 by sound needs switch 61 after solenoid 2 last fired.
    ForgetGoals();
    T()->OnSoundCommand(2610);
    EXPECT_FALSE(HasGoal(1));
    T()->SetSwitch(61, 1);
    // The order matters: solenoid 2 after switch 61 cancels the chance, so 2941 records nothing.
    // Closing the switch once more opens it again for 2946.
    T()->OnSolenoid(2, 1);
    T()->OnSoundCommand(2941);
    EXPECT_FALSE(HasGoal(1)) << "the solenoid cancelled it";
    T()->SetSwitch(61, 1);
    T()->OnSoundCommand(2946);
    EXPECT_TRUE(HasGoal(1));
}

// The ball and voices are ready before each test. The voices are released before the base fixture
// is taken down, the reverse of the order they were made in.
class NorrvassetToysTest : public ext_toy_fixture::ExtToyTest<CPBTableNorrvasset> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        ball = BallInPlay();
        voices = std::make_unique<table_voices::TableVoices>();
    }
    void TearDown() override {
        voices.reset();
        ExtToyTest::TearDown();
    }
    // Top speed 80, opto window 10, tolerance 5, thrown along +y.
    CPBUnique* Wheel() {
        return Toy("TurboWheel", "CPBNorrvassetTurboWheelSetCB", {0, 0, 80, 10, 5, 0, 1, 0});
    }
    // The hook only collects pulses. The one update at the end uses them up, so each call to Drive
    // stands for a single update with that many pulses.
    static void Drive(CPBUnique* wheel, int pulses) {
        for (int i = 0; i < pulses; ++i) NorrvassetWheelDriveHook(1);
        wheel->onUpdate(wheel);
    }
    CPBBall* ball = nullptr;
    std::unique_ptr<table_voices::TableVoices> voices;
};

TEST_F(NorrvassetToysTest, PulsesAreSixteenthsOfTheTopSpeed) {
    CPBUnique* w = Wheel();
    field->Finish();
    auto* s = PBUnique_State<NorrvassetWheelState>(w);
    // Eight pulses are 8/16 of the top speed 80, so the speed is 40, and one update turns the
    // wheel by those 40 degrees.
    Drive(w, 8);
    EXPECT_FLOAT_EQ(s->speed, 40.0f);
    EXPECT_FLOAT_EQ(s->angle, 40.0f);
    EXPECT_EQ(s->soundLevel, 1);
    // Twenty pulses would give 100, but the speed is held at the top value of 80.
    Drive(w, 20);
    EXPECT_FLOAT_EQ(s->speed, 80.0f);
    EXPECT_EQ(s->soundLevel, 2);
    EXPECT_EQ(voices->effectVoice.mRepeatCount, -1);
    Drive(w, 0);
    EXPECT_EQ(s->speed, 0.0f) << "no pulses, no turn";
    EXPECT_EQ(s->soundLevel, 0);
    NorrvassetWheelDriveHook(2);
    EXPECT_EQ(s->drive, 0) << "solenoid 17 only";
}

TEST_F(NorrvassetToysTest, TheOptoAndThePocketSwitchReadTheAngle) {
    CPBUnique* w = Wheel();
    field->Finish();
    auto* s = PBUnique_State<NorrvassetWheelState>(w);
    struct Case {
        float prev, angle;
        bool optoOpen, pocketClosed;
    };
    s->ball[0] = ball; // the pocket at 90 degrees
    // The pocket at 90 degrees holds a ball, the others are empty; without an aligned pocket (or
    // one crossed since the last report) the switch reads closed.
    const Case cases[] = {{0, 5, true, false},    {80, 92, true, true},   {20, 50, false, true},
                          {60, 100, true, true},  {85, 95, true, true},   {250, 275, true, false},
                          {300, 20, true, false}, {120, 150, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // The previous angle is set along with the new one, because pockets crossed between the
        // two count as well as the one now aligned.
        s->prevAngle = c.prev;
        s->angle = c.angle;
        NorrvassetWheel_UpdateSwitches(s);
        EXPECT_EQ(Emu_GetSwitch(66) == 0, c.optoOpen);
        EXPECT_EQ(Emu_GetSwitch(63) == 1, c.pocketClosed);
    }
    // The ball was put into the pocket by pointer only, without being caught, so the pointer is
    // taken out again before the toy goes.
    s->ball[0] = nullptr;
}

TEST_F(NorrvassetToysTest, ABallRidesFromTheEntryAndIsThrownAtTheExit) {
    CPBUnique* w = Wheel();
    CPBUnique* entry = Toy("Entry", "CPBNorrvassetTurboWheelColSetCB");
    field->Finish();
    auto* s = PBUnique_State<NorrvassetWheelState>(w);
    ball->SetPosition(0, 100, 500);
    Touch(entry, ball);
    EXPECT_EQ(s->ball[0], nullptr) << "too high";
    ball->SetPosition(0, 100, 30);
    Touch(entry, ball);
    ASSERT_EQ(s->ball[0], ball);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    CPBBall* second = Ball();
    // The wheel has not turned yet, so the pocket at the entry is still the one holding the ball,
    // and the wheel answers 0.
    EXPECT_EQ(w->onActorEvent(w, nullptr), 0) << "the entry pocket is full";
    (void)second;
    Drive(w, 8); // 40 degrees: the ball rides
    const CVector3 at = PBActor_Position(ball->BallActor());
    // The ball rides on a circle of radius 100. Turned by 40 degrees from (0, 100), its x is 100 *
    // sin(40), about 64.28.
    EXPECT_NEAR(at.x, -100.0f * std::sin(-40.0f * 0.017453292f), 0.01f);
    Drive(w, 16); // 120: now entry 1 and exit 0
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    Drive(w, 16); // 80 an update throws the exit pocket's ball
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(s->ball[0], nullptr);
    // The ball leaves with the wheel's speed of 80, along the +y direction given in Wheel().
    EXPECT_FLOAT_EQ(ball->mVelocity.y, 80.0f);
    // After a game over a ball at the exit drains.
    s->ball[0] = ball;
    ball->SetHeld(1);
    w->onReset(w, 4);
    EXPECT_EQ(s->drainOnExit, 1u);
    s->angle = 40.0f;
    // The exit pocket is set by hand, so a single Drive carries the ball out. The ride above
    // needed one update to reach the exit and another to throw.
    s->exitPocket = 0;
    Drive(w, 16);
    EXPECT_EQ(s->ball[0], nullptr);
}

TEST_F(NorrvassetToysTest, TheCarCoastsDownAfterItsCoil) {
    CPBUnique* car = Toy("Car", "CPBNorrvassetRaceCarSetCB", {10, 0.5f});
    field->Finish();
    auto* s = PBUnique_State<NorrvassetCarState>(car);
    car->onSolenoid(car, 1, 20);
    Updates(car, 1);
    EXPECT_FLOAT_EQ(s->angle, 10.0f);
    EXPECT_EQ(voices->ambientVoice.mRepeatCount, -1);
    car->onSolenoid(car, 0, 20);
    EXPECT_EQ(s->soundOn, 0u);
    Updates(car, 1);
    // Once the coil is off, the speed of 10 is multiplied by 0.5, so the angle grows by 5 from 10
    // to 15.
    EXPECT_FLOAT_EQ(s->angle, 15.0f);
    Updates(car, 20);
    // Halving alone would still leave a tiny speed after 20 updates, so the exact 0 shows that a
    // small remainder is cut off.
    EXPECT_EQ(s->speed, 0.0f);
}

TEST_F(NorrvassetToysTest, ATriggerSoundsForItsDirectionOnceASecond) {
    CPBUnique* t = Toy("Trigger", "CPBNorrvassetSoundTriggerSetCB", {4});
    field->Finish();
    auto* s = PBUnique_State<DirectionalSoundTriggerState>(t);
    // A ball moving along -y must not start the hold-off; the same touch along +y sets it to 1000
    // ms.
    Touch(t, ball, {0, -5, 0});
    EXPECT_EQ(s->holdOff, 0);
    Touch(t, ball, {0, 5, 0});
    EXPECT_EQ(s->holdOff, 1000);
}

TEST_F(NorrvassetToysTest, TheHoleSwirlsOnlyInSingleBallPlay) {
    CPBUnique* hole = Toy("Hole", "CPBNorrvassetHoleSetCB", {10, 20, 0});
    field->Finish();
    auto* s = PBUnique_State<HoleSwirlState>(hole);
    s->catchChance = 101; // always
    Touch(hole, ball);
    ASSERT_EQ(s->heldBall, ball);
    EXPECT_EQ(s->radius, 6.0f);
    Updates(hole, 1);
    EXPECT_EQ(s->speed, 31.0f);
    // With the update before, this makes 57 updates, or 912 ms. At 56 it would be 896 ms, still
    // short of the 900 after which the ball is dropped.
    Updates(hole, 56);
    EXPECT_EQ(s->heldBall, nullptr) << "dropped after 900 ms";
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    // The hole is reset first, so nothing left from the first catch can be the reason why the
    // second ball is not held.
    HoleSwirl_OnReset(hole, 0);
    CPBBall* second = BallInPlay();
    Touch(hole, second);
    EXPECT_EQ(s->heldBall, nullptr) << "two balls in play";
}

} // namespace norrvasset_test
