#pragma once

// The Gottlieb layer of the ROM-table frame (RomTable.h), for the System 80 and System 3 machines:
// the System 80 ROM pieces checked before the machine is set up, the game start with the
// machine's players hook and the table's pulse schedule, the two followers (System 80: tilt lamp
// and tilt text in RAM, initials from the segment rows; System 3: tilt solenoid and the texts in
// RAM from 0x29, or the table's own texts in the main or the display CPU's RAM), the System 80
// sound-command prefixes and the System 3 music fade, and the slot
// bodies several Gottlieb classes share (named in the profile's forms).
//
//   constexpr GottliebTableProfile kProfile = {
//       .rom = {...}, .board = kGottliebSys3,
//       .schedule = {.gaps = {180, 60, 60}, .length = 50, .addPlayersDelay = 420},
//       .forms = kGtbDrainClearsInitials | kGtbMusicFade, .camera = kGtbCameraNoActiveBall};
//
// The game-over moment is each table's own: a class sets EmuHW.MachineGameOver (from a sound
// command, a lamp or a text) or answers ShowsState(kRomStateGameOver); the follower then ends the
// game once.

#include "tables/common/RomTable.h"

#include <array>
#include <cstdint>

enum : uint8_t {
    kGottliebSys80 = 0,
    kGottliebSys3 = 1,
};

// Slot bodies (bits of GottliebTableProfile::forms).
enum : uint16_t {
    // OnBallDrained: the initials entry is cleared (the table's copy too), then the core's.
    kGtbDrainClearsInitials = 1,
    // Shutdown, and the destructor: the System 3 main-to-display ratio back to 0.
    kGtbShutdownRatio = 2,
    // OnPlungerExit: the player's default camera first, then the core's.
    kGtbPlungerCamera = 4,
    // SetSoundActive: the music (or ambient) voice and the sound-effect voice fade out on a pause
    // and back after a resume.
    kGtbMusicFade = 8,
    // FillTrough: the definition's first three trough switches and the first three balls.
    kGtbThreeBallTrough = 16,
    // CountActiveBalls: the first four ball slots in play.
    kGtbCountFourBalls = 32,
    // UpdateAddPlayers every frame (the start is pressed again until the machine counts the
    // players).
    kGtbAddPlayersEveryFrame = 64,
    // StartNewGame: no players hook (the machine counts its players itself).
    kGtbNoPlayersHook = 128,
    // StartNewGame: GI string 0 at full.
    kGtbGiAtStart = 256,
    // FindHudDisplays: 20 positions a row on the heads-up segment display (System 3: with the
    // System 3 segment map).
    kGtbAlphaHud = 512,
    // System 80: when the initials text leaves the segment rows, the machine's initials entry ends
    // and the front end's initials screen closes.
    kGtbInitialsClose = 1024,
};

// CanResetCamera forms.
enum : uint8_t {
    kGtbCameraCore = 0,
    kGtbCameraNoActiveBall = 1, // form A
    kGtbCameraNoBallInPlay = 2, // form B
    kGtbCameraAlways = 3,
};

// UpdateCurrentPlayer forms.
enum : uint8_t {
    kGtbPlayerCore = 0,
    kGtbPlayerChangeA = 1, // a change counts when the previous player's ball byte is not 0
    kGtbPlayerChangeB = 2, // every change counts
};

// The automatic coin and start presses of a new game (0: as Cabinet_ArmCoinPulses leaves them).
struct GottliebPulseSchedule {
    int32_t gaps[3] = {};        // frames before presses 2, 3 and 4
    int32_t length = 0;          // ms of each press
    int32_t addPlayersDelay = 0; // frames until UpdateAddPlayers looks first
};

// A System 3 table's own state texts (at most four a kind, a null text ends a list), in the main
// CPU's RAM or in the display CPU's (machines with a dot-matrix display keep their texts there).
struct GottliebText {
    uint16_t address = 0;
    const char* text = nullptr;
};
struct GottliebStateTexts {
    GottliebText texts[3][4] = {}; // tilt, game over, initials
    uint8_t displayCpu = 0;
};

struct GottliebTableProfile {
    RomTableProfile rom = {};
    uint8_t board = kGottliebSys80;
    GottliebPulseSchedule schedule = {};
    uint16_t forms = 0;
    uint8_t camera = kGtbCameraCore;
    uint8_t playerChange = kGtbPlayerCore;
    // System 80: the initials text on the segment rows (20 a row, from position 0); null: none.
    const uint16_t* initialsSegments = nullptr;
    int32_t initialsCount = 0;
    // System 3: the table's own texts; null: Sys3TextShowing (tilt and initials at RAM 0x29 on).
    const GottliebStateTexts* texts = nullptr;
    // System 80 machines with a DIP-switch menu: the factory setting of the four DIP banks. The
    // table then keeps the switches (five bytes) that its Get/SetDipSwitch and the board's DIP
    // reader share, so a change in the menu reaches the machine at once and stays over a machine
    // restart; a factory reset puts the factory setting back. Null: the board's own DIP bytes.
    const uint8_t* dipFactory = nullptr;
    // Updates after each ball launch in which the tilt is not latched (0: none).
    int32_t launchTiltHoldOff = 0;
};

// The System 3 alphanumeric display's segment bits: bit b of the board's code is segment
// kGottliebSys3SegmentMap[b] of the others' (the heads-up display draws them so).
constexpr uint32_t kGottliebSys3SegmentMap[16] = {0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 6, 8, 7, 15};

