// Six hundred frames of random play on the System 11 table classes, with the objects they name,
// on empty ROM images whose machine step writes nothing.

#include "support/tables/RomTableSmoke.h"

#include "tables/other/Corvallen.h"
#include "tables/other/Dapplemere.h"
#include "tables/other/Kelvarn.h"
#include "tables/other/Dunmarrow.h"
#include "tables/other/Kestrabel.h"
#include "tables/other/Rossendrel.h"
#include "tables/other/Wendlebury.h"
#include "tables/other/Yellowmere.h"

namespace other_sys11_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

// A new table needs a struct of this shape and an entry in Cases below. Without the entry it still
// compiles, but no test runs it.
struct YellowmereSmoke {
    using Table = CPBTableYellowmere;
    static constexpr bool kRealMachine = false;
    // The empty second argument names no callback set: the two diverters are present under their
    // names but have no toy callbacks of their own.
    static std::string Rows() { return SmokeToy("DiverterA", "") + SmokeToy("DiverterB", ""); }
};

struct RossendrelSmoke {
    using Table = CPBTableRossendrel;
    // The machine gives these tables nothing to react to. OtherOnBoardTest.cpp runs the same
    // classes with the same rows on their boards.
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        return SmokeToy("DiverterA", "") + SmokeToy("DiverterB", "") +
               SmokeToy("Gate", "CPBRossendrelGateSetCB", {61, 62});
    }
};

// Tolmere shares Dunmarrow's rules but has no board set-up to load on.
struct DunmarrowSmoke {
    using Table = CPBTableDunmarrow;
    static constexpr bool kRealMachine = false;
    // The Tolmere entry of kCases in OtherOnBoardTest.cpp uses these same two rows, so the object
    // names have to suit both classes.
    static std::string Rows() {
        return SmokeObject("PopBumperA", "PB_OBJECTTYPE_VISUAL") +
               SmokeToy("Visor", "CPBDunmarrowVisorSetCB", {30});
    }
};

struct DapplemereSmoke {
    using Table = CPBTableDapplemere;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        return SmokeToy("Lights", "CPBDapplemereLightSequenceSetCB", {0}, {}, 20) +
               SmokeObject("BackglassLamps", "PB_OBJECTTYPE_VISUAL");
    }
};

struct WendleburySmoke {
    using Table = CPBTableWendlebury;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // TrapA and TrapB have a solenoid each, 5 and 6, so the table can be seen with one fired
        // and the other not.
        return SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n") +
               SmokeObject("TrapB", "PB_OBJECTTYPE_TRAP", "Solenoid, 6\n") +
               SmokeToy("TrapTrigger", "CPBWendleburyTrapTriggerSetCB");
    }
};

// The System 11 group: Kestrabel, Corvallen, Kelvarn.
struct KestrabelSmoke {
    using Table = CPBTableKestrabel;
    static constexpr bool kRealMachine = false;
    // TurnTable names Post as its companion, so Post is listed first. Renaming Post means changing
    // both rows.
    static std::string Rows() {
        return SmokeToy("Post", "CPBKestrabelTurnTablePostSetCB", {2, 0, 0}) +
               SmokeToy("TurnTable", "CPBKestrabelTurnTableSetCB", {3, 0.5f}, {"Post"}) +
               SmokeToy("Character", "CPBKestrabelCharacterSetCB", {4, 30}, {}, 12) +
               SmokeObject("XRayLamps", "PB_OBJECTTYPE_VISUAL");
    }
};

struct CorvallenSmoke {
    using Table = CPBTableCorvallen;
    static constexpr bool kRealMachine = false;
    // Teleport's row does not list TeleportToPos as a companion, so nothing in the row itself
    // shows that the two belong together. Keep the name when editing.
    static std::string Rows() {
        return SmokeObject("HoldwickMagnet", "PB_OBJECTTYPE_MAGNET") +
               SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n") +
               SmokeObject("TrapB", "PB_OBJECTTYPE_TRAP", "Solenoid, 6\n") + SmokeToy("TeleportToPos", "") +
               SmokeToy("Teleport", "CPBCRVTeleportSetCB", {0, 1, 0, 1});
    }
};

struct KelvarnSmoke {
    using Table = CPBTableKelvarn;
    static constexpr bool kRealMachine = false;
    // Two chains of companions run through these rows: Carrier names LiftTrap, and CaptiveBumper
    // names Captive, which names CaptiveHome. Each named row stands before the row that uses it,
    // so keep that order when adding toys.
    static std::string Rows() {
        return SmokeToy("Playfield", "") + SmokeToy("PlayfieldUpper", "") + SmokeToy("Stopper", "") +
               SmokeObject("LiftTrap", "PB_OBJECTTYPE_TRAP", "Solenoid, 7\n") +
               SmokeToy("Carrier", "CPBKelvarnMagnetSetCB", {40, 2045, 0, 300, 1600, 1900, 30}, {"LiftTrap"}, 15) +
               SmokeToy("CaptiveHome", "") +
               SmokeToy("Captive", "CPBKelvarnCaptiveBallSetCB", {10, 0, 50, 0, 4, 1}, {"CaptiveHome"}) +
               SmokeToy("CaptiveBumper", "CPBKelvarnCaptiveBumperSetCB", {}, {"Captive"}) +
               SmokeToy("LowerDrain", "CPBKelvarnLowerDrainSetCB", {1, 5, 0, 0, -500, 30, 3, 9, 0}, {}, 12);
    }
};

using Cases = ::testing::Types<YellowmereSmoke, RossendrelSmoke, DunmarrowSmoke, DapplemereSmoke, WendleburySmoke,
                               KestrabelSmoke, CorvallenSmoke, KelvarnSmoke>;
// Only the case's table class reaches the base fixture. The case itself arrives later, as the
// argument of RunSmoke.
template <class Case> class OtherSys11Smoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
TYPED_TEST_SUITE(OtherSys11Smoke, Cases);

TYPED_TEST(OtherSys11Smoke, PlaysSixHundredFramesWithoutLosingABall) {
    // TypeParam is the case struct and not the table class, since RunSmoke is given the case's
    // rows and machine flag along with its table.
    this->template RunSmoke<TypeParam>();
}

} // namespace other_sys11_smoke
