// Six hundred frames of random play on the table classes of Kilnavar, Strevenna, Jasperholm,
// Owlsmere, Foxendale and Hobbrenna, each with its toys and the objects they name, on empty ROM
// images whose machine step writes nothing.

#include "support/tables/RomTableSmoke.h"

#include "tables/other/Foxendale.h"
#include "tables/other/Hobbrenna.h"
#include "tables/other/Jasperholm.h"
#include "tables/other/Kilnavar.h"
#include "tables/other/Owlsmere.h"
#include "tables/other/Strevenna.h"

namespace other_group_one_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

// Runs one typed test over six table classes, each described by a small case type. A case names
// its table class and builds, in Rows, the text of the objects that table is loaded with. The
// typed fixture is made from the case's table, and RunSmoke then receives the whole case. A case
// whose table keeps a ball outside the usual places also supplies Aside, so that this ball is not
// taken for a lost one.
struct KilnavarSmoke {
    using Table = CPBTableKilnavar;
    static constexpr bool kRealMachine = false;
    static std::string Rows() { return SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n"); }
};
// Takes its rows and machine flag from the Kilnavar case. Table must be declared again to hide the
// inherited name, or Kilnavar would be run twice.
struct StrevennaSmoke : KilnavarSmoke {
    using Table = CPBTableStrevenna;
};

struct JasperholmSmoke {
    using Table = CPBTableJasperholm;
    static constexpr bool kRealMachine = false;
    // The rows are joined into one text. A toy with an empty second argument has no callback set
    // and is there for its name, and the number after the second pair of braces is the solenoid
    // that fires the toy: 12 for the wheel and 14 for the handle.
    static std::string Rows() {
        return SmokeToy("OpticB", "") + SmokeToy("Metal_Target", "") +
               SmokeToy("CoinRamp", "CPBJSPCoinRampSetCB", {2, 10, 20, 15}) +
               SmokeToy("RouletteWheel", "CPBJSPRouletteWheelSetCB", {6, 15}, {}, 12) +
               SmokeToy("SlotHandle", "CPBJSPSlotHandleSetCB", {4, 30}, {}, 14) +
               SmokeToy("RampSound", "CPBJSPSoundTriggerSetCB", {1}) +
               SmokeObject("BallLock", "PB_OBJECTTYPE_TRAP", "Solenoid, 8\n");
    }
};

struct OwlsmereSmoke {
    using Table = CPBTableOwlsmere;
    static constexpr bool kRealMachine = false;
    // The two arms share one callback set but have their own parameters and solenoids, 11 and 12.
    // GatePartnerA has a row because DiverterGateA names it as its partner; without that row the
    // link would have nothing to find.
    static std::string Rows() {
        return SmokeToy("TobrinArmLeft", "CPBOwlsmereArmsSetCB", {60, 5, 0, 300, 10, 0, 100, 50}, {}, 11) +
               SmokeToy("TobrinArmRight", "CPBOwlsmereArmsSetCB", {45, 3, 0, 250, 10, 0, 90, 40}, {}, 12) +
               SmokeToy("GatePartnerA", "") +
               SmokeToy("DiverterGateA", "CPBOwlsmereDiverterGateSetCB", {10, 30, 3}, {"GatePartnerA"}, 13) +
               SmokeToy("GateSound", "CPBOwlsmereSoundTriggerSetCB", {1}) +
               SmokeToy("DropSound", "CPBOwlsmereSoundTriggerSetCB", {0}) +
               SmokeToy("PlungerLever", "CPBOwlsmereLeverSetCB", {20, 8}) +
               SmokeToy("Head", "CPBOwlsmereHeadSetCB");
    }
    // The ball waiting in the shooter hold.
    static int Aside(const CPBTableOwlsmere& table) { return table.BallsHeldAside(); }
};

struct FoxendaleSmoke {
    using Table = CPBTableFoxendale;
    static constexpr bool kRealMachine = false;
    // GateFlap is listed for GateFront, which names it. This is the only case of the six that
    // loads a ball drain.
    static std::string Rows() {
        return SmokeToy("Playfield", "") + SmokeToy("PlayfieldUpper", "") + SmokeToy("GateFlap", "") +
               SmokeToy("GateFront", "CPBFoxendaleGateFrontSetCB", {}, {"GateFlap"}) +
               SmokeToy("Diverter", "CPBFoxendaleDiverterGateSetCB") +
               SmokeObject("Drain", "PB_OBJECTTYPE_BALLDRAIN");
    }
};

struct HobbrennaSmoke {
    using Table = CPBTableHobbrenna;
    static constexpr bool kRealMachine = false;
    // The diverter gate names FrontGate, so both are loaded and the pair can work together during
    // the run.
    static std::string Rows() {
        return SmokeToy("FrontGate", "CPBHobbrennaGateFrontSetCB") +
               SmokeToy("DiverterGate", "CPBHobbrennaDiverterGateSetCB", {}, {"FrontGate"});
    }
};

using Cases = ::testing::Types<KilnavarSmoke, StrevennaSmoke, JasperholmSmoke, OwlsmereSmoke, FoxendaleSmoke,
                               HobbrennaSmoke>;
// The fixture needs only the table type, so two cases with the same table would share a base class
// and still be separate tests.
template <class Case> class OtherGroupOneSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
TYPED_TEST_SUITE(OtherGroupOneSmoke, Cases);

TYPED_TEST(OtherGroupOneSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    // The base class depends on the template parameter, so this-> is needed to find RunSmoke and
    // the word template to make the < open an argument list. TypeParam is the case, not its table,
    // because the rows come from the case.
    this->template RunSmoke<TypeParam>();
}

} // namespace other_group_one_smoke