// The 16-segment codes of the letters the Gottlieb tables compare (0 for any other character).
constexpr uint16_t GottliebSegment(char c) {
    switch (c) {
    case 'A':
        return 0x0877;
    case 'B':
        return 0x2A0F;
    case 'E':
        return 0x0079;
    case 'H':
        return 0x0876;
    case 'I':
        return 0x2209;
    case 'L':
        return 0x0038;
    case 'N':
        return 0x1136;
    case 'O':
        return 0x003F;
    case 'R':
        return 0x1873;
    case 'S':
        return 0x086D;
    case 'T':
        return 0x2201;
    default:
        return 0x0000;
    }
}
// A text as segment codes, one a position.
template <size_t N> constexpr std::array<uint16_t, N - 1> GottliebSegments(const char (&text)[N]) {
    std::array<uint16_t, N - 1> codes{};
    for (size_t i = 0; i + 1 < N; ++i) codes[i] = GottliebSegment(text[i]);
    return codes;
}

class CPBGottliebTable : public CPBRomTable {
public:
    explicit CPBGottliebTable(const GottliebTableProfile& profile);
    ~CPBGottliebTable() override;

    // System 80: every ROM piece of the set must be loaded before the machine is set up.
    int Init() override;
    int Shutdown() override;
    int StartNewGame(int start) override;
    int OnBallDrained(CPBBallBase* ball) override;
    int OnPlungerExit() override;
    int SetSoundActive(int resume) override;
    int FillTrough() override;
    int CountActiveBalls() override;
    int CanResetCamera() override;
    int UpdateCurrentPlayer() override;
    int FindHudDisplays() override;
    int ShowsState(int kind) override;
    // How the layer's detector sees the states: System 80 the tilt lamp with "TILT" in the
    // machine's RAM (at 34, the fourth player's text, clear of a lower player's score) and the
    // initials text on the segment rows; System 3 the tilt solenoid with "TILT" and "ENTER
    // INITIALS" in the main CPU's RAM, or the table's own texts. A tilt that the launch's hold-off
    // would not latch is shown after it.
    int StateShow(int kind, RomStateShow* show) const override;
    // DIP switch n (1-based) is bit (n - 1) % 8 of byte (n - 1) / 8 of the table's DIP store: the
    // bit in place (not 0 = on); 0 for a number outside the five bytes, which is not written.
    int GetDipSwitch(int dipSwitch) override;
    void SetDipSwitch(int dipSwitch, int value) override;
    int UpdateMachineRestart() override;
    // The profile's tilt hold-off starts, then the core's launch.
    int LaunchBall(CPBBallBase* ball) override;
    bool TiltGuardAllows() override { return mTiltHoldOff == 0; }

    // The System 3 machines that keep a fourth ball resting by the shooter lane: the core's
    // ResetBalls, then (with more than three balls) ball 4 put into play at (-75, -2613, z),
    // still and silent against other balls for 2 s, and the switch under it closed. 1.
    int ResetBallsWithRestingBall(int value, float z, int restSwitch);
    // The first four ball slots holding a ball (any state but none); 0 while the outhole (null:
    // none) holds a ball.
    int CountBallsInPlayUnlessDrained(const CPBTableObject* drain) const;

    // The System 80 prefixes: 31 resets the channels and plays nothing; 29 and 30 wait for the
    // next command, which becomes the machine's last sound byte + 256 (after 29) or + 512 (after
    // 30). Other commands pass. The command to play, or -1 for nothing.
    int FilterSys80Prefix(int command);
    // The System 3 music fade: command 136 fades the music channel out over 15 s (when it plays).
    // Answers the command.
    static int FilterSys3MusicFade(int command);
    // The System 3 rising series: command 243 becomes 256 + *step, the step climbing to 8 at most
    // (256, 257 ... 263, then 264 on); any other command runs the music fade and, when it plays on
    // the music channel, starts the series again. Answers the command to play.
    static int FilterSys3RisingSeries(int command, int32_t* step);

    // The camera switches that only the definition's objects close, 1001 and 1002 (a class's
    // SetSwitch asks first): with one ball in play and the player's multiball camera off, a closing
    // 1001 selects the default camera, a closing 1002 after it the player's own camera again. 1
    // when the switch was one of the two (the machine never sees them), else 0.
    int CameraSwitch(int switchNumber, int closed);

    // "TILT" in the System 80 machine's RAM at 2, 14, 22 or 34.
    static int Sys80TiltShowing();
    // The System 3 texts in the main CPU's RAM: kind 0 "TILT" at 0x2B, 0x37, 0x3F or 0x4B; kind 2
    // "ENTER INITIALS" at 0x29; any other kind 0.
    static int Sys3TextShowing(int kind);

    GottliebTableProfile mGottlieb;
    int32_t mSoundPrefix = 0;
    int32_t mSoundResumed = 0;
    int32_t mCameraSwitched = 0; // 1001 switched the camera, 1002 not yet back
    uint8_t mDips[5] = {};       // the DIP store of a table with a DIP-switch menu
    int32_t mTiltHoldOff = 0;    // updates left of the launch's tilt hold-off

protected:
    void LayerFrame() override;
};

// A logical solenoid of the I/O block on or off (through the solenoid map; without one solenoid n
// is bit n - 1); a number that names no solenoid is skipped.
void Gottlieb_SetSolenoid(int solenoid, int on);
// Logical solenoids that follow logical lamps (a machine step's output copies).
struct GottliebLampCopy {
    int16_t lamp;
    int16_t solenoid;
};
void Gottlieb_CopyLampsToSolenoids(const GottliebLampCopy* copies, int count);

// The display CPU's RAM shows the text at the address (byte for byte, no terminating zero).
bool Gottlieb_DisplayShows(uint32_t address, const char* text);
