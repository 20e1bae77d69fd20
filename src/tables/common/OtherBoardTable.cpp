/*
 * Adapts a ROM-driven table to its board through its own copy of the profile, mBoard: the form
 * bits and the detector kind decide which overrides do extra work and which fall through to
 * CPBRomTable. ShowsState tests the running machine for a state, and StateShow describes the same
 * condition to a RomStateShow. For a table with a DIP store, Init installs a reader that finds the
 * store through gCurrentTable, and later changes are also copied into the board's bytes.
 * LayerFrame runs the work that spans updates: the lamp counts ShowsState reads and the delayed
 * knocker stop OnSolenoid sets.
 */
#include "tables/common/OtherBoardTable.h"

#include "boards/EmuTableSetup.h"
#include "boards/Mpu35Board.h"
#include "boards/RavelmarkBoard.h"
#include "emu/core/BallQueue.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "platform/CSoundManager.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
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
// The factory setting and the reader cover four banks only; the fifth byte of the store starts at
// 0 and is reached through SetDipSwitch.
constexpr int kDipBanks = 4;
// Just over a third, so three steps cover the whole range: 0, 0.34, 0.68, then 1.02 clamped to 1.
// A step of 0.33 would need a fourth.
constexpr float kLevelStep = 0.34f;
constexpr int32_t kKnockerHoldMs = 500;
constexpr int32_t kKnockerTailMs = 300;

void StopEffectVoice() {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopEffectVoice();
}

// The cast gives null both without a current table and for a table of another class, so the reader
// may be called at either time.
const CPBOtherBoardTable* DipTable() {
    const auto* table = dynamic_cast<const CPBOtherBoardTable*>(gCurrentTable);
    return table && table->mBoard.dipFactory ? table : nullptr;
}

// The board's DIP reader while a table keeps its DIP store.
uint8_t ReadTableDips(int bank) {
    const CPBOtherBoardTable* table = DipTable();
    // Banks count from 1: bank 4 reads mDips[3], and bank 0 or 5 answers 0.
    return table && bank >= 1 && bank <= kDipBanks ? table->mDips[bank - 1] : 0;
}

// The DIP reader and bytes of the table's board: the Ravelmark board's, else the MPU-35's.
struct BoardDips {
    // Points at the board's callback variable itself, so that callers can install, compare and
    // clear the reader.
    uint8_t (**reader)(int bank);
    uint8_t* bytes;
    // How many bytes HandDipsToBoard copies; it must not exceed the five of mDips.
    int count;
};
BoardDips DipsOf(int tableId) {
    // Every other family gets the MPU-35 entry, so callers check dipFactory or the installed
    // reader before they write through it.
    if (EmuSetup_FamilyOf(tableId) == EmuFamily::Ravelmark) return {&Ravelmark_DipReader, Ravelmark_DipBanks, 4};
    return {&Mpu35_DipReader, Mpu35_DipBanks, kDipBytes};
}

} // namespace other_board_table

CPBOtherBoardTable::CPBOtherBoardTable(const OtherBoardTableProfile& profile)
    : CPBRomTable(profile.rom), mBoard(profile) {
    // dipFactory must point to at least four bytes.
    if (mBoard.dipFactory)
        for (int i = 0; i < other_board_table::kDipBanks; ++i) mDips[i] = mBoard.dipFactory[i];
}

CPBOtherBoardTable::~CPBOtherBoardTable() {
    uint8_t (**reader)(int) = other_board_table::DipsOf(mTableId).reader;
    // The reader is shared by all tables. Testing gCurrentTable keeps the end of an old table from
    // unhooking a newer one that is already current, and testing the reader leaves another owner's
    // callback alone.
    if (gCurrentTable == this && *reader == other_board_table::ReadTableDips) *reader = nullptr;
}

int CPBOtherBoardTable::Update() {
    if (mBoard.forms & kOtherTroughStep) BallQueue_Update(&mTrough);
    return CPBRomTable::Update();
}

int CPBOtherBoardTable::Init() {
    if (!CPBRomTable::Init()) return 0;
    if (mBoard.dipFactory && mEmulated) {
        // The machine was set up with the board's bytes: from now on it reads the table's.
        *other_board_table::DipsOf(mTableId).reader = other_board_table::ReadTableDips;
        // Must follow the installation of the reader, since HandDipsToBoard returns early while
        // another one is in place.
        HandDipsToBoard();
    }
    return 1;
}

