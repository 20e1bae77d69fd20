// Six hundred frames of random play on the table classes of Millbrecken, Lumbreck, Kingsvarrow,
// Abbotsreach, Vorlisse, Ustavel and Lambrecourt, with the objects they name, on empty ROM images whose machine step
// writes nothing.

#include "support/tables/RomTableSmoke.h"

#include "tables/other/Abbotsreach.h"
#include "tables/other/Kingsvarrow.h"
#include "tables/other/Lambrecourt.h"
#include "tables/other/Lumbreck.h"
#include "tables/other/Millbrecken.h"
#include "tables/other/Ustavel.h"
#include "tables/other/Vorlisse.h"

namespace other_group_two_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

struct MillbreckenSmoke {
    using Table = CPBTableMillbrecken;
    static constexpr bool kRealMachine = false;
    static std::string Rows() { return SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n"); }
};
struct LumbreckSmoke : MillbreckenSmoke {
    using Table = CPBTableLumbreck;
};
struct VorlisseSmoke : MillbreckenSmoke {
    using Table = CPBTableVorlisse;
};
// The two-place trough's second ball waits in the outhole.
struct KingsvarrowSmoke {
    using Table = CPBTableKingsvarrow;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        return SmokeObject("Ball_Drain", "PB_OBJECTTYPE_BALLDRAIN", "Solenoid, 6\n") + SmokeToy("DropTargetA", "");
    }
};
struct AbbotsreachSmoke : KingsvarrowSmoke {
    using Table = CPBTableAbbotsreach;
};
struct LambrecourtSmoke {
    using Table = CPBTableLambrecourt;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        return SmokeToy("Playfield", "") + SmokeToy("FrontGate", "CPBLambrecourtGateFrontSetCB") +
               SmokeToy("DiverterGate", "CPBLambrecourtDiverterGateSetCB", {}, {"FrontGate"}) +
               SmokeToy("Flashers", "CPBLambrecourtFlasher1SetCB");
    }
};
struct UstavelSmoke {
    using Table = CPBTableUstavel;
    static constexpr bool kRealMachine = false;
    static std::string Rows() { return SmokeToy("MagnetA", "") + SmokeToy("MagnetB", ""); }
};

using Cases = ::testing::Types<MillbreckenSmoke, LumbreckSmoke, KingsvarrowSmoke, AbbotsreachSmoke, VorlisseSmoke,
                               UstavelSmoke, LambrecourtSmoke>;
template <class Case> class OtherGroupTwoSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
TYPED_TEST_SUITE(OtherGroupTwoSmoke, Cases);

TYPED_TEST(OtherGroupTwoSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    this->template RunSmoke<TypeParam>();
}

} // namespace other_group_two_smoke
