#pragma once

// The emulated pinball machine of the current table, as two single global records:
//
//   EmuHW  the machine hardware descriptor: identity and sizes, the board family's function
//          slots, the per-game hooks of the ROM adapters, the switch, lamp and solenoid maps and
//          a few options. The per-table machine set-up clears it from Initialized on and fills
//          it before Emu_Init; everybody else reads it (except the few flags named below).
//   EMUIO  the emulated I/O block of 8,492 bytes: everything the machine shows or is shown at
//          its connectors. The state file stores it whole, so its layout is a file format.
//
// Function slots are plain function addresses, empty when null; callers test a slot before
// calling it. Both records belong to the main thread.

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------------------------------------
// EmuScore: a score as two u32 words, the high word first; value = High * 2^32 + Low.
// ---------------------------------------------------------------------------------------------
struct EmuScore {
    uint32_t High;
    uint32_t Low;

    uint64_t Value() const { return (static_cast<uint64_t>(High) << 32) | Low; }
    void Set(uint64_t v) {
        High = static_cast<uint32_t>(v >> 32);
        Low = static_cast<uint32_t>(v);
    }
};
static_assert(sizeof(EmuScore) == 8, "a score is two 32-bit words");

// ---------------------------------------------------------------------------------------------
// EMUIO
// ---------------------------------------------------------------------------------------------
constexpr int EMU_MATRIX_SWITCHES = 96;
constexpr int EMU_SYSTEM_SWITCHES = 32;
constexpr int EMU_LAMPS = 192;
constexpr int EMU_SOLENOIDS = 64;
constexpr int EMU_DMD_SHADE_BYTES = 6144;
constexpr int EMU_GI_STRINGS = 5;
constexpr int EMU_ALPHA_POSITIONS = 20;
constexpr int EMU_ALPHA_ROWS = 3;
constexpr int EMU_DOT_CHARACTERS = 32;
constexpr int EMU_DOT_COLUMNS = 5;

struct EmuIOBlock {
    uint8_t HealthLED;                    // diagnostic LEDs: bit 0 and bit 1
    uint8_t Lamps[EMU_LAMPS / 8];         // lamp n at byte (n-1)/8, bit (n-1) mod 8
    uint8_t Solenoids[EMU_SOLENOIDS / 8]; // solenoid n at byte (n-1)/8, bit (n-1) mod 8
    uint8_t PrevSolenoids[EMU_SOLENOIDS / 8];
    uint8_t Switches[EMU_MATRIX_SWITCHES / 8];       // as stored: logical state XOR polarity
    uint8_t SystemSwitches[EMU_SYSTEM_SWITCHES / 8]; // switch j at byte j/8, bit j mod 8
    // Three shade planes, interleaved: group g = row * (DmdWidth / 8) + column / 8 at bytes
    // 3g, 3g+1, 3g+2; the dot is bit (column mod 8) of each (bit 0 the leftmost dot).
    uint8_t DmdShades[EMU_DMD_SHADE_BYTES];
    uint8_t GI[EMU_GI_STRINGS]; // brightness 0 (off) to 8 (full)
    uint8_t Pad0[2];
    char HighScoreInitials[4][4]; // three letters and a zero
    EmuScore HighScores[4];
    char ChampionInitials[4];
    EmuScore ChampionScore;
    EmuScore PlayerScores[4];
    uint8_t PlayerBall[4];
    uint8_t CurrentPlayer; // 1 to 4; 0 = no game running
    uint8_t Pad1[3];
    int32_t SwitchCloseTimer[EMU_MATRIX_SWITCHES]; // ms until matrix switch index i closes; 0 idle
    int32_t SwitchOpenTimer[EMU_MATRIX_SWITCHES];  // ms until matrix switch index i opens; 0 idle
    uint16_t AlphaSegments[EMU_ALPHA_POSITIONS][EMU_ALPHA_ROWS]; // position-major
    // 32 characters x 5 columns x 4 bytes: bytes 0 to 2 the shade planes of the column's 7 dots
    // (bit 6 the top dot), byte 3 reserved.
    uint8_t DotCharacters[EMU_DOT_CHARACTERS][EMU_DOT_COLUMNS][4];
    int32_t SystemSwitchCloseTimer[EMU_SYSTEM_SWITCHES];
    int32_t SystemSwitchOpenTimer[EMU_SYSTEM_SWITCHES];
    uint8_t Reserved[400];
};

