// Every table class of the System 6, 7, 9 and 11, MPU-35, Ravelmark, Data East, Corvexa and Alvin G
// boards on its real board (RomTableOnBoard.h): six hundred frames of random play with the toys
// and objects the class names, and a game in which the class's follower sees the tilt, the
// initials entry and the game over that our game program shows.

#include "GilmorrowRows.h"

#include "support/tables/RomTableOnBoard.h"

#include "boards/Board6800.h"
#include "boards/Corvexa.h"
#include "boards/DataEastDmd.h"
#include "tables/common/WpcTable.h"
#include "tables/other/Morvane.h"
#include "tables/other/Owlsmere.h"
#include "tables/other/Salvington.h"

#include "emu/core/EmuHW.h"

#include <string>
#include <vector>

namespace other_on_board {

using rom_table_on_board::Case;
using rom_table_smoke::SmokeObject;
using rom_table_smoke::SmokeToy;

std::string TrapOnFive() {
    return SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n");
}

// The two-place trough's second ball waits in the outhole, on its switch until the machine kicks
// it into the trough.
std::string OutholeDrain() {
    return SmokeObject("Ball_Drain", "PB_OBJECTTYPE_BALLDRAIN", "Solenoid, 6\nSwitch, 30\n") +
           SmokeToy("DropTargetA", "");
}

std::string DunmarrowRows() {
    return SmokeObject("PopBumperA", "PB_OBJECTTYPE_VISUAL") +
           SmokeToy("Visor", "CPBDunmarrowVisorSetCB", {30});
}

const Case kCases[] = {
    // ---- System 11 ----
    {"CPBTableYellowmere", [] { return SmokeToy("DiverterA", "") + SmokeToy("DiverterB", ""); }},
    {"CPBTableRossendrel",
     [] {
         return SmokeToy("DiverterA", "") + SmokeToy("DiverterB", "") +
                SmokeToy("Gate", "CPBRossendrelGateSetCB", {61, 62});
     }},
    {"CPBTableDunmarrow", DunmarrowRows},
    // Tolmere shares Dunmarrow's rules but has no board set up for its table: it cannot start a machine.
    {"CPBTableTolmere", DunmarrowRows},
    {"CPBTableDapplemere",
     [] {
         return SmokeToy("Lights", "CPBDapplemereLightSequenceSetCB", {0}, {}, 20) +
                SmokeObject("BackglassLamps", "PB_OBJECTTYPE_VISUAL");
     }},
    {"CPBTableWendlebury",
     [] {
         return SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n") +
                SmokeObject("TrapB", "PB_OBJECTTYPE_TRAP", "Solenoid, 6\n") +
                SmokeToy("TrapTrigger", "CPBWendleburyTrapTriggerSetCB");
     }},
    {"CPBTableKestrabel",
     [] {
         return SmokeToy("Post", "CPBKestrabelTurnTablePostSetCB", {2, 0, 0}) +
                SmokeToy("TurnTable", "CPBKestrabelTurnTableSetCB", {3, 0.5f}, {"Post"}) +
                SmokeToy("Character", "CPBKestrabelCharacterSetCB", {4, 30}, {}, 12) +
                SmokeObject("XRayLamps", "PB_OBJECTTYPE_VISUAL");
     }},
    {"CPBTableCorvallen",
     [] {
         return SmokeObject("HoldwickMagnet", "PB_OBJECTTYPE_MAGNET") +
                SmokeObject("TrapA", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n") +
                SmokeObject("TrapB", "PB_OBJECTTYPE_TRAP", "Solenoid, 6\n") + SmokeToy("TeleportToPos", "") +
                SmokeToy("Teleport", "CPBCRVTeleportSetCB", {0, 1, 0, 1});
     }},
    {"CPBTableKelvarn",
     [] {
         return SmokeToy("Playfield", "") + SmokeToy("PlayfieldUpper", "") + SmokeToy("Stopper", "") +
                SmokeObject("LiftTrap", "PB_OBJECTTYPE_TRAP", "Solenoid, 7\n") +
                SmokeToy("Carrier", "CPBKelvarnMagnetSetCB", {40, 2045, 0, 300, 1600, 1900, 30}, {"LiftTrap"},
                         15) +
                SmokeToy("CaptiveHome", "") +
                SmokeToy("Captive", "CPBKelvarnCaptiveBallSetCB", {10, 0, 50, 0, 4, 1}, {"CaptiveHome"}) +
                SmokeToy("CaptiveBumper", "CPBKelvarnCaptiveBumperSetCB", {}, {"Captive"}) +
                SmokeToy("LowerDrain", "CPBKelvarnLowerDrainSetCB", {1, 5, 0, 0, -500, 30, 3, 9, 0}, {}, 12);
     }},
    {"CPBTableSarnhollow",
     [] {
         return SmokeObject("WendripTrap", "PB_OBJECTTYPE_TRAP", "Solenoid, 6\n") +
                SmokeToy("Flip", "CPBSRHFlipTargetSetCB", {-60, 1, 2, -0.5f, 10, 5}, {}, 7, 44) +
                SmokeToy("Plain", "CPBSRHTargetSetCB", {}, {"Flip"}, -1, 45) +
                SmokeToy("Hole", "CPBSRHHoleSetCB", {0, -500, 30}) +
                SmokeToy("Figure", "CPBSRHThrummockSetCB", {-20, 2}, {}, 8);
     }},
    {"CPBTableTessmoor",
     [] {
         return SmokeObject("Trap_Teleport", "PB_OBJECTTYPE_TRAP", "Solenoid, 9\n") +
                SmokeObject("BallWarpLocation", "PB_OBJECTTYPE_VISUAL") +
                SmokeObject("Lock", "PB_OBJECTTYPE_TRAP") + SmokeToy("Rest", "") + SmokeToy("Raised", "") +
                SmokeToy("Plate", "CPBTessmoorMetalPlateSetCB", {300}, {"Rest", "Raised", "Lock"}, 10) +
                SmokeToy("Clock", "CPBTessmoorClockSetCB") + SmokeToy("Bell", "CPBTessmoorSoundTriggerSetCB");
     }},
    {"CPBTableQualmbury",
     [] {
         return SmokeObject("Trap_Trough", "PB_OBJECTTYPE_TRAP", "Solenoid, 9\n") +
                SmokeObject("Trap_Back", "PB_OBJECTTYPE_TRAP", "Solenoid, 10\n") + SmokeToy("Closed", "") +
                SmokeToy("Open", "") +
                SmokeToy("Fault", "CPBQualmburyFaultSetCB", {0, 100, 0, 0.1f}, {"Closed", "Open"}, 11) +
                SmokeToy("Ramp", "CPBQualmburyVanishRampSetCB", {10, 30, 1}) +
                SmokeToy("Bell", "CPBQualmburySoundTriggerSetCB");
     }},
    {"CPBTableArkenfell",
     [] {
         return SmokeObject("Trap_Trough", "PB_OBJECTTYPE_TRAP", "Solenoid, 9\n") +
                SmokeObject("Trap_Back", "PB_OBJECTTYPE_TRAP", "Solenoid, 10\n") +
                SmokeToy("Wheel", "CPBArkenfellWheelSetCB", {}, {}, 11) +
                SmokeToy("Launcher", "CPBArkenfellTrapSetCB", {0, -500, 30, 0, -20, 0}) +
                SmokeToy("BackglassWheel", "CPBArkenfellBGWheelSetCB") +
                SmokeToy("Bell", "CPBArkenfellSoundTriggerSetCB");
     }},
    {"CPBTableKilnavar", TrapOnFive},

    // ---- System 6, 7 and 9, MPU-35, Ravelmark ----
    {"CPBTableStrevenna", TrapOnFive},
    {"CPBTableJasperholm",
     [] {
         return SmokeToy("OpticB", "") + SmokeToy("Metal_Target", "") +
                SmokeToy("CoinRamp", "CPBJSPCoinRampSetCB", {2, 10, 20, 15}) +
                SmokeToy("RouletteWheel", "CPBJSPRouletteWheelSetCB", {6, 15}, {}, 12) +
                SmokeToy("SlotHandle", "CPBJSPSlotHandleSetCB", {4, 30}, {}, 14) +
                SmokeToy("RampSound", "CPBJSPSoundTriggerSetCB", {1}) +
                SmokeObject("BallLock", "PB_OBJECTTYPE_TRAP", "Solenoid, 8\n");
     }},
    // The ball waiting in the shooter hold counts aside; solenoid 1 takes the trough's balls there
    // (the definition names no trough eject of its own).
    {"CPBTableOwlsmere",
     [] {
         return SmokeToy("TobrinArmLeft", "CPBOwlsmereArmsSetCB", {60, 5, 0, 300, 10, 0, 100, 50}, {}, 11) +
                SmokeToy("TobrinArmRight", "CPBOwlsmereArmsSetCB", {45, 3, 0, 250, 10, 0, 90, 40}, {}, 12) +
                SmokeToy("GatePartnerA", "") +
                SmokeToy("DiverterGateA", "CPBOwlsmereDiverterGateSetCB", {10, 30, 3}, {"GatePartnerA"}, 13) +
                SmokeToy("GateSound", "CPBOwlsmereSoundTriggerSetCB", {1}) +
                SmokeToy("DropSound", "CPBOwlsmereSoundTriggerSetCB", {0}) +
                SmokeToy("PlungerLever", "CPBOwlsmereLeverSetCB", {20, 8}) +
                SmokeToy("Head", "CPBOwlsmereHeadSetCB");
     },
     [](const CPBTable& t) { return static_cast<const CPBTableOwlsmere&>(t).BallsHeldAside(); }, nullptr,
     nullptr, 0, 0},
    {"CPBTableFoxendale",
     [] {
         return SmokeToy("Playfield", "") + SmokeToy("PlayfieldUpper", "") + SmokeToy("GateFlap", "") +
                SmokeToy("GateFront", "CPBFoxendaleGateFrontSetCB", {}, {"GateFlap"}) +
                SmokeToy("Diverter", "CPBFoxendaleDiverterGateSetCB") +
                SmokeObject("Drain", "PB_OBJECTTYPE_BALLDRAIN");
     }},
    {"CPBTableHobbrenna",
     [] {
         return SmokeToy("FrontGate", "CPBHobbrennaGateFrontSetCB") +
                SmokeToy("DiverterGate", "CPBHobbrennaDiverterGateSetCB", {}, {"FrontGate"});
     }},
    {"CPBTableMillbrecken", TrapOnFive},
    {"CPBTableLumbreck", TrapOnFive},
    {"CPBTableVorlisse", TrapOnFive},
    {"CPBTableKingsvarrow", OutholeDrain},
    {"CPBTableAbbotsreach", OutholeDrain},
    {"CPBTableLambrecourt",
     [] {
         return SmokeToy("Playfield", "") + SmokeToy("FrontGate", "CPBLambrecourtGateFrontSetCB") +
                SmokeToy("DiverterGate", "CPBLambrecourtDiverterGateSetCB", {}, {"FrontGate"}) +
                SmokeToy("Flashers", "CPBLambrecourtFlasher1SetCB");
     }},
    // The plate fires with solenoid 15, which hands it the ball of the upper queue. The table's six
    // balls: one in the trough, which its machine serves once the upper queue holds four, and the
    // captive one.
    {"CPBTableMorvane",
     [] {
         return SmokeToy("Plate", "CPBMorvaneMetalPlateSetCB", {0, 5, 0, 200}, {}, 15) +
                SmokeToy("CaptiveBallLocation", "") +
                SmokeToy("CaptiveBallBack", "CPBMorvaneCaptiveBallSetCB", {10, 0, 5, 0}) +
                SmokeToy("CaptiveBumper", "CPBMorvaneCaptiveBumperSetCB") +
                SmokeToy("Lights", "CPBMorvaneLightSequenceSetCB", {0});
     },
     [](const CPBTable& t) { return static_cast<const CPBTableMorvane&>(t).BallsAside(); }, nullptr, nullptr,
     6},
    {"CPBTableUstavel", [] { return SmokeToy("MagnetA", "") + SmokeToy("MagnetB", ""); }},

    // ---- Data East, Corvexa, Alvin G ----
    // The ball waiting in the shooter hold counts aside (as Owlsmere's).
    {"CPBTableSalvington",
     [] {
         return SmokeToy("CraneHook", "") +
                SmokeToy("Crane", "CPBSalvingtonCraneSetCB", {5, 90, 2}, {"CraneHook"}, 11) +
                SmokeToy("CaptiveBallLocation", "") +
                SmokeToy("CaptiveBall", "CPBSalvingtonCaptiveBallSetCB", {10, 0, 5, 0, 1},
                         {"CaptiveBallLocation"}) +
                SmokeToy("CaptiveBumper", "CPBSalvingtonCaptiveBumperSetCB", {}, {"CaptiveBall"}) +
                SmokeToy("RampSound", "CPBSalvingtonSoundTriggerSetCB", {1});
     },
     [](const CPBTable& t) { return static_cast<const CPBTableSalvington&>(t).BallsHeldAside(); }, nullptr,
     nullptr, 0, 0},
    {"CPBTableCresswater",
     [] {
         return SmokeToy("Ramp", "CPBCRSWQuennickRampSetCB", {20, 2, 15, 5}, {}, 12) +
                SmokeToy("RampLights", "CPBCRSWRampLightsSetCB", {4}) +
                SmokeToy("DropSound", "CPBCRSWSoundTriggerSetCB");
     }},
    {"CPBTableHollistrand",
     [] {
         return SmokeToy("Hammer", "CPBHollistrandHammerSetCB",
                         {10, 20, 30, 40, 5, 500, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {}, 13) +
                SmokeToy("DiverterA", "CPBHollistrandDiverterASetCB", {-10, 10}, {}, 14) +
                SmokeObject("Trap1", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n");
     }},
    // The mirror's objects, which the table needs.
    {"CPBTableJadevarn",
     [] {
         std::string rows;
         for (const char* name : {"VisibleMirror", "Mirror_Playfield", "Mirror_Gatar", "Mirror_Habitrails",
                                  "Mirror_metalwalls", "Mirror_Plastics", "Mirror_PopbumperBase",
                                  "Mirror_Scoop_stickers", "Mirror_VerticalPlastics", "LightCutouts"})
             rows += SmokeToy(name, "");
         return rows;
     }},
    {"CPBTableQuillmere",
     [] {
         return SmokeToy("Vellox_Frame", "") +
                SmokeToy("Vellox", "CPBQuillmereVelloxSetCB", {10, 30, 0.25f, 100, 4, 2}, {}, 15) +
                SmokeToy("TargetMoveEndLoc", "") + SmokeToy("TargetCord", "CPBQuillmereCordSetCB") +
                SmokeToy("Target_Moving", "CPBQuillmereTargetSetCB", {0.01f}) +
                SmokeToy("DropSound", "CPBQuillmereSoundTriggerSetCB");
     }},
    // The objects the table looks up and the bike's companions (the trap's switches apart from the
    // trough's, 31 and 32, and the drop targets', 41 to 48: a reset of the trap opens its switches).
    {"CPBTableGilmorrow",
     [] {
         return gilmorrow_rows::Objects() + SmokeToy("UniqueGilmorrowBrace", "") +
                SmokeObject("BigBikeFront_Col", "PB_OBJECTTYPE_COLLISION") +
                SmokeToy("Bike", "CPBGilmorrowBikeSetCB", {10, 50, 0, 21, 22, 0.5f, 0, 2}, {}, 16) +
                SmokeToy("Trap", "CPBGilmorrowTrapSetCB",
                         {51, 52, 53, 54, 26, 0, 10, 0, 0, 500, 20, 1, 2, 3, 4}, {}, 17);
     }},
};

// The boards of this program: all but the WPC and Gottlieb boards.
bool OfOtherBoards(EmuFamily family) {
    return family != EmuFamily::Wpc && family != EmuFamily::GSys80 && family != EmuFamily::GSys3;
}

ROM_TABLES_ON_BOARD(OtherOnBoard, kCases, OfOtherBoards)

class OtherFullGame : public rom_table_on_board::OnBoardRig {};

// Row 0 of the alphanumeric display ends with the score's digits.
bool Sys11ShowsScore(uint64_t score) {
    const std::string digits = std::to_string(score);
    for (size_t i = 0; i < digits.size(); ++i)
        if (EMUIO.AlphaSegments[16 - digits.size() + i][0] != WpcAlpha_Segments(digits[i])) return false;
    return true;
}

// Row 0 of a numeric display shows the score's digits up to position Last (the commas aside), the
// position before them blank.
template <int Last> bool DigitsShowScore(uint64_t score) {
    const std::string digits = std::to_string(score);
    const int first = Last + 1 - int(digits.size());
    for (int i = 0; i < int(digits.size()); ++i)
        if ((EMUIO.AlphaSegments[first + i][0] & 0x7F) != Board6800_SevenSegment[digits[size_t(i)] - '0'])
            return false;
    return (EMUIO.AlphaSegments[first - 1][0] & 0x7F) == 0;
}

TEST_F(OtherFullGame, System11PlaysAWholeGameThroughRossendrel) {
    PlayFullGame(rom_table_on_board::CaseOf(kCases, "CPBTableRossendrel"), Sys11ShowsScore);
}

TEST_F(OtherFullGame, AlvinGPlaysAWholeGameThroughFoxendale) {
    PlayFullGame(rom_table_on_board::CaseOf(kCases, "CPBTableFoxendale"), rom_table_on_board::DmdShowsScore);
}

// The System 7 board shows strobe columns 9-15 at positions 9-15, the System 9 board at 8-14; the
// MPU-35 and Ravelmark boards show the second display's seven digits at 8-14.
TEST_F(OtherFullGame, System7PlaysAWholeGameThroughUstavel) {
    PlayFullGame(rom_table_on_board::CaseOf(kCases, "CPBTableUstavel"), DigitsShowScore<15>);
}

TEST_F(OtherFullGame, System9PlaysAWholeGameThroughMillbrecken) {
    PlayFullGame(rom_table_on_board::CaseOf(kCases, "CPBTableMillbrecken"), DigitsShowScore<14>);
}

TEST_F(OtherFullGame, Mpu35PlaysAWholeGameThroughStrevenna) {
    PlayFullGame(rom_table_on_board::CaseOf(kCases, "CPBTableStrevenna"), DigitsShowScore<14>);
}

TEST_F(OtherFullGame, RavelmarkPlaysAWholeGameThroughLumbreck) {
    PlayFullGame(rom_table_on_board::CaseOf(kCases, "CPBTableLumbreck"), DigitsShowScore<14>);
}

// The screen our display program shows on the dot-matrix board of a Data East or Corvexa
// machine (dmd6809.asm: its 96 bytes from 0x0860, row 0's glyphs every other byte) ends row 0
// with the score's digits.
bool DotScreenShowsScore(const uint8_t* displayMemory, uint64_t score) {
    const std::string digits = std::to_string(score);
    for (size_t i = 0; i < digits.size(); ++i)
        if (displayMemory[0x0860 + 2 * (16 - digits.size() + i)] != digits[i] - '0' + 1) return false;
    return true;
}

TEST_F(OtherFullGame, DataEastPlaysAWholeGameThroughSalvington) {
    PlayFullGame(rom_table_on_board::CaseOf(kCases, "CPBTableSalvington"),
                 [](uint64_t score) { return DotScreenShowsScore(DataEastDmd128_Memory, score); });
}

TEST_F(OtherFullGame, CorvexaPlaysAWholeGameThroughQuillmere) {
    PlayFullGame(rom_table_on_board::CaseOf(kCases, "CPBTableQuillmere"),
                 [](uint64_t score) { return DotScreenShowsScore(CorvexaDmd_Memory, score); });
}

} // namespace other_on_board
