// Six hundred frames of random play on every table class of the fifth group of WPC tables, each
// with its toys and the objects they name, on our game ROM on the real board.

#include "support/tables/RomTableSmoke.h"

#include "tables/wpc/Kettlewick.h"
#include "tables/wpc/Trevanick.h"
#include "tables/wpc/Umberlyn.h"
#include "tables/wpc/Wethercote.h"
#include "tables/wpc/Zennorvale.h"
#include "tables/wpc/Zephrymoor.h"

namespace wpc_group_five_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

// Runs one typed test over a list of case structs, one for each table class. A case names its
// class as Table and returns from Rows() the definition text of its objects and toys, joined into
// one string; Zennorvale's also has Aside(), which sets balls apart from the trough. Googletest
// builds the fixture from Case::Table and hands the case itself to RunSmoke as TypeParam. A new
// table needs both a struct and an entry in Cases, or its struct compiles and is never run.
struct KettlewickSmoke {
    using Table = CPBTableKettlewick;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The arguments after the object list are the solenoid and then the switch. FrogTarget has
        // no solenoid, so -1 holds that place and 45 arrives as the switch. Frog stands before the
        // FrogTarget row that names it.
        return SmokeObject("Scoop_Trap", "PB_OBJECTTYPE_TRAP") + SmokeToy("Coffin", "CPBKTWCoffinSetCB", {5, 40, 30}, {}, 5) +
               SmokeToy("CoffinGate", "CPBKTWCoffinGateSetCB", {3, 20, 4, 60, 0.5f}, {}, 6) +
               SmokeToy("CrateGate", "CPBKTWCrateGateSetCB", {60, -0.05f, 0.9f}, {}, 7) +
               SmokeToy("Frog", "CPBKTWFrogSetCB", {0.5f, 8, 1, 20}) +
               SmokeToy("FrogTarget", "CPBKTWFrogTargetSetCB", {}, {"Frog"}, -1, 45) +
               SmokeToy("Diverter", "CPBKTWDiverterTrapSetCB", {0, -500, 30}) +
               SmokeToy("SpiderWheel", "CPBKTWSpiderWheelSetCB") + SmokeToy("Crate", "CPBKTWCrateLampsSetCB");
    }
};

struct WethercoteSmoke {
    using Table = CPBTableWethercote;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // A named string is needed here because the loop below appends to it; the mirror parts
        // differ only in name, so one loop makes their rows.
        std::string rows = SmokeToy("Mirror", "");
        for (const char* part : {"MirrorFloor", "MirrorVisibleLights", "MirrorPop_Bumpers", "MirrorMetal_Pieces",
                                 "MirrorMetal_Walls", "MirrorPlastic_Posts", "MirrorRubbers", "MirrorPlastics",
                                 "MirrorLeft_Ramp", "MirrorFlashers"})
            rows += SmokeToy(part, "");
        // The solenoids and switch are those the toy tests use: 20 and 45 for the chest magnet, 8
        // for the ring, 3 for the trap door. Its values {3, 25} mean 3 an update up to 25, so it
        // rises 24 in eight updates and stops at 25 on the ninth.
        return rows + SmokeToy("Chest", "CPBWethercoteChestSetCB") +
               SmokeToy("ChestMagnet", "CPBWethercoteChestMagnetSetCB", {}, {}, 20, 45) +
               SmokeToy("Ring", "CPBWethercoteRingMagnetSetCB", {}, {}, 8) +
               SmokeToy("TrapDoor", "CPBWethercoteTrapDoorSetCB", {3, 25}, {}, 3) +
               SmokeToy("PlungeExit", "CPBWethercotePlungeExitCB");
    }
};

struct TrevanickSmoke {
    using Table = CPBTableTrevanick;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The eyes, eyelids and trap door hang on solenoids 25, 26 and 5, while the chin's row
        // names none and so leaves that argument at its default.
        return SmokeToy("Eyes", "CPBTrevanickZeboEyesSetCB", {-10, 10, 2, 0}, {}, 25) +
               SmokeToy("Eyelids", "CPBTrevanickZeboEyelidsSetCB", {-6, 6, 1, 1}, {}, 26) +
               SmokeToy("Chin", "CPBTrevanickZeboChinSetCB", {-9, 1.5f}) +
               SmokeToy("TrapDoor", "CPBTrevanickTrapDoorSetCB", {-30, -3, 44}, {}, 5);
    }
};

