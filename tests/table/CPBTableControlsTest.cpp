// The player's controls: bindings of pad and keyboard, the nudge and the tilt of rules-in-code and
// emulated tables.

#include "PlayTable.h"
#include "TableFixture.h"

#include "emu/core/EmuHW.h"

#include <vector>

namespace cpb_table_controls_test {

using namespace table_play;

class TiltTable : public table_test::TestTable {
public:
    TiltTable() : TestTable(7) {}
    int SetSwitch(int n, int closed) override { return CPBTable::SetSwitch(n, closed); }
    int SetDedicatedSwitch(int n, int closed) override { return CPBTable::SetDedicatedSwitch(n, closed); }
    int OnTilt(int warning) override {
        tilts.push_back(warning);
        meterAfter.push_back(gTiltMeter);
        return 1;
    }
    int PulseTiltSwitch() override {
        pulses.push_back(frame);
        return CPBTable::PulseTiltSwitch();
    }
    std::vector<int> tilts, pulses;
    std::vector<float> meterAfter;
    int frame = 0;
};

class ControlsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapObject), 1);
        ResetForTableTest();
        mTable = new TiltTable;
        mTable->mGameState = kPBGameBallInPlay;
        CPBPlayerInfo::Instance()->mPlayers[0].controllerIndex = 0;
    }
    void TearDown() override {
        delete mTable;
        ClearAfterTableTest();
        CPCHeapManager::GetInstance()->PopHeap();
    }

    // One frame of the nudge with a key held or not (the previous frame's keys are kept).
    void NudgeFrame(uint8_t key, bool down) {
        std::memcpy(gKeyDownPrev, gKeyDown, sizeof gKeyDown);
        gKeyDown[key] = down ? 1 : 0;
        mTable->UpdateNudge();
        ++mTable->frame;
    }

    TiltTable* mTable = nullptr;
};

constexpr uint8_t kKeyD = 0x44; // nudge right
constexpr uint8_t kKeyW = 0x57; // nudge up

TEST_F(ControlsTest, APushLastsOneFrame) {
    // A digital pad binding: the press of the frame pushes, holding it does not.
    PBSaveImage* save = CPBSaveData::Image();
    save->padBindings[kActionNudgeLeft] = kBindingPad | uint32_t(BUTTON_LEFT);
    ControllerState& pad = gControllers[0];
    pad.mHeld = BUTTON_LEFT;
    pad.mHeldChanged = BUTTON_LEFT;
    mTable->UpdateNudge();
    EXPECT_FLOAT_EQ(gNudgeBallX, 10.0f) << "x = -1 pushes the ball the other way";
    EXPECT_FLOAT_EQ(mTable->mNudgeVelocity[0], gNudgeBallX);
    pad.mHeldChanged = 0;
    mTable->UpdateNudge();
    EXPECT_FLOAT_EQ(gNudgeBallX, 0.0f);

    // A stick moved from -1 to +1 in one frame pushes by +1, not 2.
    save->padBindings[kActionNudgeLeft] = kBindingPad | kBindingFirstStick;
    pad.mHeld = pad.mHeldChanged = 0;
    pad.mLeftStick[0] = -1.0f;
    mTable->UpdateNudge();
    pad.mLeftStick[0] = 1.0f;
    mTable->UpdateNudge();
    EXPECT_FLOAT_EQ(gNudgeBallX, -10.0f);
    // Back towards the centre: no push.
    pad.mLeftStick[0] = 0.5f;
    mTable->UpdateNudge();
    EXPECT_FLOAT_EQ(gNudgeBallX, 0.0f);

    // A keyboard key held pushes once.
    pad.mLeftStick[0] = 0.0f;
    mTable->UpdateNudge();
    NudgeFrame(kKeyD, true);
    EXPECT_FLOAT_EQ(gNudgeBallX, -10.0f);
    NudgeFrame(kKeyD, true);
    EXPECT_FLOAT_EQ(gNudgeBallX, 0.0f);
    // The meter counts the pushes.
    EXPECT_GT(gTiltMeter, 0.0f);
}

TEST_F(ControlsTest, RulesInCodeTableWarnsTwiceThenTilts) {
    gScoringEnabled = 1;
    for (int i = 0; i < 400 && mTable->tilts.size() < 3; ++i) NudgeFrame(kKeyW, i % 2 == 0);
    ASSERT_EQ(mTable->tilts, (std::vector<int>{1, 1, 0}));
    EXPECT_FLOAT_EQ(mTable->meterAfter[0], 1.25f);
    EXPECT_FLOAT_EQ(mTable->meterAfter[1], 1.25f);
    EXPECT_EQ(gTilted, 1);
    EXPECT_EQ(gScoringEnabled, 0);
    EXPECT_EQ(gTiltWarnings, 3);
    // More pushes tilt no further.
    for (int i = 0; i < 40; ++i) NudgeFrame(kKeyW, i % 2 == 0);
    EXPECT_EQ(mTable->tilts.size(), 3u);
    EXPECT_TRUE(mTable->pulses.empty()) << "the tilt switch belongs to emulated tables";
}