void CPBOtherBoardTable::HandDipsToBoard() {
    const other_board_table::BoardDips board = other_board_table::DipsOf(mTableId);
    // Before Init has hooked the board, or without emulation, only the store changes and the
    // board's bytes are left alone.
    if (*board.reader != other_board_table::ReadTableDips) return;
    std::copy(mDips, mDips + board.count, board.bytes);
}

int CPBOtherBoardTable::StartNewGame(int start) {
    // The core goes first, so the delays and the hold length written below have the last word. A
    // schedule value of 0 leaves what the core set.
    CPBRomTable::StartNewGame(start);
    if ((mBoard.forms & kOtherPlayersHook) && EmuHW.SetAdjustment) EmuHW.SetAdjustment(gNumPlayers);
    const OtherPressSchedule& p = mBoard.presses;
    if (p.gaps[0] > 0) {
        gCabinetPresses.delayFrames = gGameMode == 5 ? 60 : p.firstDelay;
        for (int i = 0; i < 3; ++i) gCabinetPresses.perPressDelay[i] = p.gaps[i];
    }
    if (p.length > 0) gStartButtonHold = p.length;
    if (p.addPlayersDelay > 0) mAddPlayersTimer = p.addPlayersDelay;
    mMultiball = 0;
    return 1;
}

int CPBOtherBoardTable::OnBallDrained(CPBBallBase* ball) {
    if (!(mBoard.forms & kOtherMultiballHold)) return CPBRomTable::OnBallDrained(ball);
    // The count is taken before the core handles the drain: 3 balls keep the flag, 2 clear it.
    if (CountBallsInPlay() <= 2) mMultiball = 0;
    return CPBRomTable::OnBallDrained(nullptr);
}

int CPBOtherBoardTable::GetTrackedBall() {
    return mMultiball && (mBoard.forms & kOtherMultiballHold) ? -1 : CPBRomTable::GetTrackedBall();
}

int CPBOtherBoardTable::SetMultiballCameraDelay(int negative) {
    if (!(mBoard.forms & kOtherMultiballHold)) return CPBRomTable::SetMultiballCameraDelay(negative);
    // The core's return value is dropped here; with this form the answer is the stored length,
    // whether the flag is set or not.
    if (!mMultiball) CPBRomTable::SetMultiballCameraDelay(negative);
    return mMultiballCameraDelayLength;
}

int CPBOtherBoardTable::SetSoundActive(int resume) {
    // Tested first, so the two-voice fade wins when a profile sets both fade bits.
    if (mBoard.forms & kOtherAmbientFade) return TableForm_SetSoundActiveTwoVoices(this, resume, &mSoundResumed);
    if (mBoard.forms & kOtherEffectFade) return TableForm_SetSoundActiveFading(this, resume, &mSoundResumed);
    return CPBRomTable::SetSoundActive(resume);
}

void CPBOtherBoardTable::LayerFrame() {
    if (mBoard.presses.addPlayersDelay > 0) UpdateAddPlayers();
    // Counting here, not in ShowsState, keeps the counts independent of how often the state is
    // asked for. One update with the lamp dark starts its count again from 0, so a blinking lamp
    // does not reach a hold longer than its lit phase.
    if (mBoard.detector == kDetectLamps && mBoard.lamps.heldUpdates > 0) {
        mTiltLampCount = IsLampOn(mBoard.lamps.tilt) ? mTiltLampCount + 1 : 0;
        mGameOverLampCount = IsLampOn(mBoard.lamps.gameOver) ? mGameOverLampCount + 1 : 0;
    }
    if (mBoard.forms & (kOtherEffectFade | kOtherAmbientFade)) TableForm_FadeSoundBack(&mSoundResumed);
    if (mKnockerStopMs > 0) {
        mKnockerStopMs -= gFrameTimeMs;
        if (mKnockerStopMs <= 0) {
            mKnockerStopMs = 0;
            other_board_table::StopEffectVoice();
        }
    }
}

int CPBOtherBoardTable::OnSolenoid(int solenoid, int state) {
    using namespace other_board_table;
    if ((mBoard.forms & kOtherKnockerVoice) && solenoid == mKnockerSolenoid) {
        if (state && mKnockerHoldoff == 0) {
            if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(mKnockerSound, 0, nullptr);
            // The core's knocker sees its hold-off running and plays nothing more.
            mKnockerHoldoff = kKnockerHoldMs;
        } else if (!state) {
            // A short hit still sounds for a minimum time: with 450 ms of hold-off left the stop
            // is set 150 ms ahead, with 250 left the voice stops at once.
            if (mKnockerHoldoff > kKnockerTailMs)
                mKnockerStopMs = mKnockerHoldoff - kKnockerTailMs;
            else
                StopEffectVoice();
            // Cleared on release, so the next hit can sound without waiting for the rest of the
            // hold-off.
            mKnockerHoldoff = 0;
        }
    }
    return CPBRomTable::OnSolenoid(solenoid, state);
}

