// Ilvesmark: the fourth ball on the playfield, the light level and decals, the hold area and the
// magnet ball, the tracked ball and the camera, the sound filter, the display states and the
// goals; its magnet, magnet lamps, gate, speed limit and opto on a fixture playfield.

#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBLamp.h"
#include "objects/PBObjectKit.h"
#include "tables/wpc/Ilvesmark.h"
#include "tables/wpc/IlvesmarkToys.h"

namespace ilvesmark_test {

class IlvesmarkTest : public rom_table_rig::RomRigTest<CPBTableIlvesmark> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    void ShowNow(const std::string& text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
    CPBBall* PhysicalBall(int i) { return dynamic_cast<CPBBall*>(mTable->mBalls[i]); }
    void Place(int i, int state, CVector3 at) {
        CPBBall* ball = PhysicalBall(i);
        ASSERT_NE(ball, nullptr);
        ball->mState = state;
        ball->SetPosition(at.x, at.y, at.z);
    }
};

TEST_F(IlvesmarkTest, TheFourthBallStartsOnThePlayfieldAndTheLightFollowsTheGi) {
    ASSERT_EQ(LoadWithRealBalls(4, ""), 1) << mTrace.Text();
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
    CPBBall* fourth = PhysicalBall(3);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->mState, kPBBallInPlay);
    EXPECT_NEAR(fourth->GetPosition().x, 1061.772f, 0.01f);
    EXPECT_EQ(Emu_GetSwitch(82), 1);
    UseTimeline();
    StartGame();
    EXPECT_EQ(T()->mLevel, 0.0f);
    // GI string 0 from 8 to 0: the level rises to 1 in eight updates.
    EMUIO.GI[0] = 0;
    Frames(7);
    EXPECT_FLOAT_EQ(T()->mLevel, 0.875f);
    Frames(1);
    EXPECT_FLOAT_EQ(T()->mLevel, 1.0f);
    // Three balls in the trough and one on the table: a new game gets no trough fill.
    EXPECT_EQ(T()->ResetBalls(0), 1);
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
}

TEST_F(IlvesmarkTest, HoldAreaMagnetBallTrackedBallAndCamera) {
    ASSERT_EQ(LoadWithRealBalls(4, ""), 1) << mTrace.Text();
    UseTimeline();
    StartGame();
    for (int i = 0; i < 4; ++i) Place(i, kPBBallNone, {0, 0, 0});
    // A ball in the hold area is left to itself; one outside gets its flags back.
    Place(0, kPBBallInPlay, {940, -140, 389});
    Place(1, kPBBallInPlay, {0, -1500, 30});
    PhysicalBall(1)->mNotWatchable = PhysicalBall(1)->mControlLock = 1;
    Frames(1);
    EXPECT_EQ(PhysicalBall(0)->mNotWatchable, 1);
    EXPECT_EQ(PhysicalBall(0)->mControlLock, 1);
    EXPECT_EQ(PhysicalBall(1)->mNotWatchable, 0);
    EXPECT_EQ(PhysicalBall(1)->mControlLock, 0);
    // The magnet's ball keeps its flags outside the area.
    CPBTableIlvesmark::SetMagnetBall(PhysicalBall(1));
    EXPECT_EQ(PhysicalBall(1)->mNudgeImmune, 1);
    Frames(1);
    EXPECT_EQ(PhysicalBall(1)->mNotWatchable, 1);
    CPBTableIlvesmark::SetMagnetBall(nullptr);
    EXPECT_EQ(PhysicalBall(1)->mNudgeImmune, 0) << "released";
    // One free ball is tracked; a second makes -1 and keeps the camera.
    EXPECT_EQ(T()->GetTrackedBall(), 1);
    EXPECT_EQ(T()->CanResetCamera(), 0);
    Place(2, kPBBallInPlay, {-200, -1500, 30});
    EXPECT_EQ(T()->GetTrackedBall(), -1);
    Place(2, kPBBallInPlay, {1189, 565, 1}); // in a camera zone: not free
    EXPECT_EQ(T()->GetTrackedBall(), 1);
    Place(1, kPBBallCaptive, {0, -1500, 30});
    Place(2, kPBBallNone, {0, 0, 0});
    EXPECT_EQ(T()->GetTrackedBall(), 1) << "one held ball: its own index";
    EXPECT_EQ(T()->CanResetCamera(), 1);
    // Four touched balls are listed, a fifth is not.
    for (int i = 0; i < 4; ++i) CPBTableIlvesmark::AddTouchedBall(PhysicalBall(i));
    EXPECT_EQ(T()->mTouchedCount, 4);
    CPBTableIlvesmark::AddTouchedBall(PhysicalBall(0));
    EXPECT_EQ(T()->mTouchedCount, 4);
}

