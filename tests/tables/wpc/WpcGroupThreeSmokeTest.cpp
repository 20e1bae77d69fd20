// Six hundred frames of random play on every table class of the third group of WPC tables, each
// with its toys and the objects they name, on our game ROM on the real board.

#include "support/tables/RomTableSmoke.h"

#include <map>
#include <string>

#include "tables/wpc/Belvardine.h"
#include "tables/wpc/Colvenhurst.h"
#include "tables/wpc/Ilvesmark.h"
#include "tables/wpc/Inglevarre.h"
#include "tables/wpc/Ironvale.h"
#include "tables/wpc/Jorvanel.h"
#include "tables/wpc/Norrvasset.h"
#include "tables/wpc/Oskadale.h"
#include "tables/wpc/Vantelmoor.h"

namespace ironvale_test {
// This is declared by hand instead of through a header, so the namespace and name must match the
// definition. Many ABIs leave the return type out of the link name, so a change to the map's type
// there has to be repeated here.
std::map<RSID, std::string> BlankingPictures(); // IronvaleTest.cpp
} // namespace ironvale_test

namespace wpc_group_three_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

// A case is a type with static members only and is never instantiated here. Table picks the base
// class of the fixture, and the whole struct then goes to RunSmoke as its template argument, so
// the members' names are a contract with that function.
struct VantelmoorSmoke {
    using Table = CPBTableVantelmoor;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // Each call yields a piece of text and + joins them into one string. The arguments are
        // positional: after the numbers and the list of names, Turret passes 9 and then 73.
        return SmokeObject("TrapTurretWall", "PB_OBJECTTYPE_TRAP") +
               SmokeToy("Turret", "VNTTurretSetCB", {40, 2, 1, 20, 71, 72, 2, 50, 150, 0, 50}, {}, 9, 73) +
               SmokeToy("Cradle", "VNTBallCradleSetCB");
    }
};

struct JorvanelSmoke {
    using Table = CPBTableJorvanel;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The two empty braces hold the places of the numbers and the names, so that 25 lands in
        // the fifth argument.
        return SmokeToy("Reel", "CPBJorvanelReelSetCB", {}, {}, 25) +
               SmokeToy("ReelSlot", "CPBJorvanelReelSlotSetCB");
    }
};

struct OskadaleSmoke {
    using Table = CPBTableOskadale;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The third argument is raw text with its own line ends. Without the first \n, the Vars
        // and Solenoid entries would be one line.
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

struct InglevarreSmoke {
    using Table = CPBTableInglevarre;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // Eyes and Lids share one layout of six numbers; the first is 0 or 1, and the last repeats
        // the number given after the names, 5 or 6.
        return SmokeToy("Eyes", "CPBInglevarreEyesSetCB", {0, -10, 10, 2, 0, 5}, {}, 5) +
               SmokeToy("Lids", "CPBInglevarreEyelidsSetCB", {1, -10, 10, 2, 0, 6}, {}, 6) +
               SmokeToy("Chin", "CPBInglevarreChinSetCB", {0, -20, 3}) +
               SmokeToy("Dozer", "CPBInglevarreDozerSetCB", {15, 2, 45, 46}) +
               SmokeToy("Catch", "CPBInglevarreFlipperCatchSetCB") +
               SmokeToy("Lamps", "CPBInglevarreLampsSetCB", {250}) +
               SmokeToy("Trigger", "CPBInglevarreSoundTriggerSetCB");
    }
};

struct ColvenhurstSmoke {
    using Table = CPBTableColvenhurst;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The three reels share one callback and differ in the second, third and seventh numbers:
        // 44, 0, 20 for A, 45, 1, 21 for B and 46, 2, 22 for C.
        return SmokeToy("SlotReelA", "CPBColvenhurstReelSetCB", {30, 44, 0, 0, 10, 11, 20}) +
               SmokeToy("SlotReelB", "CPBColvenhurstReelSetCB", {30, 45, 1, 0, 10, 11, 21}) +
               SmokeToy("SlotReelC", "CPBColvenhurstReelSetCB", {30, 46, 2, 0, 10, 11, 22}) +
               SmokeToy("Limit", "CPBColvenhurstBallSpeedChangeSetCB", {5}) +
               SmokeObject("TroughTrap", "PB_OBJECTTYPE_TRAP");
    }
};

