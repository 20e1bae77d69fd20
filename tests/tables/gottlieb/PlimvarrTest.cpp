// Plimvarr: the two special balls, the sound filter's sequences and patched rows, the sound and
// picture goals in their switch windows, the initials interrupted by the machine's texts, and the
// cue's aiming base and stick.

#include "GottliebRig.h"
#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"

#include "boards/GSys3.h"
#include "objects/CPBBall.h"
#include "objects/PBObjectKit.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/gottlieb/Plimvarr.h"

#include <cstring>

namespace plimvarr_test {

// Runs a Plimvarr table on a scripted timeline and checks the goals, filtered sound commands and
// ball states that come out. Display texts, pictures, sounds and switches go in; the table tests
// read the results from the table object and shared machine globals. Because goals and open
// windows outlast a single case, the cases clear them in between. The cue tests place single toys
// on a bare field instead: toys and balls come first, then the field is finished, and only then
// are toy states read and updates stepped.
class PlimvarrTest : public rom_table_rig::RomRigTest<CPBTablePlimvarr> {
protected:
    static void Text(uint32_t address, const char* text) {
        // Blanks 0x250 to 0x28F before writing, so a shorter text keeps no tail of the one before
        // it.
        std::memset(&GSys3Dmd_Memory[0x250], ' ', 0x40);
        std::memcpy(&GSys3Dmd_Memory[address], text, std::strlen(text));
    }
    void Forget() {
        // Clears the recorded goals as well as the table's own progress, so no half-finished
        // sequence or open window reaches the next case.
        ForgetGoals();
        mTable->ResetGoalState();
    }
};

TEST_F(PlimvarrTest, TheSpecialBallsLiveOnThePlayfieldBesideTheTroughBalls) {
    gottlieb_rig::UsePlayfieldObjects();
    Play(1, gottlieb_rig::SmokeToy("Tarvish", "") + gottlieb_rig::SmokeToy("8Ball", ""));
    ASSERT_EQ(T()->mSpecialBalls, 2) << mTrace.Text();
    // Slots 0 to 2 hold the trough balls and 3 and 4 the special ones: mBallCount counts all 5,
    // GetBallCount just the 3.
    EXPECT_EQ(mTable->mBallCount, 5);
    EXPECT_EQ(mTable->GetBallCount(), 3);
    auto* white = dynamic_cast<CPBBall*>(mTable->mBalls[3]);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->mState, kPBBallInPlay);
    EXPECT_FLOAT_EQ(white->mMass, 10.0f);
    EXPECT_EQ(white->mBallHitSound, 0x0F300003u);
    mTable->ResetBalls(0);
    EXPECT_EQ(white->mState, kPBBallInPlay) << "a ball reset leaves the special balls where they are";
    // The white ball has the in-play state and still isn't counted; otherwise a game would have a
    // ball in play at all times.
    EXPECT_EQ(mTable->CountBallsInPlay(), 0);
    // Shutdown empties the special slots, so the test looks at the slot again and no longer uses
    // the white pointer.
    mTable->Shutdown();
    EXPECT_EQ(mTable->mBallCount, 3);
    EXPECT_EQ(mTable->mBalls[3], nullptr);
}

TEST_F(PlimvarrTest, TheFilterRemapsTwoSequencesAndTwoRowsPlayLaterPartsOfOneSample) {
    Play();
    struct Case {
        std::vector<int> commands;
        std::vector<int> played;
    };
    // 248 steps through 272, 273 and 274 and then wraps to 272. Any other command tried here
    // passes through unchanged and restarts the sequence, as 7 does in the second case.
    for (const Case& c :
         {Case{{248, 248, 248, 248}, {272, 273, 274, 272}}, Case{{248, 248, 7, 248}, {272, 273, 7, 272}},
          Case{{245, 245, 1, 245}, {288, 289, 1, 288}}}) {
        // The first case leaves its sequence at 272, so without this reset the second would begin
        // with 273.
        mTable->ResetGoalState();
        for (size_t i = 0; i < c.commands.size(); ++i)
            EXPECT_EQ(mTable->FilterSoundCommand(c.commands[i]), c.played[i]);
    }
    mTable->ResetGoalState();
    // Unlike 248, this sequence doesn't wrap: the fifteenth call gives 288 + 14 = 302, and further
    // calls stay there.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(mTable->FilterSoundCommand(245), 288 + i);
    EXPECT_EQ(mTable->FilterSoundCommand(245), 302);
    EXPECT_EQ(mTable->FilterSoundCommand(245), 302);

    mTable->ResetObjects(2);
    const EmuSoundCommand* row272 = RomTable_SoundRow(272);
    for (int r : {273, 274}) {
        const EmuSoundCommand* row = RomTable_SoundRow(r);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Sample, row272->Sample) << r;
        EXPECT_EQ(row->Channel, row272->Channel);
    }
    // The second start is twice the first (2 x 19.154 = 38.308), so the three rows cut the sample
    // at equal steps.
    EXPECT_FLOAT_EQ(RomTable_SoundRow(273)->StartPosition, 19.154f);
    EXPECT_FLOAT_EQ(RomTable_SoundRow(274)->StartPosition, 38.308f);
}

