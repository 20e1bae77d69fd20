// Inglevarre: the shaker motor and the rumble option, the game-over hold after a new game, the
// goals, the copied lamps, the tracked ball and the reply script; its heads, dozer, flipper catch,
// model lamps and machine hooks on a fixture playfield.

#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBFlipper.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBLamp.h"
#include "objects/PBObjectKit.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/FlipperCatchToy.h"
#include "tables/wpc/Inglevarre.h"
#include "tables/wpc/InglevarreToys.h"

#include <vector>

namespace inglevarre_test {

int gVibrations = 0;
int gRumble = 1;
std::vector<RSID> gPlayed;

class InglevarreTest : public rom_table_rig::RomRigTest<CPBTableInglevarre> {
protected:
    void SetUp() override {
        RomRigTest::SetUp();
        gVibrations = 0;
        gRumble = 1;
        gPlayerVibrate = [](int, float, float) { return ++gVibrations; };
        gTableMenuLink.shakerEnabled = [] { return gRumble; };
        voices = std::make_unique<table_voices::TableVoices>();
    }
    void TearDown() override {
        voices.reset();
        gPlayerVibrate = nullptr;
        gTableMenuLink.shakerEnabled = nullptr;
        RomRigTest::TearDown();
    }
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    void ShowNow(const std::string& text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
    void EffectRequestCleared() { voices->effectVoice.mRepeatCount = table_voices::TableVoices::kNoRequest; }
    bool EffectRequested() const {
        return voices->effectVoice.mRepeatCount != table_voices::TableVoices::kNoRequest;
    }
    std::unique_ptr<table_voices::TableVoices> voices;
};

TEST_F(InglevarreTest, TheShakerRunsFromItsSolenoidUntilTwentyUpdatesAfter) {
    Play();
    T()->OnSolenoid(28, 1);
    EXPECT_EQ(T()->mShaking, 1);
    EXPECT_EQ(gVibrations, 1);
    EXPECT_TRUE(EffectRequested()) << "the shaker sound";
    Frames(3);
    EXPECT_NE(gTableShake[0], 0.0f) << "the camera shakes";
    T()->OnSolenoid(28, 0);
    Frames(10);
    EffectRequestCleared();
    T()->OnSolenoid(28, 1); // on again within the run-on: the same run
    EXPECT_EQ(gVibrations, 1) << "the pad vibrates once a run";
    EXPECT_TRUE(EffectRequested()) << "the sound restarts at every on";
    T()->OnSolenoid(28, 0);
    Frames(19);
    EXPECT_EQ(T()->mShaking, 1);
    Frames(1);
    EXPECT_EQ(T()->mShaking, 0);
    EXPECT_EQ(T()->mShakerVibrating, 0);
    for (int i = 0; i < 100; ++i) Frames(1);
    EXPECT_EQ(gTableShake[0], 0.0f) << "the shake decays";
    EXPECT_EQ(gTableShake[1], 0.0f);
    // With rumble off the solenoid neither sounds nor shakes.
    gRumble = 0;
    EffectRequestCleared();
    T()->OnSolenoid(28, 1);
    Frames(3);
    EXPECT_EQ(T()->mShaking, 0);
    EXPECT_FALSE(EffectRequested());
    EXPECT_EQ(gTableShake[0], 0.0f);
    EXPECT_EQ(gVibrations, 1);
}

TEST_F(InglevarreTest, GameOverIsNotTakenInTheFirstFiveSecondsOfAGame) {
    Play();
    EXPECT_EQ(T()->mGameStartTimer, 5000);
    ShowNow("GAME OVER");
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    Frames(5000 / 16 - 2);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    Frames(2);
    EXPECT_EQ(T()->mGameStartTimer, 0);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

TEST_F(InglevarreTest, TextGoalsAndSequences) {
    Play();
    struct Step {
        const char* text;
        int goal;
        bool recorded;
    };
    const std::vector<std::vector<Step>> cases = {
        {{"SKILL SHOT", 0, true}},
        {{"BIG MILLIONS", 2, true}},
        {{"CONSTRUCTION MANIA", 7, true}},
        {{"FLYING ROCKS", 3, false}, {"FLYING ROCKS", 3, false}, {"SHOOT BALL USING", 3, false},
         {"SHOOT BALL USING", 3, false}, {"LEFT PLUNGER", 3, true}},
        {{"FLYING ROCKS", 3, false}, {"LEFT PLUNGER", 3, false}},
        {{"FLYING ROCKS", 3, false}, {"SHOOT BALL USING", 3, false}, {"OTHER", 3, false}, {"LEFT PLUNGER", 3, false}},
        {{"SHOOT RAMPS FOR", 9, false}, {"PAYDAY BONUS", 9, false}, {"SUPER PAYDAY", 9, true}},
    };
    for (const auto& steps : cases) {
        ForgetGoals();
        for (const Step& s : steps) {
            SCOPED_TRACE(s.text);
            ShowNow(s.text);
            EXPECT_EQ(HasGoal(s.goal), s.recorded);
        }
        ShowNow("");
    }
    // Switch 28 opens a 240-update window for "5X AWARD" or "BIG BLAST".
    for (const auto& [after, text, recorded] : {std::tuple{239, "5X AWARD", true}, std::tuple{240, "BIG BLAST", false},
                                                std::tuple{0, "BIG BLAST", true}}) {
        ForgetGoals();
        T()->SetSwitch(28, 1);
        T()->SetSwitch(28, 0);
        Frames(after);
        ShowNow(text);
        EXPECT_EQ(HasGoal(5), recorded) << text << " after " << after;
        ShowNow("");
    }
}

TEST_F(InglevarreTest, PicturesSoundsAndTheMultiballJackpot) {
    Play();
    for (const auto& [which, goal] : {std::pair{'A', 4}, std::pair{'B', 6}}) {
        ForgetGoals();
        ShowPicture(timeline.Frame(), CPBTableInglevarre::Picture(which));
        Frames(1);
        EXPECT_EQ(GoalMask(), 1u << goal) << which;
        DarkDisplay(timeline.Frame());
        Frames(1);
    }
    ForgetGoals();
    T()->OnSoundCommand(0x812);
    T()->OnSoundCommand(0x8D0);
    EXPECT_EQ(GoalMask(), (1u << 1) | (1u << 4));
    // The jackpot text counts only while two balls are in play, and arms the picture.
    for (const auto& [inPlay, recorded] : {std::pair{1, false}, std::pair{2, true}}) {
        ForgetGoals();
        for (int i = 0; i < mTable->mBallCount; ++i)
            mTable->mBalls[i]->mState = i < inPlay ? kPBBallInPlay : kPBBallNone;
        ShowNow("JACKPOT=125,000,000");
        ShowPicture(timeline.Frame(), CPBTableInglevarre::Picture('C'));
        Frames(1);
        EXPECT_EQ(HasGoal(8), recorded) << inPlay;
        DarkDisplay(timeline.Frame());
        ShowNow("");
    }
}

TEST_F(InglevarreTest, LampSlotsTrackedBallAndSoundCommands) {
    Play();
    mTable->mLampLevels[70] = 0.5f;
    mTable->mLampLevels[80] = mTable->mLampLevels[82] = 1.0f;
    timeline.Lamp(timeline.Frame(), 59, true);
    Frames(2);
    T()->UpdateLightLevels();
    EXPECT_GT(mTable->mLampLevels[81], 0.0f) << "lamp 59 on slot 81";
    EXPECT_EQ(mTable->mLampLevels[83], 0.0f);
    EXPECT_LT(mTable->mLampLevels[80], 1.0f);
    EXPECT_LT(mTable->mLampLevels[82], 1.0f);
    EXPECT_EQ(mTable->mLampLevels[70], 0.5f) << "the slots above 63 keep their levels";

    // One ball held and none free: the remembered ball.
    for (int i = 0; i < mTable->mBallCount; ++i) mTable->mBalls[i]->mState = kPBBallNone;
    mTable->mBalls[1]->mState = kPBBallInPlay;
    EXPECT_EQ(T()->GetTrackedBall(), 1);
    mTable->mBalls[1]->mState = kPBBallCaptive;
    EXPECT_EQ(T()->GetTrackedBall(), 1);
    mTable->mBalls[1]->mState = kPBBallNone;
    EXPECT_EQ(T()->GetTrackedBall(), -2);

    // 0xFF stops the music channel and reaches the machine as 0; a command starts its replies.
    SetChannel(3, 40);
    EXPECT_EQ(T()->FilterSoundCommand(0xFF), 0);
    EXPECT_EQ(Emu_SoundChannels[3].Stopped, 1);
    EXPECT_EQ(T()->FilterSoundCommand(21), 21);
    ASSERT_NE(T()->mSoundScript.Get(), nullptr);
    EXPECT_EQ(T()->mSoundScript.Get()->mSlots[1].Key, 21);
    EXPECT_EQ(T()->mSoundScript.Get()->mSlots[1].Value, 12u);
    StartGame();
    EXPECT_EQ(T()->mSoundScript.Get()->mSlots[1].Key, 0) << "a new game stops the replies";
}

// ---- Toys ----

class InglevarreToysTest : public ext_toy_fixture::ExtToyTest<CPBTableInglevarre> {
protected:
    void SetUp() override {
        ExtToyTest::SetUp();
        gInglevarreMotors.Reset();
        gPlayed.clear();
        TableSound_SetResourcePlayer([](RSID rsid, uint32_t) {
            gPlayed.push_back(rsid);
            return 1;
        });
    }
    void TearDown() override {
        TableSound_SetResourcePlayer(nullptr);
        ExtToyTest::TearDown();
    }
    // The head sounds played since the last call (-1 for any other sound).
    static std::vector<int> HeadSounds() {
        std::vector<int> out;
        for (RSID rsid : gPlayed) out.push_back((rsid >> 16) == 4437 ? int(rsid & 0xFFFF) : -1);
        gPlayed.clear();
        return out;
    }
};

TEST_F(InglevarreToysTest, EyesTurnWithTheirSolenoidsAndSoundAtEveryChange) {
    // Head 1, to -10 with solenoid 5, to +6 with any other, 4 degrees an update.
    CPBUnique* eyes = Toy("Eyes", "CPBInglevarreEyesSetCB", {1, -10, 6, 4, 0, 5});
    field->Finish();
    auto* s = PBUnique_State<InglevarreEyesState>(eyes);
    ASSERT_NE(s, nullptr);
    struct Case {
        int state, solenoid;
        int mode;
        std::vector<int> sounds; // head 1: 7 + i
        float offset;
    };
    const Case cases[] = {
        {1, 9, 2, {11}, 4},    // another solenoid: to maxOffset, sound 4
        {1, 5, 1, {10}, 0},    // solenoid A wins: sound 3
        {-1, 0, 1, {}, -4},    // no change, no sound
        {0, 5, 2, {11}, 0},    // A off, the other still on: mode 2, sound 4
        {-1, 0, 2, {}, 4},     // up
        {-1, 0, 2, {}, 6},     // reaches maxOffset exactly
        {0, 9, 0, {10}, 2},    // from 2 to 0: sound 3
        {-1, 0, 0, {}, 0},     // overshoot ends at 0
        {1, 5, 1, {10}, -4},   //
        {-1, 0, 1, {}, -8},    //
        {-1, 0, 1, {}, -10},   // minOffset exactly
        {0, 5, 0, {11}, -6},   // from 1 to 0: sound 4
        {2, 5, 0, {}, -2},     // other states change nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.solenoid << " -> " << c.offset);
        if (c.state >= 0) eyes->onSolenoid(eyes, c.state, c.solenoid);
        Updates(eyes, 1);
        EXPECT_EQ(s->mode, c.mode);
        EXPECT_EQ(HeadSounds(), c.sounds);
        EXPECT_FLOAT_EQ(s->offset, c.offset);
        EXPECT_NEAR(Rotation(eyes).z, s->baseZ + c.offset, 0.01f);
    }
    InglevarreEyes_OnReset(eyes, 4);
    EXPECT_EQ(s->mode, 0);
    EXPECT_EQ(s->offset, 0.0f);
}

TEST_F(InglevarreToysTest, EyelidsFollowTheirStates) {
    CPBUnique* lids = Toy("Lids", "CPBInglevarreEyelidsSetCB", {0, -20, 15, 5, 0, 3});
    field->Finish();
    auto* s = PBUnique_State<InglevarreEyelidsState>(lids);
    ASSERT_NE(s, nullptr);
    struct Case {
        int state, solenoid;
        int lid;
        std::vector<int> sounds;
    };
    const Case cases[] = {
        {1, 3, 1, {0}}, // A on from rest: to maxOffset
        {1, 3, 1, {2}}, // A on again in state 1: stays, sound 2
        {1, 8, 0, {2}}, // another on in state 1: back to rest
        {1, 8, 2, {0}}, // another on from rest: to minOffset
        {0, 8, 2, {}},  // going off in state 2 changes nothing
        {0, 3, 2, {}},  //
        {1, 3, 0, {1}}, // A sends it back to rest
        {1, 3, 1, {0}}, //
        {0, 8, 0, {}},  // any bound solenoid off ends state 1
    };
    for (const Case& c : cases) {
        lids->onSolenoid(lids, c.state, c.solenoid);
        EXPECT_EQ(s->state, c.lid) << c.state << " " << c.solenoid;
        EXPECT_EQ(HeadSounds(), c.sounds);
    }
    lids->onSolenoid(lids, 1, 3);
    Updates(lids, 4);
    EXPECT_FLOAT_EQ(s->offset, 15.0f);
    EXPECT_NEAR(Rotation(lids).x, s->baseX + 15.0f, 0.01f);
}

TEST_F(InglevarreToysTest, ChinsFollowTheirMotorFlags) {
    CPBUnique* chin = Toy("Chin", "CPBInglevarreChinSetCB", {1, -9, 4});
    CPBUnique* stray = Toy("Stray", "CPBInglevarreChinSetCB", {2, -9, 4});
    field->Finish();
    auto* s = PBUnique_State<InglevarreChinState>(chin);
    ASSERT_NE(s, nullptr);
    const float baseZ = s->baseZ;
    InglevarreMotorHook(0x04); // solenoid 19 on, no motor
    EXPECT_EQ(gInglevarreMotors.chinUp[1], 0);
    Updates(chin, 3);
    EXPECT_EQ(s->state, 0);
    EXPECT_TRUE(HeadSounds().empty());
    // Head 1's motor down (solenoid 20 on, 19 on).
    InglevarreMotorHook(0x0C);
    Updates(chin, 3);
    EXPECT_EQ(s->state, 2);
    EXPECT_FLOAT_EQ(s->offset, -9.0f);
    EXPECT_EQ(HeadSounds(), (std::vector<int>{13, 13, 13})) << "sound 6 in every update until down";
    EXPECT_NEAR(At(chin).z, baseZ - 9.0f, 0.01f);
    Updates(chin, 1);
    EXPECT_TRUE(HeadSounds().empty()) << "down and driven down: quiet";
    // A reset while down: shown down, offset 0; the first drive up puts it back at rest.
    chin->onReset(chin, 1);
    EXPECT_EQ(s->state, 2);
    EXPECT_EQ(gInglevarreMotors.chinOn[1], 0);
    InglevarreMotorHook(0x08); // bit 3 on, bit 2 off: head 1 up
    EXPECT_EQ(gInglevarreMotors.chinUp[1], 1);
    Updates(chin, 1);
    EXPECT_EQ(s->state, 0);
    EXPECT_NEAR(At(chin).z, baseZ, 0.01f);
    EXPECT_EQ(HeadSounds(), std::vector<int>{12});
    Updates(chin, 1);
    EXPECT_TRUE(HeadSounds().empty()) << "driven up at rest: nothing";
    // A chin of a third head never moves.
    Updates(stray, 2);
    EXPECT_EQ(PBUnique_State<InglevarreChinState>(stray)->state, 0);
}

TEST_F(InglevarreToysTest, TheDozerRocksWhileItsMotorRunsAndReportsItsSwitches) {
    // Up to 10 degrees, 4 an update, home switch 41, end switch 42.
    CPBUnique* dozer = Toy("Dozer", "CPBInglevarreDozerSetCB", {10, 4, 41, 42});
    field->Finish();
    auto* s = PBUnique_State<InglevarreDozerState>(dozer);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Emu_GetSwitch(41), 1);
    EXPECT_EQ(Emu_GetSwitch(42), 0);
    InglevarreMotorHook(0x40);
    struct Case {
        float offset;
        int home, end;
    };
    for (const Case& c : {Case{4, 0, 0}, Case{8, 0, 0}, Case{10, 0, 1}, Case{6, 0, 0}, Case{2, 0, 0},
                          Case{0, 1, 0}, Case{4, 0, 0}}) {
        Updates(dozer, 1);
        EXPECT_FLOAT_EQ(s->offset, c.offset);
        EXPECT_EQ(Emu_GetSwitch(41), c.home) << c.offset;
        EXPECT_EQ(Emu_GetSwitch(42), c.end) << c.offset;
    }
    // Stopped mid-travel: it stays; the switches are still written; it carries on the same way.
    InglevarreMotorHook(0);
    Emu_SetSwitch(41, 1);
    Updates(dozer, 2);
    EXPECT_FLOAT_EQ(s->offset, 4.0f);
    EXPECT_EQ(Emu_GetSwitch(41), 0);
    InglevarreMotorHook(0x40);
    Updates(dozer, 1);
    EXPECT_FLOAT_EQ(s->offset, 8.0f);
    dozer->onReset(dozer, 2);
    EXPECT_EQ(s->offset, 0.0f);
    EXPECT_EQ(Emu_GetSwitch(41), 1);
}

TEST_F(InglevarreToysTest, TheCatchHoldsABallAtHalfTravelAndGivesBackOneItDidNotTake) {
    CPBBall* ball = Ball();
    ball->Activate();
    CPBFlipper* flipper = field->MakeFlipper("FlipperUpperLeft", {0, 0, 0}, -30, 60, 10, 5, true, 4);
    ASSERT_NE(flipper, nullptr);
    CPBUnique* catcher = Toy("Catch", "CPBInglevarreFlipperCatchSetCB");
    field->Finish();
    auto* s = PBUnique_State<FlipperCatchState>(catcher);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->flipper, flipper);
    // Noted while the flipper is up; forgotten at the next update when it is not falling past half.
    flipper->mState = kPBFlipperHeld;
    flipper->mRaiseFraction = 1.0f;
    Touch(catcher, ball);
    EXPECT_EQ(s->caughtBall, ball);
    Updates(catcher, 1);
    EXPECT_EQ(s->caughtBall, nullptr);
    // The flipper's coil stops a noted ball; when the catch does not take it, it plays on.
    Touch(catcher, ball);
    catcher->onSolenoid(catcher, 1, 7);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    Updates(catcher, 1);
    EXPECT_EQ(s->caughtBall, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay) << "a stopped ball the catch did not take plays on";
    // Caught while falling at most half up: the flipper at exactly half, the ball placed once.
    Touch(catcher, ball);
    flipper->mState = kPBFlipperFalling;
    flipper->mRaiseFraction = 0.45f;
    Updates(catcher, 1);
    EXPECT_EQ(s->held, 1);
    EXPECT_EQ(flipper->mState, kPBFlipperPercentHeld);
    EXPECT_FLOAT_EQ(flipper->mRaiseFraction, 0.5f);
    EXPECT_EQ(ball->mState, kPBBallCaptive);
    EXPECT_NEAR(PBActor_Position(ball->BallActor()).x, -988.71814f, 0.01f);
    Updates(catcher, 3);
    EXPECT_EQ(s->held, 1) << "held until the flipper rises";
    // Released with no velocity when the flipper rises.
    ball->SetVelocity(5, 5, 5);
    flipper->mState = kPBFlipperRising;
    Updates(catcher, 1);
    EXPECT_EQ(s->held, 0);
    EXPECT_EQ(s->caughtBall, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_EQ(ball->mVelocity.x, 0.0f);
}

TEST_F(InglevarreToysTest, ModelLampsBlinkInPairsForLamps59And61) {
    CPBUnique* lamps = Toy("Lamps", "CPBInglevarreLampsSetCB", {320});
    field->Finish();
    auto* s = PBUnique_State<InglevarreLampsState>(lamps);
    ASSERT_NE(s, nullptr);
    auto shown = [&] {
        std::vector<int> on;
        for (int i = 0; i < 4; ++i) on.push_back(s->lamps[i]->state);
        return on;
    };
    Updates(lamps, 3);
    EXPECT_EQ(s->timer, 0) << "dark lamps keep the timer";
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0}));
    EMUIO.Lamps[7] = 0x08 | 0x20; // lamps 59 and 61
    Updates(lamps, 1);
    EXPECT_EQ(s->timer, 320);
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 1, 0})) << "59 starts on lamp 1, 61 on lamp 2";
    Updates(lamps, 1);
    EXPECT_EQ(shown(), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(table->mLampPhase, 1);
    Updates(lamps, 9); // timer 320 - 160 = 160: the second half
    EXPECT_EQ(shown(), (std::vector<int>{1, 0, 0, 1}));
}

TEST_F(InglevarreToysTest, MachineHooksSetMotorFlagsAndExtraSolenoids) {
    EMUIO.Solenoids[4] = 0x01;
    WpcAux_AddSolenoids(0x5A);
    EXPECT_EQ(EMUIO.Solenoids[4], 0x01 | 0xA0) << "38 and 40, none cleared";
    EXPECT_EQ(EMUIO.Solenoids[5], 0x05) << "41 and 43";
    InglevarreMotorHook(0x03);
    EXPECT_EQ(gInglevarreMotors.chinOn[0], 1);
    EXPECT_EQ(gInglevarreMotors.chinUp[0], 1);
    EXPECT_EQ(gInglevarreMotors.chinOn[1], 0);
    EXPECT_EQ(gInglevarreMotors.dozerOn, 0);
}

} // namespace inglevarre_test
