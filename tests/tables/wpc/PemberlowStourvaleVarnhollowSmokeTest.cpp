// Six hundred frames of random play on Pemberlow, Stourvale and Varnhollow, each with its toys
// and the objects they name, on our game ROM on the real board.

#include "support/tables/RomTableSmoke.h"

#include "tables/wpc/Pemberlow.h"
#include "tables/wpc/Stourvale.h"
#include "tables/wpc/Varnhollow.h"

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

struct StourvaleSmoke {
    using Table = CPBTableStourvale;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        return SmokeObject("TrapB", "PB_OBJECTTYPE_TRAP") + SmokeToy("GenericR", "") +
               SmokeToy("Lamp", "CPBStourvaleLampSetCB") + SmokeToy("Figure", "CPBStourvaleZalemburgSetCB", {}, {}, 27, 48) +
               SmokeToy("MagnetA", "CPBStourvaleMagnetASetCB", {1, 2, 0, 0.9f, 30}, {}, 10) +
               SmokeToy("DropMagnet", "CPBStourvaleDropMagnetSetCB", {}, {}, 11) +
               SmokeToy("Ring", "CPBStourvaleRingMagnetSetCB", {}, {}, 12) +
               SmokeToy("MagnetC", "CPBStourvaleMagnetCSetCB", {}, {}, 13) +
               SmokeToy("Ramp", "CPBStourvaleVanishRampSetCB", {40, 20});
    }
};

struct VarnhollowSmoke {
    using Table = CPBTableVarnhollow;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        return SmokeToy("Owlsmere_Bracket", "") + SmokeToy("Owlsmere_Arms", "") + SmokeToy("VisibleScientist", "") +
               SmokeToy("VisiblePalsenor", "") + SmokeToy("VisibleOrvik", "") +
               SmokeToy("Rotator", "CPBVarnhollowIlvesmarkSetCB", {0, 0, 10, 20, 30, 40, 61, 62, 63, 64, 65, 66, 1}) +
               SmokeToy("Bracket", "CPBVarnhollowOwlsmereSetCB", {71, 72, 73, 20, 5, 2, 10, 30, 10, 0}, {}, 8) +
               SmokeToy("Lift", "CPBVarnhollowPalsenorSetCB", {4, 10, 0.5f, 0.25f}, {}, 2) +
               SmokeToy("Coffin", "CPBVarnhollowCoffinSetCB", {10, 30, 5}, {}, 7);
    }
};

using Cases = ::testing::Types<PemberlowSmoke, StourvaleSmoke, VarnhollowSmoke>;

template <class Case> class PemberlowStourvaleVarnhollowSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
TYPED_TEST_SUITE(PemberlowStourvaleVarnhollowSmoke, Cases);

TYPED_TEST(PemberlowStourvaleVarnhollowSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    this->template RunSmoke<TypeParam>();
}

} // namespace pemberlow_stourvale_varnhollow_smoke
