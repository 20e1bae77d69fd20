#pragma once

#include "engine/CObject.h"
#include "table/HighScores.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// The progress block: the 617,288-byte image that the platform reads from and writes to the
// progress file whole (platform/SaveFiles.h). This header gives its layout field by field (little
// endian; the offsets are the file format), its reset, its upgrade from every earlier version,
// the wizard flags and goal words, the control bindings, and the transfer of high scores between
// the block and the emulated machine. The lighting block and the table-sorting word live in small
// files beside it.

static_assert(std::endian::native == std::endian::little, "the progress block is read in place");

constexpr uint8_t kSaveVersion = 18;
constexpr uint32_t kSaveImageSize = 617288;
constexpr int kSaveTableRecords = 128;
constexpr int kSaveControlActions = 20;
constexpr uint32_t kLightingBlockSize = 1280;

// Control actions: slot i of the pad bindings and of the key bindings.
enum : int {
    kActionLeftFlipper = 0,
    kActionRightFlipper = 1,
    kActionExtraLeft = 2,  // the left extra button (the definition's left user switch)
    kActionExtraRight = 3, // the right extra button
    kActionCamera = 4,     // the next camera number (C, the pad's B)
    kActionCameraLock = 5, // the camera lock (V, the pad's X)
    kActionDisplay = 6,
    kActionPlunger = 7,
    kActionLaunch = 8,
    kActionNudgeLeft = 9,
    kActionNudgeRight = 10,
    kActionNudgeUp = 11,
    kActionNudgeDown = 12,
    // 13 to 19: the menu actions (start, back, select, left, right, up, down).
};

// Control binding words.
enum : uint32_t {
    kBindingPad = 1u << 24,      // the low 16 bits are a pad button mask
    kBindingKey = 1u << 25,      // the low 8 bits are a virtual-key number
    kBindingLeftTrigger = 0x40,  // with kBindingPad
    kBindingRightTrigger = 0x80, // with kBindingPad
    kBindingFirstStick = 0x400,  // with kBindingPad
    kBindingSecondStick = 0x8000,
};

// Five bytes per table id.
struct PBTableOptionRecord {
    uint8_t wizard1;    // goals 0 to 4 done
    uint8_t wizard2;    // all ten goals done
    uint8_t mirror;     // the table is shown mirrored
    uint8_t customBall; // the ball chosen for the table
    uint8_t tiltOff;    // tilt switched off for the table
};
static_assert(sizeof(PBTableOptionRecord) == 5);

// Five bytes; only the first record is in use (the first player's camera choices).
struct PBCameraOptionRecord {
    uint8_t optionFlag;
    uint8_t cameraMode; // 1 fixed full view, 9 following view
    uint8_t cameraView;
    uint8_t cameraAngle;
    uint8_t cameraType;
};
static_assert(sizeof(PBCameraOptionRecord) == 5);

// Every field lies at its natural alignment (the block itself is 8-aligned).
struct PBSaveImage {
    uint8_t version; // 0
    uint8_t pad1[7];
    PBHighScoreRecord highScores[kSaveTableRecords]; // 8: indexed by table id
    uint8_t pad2;
    uint8_t effectsVolume; // 10249: percent
    uint8_t musicVolume;   // 10250
    uint8_t ambientVolume; // 10251
    uint8_t pad3[3];
    uint8_t menuSetting; // 10255
    uint8_t pad4;
    uint8_t optionBytes[3];                              // 10257: flipper, plunger and nudge control
    int32_t vibrationLevel;                              // 10260: 0 to 10
    int32_t ballsPerGame;                                // 10264
    PBTableOptionRecord tableOptions[kSaveTableRecords]; // 10268
    int32_t scoreSetting;                                // 10908
    int32_t scoreSetting2;                               // 10912
    uint8_t flag10916;
    uint8_t pad5[3];
    uint32_t goals[kSaveTableRecords]; // 10920: bits 0 to 9, the ten goals of the table
    uint8_t perTableData[400000];      // 11432
    int32_t word411432;                // 411432
    uint8_t options411436[65];         // 411436: room and bulb brightness first
    uint8_t pad6[3];
    uint8_t area411504[15360];
    uint8_t area426864[1032];
    PBCameraOptionRecord cameras[kSaveTableRecords]; // 427896
    uint16_t settings428536[3];                      // 428536
    uint8_t pad7[6];
    uint32_t padBindings[kSaveControlActions]; // 428548
    uint32_t keyBindings[kSaveControlActions]; // 428628
    uint8_t nudgeInverse;                      // 428708
    uint8_t multiballCameraOff;                // 428709: the player's camera stays in multiball
    uint8_t pad8[2];
    float flipperThreshold;                 // 428712: the flipper analog threshold
    int32_t ints428716[3];                  // 428716
    uint64_t values428728[4];               // 428728
    uint8_t area428760[80000];              // 428760
    uint8_t area508760[64];                 // 508760
    uint64_t bestScores[kSaveTableRecords]; // 508824: by table id
    uint8_t area509848[4104];
    uint8_t area513952[128];
    uint8_t area514080[103200];
    // 617280: the coin collection of table 42: the mask of the coin kinds collected (bits 0 to
    // 25), then the token count.
    int32_t coinCollection[2];
};

