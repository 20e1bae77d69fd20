#include "tables/common/OtherBoardTable.h"

#include "boards/Mpu35Board.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "tables/common/TableForms.h"

#include <algorithm>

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

constexpr int kDipBytes = 5;
constexpr int kDipBanks = 4;
constexpr float kLevelStep = 0.34f;

const CPBOtherBoardTable* DipTable() {
    const auto* table = dynamic_cast<const CPBOtherBoardTable*>(gCurrentTable);
    return table && table->mBoard.dipFactory ? table : nullptr;
}

// The board's DIP reader while a table keeps its DIP store.
uint8_t ReadTableDips(int bank) {
    const CPBOtherBoardTable* table = DipTable();
    return table && bank >= 1 && bank <= kDipBanks ? table->mDips[bank - 1] : 0;
}

} // namespace other_board_table

CPBOtherBoardTable::CPBOtherBoardTable(const OtherBoardTableProfile& profile)
    : CPBRomTable(profile.rom), mBoard(profile) {
    if (mBoard.dipFactory)
        for (int i = 0; i < other_board_table::kDipBanks; ++i) mDips[i] = mBoard.dipFactory[i];
}

CPBOtherBoardTable::~CPBOtherBoardTable() {
    if (gCurrentTable == this && Mpu35_DipReader == other_board_table::ReadTableDips) Mpu35_DipReader = nullptr;
}

int CPBOtherBoardTable::Init() {
    if (!CPBRomTable::Init()) return 0;
    if (mBoard.dipFactory && mEmulated) {
        // The machine was set up with the board's bytes: from now on it reads the table's.
        Mpu35_DipReader = other_board_table::ReadTableDips;
        HandDipsToBoard();
    }
    return 1;
}

void CPBOtherBoardTable::HandDipsToBoard() {
    if (Mpu35_DipReader != other_board_table::ReadTableDips) return;
    std::copy(std::begin(mDips), std::end(mDips), std::begin(Mpu35_DipBanks));
}

int CPBOtherBoardTable::StartNewGame(int start) {
    CPBRomTable::StartNewGame(start);
    if ((mBoard.forms & kOtherPlayersHook) && EmuHW.SetAdjustment) EmuHW.SetAdjustment(gNumPlayers);
    const OtherPressSchedule& p = mBoard.presses;
    if (p.gaps[0] > 0) {
        gCabinetPresses.delayFrames = gGameMode == 5 ? 60 : p.firstDelay;
        for (int i = 0; i < 3; ++i) gCabinetPresses.perPressDelay[i] = p.gaps[i];
    }
    if (p.length > 0) gStartButtonHold = p.length;
    return 1;
}

int CPBOtherBoardTable::SetSoundActive(int resume) {
    if (mBoard.forms & kOtherAmbientFade) return TableForm_SetSoundActiveTwoVoices(this, resume, &mSoundResumed);
    if (mBoard.forms & kOtherEffectFade) return TableForm_SetSoundActiveFading(this, resume, &mSoundResumed);
    return CPBRomTable::SetSoundActive(resume);
}

void CPBOtherBoardTable::LayerFrame() {
    if (mBoard.forms & (kOtherEffectFade | kOtherAmbientFade)) TableForm_FadeSoundBack(&mSoundResumed);
}

int CPBOtherBoardTable::GetDipSwitch(int dipSwitch) {
    if (!mBoard.dipFactory || dipSwitch < 1 || (dipSwitch - 1) / 8 >= other_board_table::kDipBytes) return 0;
    return mDips[(dipSwitch - 1) / 8] & (1 << ((dipSwitch - 1) % 8));
}

void CPBOtherBoardTable::SetDipSwitch(int dipSwitch, int value) {
    if (!mBoard.dipFactory || dipSwitch < 1 || (dipSwitch - 1) / 8 >= other_board_table::kDipBytes) return;
    const int byte = (dipSwitch - 1) / 8;
    const uint8_t mask = uint8_t(1u << ((dipSwitch - 1) % 8));
    mDips[byte] = value ? uint8_t(mDips[byte] | mask) : uint8_t(mDips[byte] & ~mask);
    HandDipsToBoard();
}

int CPBOtherBoardTable::UpdateMachineRestart() {
    if (mBoard.dipFactory && mRestartState == 1 && mRestartFactory) {
        for (int i = 0; i < other_board_table::kDipBanks; ++i) mDips[i] = mBoard.dipFactory[i];
        HandDipsToBoard();
    }
    return CPBRomTable::UpdateMachineRestart();
}

int OtherBoard_StepLevel(float* level, bool up) {
    if (!level || (up ? *level >= 1.0f : *level <= 0.0f)) return 0;
    *level = std::clamp(*level + (up ? other_board_table::kLevelStep : -other_board_table::kLevelStep), 0.0f, 1.0f);
    return 1;
}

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
