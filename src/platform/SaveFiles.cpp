/*
 * Keeps the player's progress, options and display settings on disk: it finds and claims the save
 * folder, then reads and writes the files in it. SaveDirectory builds the paths from the
 * registry's folder or a default one, and FileIO_MapPath turns them into native paths. Progress is
 * one memory block of kSaveBlockSize bytes, which SaveGame_Read fills and SaveGame_Write stores
 * whole; settings.dat carries GameSettings as little-endian words. A failed write leaves its
 * reason in errno for SaveFiles_ReportWriteFailure, so errno must survive the logging in between.
 * SaveDirectory_Claim belongs before the first write, as it turns a second running copy away.
 */
#include "platform/SaveFiles.h"

#include "engine/FileIO.h"
#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "engine/SaveFolder.h"
#include "engine/Str.h"
#include "host/FileReplace.h"
#include "host/FolderLock.h"
#include "host/Registry.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/CloudSave.h"
#include "platform/CrashHandlers.h"
#include "platform/GameLayers.h"
#include "platform/KeyValueFile.h"
#include "platform/PlayerNotices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Cleared here only once the progress file has been replaced, so a failed save leaves it set.
int32_t gSaveDirty = 0;
// When settings.dat does not exist, SettingsDat_Read writes the values held here to a new one and
// then reads them back.
GameSettingsBlock GameSettings = {0, 0, 640, 480, 0, 1, 0, 0, 1};
// Written as the eleventh word of settings.dat, but loaded only from a file whose first word is 6
// or more.
int32_t gSettingsReservedC = 0;

namespace {

// Characters of the folder path without the terminating zero; SaveDirectory adds one byte for it.
constexpr int kDirectorySize = 255;
constexpr int kSavePathSize = 1024;

// Static storage, so the block is all zeros until a save is read or something is stored in it.
alignas(8) uint8_t gOwnBlock[kSaveBlockSize];
// The block in use. It is never null: SaveBlock_SetStorage puts gOwnBlock back when given null.
uint8_t* gBlock = gOwnBlock;

// Looks the folder up again on every call, so a changed registry entry takes effect at the next
// path built. GetSaveDirectory ends the path with a separator where it fits, which is why callers
// append file names directly.
std::string SaveDirectory() {
    char dir[kDirectorySize + 1];
    GetSaveDirectory(dir, sizeof dir);
    return dir;
}

// Stores the low byte first whatever the machine's byte order: 640 (0x280) becomes 80 02 00 00.
// The value goes through uint32_t so that the shifts are also well defined for negative numbers.
void PutSaveLe32(uint8_t* p, int32_t value) {
    const uint32_t v = uint32_t(value);
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

// The inverse of PutSaveLe32. Each byte is widened to uint32_t before its shift, because a byte of
// 0x80 or more shifted left by 24 would not fit an int. FF FF FF FF gives -1.
int32_t GetSaveLe32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Size of the file, or -1 when it does not open.
long FileSizeOf(const char* path) {
    FILE* f = FileIO_OpenMapped(path, "rb");
    if (!f) return -1;
    long size = -1;
    // A failed seek leaves -1 as well, so callers treat such a file like one that does not open.
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fclose(f);
    return size;
}

// Every missing folder along the path, the last one included.
int MakeFolders(const char* nativePath, int* error) {
    std::string partial;
    const size_t n = std::strlen(nativePath);
    for (size_t i = 0; i < n; ++i) {
        partial += nativePath[i];
        if ((nativePath[i] == '/' || i + 1 == n) && partial != "/") {
            // A folder that exists already is the normal case, so EEXIST does not stop the walk
            // down the path.
            if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                *error = errno;
                return 0;
            }
        }
    }
    return 1;
}

} // namespace