TEST_F(ControlsTest, EmulatedTablePulsesItsTiltSwitchAtMostEverySixtyFrames) {
    mTable->mEmulated = 1;
    mTable->mTiltSwitch = -1; // dedicated switch 0
    for (int i = 0; i < 300; ++i) NudgeFrame(kKeyW, i % 2 == 0);
    ASSERT_GE(mTable->pulses.size(), 2u);
    for (size_t i = 1; i < mTable->pulses.size(); ++i)
        EXPECT_GT(mTable->pulses[i] - mTable->pulses[i - 1], 60);
    EXPECT_EQ(EMUIO.SystemSwitches[0] & 1, 1);
    EXPECT_EQ(EMUIO.SystemSwitchOpenTimer[0], 100);
    EXPECT_TRUE(mTable->tilts.empty()) << "the machine counts its own warnings";
    EXPECT_EQ(gTilted, 0);
}

TEST_F(ControlsTest, TiltOffNeverTilts) {
    CPBSaveData::TableOptions(7)->tiltOff = 1;
    mTable->CPBTable::StartNewGame(1);
    mTable->mGameState = kPBGameBallInPlay;
    for (int i = 0; i < 200; ++i) {
        gTilted = 1;
        NudgeFrame(kKeyW, i % 2 == 0);
        EXPECT_EQ(gTilted, 0);
    }
    EXPECT_TRUE(mTable->tilts.empty());
    // In game mode 5 tilt is always on.
    gGameMode = 5;
    gTilted = 0;
    for (int i = 0; i < 200 && mTable->tilts.empty(); ++i) NudgeFrame(kKeyW, i % 2 == 0);
    EXPECT_FALSE(mTable->tilts.empty());
}

TEST_F(ControlsTest, TiltSwitchPulses) {
    mTable->mEmulated = 1;
    // "TiltSwitch" -3 is dedicated switch 2; a matrix switch without a map is its own number.
    mTable->mTiltSwitch = -3;
    EXPECT_EQ(mTable->CPBTable::PulseTiltSwitch(), 1);
    EXPECT_EQ(EMUIO.SystemSwitches[0], 0x04);
    EXPECT_EQ(EMUIO.SystemSwitchOpenTimer[2], 100);
    mTable->mTiltSwitch = 14;
    EXPECT_EQ(mTable->CPBTable::PulseTiltSwitch(), 1);
    EXPECT_EQ(EMUIO.Switches[1] & 0x20, 0x20);
    EXPECT_EQ(EMUIO.SwitchOpenTimer[13], 100);
    mTable->OpenTiltSwitch();
    EXPECT_EQ(EMUIO.Switches[1] & 0x20, 0);
    // While the machine still adds players no pulse is made.
    gNumPlayers = 3;
    EmuHW.GetNumPlayers = [] { return 1; };
    EXPECT_EQ(mTable->CPBTable::PulseTiltSwitch(), 0);
}

TEST_F(ControlsTest, BindingsOfPadAndKeyboard) {
    PBSaveImage* save = CPBSaveData::Image();
    ControllerState& pad = gControllers[0];
    // The left flipper: the left trigger, or left Shift.
    pad.mHeld = kBindingLeftTrigger;
    pad.mLeftTrigger = 0.1f;
    EXPECT_EQ(mTable->IsLeftFlipperHeld(nullptr), 1);
    EXPECT_EQ(mTable->IsLeftFlipperBeyond(nullptr), 1) << "at the threshold 0.1 exactly";
    pad.mLeftTrigger = 0.05f;
    EXPECT_EQ(mTable->IsLeftFlipperBeyond(nullptr), 0);
    pad.mHeld = 0;
    gKeyDown[0xA1] = 1;
    EXPECT_EQ(mTable->IsRightFlipperHeld(nullptr), 1);
    EXPECT_EQ(mTable->WasRightFlipperPressed(nullptr), 1);
    gKeyDownPrev[0xA1] = 1;
    EXPECT_EQ(mTable->WasRightFlipperPressed(nullptr), 0);
    EXPECT_EQ(mTable->IsLeftFlipperHeld(nullptr), 0);

    // The plunger: the launch button pulls digitally, the second stick gives a position.
    float amount = -1.0f;
    gKeyDown[0x20] = 1;
    EXPECT_EQ(mTable->GetPlungerInput(&amount), 0);
    EXPECT_FLOAT_EQ(amount, 0.025f);
    gKeyDown[0x20] = 0;
    pad.mRightStick[1] = 0.75f;
    EXPECT_EQ(mTable->GetPlungerInput(&amount), 1);
    EXPECT_FLOAT_EQ(amount, 0.75f);
    // Without a pad of the player every pad binding is idle.
    CPBPlayerInfo::Instance()->mPlayers[0].controllerIndex = -1;
    pad.mHeld = 0xFFFF;
    EXPECT_EQ(CPBTable::IsInputHeld(save->padBindings[kActionLeftFlipper]), 0);
}

} // namespace cpb_table_controls_test
