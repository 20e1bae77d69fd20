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
    std::memset(&r, 0, sizeof r);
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
    const int last = (gNumPlayers > kPBPlayers ? kPBPlayers : gNumPlayers) - 1;
    if (player > last) player = last;
    return player < 0 ? 0 : player;
}

int CPBPlayerInfo::GetCameraType(int player) {
    const int p = LimitedIndex(player);
    if (p == 0) mPlayers[0].cameraType = CPBSaveData::FirstCamera()->cameraType;
    return mPlayers[p].cameraType;
}

int CPBPlayerInfo::GetCameraAngle(int player) {
    const int p = LimitedIndex(player);
    if (p == 0) mPlayers[0].cameraAngle = CPBSaveData::FirstCamera()->cameraAngle;
    return mPlayers[p].cameraAngle;
}

int CPBPlayerInfo::GetCameraView(int player) {
    const int p = LimitedIndex(player);
    if (p == 0) mPlayers[0].cameraView = CPBSaveData::FirstCamera()->cameraView;
    return mPlayers[p].cameraView;
}

int CPBPlayerInfo::GetCameraMode(int player) {
    const int p = LimitedIndex(player);
    if (p == 0) mPlayers[0].cameraMode = CPBSaveData::FirstCamera()->cameraMode;
    return mPlayers[p].cameraMode;
}

void CPBPlayerInfo::StoreFirstCamera(int player) {
    if (player != 0) return;
    PBCameraOptionRecord* camera = CPBSaveData::FirstCamera();
    const PBPlayerRecord& r = mPlayers[0];
    camera->cameraType = static_cast<uint8_t>(r.cameraType);
    camera->cameraAngle = static_cast<uint8_t>(r.cameraAngle);
    camera->cameraView = static_cast<uint8_t>(r.cameraView);
    camera->cameraMode = static_cast<uint8_t>(r.cameraMode);
}

void CPBPlayerInfo::NextCameraType() {
    const int p = LimitedIndex(gCurrentTable ? gCurrentTable->mCurrentPlayer : 0);
    PBPlayerRecord& r = mPlayers[p];
    GetCameraType(p);
    r.cameraType = (r.cameraType + 1) % 4;
    StoreFirstCamera(p);
    pb_player_info::PlayCameraSound();
}

void CPBPlayerInfo::NextCameraAngle(int count) {
    const int p = LimitedIndex(gCurrentTable ? gCurrentTable->mCurrentPlayer : 0);
    PBPlayerRecord& r = mPlayers[p];
    GetCameraAngle(p);
    r.cameraAngle = count > 0 ? (r.cameraAngle + 1) % count : 0;
    StoreFirstCamera(p);
    pb_player_info::PlayCameraSound();
}

void CPBPlayerInfo::NextCameraView(int count) {
    const int p = LimitedIndex(gCurrentTable ? gCurrentTable->mCurrentPlayer : 0);
    PBPlayerRecord& r = mPlayers[p];
    GetCameraView(p);
    r.cameraView = count > 0 ? (r.cameraView + 1) % count : 0;
    StoreFirstCamera(p);
    pb_player_info::PlayCameraSound();
}

void CPBPlayerInfo::ToggleCameraLock() {
    const int p = LimitedIndex(gCurrentTable ? gCurrentTable->mCurrentPlayer : 0);
    PBPlayerRecord& r = mPlayers[p];
    GetCameraMode(p);
    r.cameraMode = r.cameraMode == 1 ? 9 : 1;
    StoreFirstCamera(p);
    pb_player_info::PlayCameraSound();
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
    const float scale = float(level) / 10.0f;
    const uint32_t l = static_cast<uint32_t>(scale * left * 65535.0f);
    const uint32_t r = static_cast<uint32_t>(scale * right * 65535.0f / 257.0f);
    Input_SetRumble(pad, l, r, active ? (durationMs > 0 ? durationMs : 100) : 0);
    return 1;
}

int PlayerInfo_Vibrate(int durationMs, float left, float right) {
    return CPBPlayerInfo::Instance()->Vibrate(durationMs, 1, left, right);
}
