// Six hundred frames of random play on every table class of Velmour, Outrell, Elmsworth, Threnby,
// Gravenholt, Larkspindle and Marrowdeep, each with its toys and the objects they name, on our
// game ROM on the real board.

#include "support/tables/RomTableSmoke.h"

#include "tables/wpc/Elmsworth.h"
#include "tables/wpc/Gravenholt.h"
#include "tables/wpc/Larkspindle.h"
#include "tables/wpc/Marrowdeep.h"
#include "tables/wpc/Outrell.h"
#include "tables/wpc/Threnby.h"
#include "tables/wpc/Velmour.h"

namespace wpc_group_one_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

// Gives seven tables the same smoke run, each from a struct that pairs a table class with the
// definition text of its objects and toys. Rows() builds that text by joining rows, in a loop
// where many differ only in name, and the typed test at the end passes the struct to RunSmoke.
// Each case has its own text, so a name such as TrapA can stand in several of them on different
// solenoids. Elmsworth borrows Outrell's rows by inheritance.
struct OutrellSmoke {
    using Table = CPBTableOutrell;
    static constexpr bool kRealMachine = true;
    // SmokeObject takes further definition lines as text where SmokeToy takes a solenoid number.
    // The line brings its own newline, which keeps it apart from whatever row is joined after it.
    static std::string Rows() { return SmokeObject("Turret", "PB_OBJECTTYPE_TRAP", "Solenoid, 2\n"); }
};
// Its own Table hides the inherited one, while kRealMachine and Rows() come from OutrellSmoke. A
// change to Outrell's rows therefore changes this case too.
struct ElmsworthSmoke : OutrellSmoke {
    using Table = CPBTableElmsworth;
};

struct ThrenbySmoke {
    using Table = CPBTableThrenby;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The door, drain and cannon are on solenoids 20, 8 and 9. The drain is a plain trap
        // object, so its solenoid is a text line, while the two toys pass theirs as a number.
        return SmokeToy("CannonDoor", "CPBThrenbyCannonDoorSetCB", {3}, {}, 20) +
               SmokeToy("FrontCannonPos", "") +
               SmokeObject("TrenchBallDrain", "PB_OBJECTTYPE_TRAP", "Solenoid, 8\n") +
               SmokeToy("Cannon", "CPBThrenbyCannonSetCB", {2, 12, 0, 30, 5}, {}, 9) +
               SmokeToy("Trench", "CPBThrenbyTrenchColSetCB") +
               SmokeToy("VanishRamp", "CPBThrenbyVanishRampSetCB", {40, 20});
    }
};

struct GravenholtSmoke {
    using Table = CPBTableGravenholt;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        std::string rows;
        // The three flap targets share one callback and the same values, so each has to keep its
        // state apart from the others under its own name.
        for (const char* flap : {"FlapTargetA", "FlapTargetB", "FlapTargetC"})
            rows += SmokeToy(flap, "CPBGRVFlapTargetSetCB", {0.5f, 60, 1});
        for (const char* name : {"OrbTargetA", "OrbTargetB", "OrbTargetC", "OrbTargetD", "OrbTargetE",
                                 "RoundTarget", "Col1stFloorFloor", "Col2ndFloorTargetWall",
                                 "Col3rdFloorScoopA", "LightCutouts2", "SkyrnellVisual", "SkyrnellLamps"})
            rows += SmokeToy(name, "");
        // The traps get a solenoid each, 6 and 7, so the ROM can fire one without the other.
        rows += SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 6\n") +
                SmokeObject("TrapB", "PB_OBJECTTYPE_TRAP", "Solenoid, 7\n");
        return rows + SmokeToy("Skyrnell", "CPBGRVSkyrnellSetCB", {12, 300}) +
               SmokeToy("TrapDoor", "CPBGRVTrapDoorSetCB", {5, 45, 47}, {}, 12);
    }
};

struct VelmourSmoke {
    using Table = CPBTableVelmour;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        std::string rows;
        // These ten parts have no values or solenoid, and they go in ahead of the bookcase and the
        // Skitter.
        for (const char* name : {"Bookcase_TargetA", "Bookcase_TargetB", "Bookcase_TargetC",
                                 "Bookcase_TargetD", "VisibleBookcasePins", "VisiblePinkBoxTop",
                                 "SkitterMagnetLoc", "Popbumpers", "PopbumpersGold", "VorelLamps2"})
            rows += SmokeToy(name, "");
        rows += SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 21\n") +
                SmokeObject("UndertableTrapC", "PB_OBJECTTYPE_TRAP", "Solenoid, 22\n");
        // The Skitter reads eleven values by position, so a new one put in the middle would shift
        // all that follow. Its solenoid is 25 and the bookcase's is 27.
        return rows + SmokeToy("VisibleBookcase", "CPBVLMBookShelfSetCB", {40, 12, 30, 5}, {}, 27) +
               SmokeToy("VisibleSkitter", "CPBVLMSkitterSetCB", {60, 10, 50, 5, 40, 20, 7, 8, 9, 80, 0.5f},
                        {}, 25) +
               SmokeToy("Trigger", "CPBVLMSoundTriggerSetCB");
    }
};

struct LarkspindleSmoke {
    using Table = CPBTableLarkspindle;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // LoopStart and LoopEnd run the same callback, and their single value, 1 or 0, is what
        // tells the two ends apart. Of all these rows the magnet's alone names a solenoid, 7.
        return SmokeToy("ColMetalRamp", "") + SmokeToy("ColMetalRampHole", "") +
               SmokeToy("Magnet", "CPBLarkspindleMagnetSetCB", {100, 200}, {}, 7) +
               SmokeToy("PlungerLever", "CPBLarkspindlePlungerLeverSetCB", {48, 20, 5}) +
               SmokeToy("VanishTrigger", "CPBLarkspindleVanishTriggerSetCB", {30, 160}) +
               SmokeToy("VanishRampA", "CPBLarkspindleVanishRampSetCB", {10, 5}) +
               SmokeToy("Toggle", "CPBLarkspindleToggleRampSetCB", {30, 4}) +
               SmokeToy("Trigger", "CPBLarkspindleSoundTriggerSetCB", {3}) +
               SmokeToy("LoopStart", "CPBLarkspindleLoopTriggerSetCB", {1}) +
               SmokeToy("LoopEnd", "CPBLarkspindleLoopTriggerSetCB", {0});
    }
};

struct MarrowdeepSmoke {
    using Table = CPBTableMarrowdeep;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The playfield wheel and the backglass wheel have separate callbacks and solenoids, 15
        // and 16, so each can be driven without the other.
        return SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 4\n") +
               SmokeToy("Wheel", "CPBMarrowdeepWheelSetCB", {0, 1, 3}, {}, 15) +
               SmokeToy("BackglassWheel", "CPBMarrowdeepBGWheelSetCB", {1}, {}, 16) +
               SmokeToy("Trigger", "CPBMarrowdeepSoundTriggerSetCB");
    }
};

using Cases = ::testing::Types<VelmourSmoke, OutrellSmoke, ElmsworthSmoke, ThrenbySmoke, GravenholtSmoke,
                               LarkspindleSmoke, MarrowdeepSmoke>;

// Outrell and Elmsworth share their rows but not their Table, so each still gets a fixture built
// on its own class.
template <class Case> class WpcGroupOneSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
TYPED_TEST_SUITE(WpcGroupOneSmoke, Cases);

TYPED_TEST(WpcGroupOneSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    // The call needs this-> and template because RunSmoke belongs to a base class that is not
    // known until the case is.
    this->template RunSmoke<TypeParam>();
}

} // namespace wpc_group_one_smoke
