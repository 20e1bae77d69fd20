// Every table class of the Gottlieb System 80 and System 3 boards on its real board
// (RomTableOnBoard.h): six hundred frames of random play with the toys and objects the class
// names, and a game in which the class's follower sees the tilt, the initials entry and the game
// over that our game program shows.

#include "GottliebRig.h"
#include "support/tables/RomTableOnBoard.h"

#include "tables/common/CallbackSetNames.h"
#include "tables/common/GottliebTable.h"

namespace gottlieb_on_board {

using gottlieb_rig::ObjectRows;
using rom_table_on_board::Case;
using rom_table_smoke::SmokeToy;

// A trough eject solenoid of the table's own where solenoid 1 reaches the playfield renamed.
const std::string kEjectOn4 = "Balls, 2, 2, 4, 0, 0, 0, 0, 0, 0, 4000, 1\n";

// While the boards have no program, the machine's stand-in serves a ball (a pulse of the trough's
// eject solenoid) whenever a game runs with none on the table.
void ServeBall(CPBTable& table, int frame, int ballsOnTable) {
    static bool serving = false;
    if (frame == 0) serving = false;
    const bool serve =
        !serving && table.mGameState != kPBGameNone && table.mTrough.BallCount > 0 && ballsOnTable == 0;
    serving = serve;
    Gottlieb_SetSolenoid(table.mTroughEjectSolenoid, serve ? 1 : 0);
}

const Case kCases[] = {
    {"CPBTableMondrasse", nullptr, nullptr, nullptr, ServeBall},
    {"CPBTableBrackenfold", [] { return SmokeToy("Runway", kCBBrackenfoldRunwayLamps, {100}); }, nullptr,
     nullptr, ServeBall},
    {"CPBTableIvorstane",
     [] {
         return SmokeToy("Tube", kCBIvorstaneTubeGravity) +
                SmokeToy("TrapDoor", kCBIvorstaneTrapDoor, {10, 45}, {}, 12) +
                SmokeToy("Target", kCBIvorstaneTargetTrapDoor, {1, 80, 2}) +
                SmokeToy("Display", kCBIvorstaneScoreDisplay) +
                SmokeToy("Trigger", kCBIvorstaneSoundTrigger) +
                ObjectRows("DropTargetA", "PB_OBJECTTYPE_TILE", {60, 10, 10}, 13);
     },
     nullptr, nullptr, ServeBall},
    {"CPBTableAshvenna",
     [] {
         return kEjectOn4 + ObjectRows("TrapA", "PB_OBJECTTYPE_TRAP", {}, 7) +
                SmokeToy("Catch", kCBAshvennaFlipperCatch, {1, 2, 3}) +
                SmokeToy("RampLamps", kCBAshvennaRampLamps);
     },
     nullptr, nullptr, ServeBall},
    {"CPBTableWynholm",
     [] {
         return kEjectOn4 + SmokeToy("CaptiveRest", "") +
                SmokeToy("CaptiveBall", kCBWynholmCaptiveBall, {100, 0, 200, 0, 1}, {"CaptiveRest"}) +
                SmokeToy("CaptiveBumper", kCBWynholmCaptiveBumper, {}, {"CaptiveBall"}) +
                ObjectRows("DropTargetA", "PB_OBJECTTYPE_TILE", {60, 10, 10}, 9);
     },
     nullptr, nullptr, ServeBall},
    {"CPBTableHeskarra",
     [] {
         return ObjectRows("Trap", "PB_OBJECTTYPE_TRAP", {}, 8) +
                SmokeToy("Hole", kCBHeskarraHole, {0, 0, 0, 50, 40, 2, 500}) +
                SmokeToy("Voskel", kCBHeskarraVoskel, {0, 0, 32, 1}, {}, 5) +
                SmokeToy("Figure", kCBHeskarraPopBumperVoskel, {0.9f, 0.1f, 0.05f}, {}, 6);
     },
     nullptr, nullptr, ServeBall},
    {"CPBTableUlverwick",
     [] {
         return SmokeToy("Slot1G", kCBUlverwickWheelSlot, {}, {}, -1, 40) +
                SmokeToy("Wheel", kCBUlverwickGopherWheel, {1, 10, 500, 1}, {}, 9) +
                SmokeToy("CaptiveBallStart", "") +
                SmokeToy("CaptiveBallBack", kCBUlverwickCaptiveBall, {100, 50}) +
                SmokeToy("Bumper", kCBUlverwickCaptiveBumper) + SmokeToy("Flasher", kCBUlverwickFlasher1314) +
                ObjectRows("TrapB", "PB_OBJECTTYPE_TRAP", {}, 24);
     },
     nullptr, nullptr, ServeBall},
    {"CPBTablePlimvarr",
     [] {
         return SmokeToy("VisiblePoolstick", kCBPlimvarrPoolStick, {}, {}, 10) +
                SmokeToy("VisiblePoolstickPlastic", kCBPlimvarrPoolStickPlastic, {1, 30, 100}, {}, 9);
     },
     nullptr, nullptr, ServeBall},
    {"CPBTableGlimmerholt",
     [] {
         const std::vector<float> captive = {36, 0.01f, 0.5f, 0.25f, 0.1f, 0.5f, 0.5f, -10,
                                             0,  10,    100,  0,     0,    2,    1};
         return SmokeToy("CaptiveBallA", kCBGlimmerholtCaptiveBall, captive) +
                SmokeToy("CaptiveBallB", kCBGlimmerholtCaptiveBall, captive) +
                SmokeToy("CaptiveBallC", kCBGlimmerholtCaptiveBall, captive) +
                SmokeToy("CaptiveBumper", kCBGlimmerholtCaptiveBumper, {}, {"CaptiveBallA"}) +
                SmokeToy("Rotor", kCBGlimmerholtRotor, {30}, {}, 23) +
                SmokeToy("Heli", kCBGlimmerholtHelicopter, {}, {"Rotor", "Rotor"}) +
                ObjectRows("PostTrap", "PB_OBJECTTYPE_TRAP") +
                SmokeToy("Post", kCBGlimmerholtHeliPost, {0, 50, 0, 10, 100}, {"PostTrap"}, 8) +
                SmokeToy("Arm", kCBGlimmerholtArm, {20, 0, 170, 60, 61, 15}, {"Heli", "Post"}, 23) +
                SmokeToy("Trigger", kCBGlimmerholtSoundTriggerInit, {3}) +
                SmokeToy("Catch", kCBGlimmerholtFlipperCatch, {1, 2, 3});
     },
     nullptr, nullptr, ServeBall},
    {"CPBTableBrenfallow",
     [] {
         return SmokeToy("Tube", kCBBrenfallowTubeGravity) +
                SmokeToy("TrapDoor", kCBBrenfallowTrapDoor, {10, 45}, {}, 12) +
                SmokeToy("Target", kCBBrenfallowTargetTrapDoor, {1, 80, 2}) +
                SmokeToy("StrengthDisplay", kCBBrenfallowScoreDisplay) +
                SmokeToy("Trigger", kCBBrenfallowSoundTrigger, {4, 8}) +
                SmokeToy("VisibleMardle", kCBBrenfallowMardle, {0, 0, 0, 0, 0.9f, 0.1f, 0.05f, 100}) +
                SmokeToy("VisibleWorvel", kCBBrenfallowWorvel, {100, 0, 0, 50, 0.9f, 0.1f, 0.05f, 100}, {},
                         13) +
                SmokeToy("Lid", kCBBrenfallowLid, {5, 2, 20}, {}, 14) +
                SmokeToy("Counter", kCBBrenfallowCounterDisplay, {1}) +
                SmokeToy("Slow", kCBBrenfallowTrapSlow, {10}) +
                ObjectRows("DropTargetA", "PB_OBJECTTYPE_TILE", {60, 10, 10}, 15);
     },
     nullptr, nullptr, ServeBall},
    {"CPBTableYarrowind",
     [] {
         return SmokeToy("Teeth", kCBYarrowindTeeth, {5, 20}, {}, 9) +
                SmokeToy("Heart", kCBYarrowindHeart, {100}, {}, 10) +
                ObjectRows("DropTargetA", "PB_OBJECTTYPE_TILE", {60, 10, 10}, 11);
     },
     nullptr, nullptr, ServeBall},
    {"CPBTableThistlegate",
     [] {
         return SmokeToy("PieceA", "") + SmokeToy("PieceB", "") +
                SmokeToy("Piece", kCBThistlegateRotatingPlayfield, {10}, {"PieceA", "PieceB"}, 6) +
                SmokeToy("Plate", kCBThistlegateTrapPlate, {5, 1, 0, -5, 3, 0, 250}) +
                SmokeToy("Gun", kCBThistlegateGun, {2, 30, 0.5f}, {}, 9) +
                SmokeToy("Hole", kCBThistlegateHole, {0, 0, 0, 50, 40, 2, 500});
     },
     nullptr, nullptr, ServeBall},
    {"CPBTableSamvrey",
     [] {
         return SmokeToy("Pivot", "") + SmokeToy("Arm", "") +
                SmokeToy("Glove", kCBSamvreyGlove, {30, 20, 9, 10, 1, 40}, {"Pivot", "Arm"}, 5) +
                SmokeToy("Combo", kCBSamvreyComboLamp, {3, 5, 10});
     },
     nullptr, nullptr, ServeBall},
    {"CPBTableDrosselmay",
     [] {
         return SmokeToy("Arm", kCBDrosselmayArm, {10, -20, 70}, {}, 9);
     },
     nullptr, nullptr, ServeBall},
    {"CPBTableHeatherwick",
     [] {
         return SmokeToy("BeltA", "") + SmokeToy("BeltB", "") + SmokeToy("PointA", "") +
                SmokeToy("PointB", "") +
                SmokeToy("Conveyor", kCBHeatherwickConveyor, {0.004f, 0.25f, 30},
                         {"BeltA", "BeltB", "PointA", "PointB"}, 5) +
                SmokeToy("Slalom", kCBHeatherwickSlalom, {5, 3, -20, 30}, {"BeltA"}, 7);
     },
     nullptr, nullptr, ServeBall},
};

bool OfGottlieb(EmuFamily family) {
    return family == EmuFamily::GSys80 || family == EmuFamily::GSys3;
}

ROM_TABLES_ON_BOARD(GottliebOnBoard, kCases, OfGottlieb)

} // namespace gottlieb_on_board
