#pragma once

#include "engine/CObject.h"
#include "table/PBObjectDef.h"

#include <cstdint>

// The four player records of the game in progress: score, balls left, camera choices, the pad of
// the player, the lamps stored while another player plays and the table module's per-player
// state. The current player is the table's current-player index; an index outside 0 to 3 counts
// as player 0.

namespace pb_player_info {
struct CameraField;
}

constexpr int kPBPlayers = 4;
constexpr int kPBStoredLamps = kPBLampGroups * 128; // 32 sets of 128
constexpr int kPBPlayerStateBytes = 1024;
constexpr int kPBPlayerModuleValues = 40;

// A lamp's state as a player's lamp store keeps it; present is 1 in every saved entry, so an
// entry that was never saved is all zero.
struct PBStoredLamp {
    int32_t value;
    int32_t disabled;
    int32_t onTime;
    int32_t offTime;
    int32_t blinkTimer;
    int32_t userValue;
    uint8_t holdFrames;
    uint8_t holdLeft;
    uint8_t giLevel;
    uint8_t state;
    uint8_t blinkPhase;
    uint8_t override;
    uint8_t source;
    uint8_t present;
};

struct PBPlayerRecord {
    uint64_t score;
    int32_t ballsLeft;
    int32_t cameraType;
    int32_t cameraAngle;
    int32_t cameraView;
    int32_t cameraMode; // 1 fixed full view, 9 following view
    int32_t controllerIndex;
    PBStoredLamp lamps[kPBStoredLamps];
    uint8_t tableState[kPBPlayerStateBytes];
    int32_t stateSaved;
    int32_t multiballCamera; // 1 while the multiball camera is shown for this player
    // Values the table modules keep per player.
    int32_t moduleValues[kPBPlayerModuleValues];
    int32_t moduleArrays[3][10];
    uint8_t moduleEntries[10][12];
};

class CPBPlayerInfo : public CObject {
public:
    // The one instance (all four records reset when it is built).
    static CPBPlayerInfo* Instance();

    const char* GetClassName() const override { return "CPlayerInfo"; }
    int GetClassId() const override { return 0; }

    // false for a number above 3.
    bool ResetPlayer(int player);
    // The record of a player; player 0's for a number outside 0 to 3.
    PBPlayerRecord& Record(int player);
    // The record of the current table's current player.
    PBPlayerRecord& Current();

    // The player's score (0 for numbers outside 0 to 3), refreshed from the emulated machine
    // while a game runs on an emulated table.
    uint64_t GetScore(int player);
    // Adds points (sign-extended) to the current player's score unless the ball is tilted.
    void AddScore(int32_t points);
    int GetBallsLeft(int player);
    void SetBallsLeft(int player, int count);
    int GetMultiballCamera(int player);
    // -1 when no table is loaded.
    int GetControllerIndex(int player);

    // Camera choices: the index is limited to the players chosen minus 1; player 0's values come
    // from the saved camera record.
    int GetCameraType(int player);
    int GetCameraAngle(int player);
    int GetCameraView(int player);
    int GetCameraMode(int player);
    void NextCameraType();
    // count: the camera angles of the table's current camera set.
    void NextCameraAngle(int count);
    // count: the views of the set (0 for a set index above 16).
    void NextCameraView(int count);
    void ToggleCameraLock();

    // Drives the first player's pad: both strengths 0 stop the motors. 1.
    int Vibrate(int durationMs, int active, float left, float right);

    PBPlayerRecord mPlayers[kPBPlayers];

private:
    int LimitedIndex(int player) const;
    int CameraValue(int player, const pb_player_info::CameraField& field);
    void StepCamera(const pb_player_info::CameraField& field, int (*next)(int value, int count), int count);
};

// The pad vibration of the current table (installed as gPlayerVibrate).
int PlayerInfo_Vibrate(int durationMs, float left, float right);
