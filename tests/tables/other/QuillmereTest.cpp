// Quillmere (62, Corvexa): the display goals and the nine-command goal, the tilt its sound confirms,
// the mode music's stack, the multiball flag; the vellox, the moving target with its stepper
// motor and its cord.

#include "OtherRig.h"

#include "boards/Corvexa.h"
#include "emu/core/EmuSwitches.h"
#include "support/tables/ExtToyFixture.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/other/Quillmere.h"

#include <cstring>
#include <vector>

namespace quillmere_test {

// Drives the table through the display bytes at offset 0x100. They are static memory that outlives
// a test, so each one starts with them cleared.
class QuillmereTest : public other_rig::OtherRigTest<CPBTableQuillmere> {
protected:
    void SetUp() override {
        OtherRigTest::SetUp();
        Screen({});
    }
    // The ten bytes are zeroed first, so a short pattern never keeps the tail of a longer one.
    // Patterns must stay within ten bytes, or the next call would not clear them fully. The empty
    // check keeps memcpy away from the data pointer of an empty vector, which may be null.
    static void Screen(std::vector<uint8_t> bytes) {
        std::memset(CorvexaDmd_Memory + 0x100, 0, 10);
        if (!bytes.empty()) std::memcpy(CorvexaDmd_Memory + 0x100, bytes.data(), bytes.size());
    }
};

TEST_F(QuillmereTest, DisplayPatternsAndTheCommandRunCompleteGoals) {
    Play();
    struct Case {
        std::vector<uint8_t> bytes;
        int goal;
    };
    // Goal 7 needs its fourth byte: without the 0x06 the same start gives nothing. Goal 9 has two
    // patterns, and the longer one fails when its last byte is 1 instead of 0.
    for (const Case& c : {Case{{0x03, 0x9B, 0x2F}, 0}, Case{{0x04, 0x9B, 0x9E, 0x06}, 7}, Case{{0x04, 0x9B, 0x9E}, -1},
                          Case{{0x03, 0x9B, 0xD8, 0x43}, 9}, Case{{0x09, 0x9B, 0x57, 0, 0, 0x50, 0, 0, 0, 0}, 9},
                          Case{{0x09, 0x9B, 0x57, 0, 0, 0x50, 0, 0, 0, 1}, -1}}) {
        ForgetGoals();
        Screen(c.bytes);
        mTable->SetSwitch(12, 1);
        EXPECT_EQ(GoalMask(), 0u) << "only switch -1 runs the checker";
        mTable->SetSwitch(-1, 1);
        // The whole mask is compared, so an extra goal fails a case as surely as a missing one.
        // The -1 is tested before the shift because shifting by a negative count is undefined.
        EXPECT_EQ(GoalMask(), c.goal < 0 ? 0u : 1u << c.goal) << int(c.bytes[2]);
    }
    Screen({});
    // The run of nine, other commands between; a second 0x16C counts only where it is due.
    ForgetGoals();
    // Counted in order are 0x141, 0x16C, 0x1B4, 0x16C, 0x149, 0x16C, 0x1A4 and 0x16C, which makes
    // 8. The doubled 0x16C, 0x20 and 0x5 neither advance the run nor restart it. The 0x187 below
    // is the ninth.
    for (int c : {0x141, 0x16C, 0x16C, 0x20, 0x1B4, 0x16C, 0x149, 0x5, 0x16C, 0x1A4, 0x16C})
        mTable->OnSoundCommand(c);
    EXPECT_EQ(mTable->mGoalProgress[6], 8);
    EXPECT_FALSE(HasGoal(6));
    mTable->OnSoundCommand(0x187);
    EXPECT_TRUE(HasGoal(6));

    // The tilt screen waits for the tilt sound.
    Screen({0x02, 0x9B, 0xE1});
    Frames(1);
    EXPECT_EQ(gTilted, 0);
    // The tilt must be set inside this call, as no update runs before the check. Once the screen
    // is blank, the next update takes it back.
    mTable->OnSoundCommand(0x60);
    EXPECT_EQ(gTilted, 1);
    Screen({});
    Frames(1);
    EXPECT_EQ(gTilted, 0);
}

TEST_F(QuillmereTest, TheMusicStackAndTheMultiballFlag) {
    Play();
    struct Case {
        std::vector<int> sent;
        std::vector<int> played;
    };
    // In the first case 0x16 arrives under mode 0x24, so it answers 0 and waits; 0x25 ends the
    // mode and returns it. When 0x21 ends 0x20 underneath 0x22, the answer is 0 because the top
    // music goes on. If 0x20 was sent again and is on top, ending it brings 0x22 back.
    for (const Case& c : {Case{{0x24, 0x16, 0x25}, {0x24, 0, 0x16}}, Case{{0x20, 0x22, 0x23, 0x21}, {0x20, 0x22, 0x20, 7}},
                          Case{{0x20, 0x22, 0x21}, {0x20, 0x22, 0}}, Case{{0x20, 0x22, 0x20, 0x21}, {0x20, 0x22, 0x20, 0x22}},
                          Case{{0xBA, 0xBB}, {0xBA, 7}}, Case{{0x21, 0x99}, {0, 0x99}}}) {
        T()->mMusic = {};
        // No case sends 7, so an answer of 7 can only be the stored background returning when the
        // stack has run empty.
        T()->mMusic.background = 7;
        std::vector<int> played;
        for (int command : c.sent) played.push_back(mTable->FilterSoundCommand(command));
        EXPECT_EQ(played, c.played) << c.sent.size();
    }
    BallsInPlay(2);
    // The flag is raised by the update, not by the ball count itself. While it is up no ball is
    // tracked and the camera delay cannot be changed.
    Frames(1);
    EXPECT_EQ(T()->mMultiball, 1);
    EXPECT_EQ(mTable->GetTrackedBall(), -1);
    mTable->mMultiballCameraDelay = 123;
    // The call still answers 10 while frozen; the field keeping its 123 is what shows that nothing
    // was written.
    EXPECT_EQ(mTable->SetMultiballCameraDelay(1), 10);
    EXPECT_EQ(mTable->mMultiballCameraDelay, 123) << "frozen";
    BallsInPlay(1);
    // The drain clears the flag at once with one ball left; no update is needed.
    mTable->OnBallDrained(nullptr);
    EXPECT_EQ(T()->mMultiball, 0);
}

// ---- The toys ----

class QuillmereToysTest : public ext_toy_fixture::ExtToyTest<CPBTableQuillmere> {};

TEST_F(QuillmereToysTest, TheVelloxRisesFallsAndShakesWhenHitWhileUp) {
    Toy("Vellox_Frame", nullptr);
    // 10 a step up to 30; shake decays 0.25 an update, full at speed 100, 4 x and 2 y.
    CPBUnique* vellox = Toy("Vellox", kCBQuillmereVellox, {10, 30, 0.25f, 100, 4, 2});
    auto* s = PBUnique_State<QuillmereVelloxState>(vellox);
    ASSERT_NE(s, nullptr);
    CPBBall* ball = BallInPlay();
    vellox->onSolenoid(vellox, 1, 0);
    vellox->onSolenoid(vellox, 0, 0); // off while rising: it keeps rising
    // Three steps of 10 reach the top at 30, where the motion value becomes 2 and switches 37 and
    // 39 are both closed.
    Updates(vellox, 3);
    EXPECT_EQ(s->motion, 2);
    EXPECT_EQ(Emu_GetSwitch(37) + Emu_GetSwitch(39), 2);
    // A hit on the raised toy closes switch 38 whatever the ball's direction, while the shake
    // depends on the direction too.
    Touch(vellox, ball, {0, -50, 0});
    EXPECT_EQ(s->shake, 0.0f) << "a ball moving away does not shake it";
    EXPECT_EQ(Emu_GetSwitch(38), 1) << "the hit pulses switch 38";
    // Speed 200 is twice the full speed of 100, yet the shake stops at 1. One update later the
    // decay of 0.25 leaves 0.75.
    Touch(vellox, ball, {0, 200, 0});
    EXPECT_EQ(s->shake, 1.0f);
    Updates(vellox, 1);
    EXPECT_FLOAT_EQ(s->shake, 0.75f);
    vellox->onSolenoid(vellox, 0, 0);
    vellox->onSolenoid(vellox, 1, 0); // on while falling: nothing
    // The three updates cover the whole fall from 30 to 0, so the on signal given on the way down
    // cannot have turned it round.
    Updates(vellox, 3);
    EXPECT_EQ(s->motion, 0);
    EXPECT_EQ(Emu_GetSwitch(37), 0);
}

TEST_F(QuillmereToysTest, TheStepperMovesTheTargetAndItsCordAndEndSwitches) {
    Toy("TargetMoveEndLoc", nullptr, {}, nullptr, {0, 1000, 0});
    Toy("TargetCord", kCBQuillmereCord);
    // 0.01 of the track a step.
    CPBUnique* target = Toy("Target_Moving", kCBQuillmereTarget, {0.01f});
    auto* s = PBUnique_State<QuillmereTargetState>(target);
    ASSERT_NE(s, nullptr);
    // The target starts near the far end of its track, which is why switch 34 is already closed
    // before the motor has moved.
    EXPECT_FLOAT_EQ(s->travel, 0.9529997f);
    EXPECT_EQ(Emu_GetSwitch(34), 1);
    // The motor phase is a global and not part of the toy's state, so it is set here to give the
    // steps below a known start.
    gQuillmereMotorPhase = 1;
    QuillmereTargetMotor(0x5); // b0 and b2: +1, the phase stays 1
    EXPECT_EQ(gQuillmereMotorPhase, 1);
    QuillmereTargetMotor(0x4); // +1 again, then phase 2
    // Motor calls only add to the step count; the target moves at its next update. Two steps of
    // 0.01 then take the travel from about 0.953 to 0.973, and on a track 1000 long that is y of
    // about 973.
    EXPECT_EQ(s->steps, 2);
    EXPECT_EQ(gQuillmereMotorPhase, 2);
    Updates(target, 1);
    EXPECT_NEAR(s->travel, 0.9729997f, 1e-5) << "two steps in one frame move twice";
    EXPECT_NEAR(At(target).y, 972.9997f, 1e-2);
    struct Case {
        float travel;
        int start, end;
    };
    // The step back of 0.01 comes before the switches are judged. 0.06 becomes 0.05 and closes the
    // start switch, 0.061 becomes 0.051 and closes neither, and 0.96 becomes 0.95 and still closes
    // the end switch.
    for (const Case& c : {Case{0.06f, 1, 0}, Case{0.061f, 0, 0}, Case{0.96f, 0, 1}}) {
        s->travel = c.travel;
        s->steps = -1;
        Updates(target, 1);
        EXPECT_EQ(Emu_GetSwitch(33), c.start) << c.travel;
        EXPECT_EQ(Emu_GetSwitch(34), c.end) << c.travel;
    }
    // A reset returns the target to its starting travel, not to zero.
    target->onReset(target, 1);
    EXPECT_FLOAT_EQ(s->travel, 0.9529997f);
}

} // namespace quillmere_test
