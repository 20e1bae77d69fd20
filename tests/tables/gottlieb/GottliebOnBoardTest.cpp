// Every table class of the Gottlieb System 80 and System 3 boards on its real board
// (RomTableOnBoard.h): six hundred frames of random play with the toys and objects the class
// names, and a game in which the class's follower sees the tilt, the initials entry and the game
// over that our game program shows.

#include "GottliebRig.h"
#include "support/tables/RomTableOnBoard.h"

#include "boards/GSys80.h"
#include "emu/core/EmuHW.h"

#include <string>

#include "tables/common/CallbackSetNames.h"
#include "tables/common/GottliebTable.h"
#include "tables/common/WpcTable.h"

namespace gottlieb_on_board {

using gottlieb_rig::ObjectRows;
using rom_table_on_board::Case;
using rom_table_smoke::SmokeToy;

// The trough's eject solenoid of the tables where solenoid 1 reaches the playfield renamed.
constexpr int kEjectOn4 = 4;

// Each row begins with the table's class name, which CaseOf uses to find the row for the whole
// games at the end, so Brackenfold, Plimvarr and Heskarra rows feed two tests each. The lambda
// joins the rows of that table's toys and objects. Mondrasse has none and is tested with its class
// alone.
const Case kCases[] = {
    {"CPBTableMondrasse"},
    {"CPBTableBrackenfold", [] { return SmokeToy("Runway", kCBBrackenfoldRunwayLamps, {100}); }},
    {"CPBTableIvorstane",
     [] {
         return SmokeToy("Tube", kCBIvorstaneTubeGravity) +
                SmokeToy("TrapDoor", kCBIvorstaneTrapDoor, {10, 45}, {}, 12) +
                SmokeToy("Target", kCBIvorstaneTargetTrapDoor, {1, 80, 2}) +
                SmokeToy("Display", kCBIvorstaneScoreDisplay) +
                SmokeToy("Trigger", kCBIvorstaneSoundTrigger) +
                ObjectRows("DropTargetA", "PB_OBJECTTYPE_TILE", {60, 10, 10}, 13);
     }},
    {"CPBTableAshvenna",
     [] {
         // The fields after the lambda are positional: the three nulls and the zero only hold
         // their places so that kEjectOn4 lands in its own.
         return ObjectRows("TrapA", "PB_OBJECTTYPE_TRAP", {}, 7) +
                SmokeToy("Catch", kCBAshvennaFlipperCatch, {1, 2, 3}) +
                SmokeToy("RampLamps", kCBAshvennaRampLamps);
     },
     nullptr, nullptr, nullptr, 0, kEjectOn4},
    {"CPBTableWynholm",
     [] {
         // CaptiveRest has an empty callback set: it exists so that CaptiveBall's link has an
         // object to name. CaptiveBumper in turn links to CaptiveBall, so renaming one of these
         // means changing the link list too.
         return SmokeToy("CaptiveRest", "") +
                SmokeToy("CaptiveBall", kCBWynholmCaptiveBall, {100, 0, 200, 0, 1}, {"CaptiveRest"}) +
                SmokeToy("CaptiveBumper", kCBWynholmCaptiveBumper, {}, {"CaptiveBall"}) +
                ObjectRows("DropTargetA", "PB_OBJECTTYPE_TILE", {60, 10, 10}, 9);
     },
     nullptr, nullptr, nullptr, 0, kEjectOn4},
    {"CPBTableHeskarra",
     [] {
         return ObjectRows("Trap", "PB_OBJECTTYPE_TRAP", {}, 8) +
                SmokeToy("Hole", kCBHeskarraHole, {0, 0, 0, 50, 40, 2, 500}) +
                SmokeToy("Voskel", kCBHeskarraVoskel, {0, 0, 32, 1}, {}, 5) +
                SmokeToy("Figure", kCBHeskarraPopBumperVoskel, {0.9f, 0.1f, 0.05f}, {}, 6);
     }},
    {"CPBTableUlverwick",
     [] {
         // Here -1 fills the place where other rows carry a number such as the Wheel's 9, because
         // 40 belongs to the argument after it.
         return SmokeToy("Slot1G", kCBUlverwickWheelSlot, {}, {}, -1, 40) +
                SmokeToy("Wheel", kCBUlverwickGopherWheel, {1, 10, 500, 1}, {}, 9) +
                SmokeToy("CaptiveBallStart", "") +
                SmokeToy("CaptiveBallBack", kCBUlverwickCaptiveBall, {100, 50}) +
                SmokeToy("Bumper", kCBUlverwickCaptiveBumper) + SmokeToy("Flasher", kCBUlverwickFlasher1314) +
                ObjectRows("TrapB", "PB_OBJECTTYPE_TRAP", {}, 24);
     }},
    {"CPBTablePlimvarr",
     [] {
         return SmokeToy("VisiblePoolstick", kCBPlimvarrPoolStick, {}, {}, 10) +
                SmokeToy("VisiblePoolstickPlastic", kCBPlimvarrPoolStickPlastic, {1, 30, 100}, {}, 9);
     }},
    {"CPBTableGlimmerholt",
     [] {
         // Same order of values as the Captive helper of GlimmerholtToysTest: radius 36, drift
         // 0.01, restitution 0.5, quick restitution 0.25, and the box -10..10 by 0..100. The 2 in
         // the fourteenth place is the kind, the one that pulses switch 96 at the far end; here
         // all three balls have it.
         const std::vector<float> captive = {36, 0.01f, 0.5f, 0.25f, 0.1f, 0.5f, 0.5f, -10,
                                             0,  10,    100,  0,     0,    2,    1};
         // Heli takes two links, a rotor and a seat for the ball; with no seat object in this
         // case, Rotor fills both. Arm needs Heli and Post, as it moves the ball from one to the
         // other. Its 60 is the low switch, and its 20 is the degrees per update.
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
     }},
    {"CPBTableBrenfallow",
     [] {
         // Tube, TrapDoor and Target take the same values as Ivorstane's rows but use Brenfallow's
         // own callback sets. Trigger differs: it has the parameters 4 and 8 here and none there.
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
     }},
    {"CPBTableYarrowind",
     [] {
         return SmokeToy("Teeth", kCBYarrowindTeeth, {5, 20}, {}, 9) +
                SmokeToy("Heart", kCBYarrowindHeart, {100}, {}, 10) +
                ObjectRows("DropTargetA", "PB_OBJECTTYPE_TILE", {60, 10, 10}, 11);
     }},
    {"CPBTableThistlegate",
     [] {
         return SmokeToy("PieceA", "") + SmokeToy("PieceB", "") +
                SmokeToy("Piece", kCBThistlegateRotatingPlayfield, {10}, {"PieceA", "PieceB"}, 6) +
                SmokeToy("Plate", kCBThistlegateTrapPlate, {5, 1, 0, -5, 3, 0, 250}) +
                SmokeToy("Gun", kCBThistlegateGun, {2, 30, 0.5f}, {}, 9) +
                SmokeToy("Hole", kCBThistlegateHole, {0, 0, 0, 50, 40, 2, 500});
     }},
    {"CPBTableSamvrey",
     [] {
         return SmokeToy("Pivot", "") + SmokeToy("Arm", "") +
                SmokeToy("Glove", kCBSamvreyGlove, {30, 20, 9, 10, 1, 40}, {"Pivot", "Arm"}, 5) +
                SmokeToy("Combo", kCBSamvreyComboLamp, {3, 5, 10});
     }},
    {"CPBTableDrosselmay",
     [] {
         // The arm swings between -20 and 70 in steps of 10 degrees of its cam: after three steps
         // the cosine gives 0.067 of the 90 degree span, so about -14. The 9 is the number
         // DrosselmayTest passes to the arm's onSolenoid.
         return SmokeToy("Arm", kCBDrosselmayArm, {10, -20, 70}, {}, 9);
     }},
    {"CPBTableHeatherwick",
     [] {
         // BeltA serves two toys: it is the first link of Conveyor and the only link of Slalom.
         return SmokeToy("BeltA", "") + SmokeToy("BeltB", "") + SmokeToy("PointA", "") +
                SmokeToy("PointB", "") +
                SmokeToy("Conveyor", kCBHeatherwickConveyor, {0.004f, 0.25f, 30},
                         {"BeltA", "BeltB", "PointA", "PointB"}, 5) +
                SmokeToy("Slalom", kCBHeatherwickSlalom, {5, 3, -20, 30}, {"BeltA"}, 7);
     }},
};

// Selects by board family, so the alphanumeric and the dot-matrix tables of System 3 both pass
// through the one GSys3 test.
bool OfGottlieb(EmuFamily family) {
    return family == EmuFamily::GSys80 || family == EmuFamily::GSys3;
}

ROM_TABLES_ON_BOARD(GottliebOnBoard, kCases, OfGottlieb)

class GottliebFullGame : public rom_table_on_board::OnBoardRig {};

// Row 0 of the display shows the score's digits after a blank, each character in its segments
// (pattern) as far as mask reaches.
bool RowShowsScore(uint64_t score, uint16_t (*pattern)(char), uint16_t mask) {
    // No leading zeros and no commas; a score of 0 still gives one digit to look for.
    const std::string digits = std::to_string(score);
    auto shows = [&](int position, char c) {
        // The mask is applied to both sides, so a segment outside it can neither make nor spoil a
        // match.
        return (EMUIO.AlphaSegments[position][0] & mask) == (pattern(c) & mask);
    };
    // Tries each start at which the whole number fits, which keeps the reads inside the row. A
    // number longer than the row gets no try and returns false.
    for (int first = 0; first + int(digits.size()) <= EMU_ALPHA_POSITIONS; ++first) {
        // Without the blank, 500 would be found inside 1500: at start 1 the character before is a
        // 1, so that start is skipped. Start 0 has nothing before it and needs no blank.
        if (first > 0 && !shows(first - 1, ' ')) continue;
        size_t i = 0;
        while (i < digits.size() && shows(first + int(i), digits[i])) ++i;
        if (i == digits.size()) return true;
    }
    return false;
}

// System 80B: its characters, commas aside.
bool Sys80bShowsScore(uint64_t score) {
    // 0x7F7F leaves out bits 7 and 15, so a digit matches whether or not those are lit.
    return RowShowsScore(
        score, [](char c) { return GSys80_CharacterPattern(uint8_t(c)); }, 0x7F7F);
}

// System 3: the alphanumeric segments in the board's own order.
bool Sys3ShowsScore(uint64_t score) {
    // All sixteen bits count here, unlike on System 80B. The lambda must stay without captures,
    // since pattern is a plain function pointer.
    return RowShowsScore(
        score,
        [](char c) {
            uint16_t code = 0;
            // Bit b of the board's code is taken from bit kGottliebSys3SegmentMap[b] of the WPC
            // pattern; if entry 3 held 5, WPC bit 5 would become bit 3.
            for (int b = 0; b < 16; ++b)
                if (WpcAlpha_Segments(c) & (1u << kGottliebSys3SegmentMap[b]))
                    code = uint16_t(code | (1u << b));
            return code;
        },
        0xFFFF);
}

TEST_F(GottliebFullGame, System80PlaysAWholeGameThroughBrackenfold) {
    PlayFullGame(rom_table_on_board::CaseOf(kCases, "CPBTableBrackenfold"), Sys80bShowsScore);
}

// A dot-matrix table has its score read from the dots, so it takes the rig's own check instead of
// RowShowsScore.
TEST_F(GottliebFullGame, System3DotMatrixPlaysAWholeGameThroughPlimvarr) {
    PlayFullGame(rom_table_on_board::CaseOf(kCases, "CPBTablePlimvarr"), rom_table_on_board::DmdShowsScore);
}

TEST_F(GottliebFullGame, System3PlaysAWholeGameThroughHeskarra) {
    PlayFullGame(rom_table_on_board::CaseOf(kCases, "CPBTableHeskarra"), Sys3ShowsScore);
}

} // namespace gottlieb_on_board
