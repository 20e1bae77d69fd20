// Our WPC test ROM on the real board drives the solenoid driver registers that the fourth group's
// tables hook: 0x3FE2 (solenoids 17 to 24) and 0x3FE0 (25 to 28) reach the tables' hooks through
// the family set-up of each table id, and the channel-stop veto is placed.

#include "boards/WpcFixture.h"

#include "objects/CPBPalsenorHead.h"
#include "tables/wpc/Easthollow.h"
#include "tables/wpc/EasthollowToys.h"
#include "tables/wpc/Lindqvor.h"
#include "tables/wpc/NethrecombToys.h"
#include "tables/wpc/PalsenorToys.h"

#include <algorithm>

namespace wpc_group_four_ports {

namespace rom = wpc_test_rom;

class WpcGroupFourPortsTest : public WpcTest {
protected:
    void TearDown() override {
        SHWYetiMotorHook(0);
        std::fill(std::begin(NHBChaserLevels), std::end(NHBChaserLevels), 0u);
        PBPalsenorHead_ResetShared();
        WpcTest::TearDown();
    }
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

} // namespace wpc_group_four_ports
