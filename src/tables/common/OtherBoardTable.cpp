#include "tables/common/OtherBoardTable.h"

#include "emu/core/EmuDisplay.h"

namespace other_board_table {

// The pattern of a state kind (null for any other kind).
template <class T> const T* PatternOf(int kind, const T* tilt, const T* gameOver, const T* initials) {
    switch (kind) {
    case kRomStateTilt:
        return tilt;
    case kRomStateGameOver:
        return gameOver;
    case kRomStateInitials:
        return initials;
    default:
        return nullptr;
    }
}

} // namespace other_board_table

CPBOtherBoardTable::CPBOtherBoardTable(const OtherBoardTableProfile& profile)
    : CPBRomTable(profile.rom), mBoard(profile) {}

int CPBOtherBoardTable::ShowsState(int kind) {
    switch (mBoard.detector) {
    case kDetectSegments: {
        const SegmentStates& s = mBoard.segments;
        const uint16_t* pattern = other_board_table::PatternOf(kind, s.tilt, s.gameOver, s.initials);
        return pattern && Emu_AlphaMatches(pattern, 0, s.positions, s.positions);
    }
    case kDetectDisplayRam: {
        const DisplayRamStates& s = mBoard.displayRam;
        const uint8_t* pattern = other_board_table::PatternOf(kind, s.tilt, s.gameOver, s.initials);
        return pattern && RomTable_MemoryMatches(s.memory, s.address, pattern, s.count);
    }
    case kDetectLamps:
        if (kind == kRomStateTilt) return IsLampOn(mBoard.lamps.tilt);
        return kind == kRomStateGameOver ? IsLampOn(mBoard.lamps.gameOver) : 0;
    default:
        return 0;
    }
}
