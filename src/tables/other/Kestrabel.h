#pragma once

// Table 28 (Kestrabel), a System 11 machine with two segment rows: the case and the upper floor
// lit red, green or yellow by solenoids 24 to 26, the x-ray lamps hidden while solenoid 31 is on,
// a player of timed reply bytes to the machine for the music and commands 7, 28, 212 and 213,
// the music ducked by 212 and 213, goals from windows opened by sound commands, a game over
// seen in two stages, and a turntable with its post and a figure that tilts back (its toys).

#include "platform/ILighting.h"
#include "tables/common/OtherBoardTable.h"

#include <cstdint>

class CActor;
class CPBUnique;

class CPBTableKestrabel : public CPBOtherBoardTable {
public:
    explicit CPBTableKestrabel(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    // The multiball camera, the reply player, the music duck, the x-ray lamps and the colour
    // (also while paused), then the frame's update.
    int Update() override;
    int OnInit() override;
    int ShowsState(int kind) override;
    int StateShow(int kind, RomStateShow* show) const override;
    // The game-end stage before the frame's follower.
    void FollowGameState() override;
    void CheckForGoals(int argument) override;
    void ResetOwnGoals() override;
    int FilterSoundCommand(int command) override;
    int OnSoundCommand(int command) override;

    // The light sets of the colours: case off, red, green, yellow, then the floor the same; a
    // record the lighting service lacks is not applied.
    enum : int { kColours = 4 };
    void ApplyColour(int colour);

    CActor* mXRayLamps = nullptr;
    CPBUnique* mTurnTable = nullptr;
    LightSet mCaseSets[kColours] = {};
    LightSet mFloorSets[kColours] = {};
    bool mCaseFound[kColours] = {};
    bool mFloorFound[kColours] = {};
    int32_t mCaseIndex = -1;
    int32_t mFloorIndex = -1;
};

// A reply sequence: pairs of updates to wait and the byte then sent (-1 stops, -2 sends the
// first pair's byte and goes on with the second pair).
struct KestrabelReplyPair {
    int32_t updates;
    int32_t byte;
};

// What outlives the table object: the colour last applied (kept over table changes), the reply
// player, the music duck and the game-end stage.
struct KestrabelModule {
    int32_t appliedColour = 0;
    int32_t replyCountdown = 0;
    int32_t replyByte = 0;
    int32_t pendingCommand = 0;
    const KestrabelReplyPair* sequence = nullptr;
    int32_t position = 0;
    int32_t duckCountdown = 0;
    int32_t endStage = 0;
    int32_t endStageCountdown = 0;
    // Everything but the colour.
    void ResetGoals() {
        const int32_t colour = appliedColour;
        *this = KestrabelModule{};
        appliedColour = colour;
    }
};
extern KestrabelModule gKestrabel;

// The toys' state blocks.
struct KestrabelTurnTableState {
    CVector3 rotation;   // of its own actor at creation
    float angle;         // degrees, 0 to below 360
    float speed;         // degrees per update
    int32_t running;
    CActor* postActor;
    CPBUnique* post;
    float transfer;
    float lastSpeed;     // 0 while stopped
    int32_t ownMotorFlag; // the motor-sound flag when there is no post
};
struct KestrabelPostState {
    int32_t motor; // the turntable's motor runs (and its sound plays)
    float strength;
    float offsetX, offsetY;
};
class CPBLampBase;
struct KestrabelCharacterState {
    CVector3 rotation;
    float angle;
    float speed;
    float limit;
    CActor* actor;
    int32_t phase; // 0 tilting back, 1 holding, 2 returning, 3 at rest
    int32_t release;
    CPBLampBase* lamp;
    ~KestrabelCharacterState();
};

int KestrabelTurnTableSet(CPBUnique* toy);
int KestrabelTurnTablePostSet(CPBUnique* toy);
int KestrabelCharacterSet(CPBUnique* toy);
// The machine's byte of solenoids 8 to 15: bit 7 runs the turntable of the current table.
void Kestrabel_MotorPort(int byte);