namespace save_files {

// The notices about writing into the save folder: the player is told once a run.
constexpr const char* kFolderTopic = "save folder";

// How many temporary files of cut-short saves the start removed (logged once the log is open).
int gTemporariesRemoved = 0;

// The save folder cannot be written: the player is told at start, and play goes on.
void TellNotWritable(const char* folder, int error) {
    DebugLog("Save folder |%s| cannot be written: %s", folder, std::strerror(error));
    PlayerNotice_Add(std::string("The save folder ") + folder + " cannot be written (" +
                         std::strerror(error) +
                         "). You can play, but your progress and settings are not saved. Make the folder "
                         "writable, or free some space on its disk, then start the game again.",
                     kFolderTopic);
}

// The save folder was removed while the game ran: made again at the next save (taken), or taken
// by another copy of the game since (that copy's, and this one saves nothing more there).
void FolderGone(const char* folder, int taken, int owner) {
    if (taken) {
        DebugLog("Save folder |%s| was removed while the game ran: it is made again", folder);
        return;
    }
    DebugLog("Save folder |%s| was removed while the game ran and is held by process %d since: nothing more "
             "is saved there",
             folder, owner);
    PlayerNotice_Add(std::string("The save folder ") + folder +
                         " was removed while the game ran, and another copy of the game (process " +
                         std::to_string(owner) +
                         ") has taken it since: this copy saves nothing more. Close one of the two copies.",
                     kFolderTopic);
}

} // namespace save_files

// Takes the errno value as a parameter because the calls in here may change errno themselves. The
// log line names the file, while the player's notice names only the folder, in its native form if
// it can be mapped.
void SaveFiles_ReportWriteFailure(const char* path, int error) {
    const std::string dir = SaveDirectory();
    char mapped[kSavePathSize];
    const char* folder = FileIO_MapPath(dir.c_str(), mapped, sizeof mapped) ? mapped : dir.c_str();
    DebugLog("Saving to |%s| failed: %s", path ? path : "", std::strerror(error));
    // Once a run: the folder's trouble is the same for every file in it.
    PlayerNotice_Add(
        std::string("Your progress could not be saved in ") + folder + " (" + std::strerror(error) +
            "). Free some space on its disk, or make the folder writable: until then nothing new is "
            "kept.",
        save_files::kFolderTopic);
}

// Returns 0 only when another running copy holds the folder, and the start should then end. A
// folder that cannot be mapped, made, locked or written still gives 1: the game is played, if need
// be without saving.
int SaveDirectory_Claim() {
    const std::string dir = SaveDirectory();
    char mapped[kSavePathSize];
    if (!FileIO_MapPath(dir.c_str(), mapped, sizeof mapped)) return 1;
    int error = 0;
    if (!MakeFolders(mapped, &error)) {
        DebugLog("Failed to create directory |%s|", dir.c_str());
        DebugLog("\tReason %d: %s", error, std::strerror(error));
        save_files::TellNotWritable(mapped, error);
        return 1;
    }
    // One running copy per save folder: a second one would write over the first one's saves.
    int owner = 0;
    // The folder has to exist by now, since the lock is taken on a file name inside it.
    switch (Host_LockFolder(mapped, kSaveFolderLockName, &owner)) {
    case HostFolderLock::kHeld:
        // The log is not ours yet (it is the running copy's): the line goes to the standard error,
        // where it stands on a line of its own before the player's message (it ran into it), and
        // reads as the message does, the folder as it is.
        DebugLog(GetLogStream() ? "The save folder %s is in use by process %d"
                                : "The save folder %s is in use by process %d\n",
                 mapped, owner);
        // The working folder's log is the running copy's: a crash of this one leaves it alone.
        CrashHandlers_LeaveTheLogFile();
        // The owner stays 0 when the lock's holder is not known; the message then leaves the
        // process number out.
        if (owner > 0)
            StartFailure_Report("The game is already running (process %d) with the save folder %s. Use the "
                                "window that is open, or close it before starting the game again.",
                                owner, mapped);
        else
            StartFailure_Report("The game is already running with the save folder %s. Use the window that is "
                                "open, or close it before starting the game again.",
                                mapped);
        return 0;
    // Without a lock the start goes on, so a second copy is not kept out in this case.
    case HostFolderLock::kUnlockable:
        DebugLog("Save folder |%s| cannot be locked: %s", mapped, std::strerror(errno));
        break;
    case HostFolderLock::kTaken:
        break;
    }
    // Registered only past the kHeld return: from here on the host layer can report that the
    // folder was removed while the game ran.
    Host_SetFolderLockNotice(save_files::FolderGone);
    // What saves cut short by a kill left behind: in the save folder (the store's folders are
    // inside it), the registry's folder and the working folder with its developer files.
    int removed = Host_RemoveStaleTemporaries(mapped, true);
    char registry[1024];
    if (Host_RegStoreFolder(registry, sizeof registry))
        removed += Host_RemoveStaleTemporaries(registry, false);
    removed += Host_RemoveStaleTemporaries(".", false);
    char dev[1024];
    if (FileIO_MapPath("Dev", dev, sizeof dev)) removed += Host_RemoveStaleTemporaries(dev, true);
    save_files::gTemporariesRemoved = removed;
    // Writes nothing if the log is not open yet; the count is kept in gTemporariesRemoved so that
    // a later call can log it.
    SaveDirectory_LogClaim();
    if (!Host_FolderWritable(mapped)) save_files::TellNotWritable(mapped, errno);
    return 1;
}

