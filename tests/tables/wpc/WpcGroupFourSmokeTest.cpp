// Six hundred frames of random play on every table class of the fourth group of WPC tables, each
// with its toys and the objects they name, on our game ROM on the real board.

#include "support/tables/RomTableSmoke.h"

#include "tables/wpc/Draxholt.h"
#include "tables/wpc/Easthollow.h"
#include "tables/wpc/Felmarch.h"
#include "tables/wpc/Lindqvor.h"
#include "tables/wpc/Nethrecomb.h"
#include "tables/wpc/Palsenor.h"
#include "tables/wpc/Rothwyn.h"

namespace wpc_group_four_smoke {

using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

// Puts the fourth group's tables through a shared smoke run, with each table described by a struct
// that holds its class and the text of its rows. The typed suite at the end makes one test per
// entry in Cases, builds the fixture on the entry's Table and passes the struct to RunSmoke, which
// takes the rows from it. In each list the objects that a toy names come before that toy. Some
// toys have no solenoid in their row because their drive comes through the port hooks that
// WpcGroupFourPortsTest exercises.
struct PalsenorSmoke {
    using Table = CPBTablePalsenor;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The gate has a switch but no solenoid, so -1 fills the solenoid's place; without it 45
        // would be taken as the solenoid.
        return SmokeObject("LeftEyeTrap", "PB_OBJECTTYPE_TRAP") + SmokeObject("RightEyeTrap", "PB_OBJECTTYPE_TRAP") +
               SmokeToy("HeadLamps", "CPBPalsenorHeadLampsSetCB") +
               SmokeToy("CamExit", "CPBPalsenorSpecialCamExitSetCB") +
               SmokeToy("Gate", "CPBPalsenorHeadGateSetCB", {}, {}, -1, 45);
    }
};

struct NethrecombSmoke {
    using Table = CPBTableNethrecomb;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The chaser's row names no solenoid, since its lamp levels are set by NHBChaserHook from
        // writes to 0x3FE2. The hologram is an ordinary solenoid toy on 9.
        return SmokeToy("Chaser", "CPBNHBChaserLampsSetCB") + SmokeToy("Hologram", "CPBNHBHologramSetCB", {3, 0.1f, 500}, {}, 9);
    }
};

struct DraxholtSmoke {
    using Table = CPBTableDraxholt;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // EchoA and EchoB go to the alien and SaucerTop to the saucer through their object lists,
        // so these names must match the rows letter for letter.
        return SmokeToy("EchoA", "") + SmokeToy("EchoB", "") +
               SmokeToy("Alien", "CPBDRXAlienSetCB", {40, 4, 0, 2, 2, 3}, {"EchoA", "EchoB"}, 5) +
               SmokeToy("SaucerTop", "") +
               SmokeToy("Saucer", "CPBDRXMainUFOSetCB", {0.9f, 0.1f, 0.02f, 0.5f}, {"SaucerTop"}, 6) +
               SmokeToy("Trigger", "CPBDRXSoundTriggerSetCB");
    }
};

struct LindqvorSmoke {
    using Table = CPBTableLindqvor;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The hat and the base are on solenoids 3 and 4. The cowboy has switch 40 alone, hence the
        // -1 before it, and the mine and the train take all their numbers through their value
        // lists.
        return SmokeToy("CowboyHat", "CPBLQVCowboyHatSetCB", {10, 2, 30}, {}, 3) +
               SmokeToy("Cowboy", "CPBLQVCowboySetCB", {5, 2, 15}, {}, -1, 40) +
               SmokeToy("Base", "CPBLQVCowboyBaseSetCB", {6, 18}, {}, 4) + SmokeToy("KeepOut_Sign", "") +
               SmokeToy("Mine", "CPBLQVMineSetCB", {0, 20, 61, 62}) +
               SmokeToy("Train", "CPBLQVTrainSetCB", {0.05f, 71, 72});
    }
};

struct EasthollowSmoke {
    using Table = CPBTableEasthollow;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The head has values but no solenoid: its motor is run by SHWYetiMotorHook from 0x3FE0.
        // The arm is driven by solenoid 4.
        return SmokeToy("Head", "CPBSHWYetiHeadSetCB", {1, 3}) + SmokeToy("Arm", "CPBSHWYetiArmSetCB", {1, 2, 3, 1}, {}, 4);
    }
};

