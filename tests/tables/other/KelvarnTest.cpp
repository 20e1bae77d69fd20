// Kelvarn (114, System 11): the raised playfield's balls and camera, the upper flippers, the game
// balls of slots 0 to 2 and the trough they fill, commands 65 and 67 answered by the music, the
// goals of switches, lamps and rows, the display states; the carrier, the captive ball and the
// lower drain.

#include "OtherRig.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/TableClasses.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/CaptiveBallToys.h"
#include "tables/other/Kelvarn.h"

#include <cmath>
#include <vector>

namespace kelvarn_test {

// Loading with real ball actors lets a test set a ball's state and position directly. The rig's
// Frames then runs the table's updates, which is when the view, the flipper countdown and the
// display rows are looked at. Solenoid, switch and sound calls are made on the table by hand and
// take effect without an update.
class KelvarnTest : public other_rig::OtherRigTest<CPBTableKelvarn> {
protected:
    // A game on the playfield's own balls.
    void PlayOnRealBalls(int count) {
        // An ASSERT leaves only this helper, not the test that called it, so after a failed load
        // the test still runs on into its own checks.
        ASSERT_EQ(this->LoadWithRealBalls(count, ""), 1) << mTrace.Text();
        UseTimeline();
        StartGame();
    }
    // Gives null for an empty slot or another kind of ball. Place uses the result unchecked, so
    // load the slot through PlayOnRealBalls first.
    CPBBall* BallAt(int slot) { return dynamic_cast<CPBBall*>(T()->BallAt(slot)); }
    // Sets the state as well as the position, because a ball that is not in play would not count
    // for the view or the ball counts.
    void Place(int slot, CVector3 at) {
        CPBBall* ball = BallAt(slot);
        ball->mState = kPBBallInPlay;
        ball->SetPosition(at.x, at.y, at.z);
    }
};

TEST_F(KelvarnTest, CommandsSixtyFiveAndSixtySevenFollowTheMusicAndTheStep) {
    Play();
    EXPECT_EQ(mTable->FilterSoundCommand(66), 66);
    std::vector<int> answers;
    for (int i = 0; i < 20; ++i) answers.push_back(mTable->FilterSoundCommand(67));
    // The answers climb by one per call, 513 to 526 for the first fourteen, and then stay at 527
    // however often 67 comes.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(answers[size_t(i)], 513 + i);
    for (int i = 14; i < 20; ++i) EXPECT_EQ(answers[size_t(i)], 527) << i;
    mTable->FilterSoundCommand(66);
    EXPECT_EQ(mTable->FilterSoundCommand(67), 513) << "66 starts the answers again";
    struct Case {
        int music, answer;
    };
    // Music 513, 520 and 526 is answered with its own number plus 16, such as 520 + 16 = 536.
    // Music 3 and 66 give 528 and 4 gives 529. With 527 or with channel 3 stopped, 65 passes
    // through unchanged.
    for (const Case& c : {Case{520, 536}, Case{513, 529}, Case{526, 542}, Case{527, 65}, Case{3, 528}, Case{66, 528},
                          Case{4, 529}, Case{0, 65}}) {
        SetChannel(3, c.music);
        EXPECT_EQ(mTable->FilterSoundCommand(65), c.answer) << c.music;
    }
}

TEST_F(KelvarnTest, BallsAboveTheRaisedPlayfieldTakeItsGravityAndCamera) {
    PlayOnRealBalls(3);
    // No other ball may be in play here, or it could decide the view instead of slot 0.
    BallsInPlay(0);
    Place(0, {0, 0, 500.0f});
    Frames(1);
    EXPECT_EQ(T()->mUpperView, 0) << "z 500 is the lower playfield";
    EXPECT_EQ(BallAt(0)->mYUp, 0);
    // The limit is strict: 500 itself still belongs to the lower playfield, and the first value
    // above it switches both the view and the ball's own flag.
    Place(0, {0, 0, 500.01f});
    Frames(1);
    EXPECT_EQ(T()->mUpperView, 1);
    EXPECT_EQ(BallAt(0)->mYUp, 1);
    // Lamps 16 to 23 move to 64 to 71 while a ball is up there.
    EMUIO.Lamps[2] = 0x81;
    EMUIO.Lamps[8] = 0x02;
    mTable->PostUpdate();
    // The moved bits are merged with those already there: 0x81 | 0x02 = 0x83. Lamp 65 therefore
    // stays lit, and the source byte is cleared.
    EXPECT_EQ(EMUIO.Lamps[8], 0x83);
    EXPECT_EQ(EMUIO.Lamps[2], 0);
    // The ball leaves: the view goes back; a three-ball table has no sixth ball to ask.
    Place(0, {0, 0, 100.0f});
    Frames(1);
    EXPECT_EQ(T()->mUpperView, 0);
    BallsInPlay(0);
    // Forces the view up with no ball to justify it. One update has to notice this and bring the
    // view back.
    T()->mUpperView = 1;
    Frames(1);
    EXPECT_EQ(T()->mUpperView, 0);
    // Solenoid 6 holds the view until solenoid 8.
    mTable->OnSolenoid(6, 1);
    EXPECT_EQ(T()->mUpperView, 1);
    EXPECT_EQ(T()->mCameraHold, 1);
    // Without the hold, a single update would drop the view, as it just did above. Three updates
    // show that mCameraHold overrides the search for a ball.
    Frames(3);
    EXPECT_EQ(T()->mUpperView, 1);
    mTable->OnSolenoid(8, 1);
    // Both values change inside the solenoid call, with no update between.
    EXPECT_EQ(T()->mUpperView, 0);
    EXPECT_EQ(T()->mCameraHold, 0);
}

TEST_F(KelvarnTest, OnlyTheFirstThreeBallsAreTheGamesAndFillTheTrough) {
    PlayOnRealBalls(6);
    BallsInPlay(6);
    // Half a unit past the limit. The ball stays active but is no longer in play, so the first
    // count gives 2 and the second 3.
    Place(2, {0, -2400.5f, 0});
    EXPECT_EQ(mTable->CountBallsInPlay(), 2) << "below y -2400 and slots 3 to 5 do not count";
    EXPECT_EQ(mTable->CountActiveBalls(), 3);
    BallAt(1)->mState = kPBBallCaptive;
    BallAt(2)->mState = kPBBallNone;
    // Slot 0 is still in play, and a ball in play is preferred to the held one in slot 1.
    EXPECT_EQ(mTable->GetTrackedBall(), 0);
    BallAt(0)->mState = kPBBallCaptive;
    EXPECT_EQ(mTable->GetTrackedBall(), 0) << "two held: the ball followed last";
    BallsInPlay(0);
    BallAt(4)->mState = kPBBallCaptive;
    // The reset refills the trough from slots 0 to 2 only, so six loaded balls still give a count
    // of 3.
    mTable->ResetBalls(0);
    EXPECT_EQ(BallAt(4)->mState, kPBBallCaptive) << "a toy's ball keeps its state";
    EXPECT_EQ(mTable->mTrough.BallCount, 3);
    EXPECT_EQ(mTable->CanResetCamera(), 1);
}

TEST_F(KelvarnTest, SolenoidNineHandsTheButtonsToTheUpperFlippersForTenUpdates) {
    Play();
    // A table of two balls in a trough of three fills only two places.
    mTable->mBallCount = 2;
    mTable->FillTrough();
    EXPECT_EQ(mTable->mTrough.BallCount, 2) << "no third ball counted";
    mTable->mBallCount = 3;
    mTable->FillTrough();
    mTable->OnSolenoid(9, 1);
    EXPECT_EQ(mTable->mSecondFlipperSet, 1);
    // The set is still handed over after nine updates and goes back in the tenth, so the countdown
    // covers exactly ten.
    Frames(9);
    EXPECT_EQ(mTable->mSecondFlipperSet, 1);
    Frames(1);
    EXPECT_EQ(mTable->mSecondFlipperSet, 0);
    // Fired again so that the new game finds the hand-over still running. StartGame must clear it
    // without waiting for the ten updates.
    mTable->OnSolenoid(9, 1);
    StartGame();
    EXPECT_EQ(mTable->mSecondFlipperSet, 0);
}

TEST_F(KelvarnTest, GoalsFromSwitchSequencesLampsAndRows) {
    Play();
    struct Case {
        std::vector<int> switches;
        bool recorded;
    };
    // Solenoid 2 starts each sequence. Switch 19 followed by 13 records goal 0, and a repeated 19
    // does no harm. Another switch first spoils it, even when 19 and 13 follow, as in 21, 19, 13.
    for (const Case& c : {Case{{19, 13}, true}, Case{{19, 19, 13}, true}, Case{{20, 13}, false}, Case{{21, 19, 13}, false}}) {
        // A recorded goal would otherwise carry over and make the failing cases look recorded.
        ForgetGoals();
        mTable->OnSolenoid(2, 1);
        for (int s : c.switches) mTable->SetSwitch(s, 1);
        EXPECT_EQ(HasGoal(0), c.recorded) << c.switches.size() << "/" << c.switches[0];
    }
    ForgetGoals();
    mTable->OnSolenoid(14, 1);
    // Solenoid 14 arms the goal and switch 17 uses the arming up, so another closing needs the
    // solenoid again.
    mTable->SetSwitch(17, 1);
    EXPECT_TRUE(HasGoal(3));
    EXPECT_EQ(T()->mGoal3Armed, 0);
    // The same switch is closed twice, first with lamp 12 dark and then lit, to show that the lamp
    // is read at the moment of closing.
    mTable->SetSwitch(21, 1);
    EXPECT_FALSE(HasGoal(4));
    SetLamp(12, true);
    mTable->SetSwitch(21, 1);
    EXPECT_TRUE(HasGoal(4));
    SetLamp(56, true);
    mTable->SetSwitch(32, 1);
    EXPECT_TRUE(HasGoal(8));
    // Goal 9 needs both rows; the display of goals 1 and 6 is one.
    Row({0, 0, 0x1470, 0x2209, 0x1136, 0x083D, 0, 0, 0, 0x003F, 0x0071, 0, 0x2201, 0x0876, 0x0079});
    Frames(1);
    EXPECT_FALSE(HasGoal(9));
    // Written to row 1 only. Row 0 keeps its text from the step before, so both parts now stand
    // together.
    Row({0, 0, 0x0076, 0x0006, 0x0038, 0x0038, 0, 0, 0, 0x8006, 0x003F, 0x003F, 0x803F, 0x003F, 0x003F, 0x003F}, 1);
    Frames(1);
    EXPECT_TRUE(HasGoal(9));
    Row({0, 0, 0x1873, 0x0079, 0x220F, 0, 0, 0, 0, 0, 0x2A0F, 0x0079, 0x0877, 0x2201, 0x0079, 0x1136});
    // Blanking row 1 shows that goals 1 and 6 need nothing from it.
    Row({}, 1);
    Frames(1);
    EXPECT_TRUE(HasGoal(1));
    EXPECT_TRUE(HasGoal(6));
}

TEST_F(KelvarnTest, TheGameOverWaitsForTheBallsAndTheAttractEndClearsTheInitials) {
    PlayOnRealBalls(3);
    const std::vector<uint16_t> over = {0, 0, 0x083D, 0x0877, 0x0536, 0x0079, 0, 0, 0, 0, 0x003F, 0x4430, 0x0079, 0x1873};
    BallsInPlay(1);
    Place(0, {0, 0, 0});
    Row(over);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "a ball in play";
    // The text stays up and only the ball state changes, so the ball alone was holding the game
    // over back.
    BallsInPlay(0);
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    StartGame();
    Row({0, 0x0079, 0x1136, 0x2201, 0x0079, 0x1873, 0, 0, 0, 0x2209, 0x1136, 0x2209, 0x2201, 0x2209, 0x0877, 0x0038});
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    Row({0x0876, 0x2209, 0x083D, 0x0876, 0x0079, 0x086D, 0x2201, 0, 0, 0, 0x086D, 0x0039, 0x003F, 0x1873, 0x0079});
    Frames(1);
    // The flag set by the row before is cleared by this new text, not by a timeout or a new game.
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    // The class must also be found by its name in the table registry.
    EXPECT_NE(TableClasses_Find("CPBTableKelvarn"), nullptr);
}

// Here toys are built one by one from parameter lists, with no game started. Tests call a toy's
// own callbacks and read its state struct through PBUnique_State.
class KelvarnToyTest : public ext_toy_fixture::ExtToyTest<CPBTableKelvarn> {
protected:
    static int Switch(int n) { return Emu_GetSwitch(n); }
};

TEST_F(KelvarnToyTest, TheCarrierStartsAtTheTopRunsBetweenItsEndsAndTakesTheTrapsBallAtItsFoot) {
    PBObjectDef d = reel_table_test::Def(PB_OBJECTTYPE_TRAP, "LiftTrap");
    d.collision.given = 1;
    d.collision.shape = kVolumeSphere;
    d.collision.manual[3] = 20.0f;
    auto* trap = dynamic_cast<CPBTrap*>(field->Make(d));
    ASSERT_NE(trap, nullptr);
    // Speed 100, length 1000, ranges [0, 200] and [700, 900], tilt 30.
    CPBUnique* carrier = Toy("Carrier", kCBKelvarnMagnet, {100, 1000, 0, 200, 700, 900, 30}, "LiftTrap");
    // Called once both the trap and the carrier that names it exist.
    field->Finish();
    auto* s = PBUnique_State<KelvarnCarrierState>(carrier);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->travel, 2045.0f);
    // The height follows travel / length x 700, here 2.045 x 700 = 1431.5. The starting travel
    // lies beyond the length and is not clamped until the carrier first moves.
    EXPECT_FLOAT_EQ(At(carrier).y, 2045.0f / 1000.0f * 700.0f);
    EXPECT_EQ(Switch(34), 1);
    carrier->onSolenoid(carrier, 1, 15);
    Updates(carrier, 1);
    EXPECT_FLOAT_EQ(s->travel, 1000.0f) << "clamped to its length";
    // Reaching the end also turns the direction, so the following updates go down by 100 each.
    EXPECT_EQ(s->direction, -1.0f);
    // Into the upper range: switch 63 closes for one update.
    Updates(carrier, 1);
    EXPECT_FLOAT_EQ(s->travel, 900.0f);
    EXPECT_EQ(Switch(63), 1);
    Updates(carrier, 1);
    // Travel is now 800, still inside [700, 900]. The switch marks the entry into the range, not
    // the stay in it.
    EXPECT_EQ(Switch(63), 0);
    // Solenoid 13 above travel 50 takes nothing.
    CPBBall* ball = Ball({0, 0, 0});
    ASSERT_EQ(trap->TrapBall(ball), 1);
    carrier->onSolenoid(carrier, 1, 13);
    EXPECT_EQ(s->ball, nullptr);
    // Eight steps of 100 bring travel from 800 to 0, where the direction turns upward again.
    Updates(carrier, 8);
    EXPECT_FLOAT_EQ(s->travel, 0.0f);
    EXPECT_EQ(s->direction, 1.0f);
    carrier->onSolenoid(carrier, 1, 13);
    // At travel 0 the carrier is low enough to take over the ball that the trap was holding.
    EXPECT_EQ(s->ball, ball);
    // Solenoid 15 off: five more updates of travel, then it stops.
    carrier->onSolenoid(carrier, 0, 15);
    Updates(carrier, 6);
    EXPECT_EQ(s->running, 0);
    // Six updates from 0 at speed 100 make 600, so the update in which running drops to 0 still
    // moves the carrier.
    EXPECT_FLOAT_EQ(s->travel, 600.0f);
    Updates(carrier, 1);
    EXPECT_FLOAT_EQ(s->travel, 600.0f);
    EXPECT_EQ(carrier->onSolenoid(carrier, 1, 8), 1);
    EXPECT_EQ(carrier->onSolenoid(carrier, 1, 7), 0);
    // The state struct outlives the reset, so the same pointer is read again. The held ball is
    // forgotten and travel returns to its starting value.
    carrier->onReset(carrier, 2);
    EXPECT_EQ(s->ball, nullptr);
    EXPECT_FLOAT_EQ(s->travel, 2045.0f);
}

