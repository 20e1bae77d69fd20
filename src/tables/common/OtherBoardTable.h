#pragma once

// The other-board layer of the ROM-table frame (RomTable.h), for the System 6, 7, 9 and 11, Bally
// MPU-35, Data East, Alvin G, Corvexa and Ravelmark machines: the machine-state detector of the
// table's board kind and the free-camera volumes these tables name. The goal building blocks are
// the base's: windows, held counts, score crossings, lamp values and machine memory (RomTable.h).
//
// One detector per board kind (the profile's `detector`):
//   kDetectSegments   row 0 of the segment display shows a pattern (16 or 20 positions, the
//                     positions around the word blank);
//   kDetectDisplayRam the display board's RAM from 0x100 holds a short run of bytes (Corvexa and
//                     Data East dot-matrix machines);
//   kDetectLamps      the tilt lamp (2) and the game-over lamp (0) of the System 7 and 9 watchers;
//                     with `lamps.heldUpdates` a lamp tells its state only once it has been lit
//                     for more than that many updates in a row (the MPU-35 and Ravelmark backbox
//                     lamps 51 and 50).
//
//   constexpr OtherBoardTableProfile kProfile = {
//       .rom = {..., .freeCam = &kFreeCamB, .rollovers = kRollover10M, .flasherSmoothing = 1},
//       .detector = kDetectSegments, .segments = {.tilt = kTilt, .gameOver = kOver, .positions = 16}};
//
// Besides the detector the layer gives the forms these tables share (`forms`): the machine's
// players hook at a new game, the pause that fades the sound-effect voice (and the ambient one),
// the new game's schedule of automatic start presses (`presses`) and, for a machine with a
// DIP-switch menu (`dipFactory`), the DIP store that the menu and the board read.

#include "tables/common/RomTable.h"

#include <cstdint>

enum : uint8_t {
    kDetectNone = 0,
    kDetectSegments = 1,
    kDetectDisplayRam = 2,
    kDetectLamps = 3,
};

// Free-camera volumes of the other-board tables (A is kRomFreeCamStandard).
inline constexpr PBFreeCam kFreeCamA = kRomFreeCamStandard;
inline constexpr PBFreeCam kFreeCamB = RomFreeCam({0, -500, 4400}, {1500, 2500, 1600}, 90, 90);
inline constexpr PBFreeCam kFreeCamC = RomFreeCam({0, -500, 2850}, {1500, 2500, 1650}, 90, 90);
inline constexpr PBFreeCam kFreeCamD = RomFreeCam({0, -1000, 3300}, {1500, 2500, 1300}, 90, 90);
inline constexpr PBFreeCam kFreeCamE = RomFreeCam({-300, -1250, 2950}, {1500, 2750, 1250}, 90, 90);
inline constexpr PBFreeCam kFreeCamF = RomFreeCam({0, -500, 3000}, {1500, 2500, 1200}, 90, 90);
inline constexpr PBFreeCam kFreeCamG = RomFreeCam({0, -500, 3500}, {1500, 2900, 1500}, 90, 90);

// Patterns of the three states (null: the state is not detected).
struct SegmentStates {
    const uint16_t* tilt = nullptr;
    const uint16_t* gameOver = nullptr;
    const uint16_t* initials = nullptr;
    int32_t positions = 16; // compared from position 0 of row 0
};
struct DisplayRamStates {
    uint8_t* memory = nullptr; // the display board's memory image
    uint32_t address = 0x100;
    const uint8_t* tilt = nullptr;
    const uint8_t* gameOver = nullptr;
    const uint8_t* initials = nullptr;
    int32_t count = 3;
    uint8_t cpu = kShowMainCpu; // whose memory it is (kShow*Cpu): a display board's CPU's of its own
};
struct LampStates {
    int32_t tilt = 2;
    int32_t gameOver = 0;
    int32_t heldUpdates = 0; // 0: the lamp tells at once
};

// The layer's override forms (bits of OtherBoardTableProfile::forms).
enum : uint16_t {
    // StartNewGame: the machine's players hook (EmuHW.SetAdjustment) with the players chosen.
    kOtherPlayersHook = 1,
    // SetSoundActive: a pause fades the sound-effect voice out over 500 ms; the first update after
    // a resume fades it back to the sound effects' volume over 100 ms.
    kOtherEffectFade = 2,
    // The same, a pause fading the ambient sound's voice out too (it comes back by itself).
    kOtherAmbientFade = 4,
    // OnSolenoid: the knocker's sound plays on the sound-effect voice while the knocker is held
    // (at least 200 ms: a release within 300 ms of the 500 ms hold-off stops it 200 ms after the
    // start, a later release at once).
    kOtherKnockerVoice = 8,
    // Update: the trough's ball queue takes its step (BallQueue_Update) before the core's update.
    kOtherTroughStep = 16,
    // The multiball flag (mMultiball, raised by the class): while it is set the camera follows no
    // ball and the multiball-camera delay stays as it is (its length is answered); a new game and
    // a drain that leaves two balls or fewer in play clear it. The drain records no ball.
    kOtherMultiballHold = 32,
};

