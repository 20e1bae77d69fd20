#include "tables/common/OtherBoardTable.h"

#include "emu/core/EmuDisplay.h"

CPBOtherBoardTable::CPBOtherBoardTable(const OtherBoardTableProfile& profile)
    : CPBRomTable(profile.rom), mBoard(profile) {}

int CPBOtherBoardTable::ShowsState(int kind) {
    switch (mBoard.detector) {
    case kDetectSegments: {
        const SegmentStates& s = mBoard.segments;
        const uint16_t* pattern = kind == kRomStateTilt       ? s.tilt
                                  : kind == kRomStateGameOver ? s.gameOver
                                  : kind == kRomStateInitials ? s.initials
                                                              : nullptr;
        return pattern && Emu_AlphaMatches(pattern, 0, s.positions, s.positions);
    }
    case kDetectDisplayRam: {
        const DisplayRamStates& s = mBoard.displayRam;
        const uint8_t* pattern = kind == kRomStateTilt       ? s.tilt
                                 : kind == kRomStateGameOver ? s.gameOver
                                 : kind == kRomStateInitials ? s.initials
                                                             : nullptr;
        return pattern && RomTable_MemoryMatches(s.memory, s.address, pattern, s.count);
    }
    case kDetectLamps:
        if (kind == kRomStateTilt) return IsLampOn(mBoard.lamps.tilt);
        return kind == kRomStateGameOver ? IsLampOn(mBoard.lamps.gameOver) : 0;
    default:
        return 0;
    }
}