TEST_F(IlvesmarkTest, TheSoundFilter) {
    Play();
    struct Case {
        int channel, playing, command, answer;
    };
    const Case cases[] = {
        {2, 0x147, 0x147, 0},     {2, 0x13E, 0x147, 0x147}, {2, 0, 0x149, 0x149},   {3, 7, 0x10, 0},
        {3, 12, 0x10, 0x180},     {3, 20, 0x10, 0x181},     {3, 21, 0x10, 0x182},   {3, 9, 0x10, 0x183},
        {3, 22, 0x10, 0x184},     {3, 11, 0x10, 0x185},     {3, 24, 0x10, 0x186},   {3, 0, 0x10, 0x10},
        {3, 12, 0x11, 0x11},
    };
    for (const Case& c : cases) {
        SetChannel(2, 0);
        SetChannel(3, 0);
        SetChannel(c.channel, c.playing);
        EXPECT_EQ(T()->FilterSoundCommand(c.command), c.answer) << c.playing << " " << c.command;
    }
}

TEST_F(IlvesmarkTest, DisplayStatesAndGoals) {
    Play();
    T()->LaunchBall(nullptr);
    ShowNow("TILT");
    EXPECT_EQ(gTilted, 0) << "within 300 updates of a launch";
    Frames(300);
    EXPECT_EQ(gTilted, 1);
    ShowNow("Champion");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    ShowNow("");
    struct Step {
        int before; // -1 none, else a switch that closes (or 1000 + a sound command)
        int wait;
        const char* text;
        int goal;
        bool recorded;
    };
    const std::vector<std::vector<Step>> cases = {
        {{-1, 0, "Vorn Bonus", 1, false}},
        {{48, 0, "Quon Bonus", 2, true}, {-1, 0, "Vorn Bonus", 1, true}},
        {{48, 239, "Vorn Bonus", 1, true}},
        {{48, 240, "Vorn Bonus", 1, false}},
        {{1000 + 0x9D, 0, "1,000,000", 0, true}},
        {{-1, 0, "Tolv Multiball", 4, true}},
        {{-1, 0, "DOUBLE JACKPOT", 5, true}},
        {{-1, 0, "JACKPOT", 9, false}, {-1, 0, "JACKPOT", 9, false}, {-1, 118, "300,000,000", 9, true}},
        {{-1, 0, "JACKPOT", 9, false}, {-1, 119, "300,000,000", 9, false}},
        {{-1, 0, "Gastrune Bonus", 6, false}, {-1, 0, "15,000,000", 6, true}},
        {{-1, 0, "Gastrune Bonus", 6, false}, {-1, 0, "OTHER", 6, false}, {-1, 0, "15,000,000", 6, false}},
    };
    for (const auto& steps : cases) {
        ForgetGoals();
        for (const Step& s : steps) {
            SCOPED_TRACE(testing::Message() << s.text << " after " << s.wait);
            if (s.before >= 1000) T()->OnSoundCommand(s.before - 1000);
            else if (s.before >= 0) T()->SetSwitch(s.before, 1);
            if (s.wait) {
                ShowNow("");
                Frames(s.wait - 1);
            }
            ShowNow(s.text);
            EXPECT_EQ(HasGoal(s.goal), s.recorded);
        }
        ShowNow("");
    }
    // Lamp 35 for 120 updates in a row; 119, out, and again starts over.
    ForgetGoals();
    timeline.Lamp(timeline.Frame(), 35, true);
    Frames(119);
    timeline.Lamp(timeline.Frame(), 35, false);
    Frames(1);
    timeline.Lamp(timeline.Frame(), 35, true);
    Frames(119);
    EXPECT_FALSE(HasGoal(3));
    Frames(1);
    EXPECT_TRUE(HasGoal(3));
    T()->OnSoundCommand(0x157);
    EXPECT_TRUE(HasGoal(7));
    // Switch 38 opens the special window only while lamp 25 is lit.
    ForgetGoals();
    T()->SetSwitch(38, 1);
    ShowNow("Special");
    EXPECT_FALSE(HasGoal(8));
    timeline.Lamp(timeline.Frame(), 25, true);
    Frames(1);
    T()->SetSwitch(38, 1);
    ShowNow("Special");
    EXPECT_TRUE(HasGoal(8));
    ShowNow("Game Over");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

// ---- Toys ----

class IlvesmarkToysTest : public ext_toy_fixture::ExtToyTest<CPBTableIlvesmark> {
protected:
    // A magnet that travels from x 700 to x -700 in 1400 ms (1 unit a ms), reach 100, strength 50.
    CPBUnique* Magnet() {
        Toy("MagnetHome", nullptr, {}, nullptr, {700, 0, 0});
        Toy("MagnetFar", nullptr, {}, nullptr, {-700, 0, 0});
        return ToyWith("Magnet", "CPBIlvesmarkMagnetSetCB", {1400, 100, 50}, {"MagnetHome", "MagnetFar"},
                       {700, 0, 0});
    }
};

TEST_F(IlvesmarkToysTest, TheMagnetTravelsBetweenItsEndsWithItsSwitchesAndLamps) {
    CPBUnique* lamps = Toy("MagnetLamps", "CPBIlvesmarkMagnetLampsSetCB");
    CPBUnique* magnet = Magnet();
    field->Finish();
    auto* s = PBUnique_State<IlvesmarkMagnetState>(magnet);
    auto* l = PBUnique_State<IlvesmarkMagnetLampsState>(lamps);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Emu_GetSwitch(83), 1);
    EXPECT_EQ(Emu_GetSwitch(81), 0);
    Updates(magnet, 3);
    EXPECT_FLOAT_EQ(s->position.x, 700.0f) << "the motor is off";
    IlvesmarkMagnetMotorHook(0x08);
    EXPECT_EQ(s->running, 1);
    Updates(magnet, 4); // 64 units from home
    EXPECT_FLOAT_EQ(s->position.x, 636.0f);
    EXPECT_EQ(Emu_GetSwitch(83), 1) << "within 70 ms of home";
    Updates(magnet, 1);
    EXPECT_EQ(Emu_GetSwitch(83), 0);
    // Lamp 52 lit: the lamp under the magnet shows its middle state, its neighbours the edges.
    EMUIO.Lamps[6] = 0x10;
    Updates(magnet, 1);
    lamps->onUpdate(lamps);
    EXPECT_EQ(l->lamps[11]->state, 2) << "613.84 under 604";
    EXPECT_EQ(l->lamps[10]->state, 1);
    EXPECT_EQ(l->lamps[12]->state, 0) << "too far";
    // It reverses in the update in which it reaches the far end, not clamped.
    Updates(magnet, 82); // 604 - 82 * 16 = -708
    EXPECT_FLOAT_EQ(s->position.x, -708.0f);
    EXPECT_EQ(s->direction, 1);
    EXPECT_EQ(Emu_GetSwitch(81), 1);
    lamps->onUpdate(lamps);
    EXPECT_EQ(l->lamps[0]->state, 2);
    // Stopped, the lamps keep what they show even with lamp 52 dark.
    IlvesmarkMagnetMotorHook(0);
    Updates(magnet, 1);
    EMUIO.Lamps[6] = 0;
    lamps->onUpdate(lamps);
    EXPECT_EQ(l->lamps[0]->state, 2);
    magnet->onReset(magnet, 2);
    EXPECT_FLOAT_EQ(s->position.x, 700.0f);
    EXPECT_EQ(Emu_GetSwitch(83), 1);
}

