/*
 * Keeps the state of up to four players in one object built on first use. Scores live in the
 * records, but while an emulated game runs GetScore overwrites them with the machine's values.
 * Camera choices also live in the records, except that player 0's are owned by the save image:
 * they are copied in before each read and written back after each step. Vibration takes its
 * strength from the save image and goes to a controller slot.
 */
#include "table/CPBPlayerInfo.h"

#include "emu/core/EmuHW.h"
#include "platform/ControllerState.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

#include <cstring>

namespace pb_player_info {

constexpr RSID kCameraChangeSound = 152;

// A game is in progress on the emulated current table.
bool EmulatedGameRunning() {
    const CPBTable* t = gCurrentTable;
    return t && t->mEmulated && t->mGameState != kPBGameNone;
}

void PlayCameraSound() {
    TableSound_PlayResource(kCameraChangeSound, static_cast<uint32_t>(TableSound_EffectsVolume()));
}

} // namespace pb_player_info

CPBPlayerInfo* CPBPlayerInfo::Instance() {
    // The records are reset from the save image, so the save block has to be filled before the
    // first call. That call also installs the vibration hook.
    static CPBPlayerInfo* instance = [] {
        static CPBPlayerInfo players;
        for (int i = 0; i < kPBPlayers; ++i) players.ResetPlayer(i);
        gPlayerVibrate = PlayerInfo_Vibrate;
        return &players;
    }();
    return instance;
}

bool CPBPlayerInfo::ResetPlayer(int player) {
    if (player < 0 || player >= kPBPlayers) return false;
    PBPlayerRecord& r = mPlayers[player];
    // The record is cleared as raw bytes, so its fields must remain plain data.
    std::memset(&r, 0, sizeof r);
    // With 3 balls per game the record starts at 2.
    r.ballsLeft = CPBSaveData::Image()->ballsPerGame - 1;
    r.cameraMode = 9;
    // The module values: three 1, one 6, one -1, twenty -1, the rest 0.
    for (int i = 0; i < 3; ++i) r.moduleValues[i] = 1;
    r.moduleValues[3] = 6;
    for (int i = 4; i < 25; ++i) r.moduleValues[i] = -1;
    for (int i = 0; i < 10; ++i) {
        r.moduleArrays[1][i] = -1;
        r.moduleArrays[2][i] = -1;
    }
    // Sets each entry byte to 0xFF, unlike the other module data, which is set value by value.
    std::memset(r.moduleEntries, 0xFF, sizeof r.moduleEntries);
    return true;
}

PBPlayerRecord& CPBPlayerInfo::Record(int player) {
    return mPlayers[player >= 0 && player < kPBPlayers ? player : 0];
}

PBPlayerRecord& CPBPlayerInfo::Current() {
    return Record(gCurrentTable ? gCurrentTable->mCurrentPlayer : 0);
}

uint64_t CPBPlayerInfo::GetScore(int player) {
    if (player < 0 || player >= kPBPlayers) return 0;
    // The machine's value replaces the record's, so points added by AddScore during an emulated
    // game last only until the next read. After an end from the menu, the saved machine score is
    // used in place of the live one.
    if (pb_player_info::EmulatedGameRunning()) {
        if (gGameEndedFromMenu) {
            mPlayers[player].score = GetSavedMachineScore(player);
        } else {
            if (EmuHW.ReadGameStatus) EmuHW.ReadGameStatus();
            mPlayers[player].score = EMUIO.PlayerScores[player].Value();
        }
    }
    return mPlayers[player].score;
}

void CPBPlayerInfo::AddScore(int32_t points) {
    if (gTilted) return;
    PBPlayerRecord& r = Current();
    // Widening through int64_t keeps the sign: adding -10 to 100 wraps around 64 bits and gives
    // 90.
    r.score += static_cast<uint64_t>(static_cast<int64_t>(points));
}

int CPBPlayerInfo::GetBallsLeft(int player) {
    return player >= 0 && player < kPBPlayers ? mPlayers[player].ballsLeft : 0;
}

void CPBPlayerInfo::SetBallsLeft(int player, int count) {
    if (player >= 0 && player < kPBPlayers) mPlayers[player].ballsLeft = count;
}

int CPBPlayerInfo::GetMultiballCamera(int player) {
    return Record(player).multiballCamera;
}

int CPBPlayerInfo::GetControllerIndex(int player) {
    if (!gCurrentTable) return -1;
    return Record(player).controllerIndex;
}

int CPBPlayerInfo::LimitedIndex(int player) const {
    // With two players chosen, index 3 becomes 1. With none chosen, last is -1 and the result is
    // raised to 0.
    const int last = (gNumPlayers > kPBPlayers ? kPBPlayers : gNumPlayers) - 1;
    if (player > last) player = last;
    return player < 0 ? 0 : player;
}