void SaveDirectory_LogClaim() {
    if (GetLogStream() && save_files::gTemporariesRemoved > 0)
        DebugLog("Removed %d temporary files of saves that were cut short", save_files::gTemporariesRemoved);
}

// The pointer is good until the next SaveBlock_SetStorage, so fetch it again rather than keep it.
uint8_t* SaveBlock_Data() {
    return gBlock;
}

// Borrows the caller's memory, which must hold kSaveBlockSize bytes and outlive its use here. The
// contents are not carried over from the block used before; null returns to the built-in block.
void SaveBlock_SetStorage(uint8_t* block) {
    gBlock = block ? block : gOwnBlock;
}

// The registry's path wins; the default folder is used when there is none or it is empty. The
// buffer is returned in every case, untouched if it is null or the size is not positive.
char* GetSaveDirectory(char* buffer, int size) {
    if (!buffer || size <= 0) return buffer;
    buffer[0] = 0;
    // Reading with size - 1 keeps a byte back for the separator added below.
    if (size >= 2 && Registry_ReadSavePath(buffer, uint32_t(size - 1)) && buffer[0]) {
        const size_t len = std::strlen(buffer);
        if (buffer[len - 1] != '\\' && buffer[len - 1] != '/') {
            // The separator goes in only if it and the terminator both fit: with a buffer of 256
            // bytes, paths of up to 254 characters get one.
            if (len + 1 < size_t(size)) {
                buffer[len] = '\\';
                buffer[len + 1] = 0;
            }
        }
        return buffer;
    }
    // Drops whatever the registry read may have left, so that the result is empty if the default
    // path does not fit either.
    buffer[0] = 0;
    SaveDirectory_CreateDefault(buffer, size);
    return buffer;
}

// Returns 1 only if the folder was also stored in the registry, which is separate from whether the
// buffer was filled. The registry step runs even for a null buffer.
int SaveDirectory_CreateDefault(char* buffer, int size) {
    // The user's data folder; the working folder when the environment names none.
    char dir[1024 + 64];
    char folder[1024];
    const bool haveFolder = Host_UserDataFolder(folder, sizeof folder) != 0;
    if (haveFolder)
        StrPrintf(dir, sizeof dir, "%s/", folder);
    else
        StrPrintf(dir, sizeof dir, "%s", ".\\");
    int stored = 0;
    const int opened = Registry_OpenAppKey();
    if (opened && Registry_AppKeyWasCreated()) {
        // A first run remembers the folder, so that a later change of the environment keeps it.
        Registry_SetAppKeyCreated(1);
        // Only a folder named by the environment is remembered. The fallback ".\" is not, so a
        // later start can still pick up a proper data folder.
        if (haveFolder && Registry_WriteSavePath(dir)) {
            stored = 1;
            const uint32_t zero = 0;
            Host_RegSetValue(Registry_GetAppKey(), "DisplayAdapter", kRegDword, &zero, sizeof zero);
        }
    }
    const size_t len = std::strlen(dir);
    if (len > 0 && dir[len - 1] != '\\' && dir[len - 1] != '/') StrAppend("\\", dir);
    // A path that does not fit is not cut short, as a truncated path would name another folder;
    // the buffer stays as the caller left it.
    if (!buffer || size <= 0 || StrLength(dir) >= size) {
        AssertFailed("Source\\SavingLoading", __LINE__, nullptr,
                     "Assert(StringLength( buf ) < PathBufSize) failed");
        return stored;
    }
    std::memcpy(buffer, dir, std::strlen(dir) + 1);
    return stored;
}

