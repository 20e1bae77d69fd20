// Brenfallow: the tilt, the game's end and the flippers from lamps, the switch and solenoid sound
// hold-offs (any number the definition gives), the lamp shows (any event), the eight-digit score
// display and the messages, the sequence, the lock and the multiball, the jackpot, the bonus goals,
// and the toys: direction triggers, the lid, the trap slow, the Worvel figure and the displays.

#include "GottliebRig.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/DoorToys.h"
#include "tables/gottlieb/Brenfallow.h"

#include <vector>

namespace brenfallow_test {

using gottlieb_rig::Lamp;

std::vector<RSID> gPlayed;
int RecordSound(RSID rsid, uint32_t) {
    gPlayed.push_back(rsid);
    return 1;
}
int Played(RSID rsid) {
    int n = 0;
    for (RSID r : gPlayed) n += r == rsid;
    return n;
}

class BrenfallowTest : public rom_table_rig::RomRigTest<CPBTableBrenfallow> {
protected:
    void SetUp() override {
        RomRigTest::SetUp();
        gPlayed.clear();
        TableSound_SetResourcePlayer(RecordSound);
    }
    void TearDown() override {
        TableSound_SetResourcePlayer(nullptr);
        RomRigTest::TearDown();
    }
    void Start() {
        Play();
        Lamp(0, true);
        Frames(1);
        EmuHW.MachineGameOver = 0;
    }
    void Forget() {
        ForgetGoals();
        gPlayed.clear();
    }
    static uint16_t W(int row, int position) { return EMUIO.AlphaSegments[position][row]; }
};

TEST_F(BrenfallowTest, TiltGameEndAndFlippersFollowTheLamps) {
    Start();
    EXPECT_EQ(EmuHW.LampMap[99], 0);
    EXPECT_EQ(EmuHW.LampMap[116], 147);
    EXPECT_EQ(EmuHW.LampMap[120], 1);
    timeline.At(timeline.Frame(), [] { Lamp(1, true); });
    Frames(30);
    EXPECT_EQ(gTilted, 0) << "30 frames are not enough";
    Frames(1);
    EXPECT_EQ(gTilted, 1);
    gTilted = 0;
    timeline.At(timeline.Frame(), [] { Lamp(1, false); });

    // The flippers work while lamp 0 is lit, three calls more after it goes dark, never after a tilt.
    Lamp(0, false);
    for (int call = 1; call <= 4; ++call) {
        int f[4] = {1, 1, 1, 1};
        T()->FilterFlipperButtons(&f[0], &f[1], &f[2], &f[3]);
        EXPECT_EQ(f[0], call < 4 ? 1 : 0) << call;
    }
    Lamp(0, true);
    int f[4] = {1, 1, 1, 1};
    T()->FilterFlipperButtons(&f[0], &f[1], &f[2], &f[3]);
    EXPECT_EQ(f[1], 1);
    gTilted = 1;
    T()->FilterFlipperButtons(&f[0], &f[1], &f[2], &f[3]);
    EXPECT_EQ(f[1], 0);
    gTilted = 0;

    timeline.At(timeline.Frame(), [] { Lamp(0, false); });
    Frames(30);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
}

TEST_F(BrenfallowTest, SoundHoldOffsTakeAnyNumberAndLampShowsAnyEvent) {
    Start();
    T()->mSwitchSoundTriggers[20] = {1, {0x108C0100}};
    T()->mSolenoidSoundTriggers[12] = {1, {0x108C0101}};
    T()->SetSwitch(20, 1);
    T()->SetSwitch(20, 1);
    EXPECT_EQ(Played(0x108C0100), 1) << "closed twice without opening: once";
    T()->SetSwitch(20, 0);
    T()->SetSwitch(20, 1);
    EXPECT_EQ(Played(0x108C0100), 2);
    // Numbers outside the hold-off arrays (from a definition or the machine) are taken safely.
    for (int n : {-1000, -3, 128, 200}) {
        EXPECT_EQ(T()->PlaySwitchSound(n), 0) << n;
        T()->SetSwitch(n, 1);
        T()->SetSwitch(n, 0);
    }
    for (int n : {-1, 64, 90}) {
        T()->OnSolenoid(n, 1);
        T()->OnSolenoid(n, 0);
    }
    // Solenoid 12 starts event 3 also while its sound is held off.
    T()->OnSolenoid(12, 1);
    T()->OnSolenoid(12, 1);
    EXPECT_EQ(Played(0x108C0101), 1);
    EXPECT_EQ(T()->mLampShowEvent, 3);

    // Events beyond the table's 26 change nothing (no fired flag is written past the list).
    for (int event : {26, 40, -2}) {
        T()->StartLampShow(event);
        EXPECT_EQ(T()->mLampShowEvent, 3) << event;
    }
    // The jackpot show cannot be interrupted but by event 0.
    T()->StartLampShow(23);
    T()->mShowFired[5] = 0;
    T()->StartLampShow(5);
    EXPECT_EQ(T()->mLampShowEvent, 23);
    EXPECT_EQ(T()->mShowFired[5], 0);
    T()->StartLampShow(0);
    EXPECT_EQ(T()->mLampShowEvent, 0);

    // The bounce on bank A: 66, 67, 68, 69, 68, 67, 66, 65, 65, 66, a step every 5 frames.
    T()->StartLampShow(2);
    const int expected[10] = {66, 67, 68, 69, 68, 67, 66, 65, 65, 66};
    for (int step = 0; step < 10; ++step) {
        T()->StepLampShow(T()->mShowA, 65, false);
        int lit = -1;
        for (int l = 65; l < 70; ++l)
            if (Emu_GetLamp(l)) lit = l;
        EXPECT_EQ(lit, expected[step]) << step;
        for (int f = 0; f < 4; ++f) T()->StepLampShow(T()->mShowA, 65, false);
    }
    // Bank A's end turns bank B's lamps off too.
    Emu_SetLamp(78, 1);
    T()->mShowA.time = 1;
    T()->StepLampShow(T()->mShowA, 65, false);
    EXPECT_EQ(Emu_GetLamp(78), 0);
}

TEST_F(BrenfallowTest, TheDisplayShowsEightDigitsThePlayerUpAndTheMessages) {
    Start();
    struct Case {
        uint64_t score;
        std::vector<uint16_t> shown; // positions 0..5 as the machine writes them
        uint16_t p6, p7, p0, p1;
    };
    const uint16_t d0 = 0x003F, d1 = 0x2200, d2 = 0x005B, d3 = 0x004F, d5 = 0x006D;
    for (const Case& c :
         {Case{12345678, {d3, 0x0066, d5, 0x007C, 0x0007, 0x007F}, d1, d2, d3, 0x0066},
          Case{10005000, {0, 0, d5, d0, d0, d0}, d1, d0, d0, d0},
          Case{999999, {0x0067, 0x0067, 0x0067, 0x0067, 0x0067, 0x0067}, 0, 0, 0x0067, 0x0067},
          Case{25000000, {d0, d0, d0, d0, d0, 0}, 0, 0, d0, d0}}) {
        timeline.Score(timeline.Frame(), 0, c.score);
        timeline.At(timeline.Frame(), [c] {
            for (int i = 0; i < 6; ++i) EMUIO.AlphaSegments[i][0] = c.shown[size_t(i)];
            EMUIO.AlphaSegments[6][0] = EMUIO.AlphaSegments[7][0] = 0;
        });
        Frames(1);
        EXPECT_EQ(W(0, 6), c.p6) << c.score;
        EXPECT_EQ(W(0, 7), c.p7) << c.score;
        EXPECT_EQ(W(0, 0), c.p0) << c.score;
        EXPECT_EQ(W(0, 1), c.p1) << c.score;
    }
    // Player 3 up: row 1, positions 0..5 on display 1.
    timeline.At(timeline.Frame(), [] {
        EMUIO.CurrentPlayer = 3;
        for (int i = 0; i < 6; ++i) EMUIO.AlphaSegments[i][1] = 0x007F;
    });
    Frames(1);
    EXPECT_EQ(W(0, 2), 0x007F);
    EMUIO.CurrentPlayer = 1;
    // LAUNCH BALL: 20 frames shown, 10 blank.
    T()->mMessage = 1;
    Frames(1);
    EXPECT_EQ(W(0, 7), 0x0038);
    EXPECT_EQ(W(2, 8), 0x007C);
    Frames(20);
    EXPECT_EQ(W(2, 8), 0);
}

TEST_F(BrenfallowTest, TheSequenceTheLockAndTheMultiballRunOnTheTablesSwitches) {
    Start();
    // The sequence: out of order keeps the step; in order opens the lock.
    T()->SetSwitch(24, 1);
    EXPECT_EQ(Played(0x108C0072), 1);
    EXPECT_EQ(T()->mSequenceStep, 0);
    for (int n : {14, 24, 5, 15, 25}) T()->SetSwitch(n, 1);
    EXPECT_EQ(Played(0x108C0071), 5);
    EXPECT_EQ(T()->mSequenceStep, 6);
    T()->SetSwitch(14, 1);
    EXPECT_EQ(Played(0x108C0072), 2) << "complete: every sequence switch is out of order";

    // The lock (71) launches the second ball; 72 starts the multiball ten frames later.
    ForgetGoals();
    auto counted = [this] {
        int n = T()->mTrough.BallCount;
        for (int i = 0; i < T()->mBallCount; ++i) n += T()->mBalls[i]->mState != kPBBallNone;
        return n;
    };
    ASSERT_EQ(counted(), T()->mBallCount);
    // (The trough's switches as the machine reads them.)
    auto troughSwitches = [this] {
        std::vector<int> closed;
        for (int p = 0; p < T()->mTrough.PositionCount; ++p)
            closed.push_back(Emu_GetSwitch(T()->mTrough.PositionSwitch[p]));
        return closed;
    };
    const int inTrough = T()->mTrough.BallCount;
    const std::vector<int> closed = troughSwitches();
    ASSERT_GT(inTrough, 0);
    T()->SetSwitch(71, 1);
    EXPECT_EQ(T()->mMultiballStage, 1);
    EXPECT_EQ(counted(), T()->mBallCount) << "the second ball leaves the trough: it is not counted twice";
    EXPECT_EQ(T()->mMessage, 1);
    T()->SetSwitch(72, 1);
    EXPECT_EQ(T()->mMultiballStage, 2);
    EXPECT_EQ(T()->mLamp71BlinkTime, 2000);
    Frames(9);
    EXPECT_EQ(T()->mMultiballActive, 0);
    Frames(1);
    EXPECT_EQ(T()->mMultiballActive, 1);
    EXPECT_TRUE(HasGoal(4));
    EXPECT_EQ(T()->mMusicState, brenfallow::kMusicMultiball);

    // The jackpot: five counted Mardle hits while lamp 42 is lit; then ten.
    timeline.At(timeline.Frame(), [] { Lamp(42, true); });
    Frames(1);
    for (int hit = 0; hit < 5; ++hit) T()->SetSwitch(43, 1);
    EXPECT_TRUE(HasGoal(9));
    EXPECT_EQ(T()->mMardleCount, 10);
    EXPECT_EQ(T()->mLampShowEvent, 23);
    EXPECT_EQ(Played(0x108C0076), 1);

    // The first drain ends the multiball: the ball leaves play.
    T()->mBalls[0]->mState = kPBBallInPlay;
    EXPECT_EQ(T()->OnBallDrained(T()->mBalls[0]), 1);
    EXPECT_EQ(T()->mMultiballActive, 0);
    EXPECT_EQ(T()->mWorvelCount, 5);
    EXPECT_EQ(T()->mWorvelTarget, 10);
    // The second ball came from the trough (the definition has no ball beyond it): the ball taken
    // out goes back to its place there, without a roll over the trough's entry the machine would
    // count as a drain, and the machine reads its trough as before the multiball.
    EXPECT_EQ(T()->mBalls[0]->mState, kPBBallNone);
    EXPECT_EQ(T()->mTrough.BallCount, inTrough);
    EXPECT_EQ(T()->mTrough.Rolling, 0);
    EXPECT_EQ(troughSwitches(), closed);
    EXPECT_EQ(counted(), T()->mBallCount);
}

TEST_F(BrenfallowTest, ADrainAwardsTheBonusGoalsAndSwitchGoalsPlayTheirSound) {
    Start();
    struct Case {
        int multiplierLamp; // 0 none
        bool tilted;
        bool goal3, goal8;
    };
    for (const Case& c : {Case{37, false, true, false}, Case{39, false, true, true},
                          Case{39, true, false, false}, Case{0, false, false, false}}) {
        Forget();
        for (int l = 36; l <= 39; ++l) Lamp(l, l == c.multiplierLamp);
        // The bonus display: 060000.
        const uint16_t bonus[6] = {0x003F, 0x007C, 0x003F, 0x003F, 0x003F, 0x003F};
        for (int i = 0; i < 6; ++i) EMUIO.AlphaSegments[8 + i][2] = bonus[i];
        gTilted = c.tilted ? 1 : 0;
        T()->mBalls[0]->mState = kPBBallInPlay;
        T()->OnBallDrained(T()->mBalls[0]);
        EXPECT_EQ(HasGoal(3), c.goal3) << c.multiplierLamp;
        EXPECT_EQ(HasGoal(8), c.goal8) << c.multiplierLamp;
        gTilted = 0;
    }
    Forget();
    Lamp(45, true);
    T()->SetSwitch(41, 1);
    T()->SetSwitch(41, 0);
    T()->SetSwitch(41, 1);
    EXPECT_TRUE(HasGoal(6));
    EXPECT_EQ(Played(0x108C0074), 2) << "the sound plays on every qualifying closing";
}

// ---- The toys ----

class BrenfallowToysTest : public ext_toy_fixture::ExtToyTest<CPBTableBrenfallow> {};

TEST_F(BrenfallowToysTest, DirectionTriggersLidTrapSlowAndTheWorvelFigure) {
    CPBUnique* one = Toy("Trigger8", kCBBrenfallowSoundTrigger, {4, 8});
    CPBUnique* exit = Toy("Trigger6", kCBBrenfallowSoundTrigger, {0, 6});
    CPBUnique* lid = Toy("Lid", kCBBrenfallowLid, {5, 2, 20});
    CPBUnique* door = Toy("TrapDoor", kCBBrenfallowTrapDoor, {10, 45});
    CPBUnique* slow = Toy("Slow", kCBBrenfallowTrapSlow, {10});
    CPBUnique* worvel = Toy("VisibleWorvel", kCBBrenfallowWorvel, {100, 0, 0, 50, 0.9f, 0.1f, 0.05f, 100});
    CPBBall* ball = BallInPlay();
    CPBBall* second = BallInPlay();
    CPBBall* third = BallInPlay();
    field->Finish();
    auto* t = static_cast<CPBTableBrenfallow*>(table);

    // Kind 8 the wrong way: event 3, no hold-off; the right way: event 1 and the hold-off.
    auto* s = PBUnique_State<brenfallow::DirectionTriggerState>(one);
    Touch(one, ball, {0, -5, 0});
    EXPECT_EQ(t->mLampShowEvent, 3);
    EXPECT_EQ(s->holdoff, 0);
    Touch(one, ball, {0, 5, 0});
    EXPECT_EQ(t->mLampShowEvent, 1);
    EXPECT_EQ(s->holdoff, 1000);
    // Kind 6 sets the exit sound on even during its hold-off.
    PBUnique_State<brenfallow::DirectionTriggerState>(exit)->holdoff = 500;
    t->mExitSoundOn = 0;
    Touch(exit, ball);
    EXPECT_EQ(t->mExitSoundOn, 1);

    // The lid opens on its solenoid and stays where it is at a new game with the coin door open.
    lid->onSolenoid(lid, 1, 3);
    Updates(lid, 5);
    auto* l = PBUnique_State<brenfallow::LidState>(lid);
    EXPECT_FLOAT_EQ(l->offset, 20.0f);
    EXPECT_EQ(l->state, 2);
    gTableMenuStub.state = 66;
    lid->onReset(lid, 0);
    EXPECT_FLOAT_EQ(l->offset, 20.0f);
    gTableMenuStub.state = kMenuInGame;
    lid->onReset(lid, 0);
    EXPECT_FLOAT_EQ(l->offset, 0.0f);

    // The trap slow records two balls while the door is open; a third is refused.
    door->onSolenoid(door, 1, 4);
    Updates(door, 5);
    ASSERT_EQ(PBUnique_State<TrapDoorState>(door)->state, kTrapDoorOpen);
    ball->SetVelocity(30, 40, 5);
    Touch(slow, ball);
    Touch(slow, second);
    ContactRecord c = Contact_Make({}, {0, 0, 1}, third->BallActor(), slow->GetActor());
    EXPECT_EQ(slow->onActorEvent(slow, &c), 0);
    Updates(slow, 1);
    const float k = 10.0f / std::sqrt(30.0f * 30 + 40 * 40 + 25);
    EXPECT_NEAR(ball->GetVelocity().x, 30.0f * k, 1e-3f);
    EXPECT_FLOAT_EQ(ball->GetVelocity().z, 5.0f);

    // The Worvel figure: raised after a reset (its hits do nothing), down after its solenoid;
    // one ball's hits within 100 ms count once.
    worvel->onReset(worvel, 2);
    auto* w = PBUnique_State<brenfallow::FigureState>(worvel);
    t->mWorvelCount = 3;
    Touch(worvel, ball, {0, 50, 0});
    EXPECT_EQ(t->mWorvelCount, 3) << "up: no count";
    worvel->onSolenoid(worvel, 0, 7);
    Updates(worvel, 3);
    EXPECT_EQ(w->liftState, 0);
    EXPECT_EQ(t->mLamp72On, 0);
    Touch(worvel, ball, {0, 50, 0});
    Touch(worvel, ball, {0, 50, 0});
    EXPECT_EQ(t->mWorvelCount, 2);
    Touch(worvel, second, {0, 50, 0});
    EXPECT_EQ(t->mWorvelCount, 1) << "another ball counts in the same 100 ms";
    EXPECT_NE(w->tiltSpeed.x, 0.0f);
    Updates(worvel, 7);
    Touch(worvel, ball, {0, 50, 0});
    EXPECT_EQ(t->mWorvelCount, 0);
}

} // namespace brenfallow_test