constexpr size_t EMUIO_SIZE = 8492;
static_assert(sizeof(EmuIOBlock) == EMUIO_SIZE, "EMUIO is a file format of 8,492 bytes");
static_assert(offsetof(EmuIOBlock, Lamps) == 1);
static_assert(offsetof(EmuIOBlock, Solenoids) == 25);
static_assert(offsetof(EmuIOBlock, PrevSolenoids) == 33);
static_assert(offsetof(EmuIOBlock, Switches) == 41);
static_assert(offsetof(EmuIOBlock, SystemSwitches) == 53);
static_assert(offsetof(EmuIOBlock, DmdShades) == 57);
static_assert(offsetof(EmuIOBlock, GI) == 6201);
static_assert(offsetof(EmuIOBlock, Pad0) == 6206);
static_assert(offsetof(EmuIOBlock, HighScoreInitials) == 6208);
static_assert(offsetof(EmuIOBlock, HighScores) == 6224);
static_assert(offsetof(EmuIOBlock, ChampionInitials) == 6256);
static_assert(offsetof(EmuIOBlock, ChampionScore) == 6260);
static_assert(offsetof(EmuIOBlock, PlayerScores) == 6268);
static_assert(offsetof(EmuIOBlock, PlayerBall) == 6300);
static_assert(offsetof(EmuIOBlock, CurrentPlayer) == 6304);
static_assert(offsetof(EmuIOBlock, Pad1) == 6305);
static_assert(offsetof(EmuIOBlock, SwitchCloseTimer) == 6308);
static_assert(offsetof(EmuIOBlock, SwitchOpenTimer) == 6692);
static_assert(offsetof(EmuIOBlock, AlphaSegments) == 7076);
static_assert(offsetof(EmuIOBlock, DotCharacters) == 7196);
static_assert(offsetof(EmuIOBlock, SystemSwitchCloseTimer) == 7836);
static_assert(offsetof(EmuIOBlock, SystemSwitchOpenTimer) == 7964);
static_assert(offsetof(EmuIOBlock, Reserved) == 8092);

extern EmuIOBlock EMUIO;

// ---------------------------------------------------------------------------------------------
// EmuHW
// ---------------------------------------------------------------------------------------------

// A position in a state image that knows its end. Readers take bytes from Pos and advance it;
// a read that would pass End fails. The CPU cores' and chips' LoadState functions take the same
// pair (&cursor->Pos, cursor->End).
struct EmuStateCursor {
    const uint8_t* Pos;
    const uint8_t* End;

    size_t Remaining() const { return Pos <= End ? static_cast<size_t>(End - Pos) : 0; }
};

// One record of a sound reply-script list: a command number and 34 script words. A record
// whose command is 0 or less ends the list.
struct EmuSoundReplyScript {
    int32_t Command;
    int32_t Script[34];
};

constexpr int EMU_SWITCH_MAP_SIZE = 120;
constexpr int EMU_LAMP_MAP_SIZE = 216;
constexpr int EMU_SOLENOID_MAP_SIZE = 64;

struct EmuHardware {
    char RomFileName[765];   // "%s.rom" of the ROM-set short name
    char NvramFileName[510]; // "%s.nvram"
    char StateFileName[261]; // "%s.emu": the state file