// Called before each save, so a folder deleted during play is made again. On failure the reason is
// in errno, put back after the log lines.
int SaveDirectory_Create() {
    const std::string dir = SaveDirectory();
    char mapped[kSavePathSize];
    // Stands for the case where the path cannot be mapped, as MakeFolders then never runs to set a
    // reason.
    int error = ENAMETOOLONG;
    if (FileIO_MapPath(dir.c_str(), mapped, sizeof mapped) && MakeFolders(mapped, &error)) return 1;
    DebugLog("Failed to create directory |%s|", dir.c_str());
    DebugLog("\tReason %d: %s", error, std::strerror(error));
    errno = error;
    return 0;
}

char* GetSaveGamePath(char* buffer, int size) {
    if (!buffer || size <= 0) return buffer;
    // Room for two characters per character of the logical name, plus the terminator.
    char hex[kSaveLogicalNameMax * 2 + 1];
    HexEncodeName(kProgressLogicalName, hex);
    StrPrintf(buffer, size, "%s%s.dat", SaveDirectory().c_str(), hex);
    return buffer;
}

// Replaces the whole file or returns 0. Null data is accepted only with a size of 0. The folder
// must exist already, so callers run SaveDirectory_Create first.
int WriteFileReplacing(const char* path, const void* data, uint32_t size, unsigned mode) {
    char mapped[kSavePathSize];
    if (!path || (size && !data) || !FileIO_MapPath(path, mapped, sizeof mapped)) return 0;
    if (Host_ReplaceFile(mapped, data, size, mode)) return 1;
    // Taken before the log call, which may overwrite errno, and restored after it, because callers
    // report the reason from errno.
    const int error = errno;
    DebugLog("File |%s| could not be written: %s", path, std::strerror(error));
    errno = error;
    return 0;
}

// Checks the length alone; the words inside are not looked at.
int SettingsDat_IsValid() {
    const std::string path = SaveDirectory() + "settings.dat";
    return FileSizeOf(path.c_str()) == long(kSettingsDatSize) ? 1 : 0;
}

// Belongs before SettingsDat_Read, which accepts a file of the wrong length and fills the gaps
// with defaults. A missing file passes silently, and a restored one is only logged, since the
// player then loses little.
void SettingsDat_Recover() {
    const std::string path = SaveDirectory() + "settings.dat";
    char mapped[kSavePathSize];
    if (!FileIO_MapPath(path.c_str(), mapped, sizeof mapped)) return;
    std::vector<uint8_t> bytes;
    std::string kept;
    const HostReadOutcome outcome = Host_ReadChecked(
        mapped, kSettingsDatSize, [](const std::vector<uint8_t>& b) { return b.size() == kSettingsDatSize; },
        &bytes, nullptr, &kept);
    if (outcome == HostReadOutcome::kRestored) {
        DebugLog("Settings file |%s| is not %d bytes long: kept as |%s|, the previous settings restored",
                 path.c_str(), int(kSettingsDatSize), kept.c_str());
    } else if (outcome == HostReadOutcome::kRefused) {
        DebugLog("Settings file |%s| is %d bytes long, not %d: kept as |%s|", path.c_str(), int(bytes.size()),
                 int(kSettingsDatSize), kept.c_str());
        PlayerNotice_Add(
            std::string("Your settings file was damaged, so the display settings start afresh. The "
                        "damaged file was kept as ") +
            kept + ".");
    }
}