TEST_F(KelvarnToyTest, ACarrierOfNoLengthOrRangesStaysFinite) {
    // Length 0 and ranges with equal ends would put zeros into the divisions for height and lift,
    // giving infinity or NaN.
    CPBUnique* carrier = Toy("Carrier", kCBKelvarnMagnet, {10, 0, 5, 5, 5, 5, 30});
    auto* s = PBUnique_State<KelvarnCarrierState>(carrier);
    ASSERT_NE(s, nullptr);
    carrier->onSolenoid(carrier, 1, 15);
    Updates(carrier, 3);
    const CVector3 at = At(carrier);
    EXPECT_TRUE(std::isfinite(at.y) && std::isfinite(at.z));
    EXPECT_TRUE(std::isfinite(s->ballLift));
}

TEST_F(KelvarnToyTest, TheLowerDrainHoldsTheSixthBallAndShootsItInsideItsBox) {
    // The balls must exist before the drain looks for its own, which is the sixth, mBalls[5].
    for (int i = 0; i < 6; ++i) Ball();
    // Minimum (1, 5, 3), home (10, 20, 30), maximum (2, 5, 0): z's minimum lies above its maximum.
    CPBUnique* drain = Toy("Drain", kCBKelvarnLowerDrain, {1, 5, 3, 10, 20, 30, 2, 5, 0});
    auto* s = PBUnique_State<KelvarnDrainState>(drain);
    ASSERT_NE(s, nullptr);
    Updates(drain, 7);
    ASSERT_EQ(s->ball, table->mBalls[5]);
    EXPECT_EQ(s->ball->mState, kPBBallCaptive);
    drain->onSolenoid(drain, 1, 0);
    EXPECT_EQ(s->ball->mState, kPBBallInPlay);
    // Each axis is drawn between its minimum and maximum. Equal limits give y exactly 5, and the
    // reversed limits of z, 3 and 0, give the maximum, 0.
    const CVector3 v = s->ball->GetVelocity();
    EXPECT_GE(v.x, 1.0f);
    EXPECT_LE(v.x, 2.0f);
    EXPECT_FLOAT_EQ(v.y, 5.0f);
    EXPECT_FLOAT_EQ(v.z, 0.0f);
    EXPECT_EQ(s->kickCooldown, 10);
    // The shot ball still touches the drain at first. The cooldown of 10 keeps the drain from
    // catching it again at once.
    Touch(drain, s->ball);
    EXPECT_EQ(s->ball->mState, kPBBallInPlay) << "not caught again while cooling down";
}

