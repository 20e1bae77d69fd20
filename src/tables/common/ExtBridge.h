#pragma once

// The bridge between an outside per-table machine library (ExtDll.h) and the table core: it fills
// the machine slots of EmuHW, so that the table core steps, resets and polls the library exactly
// as it does an emulated ROM machine. Each step copies the switch bits of EMUIO into the library,
// runs one library frame and copies coils, lamps, lamp colours and scores back into EMUIO. The
// tables differ only in the values of their profile.
//
// Numbering: library coil c is EMUIO solenoid bit c and reaches the table as solenoid c + 1;
// library lamp (column c, row r) is EMUIO lamp bit r x 8 + c. Without a switch map logical switch
// n is EMUIO switch bit n - 1: bits 0..63 are the library's matrix switches (group, index) =
// (bit / 16, bit % 16), bits 64..95 its dedicated switches of groups 0 and 1. With the identity
// map logical switch n is bit n, all 96 bits go over as matrix groups 0..5 and the first 16
// system switches as dedicated group 0.

#include "engine/ResourceArchive.h"

#include <cstdint>

class CPBTable;

// How the switches go over.
enum class ExtSwitchHandover : int32_t {
    // 64 matrix bits (groups 0..3) and 32 dedicated bits 64..95 (groups 0..1), level inverted
    // (1 = open); no switch map.
    kInverted64And32,
    // 96 matrix bits (groups 0..5) and system switches 0..15 (dedicated group 0), level as
    // stored (1 = closed); the identity switch map.
    kDirect96And16,
    // As kDirect96And16 with 64 matrix bits (groups 0..3).
    kDirect64And16,
};

// What the seven service-button states do.
enum class ExtServiceButtons : int32_t {
    // b1 sets switch 65 each call; b2..b5 close switches 85..88 on a rise, open them on a fall.
    kSwitch65,
    // As kSwitch65, with b0 setting switch 16 on a change and b1 setting switch 53.
    kSwitch16And53,
    // b0 sets switch 78, b1 switch 81 each call; b2..b5 set bits 3, 2, 1, 0 of system-switch
    // byte 1 on a change.
    kSwitch78And81,
    // b0 sets switch 52, b1 switch 53 each call; b2..b5 as kSwitch78And81.
    kSwitch52And53,
};

struct ExtBridgeProfile {
    const char* libraryFile;    // "HalvardBrisvane.dll"
    uint16_t romPackage;        // item 0 the ROM, item 1 the default persistent data
    int32_t volumeChannel3;     // the per-table value of volume channel 3
    int32_t lampRows;           // rows exchanged (12 or 20)
    int32_t firstBrightRow;     // lit lamps from this row on get intensity 127, earlier ones 32
    ExtSwitchHandover switches;
    int32_t startSwitch;        // logical switch of the start button
    ExtServiceButtons serviceButtons;
    int32_t flipperInput;       // 1: the library's flipper hook; 0: an empty one
    int32_t flipperBits[4];     // EMUIO switch bits the four flipper buttons write (-1: none)
    int32_t flipperCoils[4];    // captured coils that replace the four flipper states (-1: 0)
    int32_t clearsSystemSwitches; // a reset (and Init) clears the four system-switch bytes
    int32_t warmupSteps;        // 300
    // ---- Values that most libraries share ----
    int32_t resetWarmupSteps = 0;    // the warm-up of a machine reset (0: warmupSteps)
    int32_t resetPersistentItem = 1; // the item a machine reset hands over as persistent data
    int32_t* resetRefillFlag = nullptr; // raised by a machine reset before the table's FillTrough
    int32_t darkRowDecay = 32;       // the intensity a dark lamp of rows 0..9 loses a step
    int32_t giColours = 1;           // the four GI colours are read each step
    // A lamp is also lit while the colour channel of its mode is above 0 (mode 0 red, 1 green,
    // 2 blue, others never); lamps from lampColourModeCount on and 65..67 take no colour test.
    const uint8_t* lampColourModes = nullptr;
    int32_t lampColourModeCount = 0;
};

// Flipper input kinds of ExtBridgeProfile::flipperInput.
enum : int32_t {
    kExtFlipperInputNone = 0,
    kExtFlipperInputLibrary = 1,  // dedicated switches 8 and 10 at once, switches 73 and 75 pulsed
    kExtFlipperInputSwitches = 2, // switches 3 (left) and 4 (right) pulsed, no library call
};

// One colour record per library lamp (index row x 8 + column).
struct ExtLampColour {
    int8_t red, green, blue; // written by the library, read as signed
    int8_t intensity;        // kept by the bridge: set when lit, decays when dark
    uint8_t column, row;     // of the lamp linked to the record
};
static_assert(sizeof(ExtLampColour) == 6, "a lamp colour record is 6 bytes");

// The library's four GI colours (row 12, columns 0..3).
struct ExtGiColour {
    int8_t red, green, blue;
    uint8_t spare;
};
static_assert(sizeof(ExtGiColour) == 4, "a GI colour record is 4 bytes");

