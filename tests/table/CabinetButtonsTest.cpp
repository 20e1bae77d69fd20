// The cabinet's buttons on the machine: automatic start presses, the menus' start hold, the
// coin-door buttons and state keys, and the dot frames of an outside library.

#include "PlayTable.h"
#include "TableFixture.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuSwitches.h"
#include "table/TableIdRules.h"

#include <vector>

namespace cabinet_buttons_test {

using namespace table_play;

std::vector<std::pair<int, int>> gStarts; // (step, mode)
int gStep = 0;

class CabinetTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        ResetForTableTest();
        EmuHW.PressStart = [](int mode, int) { gStarts.emplace_back(gStep, mode); };
        gStarts.clear();
        gStep = 0;
        gEmulatedTable = 1;
    }
    void TearDown() override {
        ClearAfterTableTest();
        gEmulatedTable = 0;
        gCurrentTableId = 0;
        gCoinDoorControls = 0;
    }

    // Steps until step last; the presses (mode 2) made.
    std::vector<int> Presses(int last) {
        for (gStep = 1; gStep <= last; ++gStep) Cabinet_UpdateButtons();
        std::vector<int> steps;
        for (const auto& [step, mode] : gStarts)
            if (mode == 2) steps.push_back(step);
        return steps;
    }

    TempDir mDir;
};

TEST_F(CabinetTest, StartPressesForTheChosenPlayers) {
    Cabinet_ArmCoinPulses(4);
    EXPECT_EQ(Presses(200), (std::vector<int>{1, 53, 105, 157}));
    // Each press is let go after its hold time.
    EXPECT_EQ(gStarts[1], std::make_pair(5, 0));

    gStarts.clear();
    gGameMode = 5;
    Cabinet_ArmCoinPulses(1);
    EXPECT_EQ(Presses(100), (std::vector<int>{61}));

    // A machine game of two players of three chosen: one more press.
    gStarts.clear();
    gGameMode = 1;
    gNumPlayers = 3;
    EmuHW.GetNumPlayers = [] { return 2; };
    Cabinet_ArmPlayerStarts();
    EXPECT_EQ(Presses(100), (std::vector<int>{51}));

    // Delays a table module sets after arming.
    gStarts.clear();
    Cabinet_ArmCoinPulses(3);
    gCabinetPresses.perPressDelay[0] = 9;
    gCabinetPresses.perPressDelay[1] = 19;
    EXPECT_EQ(Presses(100), (std::vector<int>{1, 11, 31}));

    // Without emulation nothing is armed.
    gStarts.clear();
    gEmulatedTable = 0;
    Cabinet_ArmCoinPulses(2);
    EXPECT_TRUE(Presses(100).empty());
}

TEST_F(CabinetTest, TableWithItsOwnStartSwitch) {
    gCurrentTableId = 73;
    gTable73GameOption = 1;
    Cabinet_ArmCoinPulses(1);
    Cabinet_UpdateButtons();
    EXPECT_TRUE(gStarts.empty());
    EXPECT_EQ(Emu_GetSwitch(44), 1);
    EXPECT_EQ(EMUIO.SwitchOpenTimer[43], 50);
    gTable73GameOption = 0;
}

TEST_F(CabinetTest, MenusHoldTheStartButtonWhileTheMachineAsksForInitials) {
    EmuHW.MachineEnterInitials = 1;
    gStartPressCountdown = gStartPressLength;
    std::vector<int> held;
    for (gStep = 1; gStep <= 30; ++gStep) {
        gStarts.clear();
        Cabinet_UpdateButtons();
        if (!gStarts.empty() && gStarts.back().second == 1) held.push_back(gStep);
    }
    // Held while the countdown lies between a fifth of the length and the length.
    EXPECT_EQ(held.front(), 1);
    EXPECT_EQ(held.back(), 24);
    EXPECT_EQ(held.size(), 24u);
    // The machine stops asking while the button is held: it is let go once.
    gStartPressCountdown = gStartPressLength;
    Cabinet_UpdateButtons();
    EmuHW.MachineEnterInitials = 0;
    gStarts.clear();
    Cabinet_UpdateButtons();
    Cabinet_UpdateButtons();
    EXPECT_EQ(gStarts, (std::vector<std::pair<int, int>>{{gStep, 0}}));
}

