#pragma once

#include <cstdint>

// The player's files in the save folder: the 44-byte "settings.dat" (display and input settings
// written by the configuration tool and read at start-up), the progress file that holds the
// whole 617,288-byte progress block, "Settings.ini", and the save folder itself.
//
// The progress file is the save-folder file of the logical name "save.dat" (the same file that
// the engine's save-file calls address with SetSavePath("save.dat")), so that progress saved by
// any layer is read back at the next start. Every file is written beside the old one and renamed
// over it, so a crash during a save keeps the previous save, and the file it replaced is kept as
// "<name>.prev": a file that is refused when it is read (cut short, not of this game) is kept
// aside as "<name>.refused" and that previous save is read in its place. The player is told
// (a notice on the main menu) what could not be restored, and when a save cannot be written.

constexpr uint32_t kSaveBlockSize = 617288;
constexpr uint32_t kSettingsDatSize = 44;
constexpr int kSaveTables = 128;
constexpr const char* kProgressLogicalName = "save.dat";

// Offsets of the fields of the progress block that the platform touches.
enum : uint32_t {
    kSaveHighScores = 8,        // 128 tables x 5 entries x 16 bytes
    kSaveVolumeEffects = 10249, // volume bytes
    kSaveVolumeMusic = 10250,
    kSaveVolumeAmbient = 10251,
    kSaveGoals = 10920,           // 128 x 4 bytes: 16-bit goal mask, one byte, one byte
    kSaveAccount = 411432,        // 32-bit account word
    kSaveRoomBrightness = 411436, // option bytes
    kSaveBulbBrightness = 411437,
    kSaveThreeBytes = 426864,
    kSaveBestScores = 508824,  // 128 x 64-bit (the table layer's layout, table/CPBSaveData.h)
    kSaveSettingsIni = 428536, // the six bytes of "Settings.ini"
    kSaveGrid = 428760,        // 100 x 100 64-bit values, row by row
};
static_assert(kSaveGrid + 10000 * 8 <= kSaveBlockSize, "the grid lies inside the progress block");

// The progress block: the platform's own static block unless the table layer hands over its own
// storage (null returns to the platform's).
uint8_t* SaveBlock_Data();
void SaveBlock_SetStorage(uint8_t* block);
// Set by the code that changes the progress block; cleared by a successful SaveGame_Write.
extern int32_t gSaveDirty;

// The nine settings words of "settings.dat" after its version word.
struct GameSettingsBlock {
    int32_t postProcessing; // 0/1, also HDR post-processing
    int32_t displayMode;    // 1 full screen, other windowed
    int32_t backBufferWidth;
    int32_t backBufferHeight;
    int32_t reservedA;
    int32_t environmentMapMode; // 0, 1 or 2
    int32_t languageIndex;      // -1: none
    int32_t reservedB;
    int32_t ignoreInputWhenInactive; // 0/1
};
extern GameSettingsBlock GameSettings;
extern int32_t gSettingsReservedC; // the word at offset 40 (versions 6 and up)

// The save folder with its trailing "\"; returns buffer.
char* GetSaveDirectory(char* buffer, int size);
// The default folder when no "SavePath" is stored: the user's data folder
// ($XDG_DATA_HOME/Silverdrome/, or ~/.local/share/Silverdrome/), the working folder when the
// environment names none. A run that created the registry key stores it as "SavePath"; 1 when
// it was stored. The folder itself is created by the first write into it.
int SaveDirectory_CreateDefault(char* buffer, int size);
// Creates the save folder (and any missing parent); 0 with a log line (errno set) when that fails.
int SaveDirectory_Create();
// At start, before any save file is read or written: creates the save folder, locks it for this
// run (the lock file "running.lock" holds the process id), removes the temporary files of saves
// that a kill cut short (in the save folder, the registry's folder and the working folder) and
// checks that the folder can be written (the player is told when it cannot; play goes on). 0
// when another running copy holds the folder: the start fails with the reason reported.
int SaveDirectory_Claim();
// Logs how many temporary files the claim removed ("Removed N temporary files of saves that were
// cut short"), when there were any and a log is open: the claim comes before the log opens, and
// the log starts afresh once more when the application starts.
void SaveDirectory_LogClaim();
constexpr const char* kSaveFolderLockName = "running.lock";
// A save that could not be written: the log line with the reason, and once a run a notice that
// tells the player (unless the start already said that the folder cannot be written).
void SaveFiles_ReportWriteFailure(const char* path, int error);
// The progress file's path; returns buffer.
char* GetSaveGamePath(char* buffer, int size);

int SettingsDat_IsValid();
// A "settings.dat" that is there but not 44 bytes long is kept aside as "settings.dat.refused";
// its previous generation is written back in its place when that one is whole, else the player
// is told that the settings start afresh (the start then writes new ones).
void SettingsDat_Recover();
int SettingsDat_Read();
int SettingsDat_Write();

int SaveGame_Write();
int SaveGame_Read();
int SettingsIni_Write();
// The front end's log-out: ends the online session, forgets the account, stores the volumes and
// brightness options and saves.
void LogOut();
// Copies the sound manager's three volumes and the room and bulb brightness into the block.
void SaveGame_StoreOptions();

// Writes size bytes to a temporary file beside path (a path as the game writes it) and renames
// it over the file, keeping the old one as its previous generation; 1 on success. A failure
// leaves the old file as it was and returns 0 with a log line and errno set. The file gets the
// given permissions (0600 for a secret) from its first byte on.
int WriteFileReplacing(const char* path, const void* data, uint32_t size, unsigned mode = 0644);