TEST_F(IlvesmarkToysTest, TheMagnetPullsWhileItsCoilIsOnAndThreeUpdatesAfter) {
    CPBUnique* magnet = Magnet();
    field->Finish();
    CPBBall* ball = BallInPlay();
    // A ball touching with the coil off is not pulled but becomes the magnet's ball.
    ball->SetPosition(650, 0, 30);
    Touch(magnet, ball, {0, 2, 0});
    Updates(magnet, 1);
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 0.0f);
    EXPECT_EQ(table->mMagnetBall, ball);
    Updates(magnet, 1);
    EXPECT_EQ(table->mMagnetBall, nullptr);
    // A slow ball gets a large push: strength x level over its speed, toward the magnet.
    magnet->onSolenoid(magnet, 1, 27);
    Touch(magnet, ball, {0, 2, 0});
    Updates(magnet, 1);
    EXPECT_NEAR(ball->mVelocity.x, 50.0f * 3.0f / 2.0f, 0.01f);
    EXPECT_NEAR(ball->mVelocity.y, 2.0f * (0.9f + 0.1f * 0.5f), 0.01f);
    // After the coil goes off the pull goes on at levels 3, 2 and 1, then stops.
    magnet->onSolenoid(magnet, 0, 27);
    for (int level : {3, 2, 1, 0}) {
        ball->SetVelocity(0, 1, 0);
        Touch(magnet, ball);
        Updates(magnet, 1);
        EXPECT_NEAR(ball->mVelocity.x, 50.0f * float(level), 0.01f) << level;
    }
    // Two balls near an end: the one nearest the end is chosen and nobody is pulled.
    magnet->onSolenoid(magnet, 1, 27);
    CPBBall* second = BallInPlay();
    second->SetPosition(690, 0, 30);
    ball->SetVelocity(0, 1, 0);
    second->SetVelocity(0, 1, 0);
    Touch(magnet, ball);
    Touch(magnet, second);
    Updates(magnet, 1);
    EXPECT_EQ(table->mMagnetBall, second);
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 0.0f);
    EXPECT_FLOAT_EQ(second->mVelocity.x, 0.0f);
}