int gSaves = 0;

TEST_F(CabinetTest, CoinDoorButtonsAndStateKeys) {
    static int values[7];
    EmuHW.SetServiceButtons = [](int a, int b, int c, int d, int e, int f, int g) {
        const int v[7] = {a, b, c, d, e, f, g};
        std::memcpy(values, v, sizeof v);
    };
    gCoinDoorControls = 1;
    gMergedController.mHeld = 0x14;
    Cabinet_UpdateButtons();
    EXPECT_EQ(std::vector<int>(values, values + 7), (std::vector<int>{0, 0x10 & 0x20, 0, 0, 0, 0, 1}));
    gMergedController.mHeld = 0x8223;
    Cabinet_UpdateButtons();
    EXPECT_EQ(std::vector<int>(values, values + 7), (std::vector<int>{0x8000, 0x20, 1, 0, 0x200, 2, 0}));

    // The save key writes the state once, in the frame after its press, however long it is held.
    gSaves = 0;
    EmuHW.SaveBoardState = [](FILE*) {
        ++gSaves;
        return 1;
    };
    std::snprintf(EmuHW.StateFileName, sizeof EmuHW.StateFileName, "cabinet_test.emu");
    gMergedController.mHeld = kCabinetSaveStateButton;
    gMergedController.mHeldChanged = kCabinetSaveStateButton;
    Cabinet_UpdateButtons();
    EXPECT_EQ(gSaves, 0);
    gMergedController.mHeldChanged = 0;
    for (int i = 0; i < 5; ++i) Cabinet_UpdateButtons();
    EXPECT_EQ(gSaves, 1);
}

TEST_F(CabinetTest, DotFramesOfAnOutsideLibrary) {
    static uint8_t front[32 * 128], back[32 * 128];
    std::memset(front, 0, sizeof front);
    std::memset(back, 0, sizeof back);
    front[0] = 0x13; // takes the back byte
    back[0] = 5;     // shade 10
    front[1] = 0x02; // its own value: shade 4
    gTableModuleLink.dotFrontFrame = [] { return static_cast<const uint8_t*>(front); };
    gTableModuleLink.dotBackFrame = [] { return static_cast<const uint8_t*>(back); };
    EmuHW.DmdWidth = 128;
    EmuHW.DmdHeight = 32;
    const int pitch = 256 * 4;
    std::vector<uint8_t> out(size_t(pitch) * 64);
    Cabinet_ConvertDmdFrame(0, 0, pitch, out.data());
    auto pixel = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, &out[size_t(y) * pitch + 4 * x], 4);
        return v;
    };
    // Full colours of other tables: (255, 7, 58), (180, 6, 54), (140, 5, 52), (100, 4, 48).
    EXPECT_EQ(pixel(0, 0), 0xFF000000u | (58 * 10 / 15) << 16 | (7 * 10 / 15) << 8 | (255 * 10 / 15));
    EXPECT_EQ(pixel(1, 1), 0xFF000000u | (48 * 10 / 15) << 16 | (4 * 10 / 15) << 8 | (100 * 10 / 15));
    EXPECT_EQ(pixel(2, 0), 0xFF000000u | (58 * 4 / 15) << 16 | (7 * 4 / 15) << 8 | (255 * 4 / 15));
    EXPECT_EQ(pixel(4, 0), 0xFF000000u);
    // Without a library frame every dot is dark.
    gTableModuleLink.dotBackFrame = nullptr;
    Cabinet_ConvertDmdFrame(0, 0, pitch, out.data());
    EXPECT_EQ(pixel(0, 0), 0xFF000000u);
}

} // namespace cabinet_buttons_test