int CPBOtherBoardTable::GetDipSwitch(int dipSwitch) {
    if (!mBoard.dipFactory || dipSwitch < 1 || (dipSwitch - 1) / 8 >= other_board_table::kDipBytes) return 0;
    // The answer is the masked bit, not 1: switch 10 is bit 1 of byte 1 and answers 2 when on.
    // Test it against 0.
    return mDips[(dipSwitch - 1) / 8] & (1 << ((dipSwitch - 1) % 8));
}

void CPBOtherBoardTable::SetDipSwitch(int dipSwitch, int value) {
    if (!mBoard.dipFactory || dipSwitch < 1 || (dipSwitch - 1) / 8 >= other_board_table::kDipBytes) return;
    const int byte = (dipSwitch - 1) / 8;
    const uint8_t mask = uint8_t(1u << ((dipSwitch - 1) % 8));
    mDips[byte] = value ? uint8_t(mDips[byte] | mask) : uint8_t(mDips[byte] & ~mask);
    // Switches 33 to 40 reach the board's bytes only by this copy, because the reader does not
    // answer a fifth bank.
    HandDipsToBoard();
}

int CPBOtherBoardTable::UpdateMachineRestart() {
    // Runs before the core's restart step, so the factory bytes are in place when that step
    // begins.
    if (mBoard.dipFactory && mRestartState == 1 && mRestartFactory) {
        for (int i = 0; i < other_board_table::kDipBanks; ++i) mDips[i] = mBoard.dipFactory[i];
        HandDipsToBoard();
    }
    return CPBRomTable::UpdateMachineRestart();
}

void OtherBoard_ReplayChannel3(int endedCommand) {
    const EmuSoundChannel& music = Emu_SoundChannels[3];
    // A command equal to endedCommand is the music's own sample running out, which must not be
    // started again here.
    if (!music.Stopped && music.Command != 0 && music.Command != endedCommand) Emu_PlaySoundCmd(music.Command, 3, 31);
}

void OtherBoard_FullLight(CPBTable& table) {
    for (float& level : table.mGILevels) level = 1.0f;
    for (uint8_t& gi : EMUIO.GI) gi = 8;
}

int OtherBoard_StepLevel(float* level, bool up) {
    // The clamp in the step lands exactly on 0 or 1, so these comparisons hold. Going down from 1
    // the level is about 0.66, 0.32, then 0, and the fourth call answers 0.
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
    case kDetectLamps: {
        const LampStates& s = mBoard.lamps;
        if (s.heldUpdates > 0) {
            // With a hold of 10 the state shows from the 11th lit update on.
            if (kind == kRomStateTilt) return mTiltLampCount > s.heldUpdates;
            return kind == kRomStateGameOver ? mGameOverLampCount > s.heldUpdates : 0;
        }
        if (kind == kRomStateTilt) return IsLampOn(s.tilt);
        return kind == kRomStateGameOver ? IsLampOn(s.gameOver) : 0;
    }
    default:
        // Without a detector no state is ever reported.
        return 0;
    }
}

int CPBOtherBoardTable::StateShow(int kind, RomStateShow* show) const {
    using other_board_table::PatternOf;
    switch (mBoard.detector) {
    case kDetectSegments: {
        const SegmentStates& s = mBoard.segments;
        const uint16_t* pattern = PatternOf(kind, s.tilt, s.gameOver, s.initials);
        // An undetected state leaves show untouched and answers 0, in step with ShowsState.
        if (!pattern) return 0;
        show->Row(0, pattern, s.positions);
        return 1;
    }
    case kDetectDisplayRam: {
        const DisplayRamStates& s = mBoard.displayRam;
        const uint8_t* pattern = PatternOf(kind, s.tilt, s.gameOver, s.initials);
        if (!pattern) return 0;
        show->Memory(s.address, pattern, s.count, s.cpu);
        return 1;
    }
    case kDetectLamps: {
        const LampStates& s = mBoard.lamps;
        // Lamps tell tilt and game over only; initials entry has no lamp.
        if (kind != kRomStateTilt && kind != kRomStateGameOver) return 0;
        show->Lamp(kind == kRomStateTilt ? s.tilt : s.gameOver);
        // A held lamp tells its state once it has been lit for longer than the hold.
        if (s.heldUpdates > 0) show->Wait(s.heldUpdates + 2);
        return 1;
    }
    default:
        return 0;
    }
}