namespace pb_player_info {

// A camera choice of the player record and its place in the saved camera record.
struct CameraField {
    int32_t PBPlayerRecord::*player;
    uint8_t PBCameraOptionRecord::*saved;
};
constexpr CameraField kType = {&PBPlayerRecord::cameraType, &PBCameraOptionRecord::cameraType};
constexpr CameraField kAngle = {&PBPlayerRecord::cameraAngle, &PBCameraOptionRecord::cameraAngle};
constexpr CameraField kView = {&PBPlayerRecord::cameraView, &PBCameraOptionRecord::cameraView};
constexpr CameraField kMode = {&PBPlayerRecord::cameraMode, &PBCameraOptionRecord::cameraMode};

} // namespace pb_player_info

int CPBPlayerInfo::CameraValue(int player, const pb_player_info::CameraField& field) {
    const int p = LimitedIndex(player);
    // Refreshes the record on each read, so a change made directly in the save image is picked up
    // here.
    if (p == 0) mPlayers[0].*field.player = CPBSaveData::FirstCamera()->*field.saved;
    return mPlayers[p].*field.player;
}

void CPBPlayerInfo::StepCamera(const pb_player_info::CameraField& field, int (*next)(int value, int count),
                               int count) {
    const int p = LimitedIndex(gCurrentTable ? gCurrentTable->mCurrentPlayer : 0);
    // Reading through CameraValue makes player 0 step from the saved value and not from a stale
    // copy in the record.
    mPlayers[p].*field.player = next(CameraValue(p, field), count);
    // The saved field is one byte, so a choice has to stay within 0 to 255.
    if (p == 0) CPBSaveData::FirstCamera()->*field.saved = static_cast<uint8_t>(mPlayers[0].*field.player);
    pb_player_info::PlayCameraSound();
}

int CPBPlayerInfo::GetCameraType(int player) {
    return CameraValue(player, pb_player_info::kType);
}

int CPBPlayerInfo::GetCameraAngle(int player) {
    return CameraValue(player, pb_player_info::kAngle);
}

int CPBPlayerInfo::GetCameraView(int player) {
    return CameraValue(player, pb_player_info::kView);
}

int CPBPlayerInfo::GetCameraMode(int player) {
    return CameraValue(player, pb_player_info::kMode);
}

namespace pb_player_info {

int Cycle(int value, int count) {
    // With count 4, value 3 goes back to 0. The test on count also prevents a division by zero
    // when there are no choices.
    return count > 0 ? (value + 1) % count : 0;
}

int ToggleLock(int value, int) {
    // Any value other than 1 becomes 1, so a 0 is locked first. The unnamed count is there only to
    // fit StepCamera's function type.
    return value == 1 ? 9 : 1;
}

} // namespace pb_player_info

void CPBPlayerInfo::NextCameraType() {
    StepCamera(pb_player_info::kType, pb_player_info::Cycle, 4);
}

void CPBPlayerInfo::NextCameraAngle(int count) {
    StepCamera(pb_player_info::kAngle, pb_player_info::Cycle, count);
}

void CPBPlayerInfo::NextCameraView(int count) {
    StepCamera(pb_player_info::kView, pb_player_info::Cycle, count);
}

void CPBPlayerInfo::ToggleCameraLock() {
    StepCamera(pb_player_info::kMode, pb_player_info::ToggleLock, 0);
}

int CPBPlayerInfo::Vibrate(int durationMs, int active, float left, float right) {
    const int32_t level = CPBSaveData::Image()->vibrationLevel;
    if (level <= 0) return 1;
    const int index = GetControllerIndex(0);
    if (index < 0 || index >= kControllerSlots) return 1;
    ControllerState* pad = &gControllers[index];
    if (left == 0.0f && right == 0.0f) {
        Input_SetRumble(pad, 0, 0, 0);
        return 1;
    }
    // Level 10 is full strength. The left motor's range is 0 to 65535 and the right one's is 0 to
    // 255, hence the division by 257: at level 5, strengths of 1.0 give 32767 and 127.
    const float scale = float(level) / 10.0f;
    const uint32_t l = static_cast<uint32_t>(scale * left * 65535.0f);
    const uint32_t r = static_cast<uint32_t>(scale * right * 65535.0f / 257.0f);
    // An active call without a positive duration runs for 100; an inactive one passes 0.
    Input_SetRumble(pad, l, r, active ? (durationMs > 0 ? durationMs : 100) : 0);
    return 1;
}

int PlayerInfo_Vibrate(int durationMs, float left, float right) {
    return CPBPlayerInfo::Instance()->Vibrate(durationMs, 1, left, right);
}
