#pragma once

// The other-board layer of the ROM-table frame (RomTable.h), for the System 6, 7, 9 and 11, Bally
// MPU-35, Data East, Alvin G, Corvexa and Ravelmark machines: the machine-state detector of the
// table's board kind and the free-camera volumes these tables name. The goal building blocks are
// the base's: windows, held counts, score crossings, lamp values and machine memory (RomTable.h).
//
// One detector per board kind (the profile's `detector`):
//   kDetectSegments   row 0 of the segment display shows a pattern (16 or 20 positions, the
//                     positions around the word blank);
//   kDetectDisplayRam the display board's RAM from 0x100 holds a short run of bytes (Corvexa and
//                     Data East dot-matrix machines);
//   kDetectLamps      the tilt lamp (2) and the game-over lamp (0) of the System 7 and 9 watchers.
//
//   constexpr OtherBoardTableProfile kProfile = {
//       .rom = {..., .freeCam = &kFreeCamB, .rollovers = kRollover10M, .flasherSmoothing = 1},
//       .detector = kDetectSegments, .segments = {.tilt = kTilt, .gameOver = kOver, .positions = 16}};

#include "tables/common/RomTable.h"

#include <cstdint>

enum : uint8_t {
    kDetectNone = 0,
    kDetectSegments = 1,
    kDetectDisplayRam = 2,
    kDetectLamps = 3,
};

// Free-camera volumes of the other-board tables (A is kRomFreeCamStandard).
inline constexpr PBFreeCam kFreeCamA = kRomFreeCamStandard;
inline constexpr PBFreeCam kFreeCamB = RomFreeCam({0, -500, 4400}, {1500, 2500, 1600}, 90, 90);
inline constexpr PBFreeCam kFreeCamC = RomFreeCam({0, -500, 2850}, {1500, 2500, 1650}, 90, 90);
inline constexpr PBFreeCam kFreeCamD = RomFreeCam({0, -1000, 3300}, {1500, 2500, 1300}, 90, 90);
inline constexpr PBFreeCam kFreeCamE = RomFreeCam({-300, -1250, 2950}, {1500, 2750, 1250}, 90, 90);
inline constexpr PBFreeCam kFreeCamF = RomFreeCam({0, -500, 3000}, {1500, 2500, 1200}, 90, 90);
inline constexpr PBFreeCam kFreeCamG = RomFreeCam({0, -500, 3500}, {1500, 2900, 1500}, 90, 90);

// Patterns of the three states (null: the state is not detected).
struct SegmentStates {
    const uint16_t* tilt = nullptr;
    const uint16_t* gameOver = nullptr;
    const uint16_t* initials = nullptr;
    int32_t positions = 16; // compared from position 0 of row 0
};
struct DisplayRamStates {
    uint8_t* memory = nullptr; // the display board's memory image
    uint32_t address = 0x100;
    const uint8_t* tilt = nullptr;
    const uint8_t* gameOver = nullptr;
    const uint8_t* initials = nullptr;
    int32_t count = 3;
};
struct LampStates {
    int32_t tilt = 2;
    int32_t gameOver = 0;
};

struct OtherBoardTableProfile {
    RomTableProfile rom = {};
    uint8_t detector = kDetectNone;
    SegmentStates segments = {};
    DisplayRamStates displayRam = {};
    LampStates lamps = {};
};

class CPBOtherBoardTable : public CPBRomTable {
public:
    explicit CPBOtherBoardTable(const OtherBoardTableProfile& profile);

    int ShowsState(int kind) override;

    OtherBoardTableProfile mBoard;
};