// The automatic start presses of a new game when gaps[0] is above 0: the first press after
// firstDelay updates (60 in game mode 5), the next three after the gaps (updates), each press
// `length` ms (0: the cabinet's own).
struct OtherPressSchedule {
    int32_t firstDelay = 0;
    int32_t gaps[3] = {};
    int32_t length = 0;
    // Above 0: the add-players wait of a new game (updates), and the table core's add-players
    // step (UpdateAddPlayers) in every update.
    int32_t addPlayersDelay = 0;
};

struct OtherBoardTableProfile {
    RomTableProfile rom = {};
    uint8_t detector = kDetectNone;
    SegmentStates segments = {};
    DisplayRamStates displayRam = {};
    LampStates lamps = {};
    uint16_t forms = 0; // kOther*
    OtherPressSchedule presses = {};
    // MPU-35 and Ravelmark machines with a DIP-switch menu: the factory setting of DIP banks 1 to 4. The table
    // then keeps the five DIP bytes that its Get/SetDipSwitch and the board read, so a change in
    // the menu reaches the machine at once and stays over a machine restart; a factory reset puts
    // the factory setting back. Null: the board's own DIP bytes.
    const uint8_t* dipFactory = nullptr;
};

class CPBOtherBoardTable : public CPBRomTable {
public:
    explicit CPBOtherBoardTable(const OtherBoardTableProfile& profile);
    ~CPBOtherBoardTable() override;

    int ShowsState(int kind) override;
    // The detector's pattern as a display row or display memory, or its lamp (held long enough).
    int StateShow(int kind, RomStateShow* show) const override;
    int Update() override;
    // The frame's Init, then the board reads the table's DIP store (a table with one).
    int Init() override;
    // The frame's new game, then the players hook and the press schedule of the profile.
    int StartNewGame(int start) override;
    int SetSoundActive(int resume) override;
    // DIP switch n (1 to 40) is bit (n - 1) % 8 of byte (n - 1) / 8 of the table's DIP store: the
    // bit in place (not 0 = on); 0 for any other number, which is not written. Without a store:
    // 0, nothing written.
    int GetDipSwitch(int dipSwitch) override;
    void SetDipSwitch(int dipSwitch, int value) override;
    // A factory reset's first step puts the factory DIP setting back, then the core's restart.
    int UpdateMachineRestart() override;
    // The knocker on the sound-effect voice (kOtherKnockerVoice), then the core's solenoid.
    int OnSolenoid(int solenoid, int state) override;
    // The multiball flag's forms (kOtherMultiballHold); else the core's.
    int OnBallDrained(CPBBallBase* ball) override;
    int GetTrackedBall() override;
    int SetMultiballCameraDelay(int negative) override;

    OtherBoardTableProfile mBoard;
    int32_t mSoundResumed = 0;
    int32_t mKnockerStopMs = 0; // until the knocker's sound is stopped after an early release
    // Updates in a row with the tilt and the game-over lamp lit (a detector of held lamps); a
    // class may set them back (a launch, a goal reset).
    int32_t mTiltLampCount = 0;
    int32_t mGameOverLampCount = 0;
    uint8_t mDips[5] = {};
    int32_t mMultiball = 0; // kOtherMultiballHold

protected:
    void LayerFrame() override;

private:
    // The DIP store into the board's DIP bytes (while the board reads the table's).
    void HandDipsToBoard();
};

// The sound-end watch of the MPU-35 tables: when another command's sample ended, the command
// that sound channel 3 plays starts again on channel 3 (volume 31).
void OtherBoard_ReplayChannel3(int endedCommand);

// The general illumination fully on: the five levels at 1 and the machine's GI bytes at 8.
void OtherBoard_FullLight(CPBTable& table);

// One step of a light level that fades in three updates: toward 1 (up) or 0 by 0.34, clamped to
// 0 .. 1. 1 when the level changed (0 when it already rests at that end).
int OtherBoard_StepLevel(float* level, bool up);