struct ZennorvaleSmoke {
    using Table = CPBTableZennorvale;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The two traps and the loose clock and gumball parts come ahead of the toys. Four of the
        // toys have values or a solenoid of their own, but the clock's row gives just its name and
        // callback.
        return SmokeObject("MultiballTrap", "PB_OBJECTTYPE_TRAP") + SmokeObject("Scoop_Trap", "PB_OBJECTTYPE_TRAP") +
               SmokeToy("Clock_Little_Hand", "") + SmokeToy("Clock_Big_Hand", "") +
               SmokeToy("Clock", "CPBZennorvaleClockSetCB") + SmokeToy("Gumball_Spinner", "") +
               SmokeToy("GumballFloor", "CPBZNVGumballFloorSetCB", {0.1f}) +
               SmokeToy("Gumball", "CPBZNVGumballMachineSetCB", {47, 0, 0, 40, 0.2f}, {}, 9) +
               SmokeToy("Diverter", "CPBZNVDumpDiverterSetCB", {5, 40, 20}, {}, 12) +
               SmokeToy("Catch", "CPBZNVFlipperCatchSetCB", {}, {}, 4);
    }
    // The trough is filled one place short: the second ball is left for the gumball machine, which
    // loads balls 3 to 5 only (none in a two-ball run).
    static int Aside(const Table&) { return 1; }
};

struct ZephrymoorSmoke {
    using Table = CPBTableZephrymoor;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // Molkin and Shadow both name Ramp, so two toys work on one ramp object and its row must
        // stay while either does. MainTrap's values go by position: the zeros hold places, and
        // dropping one would shift -400 out of twelfth place.
        return SmokeObject("Ramp", "PB_OBJECTTYPE_RAMP") + SmokeToy("Wheel", "") +
               SmokeToy("WheelDrive", "CPBZPHWheelSetCB", {}, {"Wheel"}) +
               SmokeToy("Molkin", "CPBZPHMolkinSetCB", {17, 33, 4, 10, 3, 0.5f}, {"Ramp"}, 17) +
               SmokeToy("MainTrap", "CPBZPHMainTrapSetCB", {0, 0, 0, 0, 10, 0, 30, 0, 0, 1, 0, -400, 40}, {}, 24,
                        45) +
               SmokeToy("Shadow", "CPBZPHRampShadowCB", {50, 100}, {"Ramp"});
    }
};

struct UmberlynSmoke {
    using Table = CPBTableUmberlyn;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The six toys take solenoids 17 to 22, one apiece, so no coil drives two of them at once.
        // The gate alone has a switch, 62.
        return SmokeToy("Troll", "CPBUmberlynTrollSetCB", {0, 61, 0.5f, 16, 100}, {}, 17) +
               SmokeToy("Gate", "CPBUmberlynCastleGateSetCB", {4, 10}, {}, 18, 62) +
               SmokeToy("Bridge", "CPBUmberlynCastleDrawbridgeSetCB", {30}, {}, 19) +
               SmokeToy("Moat", "CPBUmberlynMoatFlasherSetCB", {0.25f}, {}, 20) +
               SmokeToy("Dragon", "CPBUmberlynDragonFlasherSetCB", {}, {}, 21) +
               SmokeToy("Tower", "CPBUmberlynCastleTowerSetCB", {0, 0, 20, 0.5f, 0.25f, 0.5f, 0.5f, 0.25f, 0}, {}, 22);
    }
};

using Cases = ::testing::Types<KettlewickSmoke, WethercoteSmoke, TrevanickSmoke, ZennorvaleSmoke, ZephrymoorSmoke,
                               UmberlynSmoke>;

// The parameter is the whole case, but the base class is built on its Table. That name depends on
// Case, so typename is needed for it to be read as a type.
template <class Case> class WpcGroupFiveSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
TYPED_TEST_SUITE(WpcGroupFiveSmoke, Cases);

TYPED_TEST(WpcGroupFiveSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    // RunSmoke is a member of a base that depends on the type parameter. Without this-> the name
    // would not be looked up there, and without the template keyword the angle bracket would be
    // read as less-than.
    this->template RunSmoke<TypeParam>();
}

} // namespace wpc_group_five_smoke
