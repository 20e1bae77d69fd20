// Six hundred frames of random play on every table class of the third group of WPC tables, each
// with its toys and the objects they name, on our game ROM on the real board.

#include "support/tables/RomTableSmoke.h"

#include "tables/wpc/Jorvanel.h"
#include "tables/wpc/Norrvasset.h"
#include "tables/wpc/Oskadale.h"
#include "tables/wpc/Vantelmoor.h"

namespace wpc_group_three_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

struct VantelmoorSmoke {
    using Table = CPBTableVantelmoor;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        return SmokeObject("TrapTurretWall", "PB_OBJECTTYPE_TRAP") +
               SmokeToy("Turret", "VNTTurretSetCB", {40, 2, 1, 20, 71, 72, 2, 50, 150, 0, 50}, {}, 9, 73) +
               SmokeToy("Cradle", "VNTBallCradleSetCB");
    }
};

struct JorvanelSmoke {
    using Table = CPBTableJorvanel;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        return SmokeToy("Reel", "CPBJorvanelReelSetCB", {}, {}, 25) +
               SmokeToy("ReelSlot", "CPBJorvanelReelSlotSetCB");
    }
};

struct OskadaleSmoke {
    using Table = CPBTableOskadale;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        return SmokeObject("TargetBank", "PB_OBJECTTYPE_OBJBANK",
                           "Vars, 7, 21, 22, 10, 50, 0, 0.5, 2\nSolenoid, 5\n") +
               SmokeToy("Visor", "CPBOskadaleVisorSetCB", {30}) +
               SmokeToy("Trigger", "CPBOskadaleSoundTriggerSetCB");
    }
};

struct NorrvassetSmoke {
    using Table = CPBTableNorrvasset;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        return SmokeToy("TurboWheel", "CPBNorrvassetTurboWheelSetCB", {0, 0, 80, 10, 5, 0, 1, 0}) +
               SmokeToy("Entry", "CPBNorrvassetTurboWheelColSetCB") +
               SmokeToy("RaceCar", "CPBNorrvassetRaceCarSetCB", {10, 0.9f}, {}, 20) +
               SmokeToy("Trigger", "CPBNorrvassetSoundTriggerSetCB", {1}) +
               SmokeToy("Hole", "CPBNorrvassetHoleSetCB", {0, 0, 30});
    }
};

using Cases = ::testing::Types<VantelmoorSmoke, JorvanelSmoke, OskadaleSmoke, NorrvassetSmoke>;

template <class Case> class WpcGroupThreeSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
TYPED_TEST_SUITE(WpcGroupThreeSmoke, Cases);

TYPED_TEST(WpcGroupThreeSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    this->template RunSmoke<TypeParam>();
}

} // namespace wpc_group_three_smoke