TEST_F(KelvarnToyTest, WithFiveBallsTheLowerDrainHasNone) {
    for (int i = 0; i < 5; ++i) Ball();
    CPBUnique* drain = Toy("Drain", kCBKelvarnLowerDrain, {1, 5, 3, 10, 20, 30, 2, 5, 0});
    auto* s = PBUnique_State<KelvarnDrainState>(drain);
    ASSERT_NE(s, nullptr);
    // Longer than the seven updates after which the six-ball drain already held its ball.
    Updates(drain, 10);
    EXPECT_EQ(s->ball, nullptr);
    // The solenoid is still answered with 1 when there is no ball to shoot.
    EXPECT_EQ(drain->onSolenoid(drain, 1, 0), 1);
}

TEST_F(KelvarnToyTest, TheCaptiveBallIsKickedByTheStrikersZSpeedWhenItsParameterSaysSo) {
    CPBBall* captiveBall = Ball();
    Toy("Home", "", {}, nullptr, {50, 60, 70});
    CPBUnique* captive = Toy("Captive", kCBKelvarnCaptiveBall, {10, 0, 100, 0, 0, 1}, "Home");
    CPBUnique* bumper = Toy("Bumper", kCBKelvarnCaptiveBumper, {}, "Captive");
    auto* s = PBUnique_State<CaptiveBallState>(captive);
    ASSERT_NE(s, nullptr);
    Updates(captive, 7);
    ASSERT_EQ(s->ball, captiveBall);
    Touch(captive, captiveBall);
    // Made only after the captive ball has been taken, so the toy cannot pick the striker instead.
    CPBBall* striker = BallInPlay();
    striker->SetVelocity(0, 20, 5);
    // The contact is built by hand, with the striker and the bumper as its pair. The bumper passes
    // the hit on to the captive toy it is linked to.
    ContactRecord c = Contact_Make({}, {0, 0, 1}, striker->BallActor(), bumper->GetActor());
    bumper->onActorEvent(bumper, &c);
    // 5 / 10 x 100 = 50. The y speed of 20 would have given 200, so the two axes cannot be
    // confused.
    EXPECT_FLOAT_EQ(captiveBall->GetVelocity().y, 50.0f) << "z speed 5 over 10";
}

} // namespace kelvarn_test