TEST_F(IlvesmarkToysTest, GateSpeedLimitAndOpto) {
    CPBUnique* gate = Toy("Gate", "CPBIlvesmarkGateSetCB", {10, 25});
    CPBUnique* limit = Toy("Limit", "CPBIlvesmarkBallSpeedChangeSetCB", {5});
    CPBUnique* opto = ToyWith("Opto", "CPBIlvesmarkMagnetOptoSetCB", {}, {}, {}, 55);
    field->Finish();
    auto* g = PBUnique_State<IlvesmarkGateState>(gate);
    gate->onSolenoid(gate, 1, 9);
    struct Step {
        int solenoid; // -1 none, 0 off, 1 on
        float angle;
        int motion;
    };
    for (const Step& st : {Step{-1, 10, 1}, Step{-1, 20, 1}, Step{-1, 25, 2}, Step{1, 25, 2}, Step{0, 15, 3},
                           Step{-1, 5, 3}, Step{-1, 0, 0}}) {
        if (st.solenoid >= 0) gate->onSolenoid(gate, st.solenoid, 9);
        Updates(gate, 1);
        EXPECT_FLOAT_EQ(g->angle, st.angle);
        EXPECT_EQ(g->motion, st.motion);
    }
    CPBBall* ball = BallInPlay();
    Touch(limit, ball, {30, 40, 0});
    Updates(limit, 1);
    EXPECT_NEAR(ball->mVelocity.x, 3.0f, 0.001f);
    EXPECT_NEAR(ball->mVelocity.y, 4.0f, 0.001f);
    Touch(limit, ball, {1, 0, 0});
    Updates(limit, 1);
    EXPECT_FLOAT_EQ(ball->mVelocity.x, 1.0f) << "slower balls keep their speed";
    // The opto closes for two updates; after 11 idle updates it waits for a ball beyond its ends.
    auto closed = [] { return Emu_GetSwitch(55); };
    ball->SetPosition(0, 0, 30);
    Touch(opto, ball);
    EXPECT_EQ(closed(), 1);
    Updates(opto, 1);
    EXPECT_EQ(closed(), 1);
    Updates(opto, 1);
    EXPECT_EQ(closed(), 0);
    Updates(opto, 11);
    Touch(opto, ball);
    EXPECT_EQ(closed(), 0) << "disarmed";
    ball->SetPosition(1100, 0, 30);
    Touch(opto, ball);
    EXPECT_EQ(closed(), 0) << "re-armed, nothing closed";
    Touch(opto, ball);
    EXPECT_EQ(closed(), 1);
}

} // namespace ilvesmark_test