int SettingsDat_Write() {
    if (!SaveDirectory_Create()) {
        SaveFiles_ReportWriteFailure((SaveDirectory() + "settings.dat").c_str(), errno);
        return 0;
    }
    const GameSettingsBlock& s = GameSettings;
    // The order is the file's layout and must match the indexes in SettingsDat_Read. The leading 4
    // is below the 6 that the reader asks for before it takes the eleventh word.
    const int32_t words[11] = {4,
                               s.postProcessing,
                               s.displayMode,
                               s.backBufferWidth,
                               s.backBufferHeight,
                               s.reservedA,
                               s.environmentMapMode,
                               s.languageIndex,
                               s.reservedB,
                               s.ignoreInputWhenInactive,
                               gSettingsReservedC};
    // Eleven words of four bytes fill 44 bytes, so kSettingsDatSize must not be smaller than that.
    uint8_t bytes[kSettingsDatSize];
    for (int i = 0; i < 11; ++i) PutSaveLe32(bytes + 4 * i, words[i]);
    const std::string path = SaveDirectory() + "settings.dat";
    if (WriteFileReplacing(path.c_str(), bytes, sizeof bytes)) return 1;
    SaveFiles_ReportWriteFailure(path.c_str(), errno);
    return 0;
}

int SettingsDat_Read() {
    const std::string path = SaveDirectory() + "settings.dat";
    // A missing file is created from the current GameSettings first; the read fails only if that
    // cannot be done.
    if (FileSizeOf(path.c_str()) < 0 && !SettingsDat_Write()) return 0;
    // The reader's defaults.
    int32_t words[11] = {0, 0, 0, 640, 480, 0, 0, -1, 0, 1, 0};
    bool haveReservedC = false;
    if (FILE* f = FileIO_OpenMapped(path.c_str(), "rb")) {
        uint8_t bytes[kSettingsDatSize] = {};
        const size_t got = std::fread(bytes, 1, sizeof bytes, f);
        std::fclose(f);
        const size_t wordsRead = got / 4;
        // Only complete words count, and the rest keep their defaults. A file of 18 bytes gives 4
        // words: the width comes from the file, the height stays 480.
        for (size_t i = 0; i < 10 && i < wordsRead; ++i) words[i] = GetSaveLe32(bytes + 4 * i);
        if (words[0] >= 6 && wordsRead >= 11) {
            words[10] = GetSaveLe32(bytes + 40);
            haveReservedC = true;
        }
    }
    GameSettingsBlock& s = GameSettings;
    s.postProcessing = words[1];
    s.displayMode = words[2];
    s.backBufferWidth = words[3];
    s.backBufferHeight = words[4];
    s.reservedA = words[5];
    s.environmentMapMode = words[6];
    s.languageIndex = words[7];
    s.reservedB = words[8];
    s.ignoreInputWhenInactive = words[9];
    if (haveReservedC) gSettingsReservedC = words[10];
    // A language outside the slots that exist is not taken.
    if (s.languageIndex >= 0 && s.languageIndex < kLanguageSlots) gLanguageIndex = s.languageIndex;
    return 1;
}

// Stores the block as it stands. Options changed in the sound manager or the menus reach the file
// only if SaveGame_StoreOptions ran before.
int SaveGame_Write() {
    char path[kSavePathSize];
    GetSaveGamePath(path, sizeof path);
    if (!SaveDirectory_Create()) {
        SaveFiles_ReportWriteFailure(path, errno);
        return 0;
    }
    DebugLog("Save File |%s|", path);
    if (!WriteFileReplacing(path, SaveBlock_Data(), kSaveBlockSize)) {
        const int error = errno;
        DebugLog("Save File |%s| Failed to Open", path);
        SaveFiles_ReportWriteFailure(path, error);
        return 0;
    }
    // Reached only after the progress file is in place. The results of the two writes that follow
    // are not checked, so a failure there still counts as a saved game.
    gSaveDirty = 0;
    SettingsIni_Write();
    CloudSave_Write();
    return 1;
}

