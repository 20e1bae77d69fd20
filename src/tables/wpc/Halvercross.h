#pragma once

#include "tables/wpc/Gravenholt.h"
#include "tables/wpc/HalvercrossClips.h"

#include <cstdint>
#include <memory>

class CPBDotController;
class CPBLamp;
class CPBMultiLamp;
class CPBTableObject;
class CPBUnique;

// Table 90, the second version of Gravenholt's machine (its goal texts, tilt picture and state
// detector): the machine's dot picture is never shown; the display clips (HalvercrossClips.h)
// play on the table's dot controller instead. Besides: five target-bank lamps and a three-colour
// plunger-lane lamp of its own, lamps of its lamp groups driven from the machine's lamps with a
// six-target mini-game, a plane that follows a launched ball up the plunger lane and brightens the
// lane's lights, two kickers timed from the virtual switches 100 and 101, eighteen sound triggers
// given their sounds, renumbered music that keeps playing, and ten goals from texts, recognised
// frames, two switches and the ball count. Its toys: HalvercrossToys.h.
class CPBTableHalvercross : public CPBTableGravenholt {
public:
    explicit CPBTableHalvercross(int tableId = 0);
    // The profile row the class is made from (what its table needs from its package).
    static const RomTableProfile& Profile();
    ~CPBTableHalvercross() override;

    int Init() override;
    int OnInit() override;
    int Update() override;
    int Shutdown() override;
    int OnPlungerExit() override;
    void OnNewGame() override { mClips.mClipsEnabled = 1; }
    int OnBallDrained(CPBBallBase* ball) override;
    int OnSolenoid(int solenoid, int state) override;
    int FillTrough() override;
    int LaunchBall(CPBBallBase* ball) override;
    int FilterSoundCommand(int command) override;
    int HasOwnDmd() override { return 1; }
    float GetLightLevel(int kind, int index) override;
    int SetSwitch(int switchNumber, int closed) override;
    void ResetOwnGoals() override;
    void CheckForGoals(int argument) override;
    int DrawHudExtras() override { return 1; }
    int DrawHud() override { return CPBTable::DrawHud(); }

    // The bumper's lamps of group 7 lit for 200 ms. 1.
    int FlashBumper(int bumper);
    // Reference frame 7: goal 1, and goal 6 at the current player's fifth.
    void CountClip7();
    // The command's channel: the first idle of 0 to 11 beside the music channel 3, else 0 (the
    // music channel's own commands keep theirs).
    static void SetCommandChannel(int command);
    // The music command the filter keeps playing.
    static int32_t gMusicState;

    HalvercrossClips mClips;
    std::unique_ptr<CPBDotController> mDots;
    std::unique_ptr<CPBLamp> mTargetBankLamps[5];
    std::unique_ptr<CPBMultiLamp> mPlungerLaneColors;
    int32_t mGameOverClipDelay = 2000; // ms
    CPBTableObject* mPlungerPlane = nullptr;
    CVector3 mPlungerPlaneHome = {};
    float mPlungerTravel = 0.0f;
    CPBBallBase* mLaunchedBall = nullptr;
    int32_t mMiniGameFlags[6] = {};
    int32_t mMiniGameTimer = 0; // ms
    int32_t mMiniGameCount = 0;
    int32_t mBumperFlashTimer[3] = {};
    int32_t mPopperTimer = 0; // ms
    int32_t mKickerTimer = 0;
    int32_t mPlungeSolenoidTimer = 0;
    int32_t mClip7Count[4] = {};
    CPBTableObject* mPopperTrap = nullptr;
    CPBTableObject* mUpKicker = nullptr;
    CPBTableObject* mTroughTrap = nullptr;
    CPBUnique* mTrapDoor = nullptr;

private:
    void DriveLamps();
    void FollowPlungerPlane();
    void SetUpSoundTriggers();
    HalvercrossClipLinks ClipLinks();
};