struct IlvesmarkSmoke {
    using Table = CPBTableIlvesmark;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // Magnet refers to MagnetHome and MagnetFar by name, so the spellings must agree. Opto
        // passes -1 as its fifth argument only to reach the sixth, 55.
        return SmokeToy("MagnetLamps", "CPBIlvesmarkMagnetLampsSetCB") + SmokeToy("MagnetHome", "") +
               SmokeToy("MagnetFar", "") +
               SmokeToy("Magnet", "CPBIlvesmarkMagnetSetCB", {1400, 100, 50}, {"MagnetHome", "MagnetFar"}, 27) +
               SmokeToy("Gate", "CPBIlvesmarkGateSetCB", {10, 25}, {}, 9) +
               SmokeToy("Habit", "CPBIlvesmarkHabitCollisionCB") +
               SmokeToy("Trigger", "CPBIlvesmarkSoundTriggerSetCB") +
               SmokeToy("Limit", "CPBIlvesmarkBallSpeedChangeSetCB", {5}) +
               SmokeToy("Opto", "CPBIlvesmarkMagnetOptoSetCB", {}, {}, -1, 55);
    }
};

struct IronvaleSmoke {
    using Table = CPBTableIronvale;
    static constexpr bool kRealMachine = true;
    // No other case in this file has Resources, so RunSmoke has to accept a type without it;
    // leaving it out of a new case still compiles.
    static std::map<RSID, std::string> Resources() { return ironvale_test::BlankingPictures(); }
    static std::string Rows() {
        return SmokeToy("Goalie", "CPBIronvaleGoalieSetCB", {10, -20, 20, 0.1f, 0.9f}) +
               SmokeToy("SoccerBall", "CPBIronvaleSoccerBallSetCB", {4, 0.9f, 2}) +
               SmokeToy("SoccerBallCol", "CPBIronvaleSoccerBallColSetCB", {}, {"SoccerBall"}) +
               SmokeObject("MagnetA", "PB_OBJECTTYPE_MAGNET");
    }
};

struct BelvardineSmoke {
    using Table = CPBTableBelvardine;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        std::string rows;
        // The Dummy row below passes an empty list of names, so nothing in the text ties these
        // seven parts to it.
        for (const char* part : {"DummyBody", "DummyLArm", "DummyRArm", "DummyLLeg", "DummyRLeg", "DummyLFoot", "DummyRFoot"})
            rows += SmokeToy(part, "");
        return rows + SmokeToy("DJHead", "CPBBLVHeadSetCB", {2}, {}, 7) +
               SmokeToy("ComicMouth", "CPBBLVComicMouthSetCB", {10, 30}, {}, 4) +
               SmokeToy("Dummy", "CPBBLVDummySetCB", {10, 25, 4, 20, 6, 8, 0, 40}, {}, 9) +
               SmokeToy("Combo", "CPBBLVComboLampSetCB", {12, 13, 4});
    }
};

using Cases = ::testing::Types<VantelmoorSmoke, JorvanelSmoke, ColvenhurstSmoke, IlvesmarkSmoke, BelvardineSmoke,
                               OskadaleSmoke, InglevarreSmoke, NorrvassetSmoke, IronvaleSmoke>;

// The base takes the case's Table and not the case itself, which is why the test must pass
// TypeParam to RunSmoke again. The typename is needed because Table depends on Case.
template <class Case> class WpcGroupThreeSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
// This has to stand after the fixture and before the first TYPED_TEST. A case struct left out of
// Cases still compiles, but no test runs for it.
TYPED_TEST_SUITE(WpcGroupThreeSmoke, Cases);

TYPED_TEST(WpcGroupThreeSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    // The base class depends on the type parameter: without this-> the name would not be looked up
    // in it, and without template the < would be read as less-than.
    this->template RunSmoke<TypeParam>();
}

} // namespace wpc_group_three_smoke
