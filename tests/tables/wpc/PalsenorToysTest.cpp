// The Palsenor toys made from their definitions' "Func" on a fixture of the table's class: the
// head lamps shifted in by the board hook (and the hook once the lamps are gone), the head's
// motor bits, the camera exit and the head gate.

#include "support/tables/ExtToyFixture.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBPalsenorHead.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/Palsenor.h"
#include "tables/wpc/PalsenorToys.h"

namespace palsenor_toys_test {

class PalsenorToysTest : public ext_toy_fixture::ExtToyTest<CPBTablePalsenor> {
protected:
    void TearDown() override {
        PBPalsenorHead_ResetShared();
        ExtToyTest::TearDown();
    }
    // One bit through the hook: clock high, then low with the (inverted) data.
    static void Clock(int data) {
        PalsenorHeadLampsHook(0x02 | data);
        PalsenorHeadLampsHook(data);
    }
    CPBPalsenorHead* Head() {
        return dynamic_cast<CPBPalsenorHead*>(field->Make(physics_playfield::Def(PB_OBJECTTYPE_PALSENOR_HEAD, "PalsenorHead")));
    }
};

TEST_F(PalsenorToysTest, TheRegistrarListsThreeSets) {
    const char* names[] = {"CPBPalsenorHeadLampsSetCB", "CPBPalsenorSpecialCamExitSetCB", "CPBPalsenorHeadGateSetCB"};
    ASSERT_EQ(PBCallbackSet_Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(PBCallbackSet_Entry(i)->name, names[i]);
}

TEST_F(PalsenorToysTest, SixteenBitsShiftedInLightTheLampsOnlyOnceLatched) {
    CPBUnique* lamps = Toy("HeadLamps", kCBPalsenorHeadLamps);
    field->Finish();
    ASSERT_NE(PalsenorHeadLamps(), nullptr);
    PalsenorHeadLampsHook(0x0C);
    EXPECT_EQ(gPalsenorHead.motorOn, 1);
    EXPECT_EQ(gPalsenorHead.reverse, 1);
    gPalsenorHead.serialShift = gPalsenorHead.serialLatched = 0;
    Clock(0); // a written 0 shifts in a 1: lamp 0
    for (int i = 1; i < 16; ++i) Clock(1);
    Updates(lamps, 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(table->mLighting.GetUniqueLight(i), 0) << "not latched yet";
    PalsenorHeadLampsHook(0x00); // the clock low a second time
    EXPECT_EQ(gPalsenorHead.motorOn, 0);
    Updates(lamps, 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(table->mLighting.GetUniqueLight(i), i == 0 ? 1 : 0) << i;
    EXPECT_EQ(PBUnique_State<PalsenorHeadLampsState>(lamps)->lamps[0]->state, kPBLampOn);
}

TEST_F(PalsenorToysTest, AfterTheLampsAreFreedTheHookAndTheHeadResetWriteNoToy) {
    CPBUnique* lamps = Toy("HeadLamps", kCBPalsenorHeadLamps);
    CPBPalsenorHead* head = Head();
    field->Finish();
    ASSERT_NE(head, nullptr);
    head->Reset(2);
    Updates(lamps, 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(table->mLighting.GetUniqueLight(i), 1) << "a reset head lights them all";
    lamps->onDestroy(lamps);
    EXPECT_EQ(PalsenorHeadLamps(), nullptr);
    const uint32_t shift = gPalsenorHead.serialShift;
    Clock(0);
    PalsenorHeadLampsHook(0x00);
    EXPECT_EQ(gPalsenorHead.serialShift, shift) << "nothing shifts without the lamps";
    head->Reset(1);
    Updates(lamps, 1); // the toy without its state does nothing
}

TEST_F(PalsenorToysTest, TheCameraExitGivesBackTheSavedModeOnceAndTheGatePulsesItsSwitch) {
    CPBPalsenorHead* head = Head();
    CPBUnique* exit = Toy("CamExit", kCBPalsenorSpecialCamExit);
    CPBUnique* gate = ToyWith("Gate", kCBPalsenorHeadGate, {}, {}, {}, 45);
    field->Finish();
    ASSERT_NE(head, nullptr);
    CPBBall* ball = BallInPlay();
    table->mCameraMode = 12;
    Touch(exit, ball); // nothing saved: nothing changes
    EXPECT_EQ(table->mCameraMode, 12);
    head->savedCameraMode = 3;
    Touch(exit, ball);
    EXPECT_EQ(table->mCameraMode, 3);
    EXPECT_EQ(head->savedCameraMode, -1);
    Touch(gate, ball);
    EXPECT_EQ(Emu_GetSwitch(45), 1);
}

} // namespace palsenor_toys_test