TEST_F(PlimvarrTest, SoundsAndPicturesAwardGoalsInsideTheirSwitchWindows) {
    Play();
    // The sequence 289 .. 293.
    struct Sequence {
        std::vector<int> commands;
        bool recorded;
        int count;
    };
    // Progress moves only when the next expected command arrives. With 290 left out, 289 counts 1
    // and the later three add nothing; with 291 and 292 left out the count stops at 2. A completed
    // sequence returns to 0.
    for (const Sequence& c :
         {Sequence{{289, 290, 291, 292, 293}, true, 0}, Sequence{{289, 291, 292, 293}, false, 1},
          Sequence{{289, 290, 293}, false, 2}}) {
        Forget();
        for (int command : c.commands) mTable->OnSoundCommand(command);
        EXPECT_EQ(HasGoal(5), c.recorded);
        EXPECT_EQ(mTable->mGoalProgress[5], c.count);
    }
    // Goal 8 from command 35 or the picture, only inside switch 90's window.
    Forget();
    mTable->OnSoundCommand(35);
    EXPECT_FALSE(HasGoal(8));
    // The switch has to come first: the same command just before it recorded nothing.
    T()->CheckForGoals(90);
    mTable->OnSoundCommand(35);
    EXPECT_TRUE(HasGoal(8));
    // Goal 0: switch 95, then command 5.
    Forget();
    mTable->OnSoundCommand(5);
    EXPECT_FALSE(HasGoal(0));
    T()->CheckForGoals(95);
    mTable->OnSoundCommand(5);
    EXPECT_TRUE(HasGoal(0));

    // Pictures: the matching one records goal 2 in switch 103's window; a near one (one dot) does
    // not. The package holds none: our drawing is compared.
    const uint8_t* drawn = T()->PictureData(plimvarr::kPictureScratch);
    // A copy, since the changed picture is made from it and both are later handed to the timeline.
    const std::vector<uint8_t> scratch(drawn, drawn + DMD_REFERENCE_SIZE);
    std::vector<uint8_t> near = scratch;
    // One flipped bit must be enough to fail, so the comparison allows no tolerance.
    near[0] ^= 1;
    for (const auto& [shown, recorded] : {std::pair{scratch, true}, std::pair{near, false}}) {
        Forget();
        timeline.Dots(timeline.Frame(), shown);
        Frames(1);
        // The picture is already showing when the switch opens the window, and it still counts on
        // the frames that follow.
        T()->CheckForGoals(103);
        Frames(2);
        EXPECT_EQ(HasGoal(2), recorded);
    }
    // The picture outside the window: nothing.
    Forget();
    timeline.Dots(timeline.Frame(), scratch);
    Frames(2);
    EXPECT_FALSE(HasGoal(2));
}

