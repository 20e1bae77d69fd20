// Six hundred frames of random play on the table classes of Salvington, Cresswater, Hollistrand, Jadevarn, Quillmere, with the toys and
// objects they name, on empty ROM images whose machine step writes nothing.

#include "support/tables/RomTableSmoke.h"

#include "tables/other/Cresswater.h"
#include "tables/other/Hollistrand.h"
#include "tables/other/Jadevarn.h"
#include "tables/other/Quillmere.h"
#include "tables/other/Salvington.h"

namespace data_east_corvexa_alvin_smoke {

using rom_table_smoke::SmokeToy;

// Pairs each table class with the object rows it is loaded with, and runs one shared test over all
// the pairs. A case struct supplies the class as Table, a machine flag and the row text from Rows;
// the typed suite builds its fixture from Table and hands the whole struct to RunSmoke. The
// structs share no base class, so their member names are the contract with the harness. Salvington
// alone adds Aside, to account for a ball its table keeps out of play.
struct SalvingtonSmoke {
    using Table = CPBTableSalvington;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // The names in braces link a toy to other objects: Crane names CraneHook, CaptiveBall
        // names its location, and CaptiveBumper names CaptiveBall. Each row follows the one it
        // refers to.
        return SmokeToy("CraneHook", "") + SmokeToy("Crane", "CPBSalvingtonCraneSetCB", {5, 90, 2}, {"CraneHook"}, 11) +
               SmokeToy("CaptiveBallLocation", "") +
               SmokeToy("CaptiveBall", "CPBSalvingtonCaptiveBallSetCB", {10, 0, 5, 0, 1}, {"CaptiveBallLocation"}) +
               SmokeToy("CaptiveBumper", "CPBSalvingtonCaptiveBumperSetCB", {}, {"CaptiveBall"}) +
               SmokeToy("RampSound", "CPBSalvingtonSoundTriggerSetCB", {1});
    }
    // The ball waiting in the shooter hold.
    static int Aside(const CPBTableSalvington& table) { return table.BallsHeldAside(); }
};

struct CresswaterSmoke {
    using Table = CPBTableCresswater;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        return SmokeToy("Ramp", "CPBCRSWQuennickRampSetCB", {20, 2, 15, 5}, {}, 12) +
               SmokeToy("RampLights", "CPBCRSWRampLightsSetCB", {4}) + SmokeToy("DropSound", "CPBCRSWSoundTriggerSetCB");
    }
};

struct HollistrandSmoke {
    using Table = CPBTableHollistrand;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // Trap1 is a plain object, not a toy, so its row gives an object type and a ready-made
        // parameter line that ends in a newline.
        return SmokeToy("Hammer", "CPBHollistrandHammerSetCB", {10, 20, 30, 40, 5, 500, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {}, 13) +
               SmokeToy("DiverterA", "CPBHollistrandDiverterASetCB", {-10, 10}, {}, 14) +
               rom_table_smoke::SmokeObject("Trap1", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n");
    }
};

// The mirror's objects, which the table needs.
struct JadevarnSmoke {
    using Table = CPBTableJadevarn;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        std::string rows;
        // These objects need only exist under their names, so the rows carry no parameters and a
        // loop can build them.
        for (const char* name : {"VisibleMirror", "Mirror_Playfield", "Mirror_Gatar", "Mirror_Habitrails",
                                 "Mirror_metalwalls", "Mirror_Plastics", "Mirror_PopbumperBase",
                                 "Mirror_Scoop_stickers", "Mirror_VerticalPlastics", "LightCutouts"})
            rows += SmokeToy(name, "");
        return rows;
    }
};

struct QuillmereSmoke {
    using Table = CPBTableQuillmere;
    static constexpr bool kRealMachine = false;
    static std::string Rows() {
        // Unlike Crane and its hook, no row here names Vellox_Frame or TargetMoveEndLoc, so the
        // text itself does not show the link.
        return SmokeToy("Vellox_Frame", "") + SmokeToy("Vellox", "CPBQuillmereVelloxSetCB", {10, 30, 0.25f, 100, 4, 2}, {}, 15) +
               SmokeToy("TargetMoveEndLoc", "") + SmokeToy("TargetCord", "CPBQuillmereCordSetCB") +
               SmokeToy("Target_Moving", "CPBQuillmereTargetSetCB", {0.01f}) +
               SmokeToy("DropSound", "CPBQuillmereSoundTriggerSetCB");
    }
};

using Cases =
    ::testing::Types<SalvingtonSmoke, CresswaterSmoke, HollistrandSmoke, JadevarnSmoke, QuillmereSmoke>;
// The base fixture depends on Case::Table, so each case gets a fixture for its own table class.
template <class Case> class DataEastCorvexaAlvinSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
// A new struct runs only once it is also in the Cases list.
TYPED_TEST_SUITE(DataEastCorvexaAlvinSmoke, Cases);

TYPED_TEST(DataEastCorvexaAlvinSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    // TypeParam is the case struct, not the table class. The base is a dependent type, so the call
    // needs "this->" to be looked up at instantiation and "template" for the angle bracket to
    // parse.
    this->template RunSmoke<TypeParam>();
}

} // namespace data_east_corvexa_alvin_smoke