static_assert(sizeof(PBSaveImage) == kSaveImageSize, "the progress block is 617,288 bytes");
static_assert(offsetof(PBSaveImage, highScores) == 8);
static_assert(offsetof(PBSaveImage, effectsVolume) == 10249);
static_assert(offsetof(PBSaveImage, musicVolume) == 10250);
static_assert(offsetof(PBSaveImage, ambientVolume) == 10251);
static_assert(offsetof(PBSaveImage, menuSetting) == 10255);
static_assert(offsetof(PBSaveImage, optionBytes) == 10257);
static_assert(offsetof(PBSaveImage, vibrationLevel) == 10260);
static_assert(offsetof(PBSaveImage, ballsPerGame) == 10264);
static_assert(offsetof(PBSaveImage, tableOptions) == 10268);
static_assert(offsetof(PBSaveImage, scoreSetting) == 10908);
static_assert(offsetof(PBSaveImage, scoreSetting2) == 10912);
static_assert(offsetof(PBSaveImage, flag10916) == 10916);
static_assert(offsetof(PBSaveImage, goals) == 10920);
static_assert(offsetof(PBSaveImage, perTableData) == 11432);
static_assert(offsetof(PBSaveImage, word411432) == 411432);
static_assert(offsetof(PBSaveImage, options411436) == 411436);
static_assert(offsetof(PBSaveImage, area411504) == 411504);
static_assert(offsetof(PBSaveImage, area426864) == 426864);
static_assert(offsetof(PBSaveImage, cameras) == 427896);
static_assert(offsetof(PBSaveImage, settings428536) == 428536);
static_assert(offsetof(PBSaveImage, padBindings) == 428548);
static_assert(offsetof(PBSaveImage, keyBindings) == 428628);
static_assert(offsetof(PBSaveImage, nudgeInverse) == 428708);
static_assert(offsetof(PBSaveImage, flipperThreshold) == 428712);
static_assert(offsetof(PBSaveImage, ints428716) == 428716);
static_assert(offsetof(PBSaveImage, values428728) == 428728);
static_assert(offsetof(PBSaveImage, area428760) == 428760);
static_assert(offsetof(PBSaveImage, area508760) == 508760);
static_assert(offsetof(PBSaveImage, bestScores) == 508824);
static_assert(offsetof(PBSaveImage, area513952) == 513952);
static_assert(offsetof(PBSaveImage, area514080) == 514080);
static_assert(offsetof(PBSaveImage, coinCollection) == 617280);

class CPBSaveData : public CObject {
public:
    const char* GetClassName() const override { return "CPBSaveData"; }
    int GetClassId() const override { return 0; }

    // The block the platform reads and writes (the high-score module is bound to it).
    static PBSaveImage* Image();

    // Everything to its defaults; the saved high scores from the defaults file.
    static void Reset();
    static void ResetBindings();
    // Brings a block of an earlier version (1 to 17) to version 18.
    static void Upgrade();
    // 1 when an image read from the progress file may be taken over the block: a version byte
    // from 1 to 18 (0 or a later version is a foreign file).
    static int IsAcceptable(const uint8_t* image);

    // Keep a wizard flag of a table consistent with its goal word.
    static void UpdateWizardFlag1(int tableId);
    static void UpdateWizardFlag2(int tableId);
    static int CountGoals(int tableId);
    // The goal word, table options and camera record of a table id (null outside 0 to 127).
    static uint32_t* Goals(int tableId);
    // The coin collection of table 42 (the block's last two words): the coin kinds collected
    // (26 bits) and the tokens (never below 0).
    static uint32_t CoinKinds();
    static int32_t CoinTokens();
    static void SetCoinCollection(uint32_t kinds, int32_t tokens);
    static PBTableOptionRecord* TableOptions(int tableId);
    static PBCameraOptionRecord* FirstCamera();

    // High scores between the block and the emulated machine of the current table.
    static void StoreMachineHighScores(int tableId);
    static void WriteHighScoresToMachine(int unused = 0);
    static void ReadMachineHighScoreTable();
    static void ResetHighScores(int tableId);
};

// Initials in the machine's character set of a table and back (three characters, in place).
void ToMachineInitials(char* initials, int tableId);
void FromMachineInitials(char* initials, int tableId);

// The three volumes of the block to the sound manager.
void AudioSettings_Apply();
// The lighting block: 1,280 bytes beside the progress block ("%sLighting.dat").
uint8_t* LightingBlock();
// Fills the block with 50 and reads the file over it (at most 1,280 bytes); 1.
int LoadLightingSettings();
// 1 when the file was written.
int SaveLightingSettings();
// The table's two brightness values of the lighting block into the display-brightness settings.
void ApplyTableLighting(int tableId);
// The table-sorting word (0x32323232 unless "%sTableSorting.dat" gives four bytes); false when the
// file does not open.
bool LoadTableSorting(uint32_t* word);
