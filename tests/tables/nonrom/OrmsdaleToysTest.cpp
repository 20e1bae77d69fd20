// The Ormsdale sliders made from their definitions' "Func" on a fixture table, with the library's
// motor played by the test: the Kestrin slider's travel, end and encoder switches and its hits, and
// the ram's run, kick and resets.

#include "support/tables/ReelTableFixture.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBUnique.h"
#include "objects/PBContact.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "tables/common/ExtDll.h"
#include "tables/nonrom/Estrovel.h"
#include "tables/nonrom/OrmsdaleToys.h"

#include <cmath>
#include <cstring>

namespace ormsdale_toys_test {

using namespace reel_table_test;

int gMotorRunning = 0;
int gMotorDir = 0;
// Reports the running flag, not a position: in these tests a nonzero value means the motor runs
// and zero means it stands still. The motor index is ignored, so every motor gives the same
// answer.
int MotorPos(int) {
    return gMotorRunning;
}
int MotorDir(int) {
    return gMotorDir;
}

class OrmsdaleToysTest : public ReelTableTest<CPBTableEstrovel> {
protected:
    // The callback sets are registered before the toys are made by set name, and both toys are
    // made before the field is finished. Switches, polarity, motor flags and the encoder are
    // globals, so they are cleared here to keep one test's state out of the next.
    void SetUp() override {
        ReelTableTest::SetUp();
        ASSERT_EQ(PBCallbackSet_Register(kOrmsdaleToys, 2), 1);
        std::memset(EMUIO.Switches, 0, sizeof EMUIO.Switches);
        std::memset(EmuHW.SwitchPolarity, 0, sizeof EmuHW.SwitchPolarity);
        EmuHW.SwitchMap = nullptr;
        gMotorRunning = gMotorDir = 0;
        gOrmsdaleEncoder = 0;
        gExtDll.halvard_get_motor_pos_fn = MotorPos;
        gExtDll.halvard_get_motor_dir_fn = MotorDir;
        MakeBall();
        // Step per frame, x and y of the end position, then the speed from which a hit counts. The
        // end is 50 units away (40 and 30), so a full run takes five frames.
        kestrin = Toy("CPBOrmsdaleKestrinSliderSetCB", {0, 0, 0}, {10.0f, -40.0f, -30.0f, 300.0f});
        // The same layout, but the last value is the kick speed. The end is about 35.36 units
        // away, so the fourth step of 10 is cut short at the end.
        ram = Toy("CPBOrmsdaleRamSliderSetCB", {0, 0, 0}, {10.0f, 25.0f, -25.0f, 500.0f});
        ASSERT_NE(kestrin, nullptr);
        ASSERT_NE(ram, nullptr);
        field->Finish();
        ball = static_cast<CPBBall*>(table->mBalls[0]);
    }
    // The motor hooks live in a global, so they are cleared before the base class tears down, or
    // later tests would still call this file's functions.
    void TearDown() override {
        gExtDll.halvard_get_motor_pos_fn = nullptr;
        gExtDll.halvard_get_motor_dir_fn = nullptr;
        ReelTableTest::TearDown();
    }
    CPBUnique* Toy(const char* set, CVector3 at, std::vector<float> vars) { return MakeToy("Slider", set, at, vars); }
    static CVector3 At(CPBUnique* toy) { return toy->GetActor()->GetTransform()->GetPosition(); }
    // Plays a ball striking the toy. The velocity is set before the event because the Kestrin
    // slider judges the hit by it.
    void Contact(CPBUnique* toy, CVector3 velocity) {
        ball->mVelocity = velocity;
        ContactRecord c = Contact_Make({}, {0, 0, 1}, ball->BallActor(), toy->GetActor());
        toy->onActorEvent(toy, &c);
    }
    CPBUnique* kestrin = nullptr;
    CPBUnique* ram = nullptr;
    CPBBall* ball = nullptr;
};

TEST_F(OrmsdaleToysTest, TheKestrinSliderFollowsTheMotorAndCountsHardHits) {
    Contact(kestrin, {0.0f, 300.0f, 0.0f}); // exactly the threshold: a hit
    EXPECT_EQ(Emu_GetSwitch(1), 1);
    kestrin->onUpdate(kestrin);
    EXPECT_EQ(Emu_GetSwitch(1), 0) << "open again at the next update";
    Contact(kestrin, {0.0f, 299.0f, 0.0f});
    EXPECT_EQ(Emu_GetSwitch(1), 0);

    gMotorRunning = 1;
    gMotorDir = 1; // towards the end (-40, -30): 50 away, 5 frames
    Contact(kestrin, {0.0f, 900.0f, 0.0f});
    EXPECT_EQ(Emu_GetSwitch(1), 0) << "hits do not count while the motor runs";
    int encoderChanges = 0;
    int last = Emu_GetSwitch(37);
    for (int i = 0; i < 4; ++i) {
        kestrin->onUpdate(kestrin);
        encoderChanges += Emu_GetSwitch(37) != last;
        last = Emu_GetSwitch(37);
        EXPECT_EQ(Emu_GetSwitch(72), 0);
    }
    EXPECT_GE(encoderChanges, 3);
    // Four steps of 10 cover 40 of the 50 units, so x is four fifths of -40.
    EXPECT_NEAR(At(kestrin).x, -32.0f, 1e-3f);
    kestrin->onUpdate(kestrin);
    EXPECT_EQ(Emu_GetSwitch(72), 1);
    EXPECT_FLOAT_EQ(At(kestrin).y, -30.0f);
    kestrin->onUpdate(kestrin);
    EXPECT_EQ(Emu_GetSwitch(72), 1) << "closed in every frame at the end";
    gMotorDir = 0;
    // Five frames bring it home and the sixth finds it at rest there, with the home switch still
    // closed.
    for (int i = 0; i < 6; ++i) kestrin->onUpdate(kestrin);
    EXPECT_EQ(Emu_GetSwitch(71), 1);
    EXPECT_FLOAT_EQ(At(kestrin).x, 0.0f);
    gMotorRunning = 0;
    // The slider has not left home, yet the switch opens because the motor no longer runs.
    kestrin->onUpdate(kestrin);
    EXPECT_EQ(Emu_GetSwitch(71), 0);
}

TEST_F(OrmsdaleToysTest, TheRamRunsOutAndBackAndKicksTheLastBall) {
    // Another solenoid switching on, or solenoid 12 switching off, must not start a run.
    EXPECT_EQ(ram->onSolenoid(ram, 1, 5), 0);
    EXPECT_EQ(ram->onSolenoid(ram, 0, 12), 0);
    ram->onUpdate(ram);
    EXPECT_FLOAT_EQ(At(ram).x, 0.0f) << "no run before solenoid 12";
    // Even this slow touch closes the ram's switch.
    Contact(ram, {1.0f, 2.0f, 0.0f});
    EXPECT_EQ(Emu_GetSwitch(34), 1);
    // Stopping the ball first means the velocity checked below comes from the kick alone.
    ball->SetVelocity(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(ram->onSolenoid(ram, 1, 12), 0);
    ram->onUpdate(ram); // the kick goes out along the first frame's direction
    // The direction (25, -25) has equal parts, so each axis gets 500 / sqrt(2), about 353.55.
    const float k = 500.0f / std::sqrt(2.0f);
    EXPECT_NEAR(ball->mVelocity.x, k, 1e-2f);
    EXPECT_NEAR(ball->mVelocity.y, -k, 1e-2f);
    EXPECT_NEAR(ball->mPostContactVelocity.x, k, 1e-2f);
    for (int i = 0; i < 3; ++i) ram->onUpdate(ram);
    EXPECT_NEAR(At(ram).x, 25.0f, 1e-3f);
    for (int i = 0; i < 4; ++i) ram->onUpdate(ram);
    EXPECT_FLOAT_EQ(At(ram).x, 0.0f);
    EXPECT_EQ(Emu_GetSwitch(34), 0) << "back at rest the switch opens";

    // A game reset while the coin-door screen shows leaves the ram; a machine reset brings it home.
    ram->onSolenoid(ram, 1, 12);
    ram->onUpdate(ram);
    // One step out along the diagonal, about 7.07 in x, so a wrongful return home would show.
    const float out = At(ram).x;
    gTableMenuStub.state = 66;
    ram->onReset(ram, 0);
    EXPECT_FLOAT_EQ(At(ram).x, out);
    gTableMenuStub.state = 0;
    ram->onReset(ram, 1);
    EXPECT_FLOAT_EQ(At(ram).x, 0.0f);
    // A further update proves that the reset ended the run as well as moving the ram home.
    ram->onUpdate(ram);
    EXPECT_FLOAT_EQ(At(ram).x, 0.0f);
}

} // namespace ormsdale_toys_test
