#pragma once

// Ashvenna (table 74): a System 80 machine with a 20-character display. It runs its trough with
// rolling balls and a trap that holds the third ball from the start, remaps a relay's solenoids,
// copies machine lamps to solenoids and lamps, dims the table between games, turns the player's
// ball steering off and on in four zones, switches the camera on two switches and when two balls
// meet, and has a DIP-switch menu, ten goals and two toys (a flipper catch and the ramp lamps).
// Its sound filter and two-track music are in AshvennaSound.cpp.

#include "engine/Vector.h"
#include "tables/common/GottliebTable.h"

#include <cstdint>

class CPBBall;
class CPBUnique;

namespace ashvenna {

constexpr int kLampWatches = 15;
constexpr int kMusicStarts = 16;

// The sound side's module state (one table at a time; back to its start at construction).
struct SoundState {
    int32_t machineMusicAudible; // 1: the machine's tune (channel 3) heard, 0: the companion (5)
    int32_t musicState;          // the machine's last tune: 8, 9 or 0
    int32_t cmd26Step;           // 0..7
    int32_t musicStartPlayed[kMusicStarts];
    void Reset() { *this = SoundState{}; }
};
extern SoundState gSound;
extern const float kMusicStartPoints[kMusicStarts];

// A ball zone: a sphere around a point.
struct Zone {
    CVector3 centre;
    float radius;
    bool Holds(const CVector3& at) const;
};
extern const Zone kZoneE, kZoneG, kZoneT;

int RampLampsSet(CPBUnique* toy);

} // namespace ashvenna

class CPBTableAshvenna : public CPBGottliebTable {
public:
    explicit CPBTableAshvenna(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();

    int StateShow(int kind, RomStateShow* show) const override;
    int Update() override;
    int OnInit() override;
    void OnNewGame() override;
    void ResetOwnGoals() override;
    int SetSwitch(int switchNumber, int closed) override;
    int OnSolenoid(int solenoid, int state) override;
    int OnEmulatorStep() override;
    int OnSoundCommand(int command) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int ResetObjects(int kind) override;
    int ResetBalls(int value) override;
    int FillTrough() override;
    void CheckForGoals(int argument) override;

    // Every table object gets the object level.
    void ApplyObjectLevel();
    // The third ball held by "TrapA".
    void PlaceTrappedBall();

    // ---- Sound and music (AshvennaSound.cpp) ----
    int FilterSoundCommand(int command) override;
    // The end-of-sample watch's callback.
    static void OnSampleEnd(int finished);
    // The working rows: no row ducks the music; rows that ducked it partly play on channel 2.
    static void PatchSoundRows();
    static void ApplyMusicBalance();
    static void StopSideMusic();
    static void EndSideSounds();
    // One of the sixteen start points of the second tune, each used once before any again.
    static void PickMusicStart();
    static int RandomInRange(int base, int count);

    int32_t mLampWatch[ashvenna::kLampWatches] = {};
    int32_t mLampHold[ashvenna::kLampWatches] = {};   // ms
    int32_t mLampFrames[ashvenna::kLampWatches] = {}; // frames lit in a row
    int32_t mRelayOn = 0;
    CPBBallBase* mSwitch46Ball = nullptr;
    int32_t mDisplayMultiplier = 0;
    uint64_t mLastScore = 0;
    float mObjectLevel = 0.0f;

private:
    int BallsInZone(const ashvenna::Zone& zone) const;
    int WatchIndex(int lamp) const;
    int Frames(int lamp) const;
    int Hold(int lamp) const;
};
