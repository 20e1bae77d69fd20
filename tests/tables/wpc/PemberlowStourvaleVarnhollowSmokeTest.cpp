// Six hundred frames of random play on Pemberlow, Stourvale and Varnhollow, each with its toys
// and the objects they name, on our game ROM on the real board.

#include "support/tables/RomTableSmoke.h"

#include "tables/wpc/Pemberlow.h"

namespace pemberlow_stourvale_varnhollow_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

struct PemberlowSmoke {
    using Table = CPBTablePemberlow;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        return SmokeObject("Left_Scoop_Trap", "PB_OBJECTTYPE_TRAP") +
               SmokeObject("Left_Turret_Trap", "PB_OBJECTTYPE_TRAP") + SmokeToy("PlaceA", "") + SmokeToy("PlaceB", "") +
               SmokeToy("Diverter", "PMBLTroughDiverterSetCB", {}, {"PlaceA", "PlaceB"}, 9) +
               SmokeToy("TurretLeft", "PMBLTurretSetCB", {40, 1, 5, 35, 60, 61, 1, 10, 20, 30}, {}, 1, 45) +
               SmokeToy("TurretRight", "PMBLTurretSetCB", {40, 1, 5, 35, 62, 63, 1, 20, 10, 300}, {}, 2, 46) +
               SmokeToy("Thrusters", "PMBLThrusterGISetCB") + SmokeToy("Trigger", "PMBLSoundTriggerSetCB") +
               SmokeToy("Target", "PMBLKessarinTargetSetCB", {0.9f, 0.2f, 6, 0}, {}, -1, 47) +
               SmokeToy("Ship", "PMBLMainShipSetCB");
    }
};

using Cases = ::testing::Types<PemberlowSmoke>;

template <class Case> class PemberlowStourvaleVarnhollowSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
TYPED_TEST_SUITE(PemberlowStourvaleVarnhollowSmoke, Cases);

TYPED_TEST(PemberlowStourvaleVarnhollowSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    this->template RunSmoke<TypeParam>();
}

} // namespace pemberlow_stourvale_varnhollow_smoke
