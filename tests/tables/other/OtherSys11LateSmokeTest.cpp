// Six hundred frames of random play on the System 11 table classes of Sarnhollow, Tessmoor,
// Qualmbury and Arkenfell, with the objects and toys they name, on empty ROM images whose machine
// step writes nothing.

#include "support/tables/RomTableSmoke.h"

#include "tables/other/Arkenfell.h"
#include "tables/other/Qualmbury.h"
#include "tables/other/Sarnhollow.h"
#include "tables/other/Tessmoor.h"

namespace other_sys11_late_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

// The fixture takes its table class from Table, and the whole struct goes to RunSmoke as a type
// argument, so its member names and types must stay the same as in the other case structs.
struct SarnhollowSmoke {
    using Table = CPBTableSarnhollow;
    static constexpr bool kRealMachine = false;
    // These rows repeat the Sarnhollow entry of kCases in OtherOnBoardTest.cpp, so a change to a
    // toy's values belongs in both. Plain names Flip as its companion, and Flip's row stands
    // before it.
    static std::string Rows() {
        return SmokeObject("WendripTrap", "PB_OBJECTTYPE_TRAP", "Solenoid, 6\n") +
               SmokeToy("Flip", "CPBSRHFlipTargetSetCB", {-60, 1, 2, -0.5f, 10, 5}, {}, 7, 44) +
               SmokeToy("Plain", "CPBSRHTargetSetCB", {}, {"Flip"}, -1, 45) +
               SmokeToy("Hole", "CPBSRHHoleSetCB", {0, -500, 30}) +
               SmokeToy("Figure", "CPBSRHThrummockSetCB", {-20, 2}, {}, 8);
    }
};

struct TessmoorSmoke {
    using Table = CPBTableTessmoor;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // Plate names Rest, Raised and Lock, so the three are listed ahead of it under exactly
        // those names. Lock has no solenoid line, unlike Trap_Teleport.
        return SmokeObject("Trap_Teleport", "PB_OBJECTTYPE_TRAP", "Solenoid, 9\n") +
               SmokeObject("BallWarpLocation", "PB_OBJECTTYPE_VISUAL") +
               SmokeObject("Lock", "PB_OBJECTTYPE_TRAP") + SmokeToy("Rest", "") + SmokeToy("Raised", "") +
               SmokeToy("Plate", "CPBTessmoorMetalPlateSetCB", {300}, {"Rest", "Raised", "Lock"}, 10) +
               SmokeToy("Clock", "CPBTessmoorClockSetCB") + SmokeToy("Bell", "CPBTessmoorSoundTriggerSetCB");
    }
};

struct ArkenfellSmoke {
    using Table = CPBTableArkenfell;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // The two traps sit on different solenoids, 9 and 10, so one can fire without the other.
        return SmokeObject("Trap_Trough", "PB_OBJECTTYPE_TRAP", "Solenoid, 9\n") +
               SmokeObject("Trap_Back", "PB_OBJECTTYPE_TRAP", "Solenoid, 10\n") +
               SmokeToy("Wheel", "CPBArkenfellWheelSetCB", {}, {}, 11) +
               SmokeToy("Launcher", "CPBArkenfellTrapSetCB", {0, -500, 30, 0, -20, 0}) +
               SmokeToy("BackglassWheel", "CPBArkenfellBGWheelSetCB") +
               SmokeToy("Bell", "CPBArkenfellSoundTriggerSetCB");
    }
};

struct QualmburySmoke {
    using Table = CPBTableQualmbury;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // Closed and Open name no callback set. They are here because Fault lists them as its
        // companions.
        return SmokeObject("Trap_Trough", "PB_OBJECTTYPE_TRAP", "Solenoid, 9\n") +
               SmokeObject("Trap_Back", "PB_OBJECTTYPE_TRAP", "Solenoid, 10\n") + SmokeToy("Closed", "") +
               SmokeToy("Open", "") +
               SmokeToy("Fault", "CPBQualmburyFaultSetCB", {0, 100, 0, 0.1f}, {"Closed", "Open"}, 11) +
               SmokeToy("Ramp", "CPBQualmburyVanishRampSetCB", {10, 30, 1}) +
               SmokeToy("Bell", "CPBQualmburySoundTriggerSetCB");
    }
};

using Cases = ::testing::Types<SarnhollowSmoke, TessmoorSmoke, QualmburySmoke, ArkenfellSmoke>;
template <class Case> class OtherSys11LateSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
// A case struct runs only if it is listed in Cases. This line must come before the first
// TYPED_TEST of the suite.
TYPED_TEST_SUITE(OtherSys11LateSmoke, Cases);

TYPED_TEST(OtherSys11LateSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    // RunSmoke belongs to a base class that depends on the type parameter: without "this->" the
    // name is not looked up there, and without "template" the "<" would be parsed as less-than.
    this->template RunSmoke<TypeParam>();
}

} // namespace other_sys11_late_smoke
