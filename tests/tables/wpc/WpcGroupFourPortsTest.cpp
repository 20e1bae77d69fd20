// Our WPC test ROM on the real board drives the solenoid driver registers that the fourth group's
// tables hook: 0x3FE2 (solenoids 17 to 24) and 0x3FE0 (25 to 28) reach the tables' hooks through
// the family set-up of each table id, and the channel-stop veto is placed; 0x3FEB reaches the
// auxiliary-output hook of a table whose row names one.

#include "boards/WpcFixture.h"

#include "objects/CPBPalsenorHead.h"
#include "tables/wpc/Easthollow.h"
#include "tables/wpc/EasthollowToys.h"
#include "tables/wpc/FelmarchToys.h"
#include "tables/wpc/Lindqvor.h"
#include "tables/wpc/NethrecombToys.h"
#include "tables/wpc/PalsenorToys.h"
#include "tables/wpc/RothwynToys.h"

#include "emu/core/EmuSwitches.h"

#include <algorithm>
#include <vector>

namespace wpc_group_four_ports {

namespace rom = wpc_test_rom;

class WpcGroupFourPortsTest : public WpcTest {
protected:
    void TearDown() override {
        SHWYetiMotorHook(0);
        std::fill(std::begin(NHBChaserLevels), std::end(NHBChaserLevels), 0u);
        PBPalsenorHead_ResetShared();
        FelmarchRingmaster_ResetShared();
        RTWJumpRopePulses = RTWFighterTurnPulses = 0;
        RTWFighterTurnReverse = 0;
        gAuxWrites.clear();
        WpcTest::TearDown();
    }
    static inline std::vector<int> gAuxWrites;
    static void AuxSpy(int value) { gAuxWrites.push_back(value); }
    // The table's hooks registered as its class does, its machine started on our ROM, the port
    // values the ROM writes set, and a few passes run.
    void Run(int tableId, const BoardModuleHooks& hooks, uint8_t solenoids17, uint8_t solenoids25) {
        Board_SetModuleHooks(tableId, &hooks);
        StartTable(tableId);
        Steps(1);
        WpcAddressSpace[rom::kSolenoids17] = solenoids17;
        WpcAddressSpace[rom::kSolenoids25] = solenoids25;
        Steps(2);
    }
};

TEST_F(WpcGroupFourPortsTest, OurRomReachesTheHooksThroughTheBoard) {
    // Easthollow: 0x3FE0 runs the head's motor backwards; the stop veto is in place.
    Run(34, {{nullptr, nullptr, nullptr, SHWYetiMotorHook}, nullptr, SHWAllowChannelStop, nullptr, nullptr}, 0,
        0x03);
    EXPECT_EQ(SHWYetiMotorOn, 1u);
    EXPECT_EQ(SHWYetiMotorReverse, 1u);
    EXPECT_EQ(EmuHW.AllowChannelStop, SHWAllowChannelStop);

    // Nethrecomb: 0x3FE2 with solenoids 20 and 24 darkens the fourth lamp of every group.
    Run(20, {{nullptr, nullptr, NHBChaserHook, nullptr}, nullptr, nullptr, nullptr, nullptr}, 0x88, 0);
    ASSERT_GT(EMUIO.GI[0], 0) << "our ROM lights the GI";
    for (int i = 0; i < 24; ++i) EXPECT_EQ(NHBChaserLevels[i], i % 4 == 3 ? 0u : uint32_t(EMUIO.GI[0])) << i;

    // Palsenor: 0x3FE0 bits 3 and 2 drive the head's motor.
    Run(14, {{nullptr, nullptr, nullptr, PalsenorHeadLampsHook}, nullptr, nullptr, nullptr, nullptr}, 0, 0x0C);
    EXPECT_EQ(gPalsenorHead.motorOn, 1);
    EXPECT_EQ(gPalsenorHead.reverse, 1);

    // Lindqvor: its veto is placed for table 25.
    Run(25, {{nullptr, nullptr, nullptr, nullptr}, nullptr, LQVSoundStopHook, nullptr, nullptr}, 0, 0);
    EXPECT_EQ(EmuHW.AllowChannelStop, LQVSoundStopHook);
}

TEST_F(WpcGroupFourPortsTest, FelmarchAndRothwynHooksAndTheAuxiliaryPort) {
    // Felmarch: 0x3FE2 bit 5 runs the ring master's cam; 0x3FE0 bit 6 turns it up, bit 2 lights its
    // lamps, bit 7 closes switch 16 once the bit has been seen clear.
    const BoardModuleHooks felmarch = {
        {nullptr, nullptr, FelmarchRingMasterMotorHook, FelmarchRingMasterDriveHook}, nullptr, nullptr, nullptr, nullptr};
    gFelmarchRingmaster.switch16Latch = 0;
    Run(19, felmarch, 0x20, 0xC4);
    EXPECT_EQ(gFelmarchRingmaster.motorOn, 1u);
    EXPECT_EQ(gFelmarchRingmaster.motorUp, 1u);
    EXPECT_EQ(gFelmarchRingmaster.lampFlag, 1u);
    EXPECT_EQ(Emu_GetSwitch(16), 1);

    // Rothwyn: 0x3FE0 counts the rope's and the base's pulses and clocks the shift registers: eight
    // clocks of data 1 with the strobe high light lamps 64 to 71.
    const BoardModuleHooks rothwyn = {{nullptr, nullptr, nullptr, RTWGeneralPortHook}, nullptr, nullptr, nullptr, nullptr};
    Run(27, rothwyn, 0, 0x07);
    EXPECT_GT(RTWJumpRopePulses, 0);
    EXPECT_GT(RTWFighterTurnPulses, 0);
    EXPECT_EQ(RTWFighterTurnReverse, 1u);
    for (int i = 0; i < 9; ++i) {
        WpcAddressSpace[rom::kSolenoids25] = 0x60; // strobe, data 1, clock low
        Steps(1);
        WpcAddressSpace[rom::kSolenoids25] = 0x70; // clock high
        Steps(1);
    }
    EXPECT_EQ(EMUIO.Lamps[8], 0xFF);
    EXPECT_EQ(EMUIO.Lamps[10], 0x00) << "register 1's data stays 0";

    // 0x3FEB: on a board past the alphanumeric ones our ROM's writes there reach the auxiliary
    // output hook of a table whose row names it (table 22's), none of the fourth group's.
    Board_SetModuleHooks(22, nullptr);
    BoardModuleHooks aux = {};
    aux.AuxOutput = AuxSpy;
    Board_SetModuleHooks(22, &aux);
    StartTable(22);
    Steps(1);
    WpcAddressSpace[rom::kAlphaPosition] = 0x5A;
    Steps(2);
    EXPECT_NE(std::find(gAuxWrites.begin(), gAuxWrites.end(), 0x5A), gAuxWrites.end());
    EXPECT_NE(std::find(gAuxWrites.begin(), gAuxWrites.end(), 0), gAuxWrites.end());
    gAuxWrites.clear();
    Run(27, rothwyn, 0, 0);
    WpcAddressSpace[rom::kAlphaPosition] = 0x5A;
    Steps(2);
    EXPECT_TRUE(gAuxWrites.empty()) << "table 27 hooks no auxiliary output";
    for (int id : {19, 22, 27}) Board_SetModuleHooks(id, nullptr);
}

} // namespace wpc_group_four_ports