constexpr int kExtLampRecords = 160;
constexpr int kExtGiRecords = 4;
constexpr int kExtLampMaterials = 16;

extern ExtLampColour ExtLampColours[kExtLampRecords];
extern ExtGiColour ExtGiColours[kExtGiRecords];

// The profile in use (null before ExtBridge_Install).
const ExtBridgeProfile* ExtBridge_Profile();
// Makes the profile the current one and fills the EmuHW slots (Step, Reset, ReadGameStatus,
// WriteGameStatus, PressStart, SetServiceButtons, FlipperInput, SoundMute, the display size and,
// for the identity handover, the switch map). The service-button latches start clear.
void ExtBridge_Install(const ExtBridgeProfile* profile);
// Forgets the profile and the module data (tests, and a table's shutdown).
void ExtBridge_Reset();

// ---- The EmuHW slots ----
void ExtBridge_Step();
void ExtBridge_MachineReset();
void ExtBridge_ReadGameStatus();
void ExtBridge_WriteGameStatus();
void ExtBridge_StartButton(int action, int ms);
void ExtBridge_ServiceButtons(int b0, int b1, int b2, int b3, int b4, int b5, int b6);
void ExtBridge_FlipperInput(int left, int right);
void ExtBridge_FlipperInputSwitches(int left, int right);

// ---- Pieces the table classes use ----
// Hands item (the ROM 0, the persistent data 1) of the profile's package to the library when the
// resource is loaded and has data; 1 when handed over.
int ExtBridge_HandOverResource(int item);
// Mute, the warm-up steps back to back, then (Init order) the saved high scores into the
// machine, the volumes and unmute; or (reset order) unmute, then the volumes.
void ExtBridge_WarmUp(int initOrder);
// Sets or clears one EMUIO switch bit directly (no map, no polarity); bits outside 0..95 are
// ignored.
void ExtBridge_SetSwitchBit(int bit, int state);
// The four flipper button states into the profile's switch bits.
void ExtBridge_SetFlipperButtons(int first, int second, int third, int fourth);
// The four flipper states replaced by the profile's captured coils (0 without the entry point).
void ExtBridge_FilterFlipperButtons(int* first, int* second, int* third, int* fourth);
// The game-state watch of every frame: initials entry, match and game over of the library
// (GameOver(1) on the table once, when the game's game over is first seen).
void ExtBridge_DetectGameState(CPBTable* table);
// The library's player change (multi-player games only): 0 on the frame the player changed (the
// table's current player and the player-turn screen follow), else 1.
int ExtBridge_PlayerChange(CPBTable* table);
// The volumes: channel 0 the machine-volume setting, channel 3 the profile's value.
void ExtBridge_SetVolumes();

// ---- Lamp colours ----
// The per-lamp lists of linked material data (16 at most per lamp) and their counts.
struct ExtLampMaterialLists {
    const void* materials[kExtLampRecords][kExtLampMaterials];
    int32_t counts[kExtLampRecords];
};
extern ExtLampMaterialLists ExtLampMaterials;
// Links the lamp materials of the table's lamp groups to the colour records: every lamp entry of
// the groups named (a list ending in -1) adds its two material items of the lamp-material package
// to its lamp's list, each listed material takes the lamp's record as its colour source and the
// record learns its column and row, and the groups' models are flagged as colour-driven (those of
// flagGroups instead, a list ending in -1, when given).
void ExtBridge_LinkLampColours(CPBTable* table, uint16_t materialPackage, const int* groups,
                               const int* flagGroups = nullptr);
// Flags the model of a lamp group (when the group and its model exist) as colour-driven.
void ExtBridge_FlagLampGroupModel(CPBTable* table, int group);
// Points one material's colour at the GI records (clearing them) and flags it.
void ExtBridge_LinkGiMaterial(const void* material);
// The colour record a material was linked to (null when none).
const void* ExtBridge_ColourSourceOf(const void* material);
// Clears the lists and the colour links.
void ExtBridge_ClearLampLinks();

// The menu step of a player change while initials are being entered: back to the previous menu
// and one menu update. Installed by the front end; empty: nothing.
extern void (*gExtBridgeMenuBack)();

// Other names of the same pieces.
inline constexpr auto& ExtDll_PressButton = ExtBridge_StartButton;
inline constexpr auto& ExtDll_FlipperInput = ExtBridge_FlipperInput;
inline constexpr auto& ExtDll_ReadGameStatus = ExtBridge_ReadGameStatus;
inline constexpr auto& ExtDll_WriteGameStatus = ExtBridge_WriteGameStatus;
inline constexpr auto& ExtDll_UpdateGameState = ExtBridge_DetectGameState;
inline constexpr auto& ExtDll_LampColours = ExtLampColours;
inline constexpr auto& ExtDll_SpecialColours = ExtGiColours;