    // Everything from here on is cleared by the per-table set-up (EmuHW_ClearFromInitialized).
    int32_t Initialized; // 1 once Emu_Init has begun
    uint32_t MainRomSize;
    uint32_t DmdRomSize;
    int32_t MakerId;       // machine generation 1 to 6
    int32_t BoardVariant;  // 0 to 24
    int32_t BoardRevision; // WPC: 6 marks the newest generation
    int32_t SoundBoardRevision;
    int (*Init)(); // family init; 0 = failure
    void (*Reset)();
    void (*Shutdown)();
    void (*Step)(); // one step of about 1/60 s of machine time
    int (*Get_Cpu_PC)(int cpu);
    void (*DebugDrawDmd)();
    void (*SoundLatchWrite)(int value);
    char ShortName[100];
    int (*GameInit)();
    int (*GameHookSpare)();
    void (*ReadGameStatus)();
    void (*WriteGameStatus)();
    uint8_t SwitchPolarity[EMU_MATRIX_SWITCHES / 8]; // bit set: matrix switch stored inverted
    int32_t ScoreBytes;
    int32_t ScoreStride;
    int (*GetMaxBalls)();
    int (*GetNumPlayers)();
    int32_t NoDisplayStep; // 1: the end of a step does not call DisplayUpdate
    int (*DisplayInit)();
    void (*DisplayReset)();
    void (*DisplayUpdate)();
    uint32_t StatusTextAddress; // a 16-bit emulated address
    int32_t DmdWidth;
    int32_t DmdHeight;
    void (*DotDisplayWrite)(int value);
    void (*DebugDrawExtra)();
    int (*SoundInit)();
    void (*SoundReset)();
    void (*SoundHookSpare)();
    int (*FilterSoundCommand)(int command);
    void (*OnSoundCommand)(int command);
    int (*AllowChannelStop)(int channel);                       // -1 for all; 0 keeps the sound playing
    int (*OnSoundVolume)(int channel, int volume, int command); // 0 = swallowed
    const void* SoundCommandTable; // "emuSamples": 4,096 rows of 80 bytes; null = none
    const EmuSoundReplyScript* SoundReplyScripts;
    void (*FormatSampleName)(int command, char* text);
    int32_t SolenoidPortFilter;
    void (*SolenoidBankHook[4])(int value);
    void (*AuxOutputHook)(int word);
    // Further WPC port-write hooks; the first answers 0 to drop its write (the others' answers
    // are not used).
    int (*PortHook[4])(int value);
    int32_t SoundSimOption;
    int32_t SoundBoardFlag; // 1: the table uses the sound reply scripts
    int32_t MachineEnterInitials;
    int32_t MachineGameOver;
    void (*PressStart)(int mode, int ms);
    void (*SetButtonSwitch)(int button, int state);
    void (*SetServiceButtons)(int b0, int b1, int b2, int b3, int b4, int b5, int start);
    void (*FilterFlipperButtons)(int* left, int* right, int* extra1, int* extra2);
    void (*SetCoinDoorOpen)(int open);
    int (*IsCoinDoorOpen)();
    void (*FlipperInput)(int left, int right);
    int32_t* SwitchMap;     // [120] logical -> matrix 1..96
    int32_t* SwitchUnmap;   // [96]  matrix index -> logical
    int32_t* LampMap;       // [216] logical -> matrix 1..192
    int32_t* LampUnmap;     // [192]
    int32_t* SolenoidMap;   // [64]  logical -> matrix 1..64
    int32_t* SolenoidUnmap; // [64]
    int (*LoadBoardState)(EmuStateCursor* cursor, int version);
    int (*SaveBoardState)(FILE* file);
    int32_t StateByteSwapped; // 1 while the image being loaded is in the other byte order
    int (*LoadGameState)(EmuStateCursor* cursor, int version);
    int (*SaveGameState)(FILE* file);
    void (*GetNvram)(uint8_t** address, uint32_t* size);
    void (*SetAdjustment)(int value);
    int (*GetClockAddress)();
    void (*GetStatusText)(char* text, int size);
    void (*DrawInfoText)(float x, float y);
    int32_t LampDecaySteps;     // steps between two clears of the lamps; 0 never
    int32_t SolenoidDecaySteps; // steps between two clears of the solenoids; 0 never
    void (*CoinDoorHook)(int on);
    // Mutes (1) or unmutes (0) a machine that makes its own sound (an outside library).
    void (*SoundMute)(int mute);
};

extern EmuHardware EmuHW;

// Steps since the last clear of the lamps and of the solenoids (the set-ups set them to 0).
extern int32_t LampDecayCount;
extern int32_t SolenoidDecayCount;

// Clears EmuHW from Initialized to its end; the three file names stay.
void EmuHW_ClearFromInitialized();

// The machine id stored in a state file: (MakerId * 256 + low byte of BoardVariant) mod 65,536.
uint16_t Emu_MachineId();