TEST_F(PlimvarrTest, TheMachinesTextsEndTheGameAndInterruptTheInitials) {
    Play(2);
    gGameRunning = 1;
    // Set by hand, so that the CREDIT text has an initials entry to interrupt. That text leaves
    // the game over flag alone; MATCH is what raises it.
    EmuHW.MachineEnterInitials = 1;
    gNumPlayers = 2;
    timeline.At(timeline.Frame(), [] { Text(0x250, "CREDIT"); });
    Frames(1);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(T()->mInitialsInterrupted, 1);
    EXPECT_EQ(EmuHW.MachineGameOver, 0);
    timeline.At(timeline.Frame(), [] { Text(0x250, "MATCH"); });
    Frames(1);
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(CPBTablePlimvarr::IsDisplayTextShowing(7), 0);
    EXPECT_EQ(CPBTablePlimvarr::IsDisplayTextShowing(-1), 0);
}

// ---- The cue ----

class PlimvarrToysTest : public ext_toy_fixture::ExtToyTest<CPBTablePlimvarr> {};

TEST(PlimvarrSweepTest, TheSweepSlowsNearBothLimitsButNeverBelowItsFloor) {
    struct Case {
        float aim;
        float step;
    };
    // With a limit of 30, the step is full until 2 degrees are left, then shrinks as half the
    // remaining gap: at 29 it is 1 / 2 = 0.5, at -29.5 it is 0.25. At 29.99 the gap would give
    // 0.005, so the floor of 0.02 applies and the sweep still arrives.
    for (const Case& c : {Case{0, 1.0f}, Case{27.9f, 1.0f}, Case{28, 1.0f}, Case{29, 0.5f},
                          Case{-29.5f, 0.25f}, Case{29.99f, 0.02f}, Case{30, 0.02f}})
        EXPECT_NEAR(plimvarr::SweepStep(c.aim, 1.0f, 30.0f), c.step, 1e-4f) << c.aim;
}

TEST_F(PlimvarrToysTest, TheBaseCatchesASlowBallTheCueShootsItAndAResetLetsItGo) {
    CPBUnique* stick = Toy("VisiblePoolstick", kCBPlimvarrPoolStick);
    // The sweep limit is 30 degrees and the shot speed 100.
    CPBUnique* base = Toy("VisiblePoolstickPlastic", kCBPlimvarrPoolStickPlastic, {1, 30, 100});
    CPBBall* ball = BallInPlay();
    field->Finish();
    auto* s = PBUnique_State<plimvarr::AimBaseState>(base);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->stick, stick);

    Touch(base, ball, {2, 2, 0});
    EXPECT_EQ(s->heldBall, nullptr) << "a squared speed of 8 is not caught";
    // 2 x 2 + 1.9 x 1.9 = 7.61, just under the limit that the touch with 8 missed.
    Touch(base, ball, {2, 1.9f, 0});
    ASSERT_EQ(s->heldBall, ball);
    EXPECT_EQ(ball->mState, kPBBallCaptive);

    // The motor sweeps and reverses exactly at the limit; the stick follows.
    base->onSolenoid(base, 1, 9);
    // From 0, full steps reach 29 in 29 updates and the slowed ones take about seven more to reach
    // 30, so 40 are enough to see the direction reversed.
    Updates(base, 40);
    EXPECT_FLOAT_EQ(s->aimDir, -1.0f);
    EXPECT_LE(s->aim, 30.0f);
    EXPECT_FLOAT_EQ(PBUnique_State<plimvarr::CueState>(stick)->aim, s->aim);

    // The stick's coil: the held ball leaves along the aim at the shot speed.
    stick->onSolenoid(stick, 1, 10);
    EXPECT_EQ(s->heldBall, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    const float a = s->aim * 0.017453292f;
    // Aim 0 shoots straight along positive y, and a positive aim turns the shot towards negative
    // x.
    EXPECT_NEAR(ball->GetVelocity().x, -std::sin(a) * 100.0f, 1e-3f);
    EXPECT_NEAR(ball->GetVelocity().y, std::cos(a) * 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(PBUnique_State<plimvarr::CueState>(stick)->thrust, 100.0f);

    // A reset lets a held ball go instead of keeping it captive for ever.
    ball->SetVelocity(0, 0, 0);
    Touch(base, ball);
    ASSERT_EQ(ball->mState, kPBBallCaptive);
    base->onReset(base, 2);
    EXPECT_EQ(s->heldBall, nullptr);
    EXPECT_EQ(ball->mState, kPBBallInPlay);
    EXPECT_FLOAT_EQ(s->aim, 0.0f);
}

} // namespace plimvarr_test