struct FelmarchSmoke {
    using Table = CPBTableFelmarch;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // Seven supporting rows come first, of three kinds: traps, plain toys and collision
        // objects. The ring master has no solenoid here because its motor, direction and lamps
        // come from the hooks on 0x3FE2 and 0x3FE0, whereas Pop, Neon, BackglassBall and
        // HighWireTrap name theirs.
        return SmokeObject("HeadTrap", "PB_OBJECTTYPE_TRAP") + SmokeObject("LeftTrap", "PB_OBJECTTYPE_TRAP") +
               SmokeToy("RingmasterMagnet", "") + SmokeToy("BoomBumper_MetalB", "") + SmokeToy("VisibleRampB", "") +
               SmokeObject("BackglassPins", "PB_OBJECTTYPE_COLLISION") +
               SmokeObject("BackglassCollisionFloor", "PB_OBJECTTYPE_COLLISION") +
               SmokeToy("Ringmaster", "CPBFelmarchRingMasterSetCB", {0, 100, 145, 0, 0.9f, 0.1f, 2, 10, 3}) +
               SmokeToy("Pop", "CPBFelmarchPopBumperSetCB", {30, 10}, {}, 7) +
               SmokeToy("Trapped", "CPBFelmarchTrappedBallSetCB", {10, 26, 0.1f, 0.5f, 0.25f, 0.01f, 0.1f, 0.5f}) +
               SmokeToy("Neon", "CPBFelmarchNeonLightSetCB", {0.1f}, {}, 20) +
               SmokeToy("BackglassBall", "CPBFelmarchBackglassBallSetCB", {12, -10, 1, 0.9f, 20}, {}, 12) +
               SmokeToy("CamTrigger", "CPBFelmarchRingmasterCamTriggerSetCB") +
               SmokeToy("HighWireTrap", "CPBFelmarchHighWireSetCB", {100}, {}, 9);
    }
};

struct RothwynSmoke {
    using Table = CPBTableRothwyn;
    static constexpr bool kRealMachine = true;
    static std::string Rows() {
        // The two fighter arms share a callback and the values {10, 25, 2}; only the name and
        // solenoid, 13 or 14, tell them apart. The rope and the fighter's base name no solenoid,
        // as RTWGeneralPortHook counts their pulses from 0x3FE0.
        return SmokeObject("Stopper", "PB_OBJECTTYPE_COLLISION") + SmokeToy("Gravity", "CPBRTWJumpRopeGravitySetCB") +
               SmokeToy("Rope", "CPBRTWJumpRopeSetCB", {4}) +
               SmokeToy("RopeTrap", "CPBRTWJumpRopeTrapSetCB", {0, 10, 5, 200}, {}, 5) +
               SmokeToy("RopeMagnet", "CPBRTWJumpRopeMagnetSetCB", {}, {}, 6) +
               SmokeToy("FistLeft", "CPBRTWFistsSetCB", {30, 10, 5}, {}, 35) +
               SmokeToy("Scoop", "CPBRTWJabScoopSetCB", {3, 2, 20, 30, 0.5f, 55}, {}, 3) +
               SmokeToy("Fighter", "CPBRTWFighterSetCB", {1, 20, 10, 0.5f}) +
               SmokeToy("FighterHead", "CPBRTWFighterHeadSetCB", {1, 20, 10, 0.5f}) +
               SmokeToy("PunchingBag", "CPBRTWPunchingBagSetCB", {1, 20, 10, 0.5f}) +
               SmokeToy("FighterLeftArm", "CPBRTWFighterArmSetCB", {10, 25, 2}, {}, 13) +
               SmokeToy("FighterRightArm", "CPBRTWFighterArmSetCB", {10, 25, 2}, {}, 14) +
               SmokeToy("FighterBase", "CPBRTWFighterBaseSetCB", {1});
    }
};

using Cases = ::testing::Types<PalsenorSmoke, NethrecombSmoke, DraxholtSmoke, LindqvorSmoke, EasthollowSmoke,
                               FelmarchSmoke, RothwynSmoke>;

template <class Case> class WpcGroupFourSmoke : public rom_table_smoke::SmokeTest<typename Case::Table> {};
// Cases decides what runs: a struct left out of that list still compiles, but gets no test.
TYPED_TEST_SUITE(WpcGroupFourSmoke, Cases);

TYPED_TEST(WpcGroupFourSmoke, PlaysSixHundredFramesWithoutLosingABall) {
    // TypeParam is the case struct and not the table class, so RunSmoke can reach Rows() and
    // kRealMachine as well as Table.
    this->template RunSmoke<TypeParam>();
}

} // namespace wpc_group_four_smoke