// Returns 0 when there is no file or it cannot be read, and 1 otherwise, even for a refused file.
// The block is overwritten only by an image that passed the checks.
int SaveGame_Read() {
    char path[kSavePathSize];
    GetSaveGamePath(path, sizeof path);
    char mapped[kSavePathSize];
    if (!FileIO_MapPath(path, mapped, sizeof mapped)) return 0;
    // The first fault found: the player's file's (its previous generation is checked after it).
    const char* fault = nullptr;
    // May run twice, on the player's file and then on the earlier save. The size tests come first
    // so that SaveImageAcceptable only sees an image of full length.
    auto accept = [&fault](const std::vector<uint8_t>& image) {
        const char* f = image.size() < kSaveBlockSize   ? "shorter than the progress block"
                        : image.size() > kSaveBlockSize ? "longer than the progress block"
                        : !GameLayers()->SaveImageAcceptable(image.data())
                            ? "not a progress block of this game"
                            : nullptr;
        if (!fault) fault = f;
        return f == nullptr;
    };
    std::vector<uint8_t> image;
    int error = 0;
    std::string kept;
    const HostReadOutcome outcome = Host_ReadChecked(mapped, kSaveBlockSize, accept, &image, &error, &kept);
    switch (outcome) {
    case HostReadOutcome::kMissing:
        return 0;
    case HostReadOutcome::kUnreadable:
        DebugLog("Save File |%s| cannot be read: %s", path, std::strerror(error));
        PlayerNotice_Add(std::string("Your progress file ") + mapped + " cannot be read (" +
                         std::strerror(error) +
                         "). Until it can, the game starts without your high scores and options. Check the "
                         "file's permissions.");
        return 0;
    case HostReadOutcome::kRefused:
        // The player's file is kept aside, so that the next save does not replace it.
        DebugLog("Save File |%s| is %s (%d bytes expected): not read, kept as |%s|", path, fault,
                 int(kSaveBlockSize), kept.c_str());
        PlayerNotice_Add(std::string("Your progress file was damaged (") + fault +
                         ") and no earlier save of it could be read, so your high scores and options start "
                         "afresh. The damaged file was kept as " +
                         kept + ".");
        // The block keeps what it held before, and the cloud save is not read on this path.
        return 1;
    case HostReadOutcome::kRestored:
        DebugLog("Save File |%s| is %s (%d bytes expected): not read, kept as |%s|; the previous save was "
                 "restored",
                 path, fault, int(kSaveBlockSize), kept.c_str());
        PlayerNotice_Add(std::string("Your progress file was damaged (") + fault +
                         "); the save before it was restored. The damaged file was kept as " + kept + ".");
        break;
    case HostReadOutcome::kWhole:
        break;
    }
    // The accepted image is exactly kSaveBlockSize bytes long, so the copy fills the whole block.
    std::memcpy(SaveBlock_Data(), image.data(), kSaveBlockSize);
    CloudSave_Read();
    return 1;
}

// Writes six bytes of the block unchanged, as they stand at kSaveSettingsIni, so it must run after
// the block is up to date.
int SettingsIni_Write() {
    const std::string path = SaveDirectory() + "Settings.ini";
    return WriteFileReplacing(path.c_str(), SaveBlock_Data() + kSaveSettingsIni, 6);
}

// The account is cleared in the block before the save, so that the file no longer holds it at the
// next start. The menus' button is updated last, once the logged-out state is in place.
void LogOut() {
    GameLayers()->OnlineLogOut();
    if (gApp) gApp->PlayerData_ClearUserID();
    PutSaveLe32(SaveBlock_Data() + kSaveAccount, 0);
    SaveGame_StoreOptions();
    SaveGame_Write();
    GameLayers()->MenusUpdateLoginButton();
}

// Updates the block in memory only; a SaveGame_Write must follow to keep the values. Without a
// sound manager the volume bytes stay as they were.
void SaveGame_StoreOptions() {
    uint8_t* block = SaveBlock_Data();
    if (gApp && gApp->mSoundManager) {
        const uint32_t* v = gApp->mSoundManager->mVolumes; // ambient, effects, music
        // The block has one byte per volume, so only the low 8 bits are kept: 255 is the largest
        // value that survives, and 256 would become 0.
        block[kSaveVolumeEffects] = uint8_t(v[1]);
        block[kSaveVolumeMusic] = uint8_t(v[2]);
        block[kSaveVolumeAmbient] = uint8_t(v[0]);
    }
    GameLayers()->MenusBrightness(&block[kSaveRoomBrightness], &block[kSaveBulbBrightness]);
}
