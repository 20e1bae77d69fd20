/*
 * Turns a logical save name into a file path and moves the save bytes through that path. The
 * folder comes from a replaceable provider whose default reads the registry, so with the default
 * the application key has to be open before SetSavePath runs; otherwise the path has no folder
 * part. SetSavePath keeps name and path in two static buffers, and the read and write functions
 * work on the path it stored last.
 */
#include "engine/SaveFolder.h"

#include "engine/FileIO.h"
#include "engine/MemManager.h"
#include "host/FileReplace.h"
#include "host/Registry.h"

#include <cstdio>
#include <cstring>
#include <string>

int gSaveBackupFlag = 0;

namespace {

const char kAppKeyPath[] = "Software\\Silverdrome\\Silverdrome";
const char kSavePathValue[] = "SavePath";

HostRegKey* gAppKey = nullptr;
int gAppKeyCreated = 0;

char gLogicalName[kSaveLogicalNameMax + 1];
char gSavePath[kSavePathMax + 1];

char* DefaultSaveDirectory(char* buffer, int size) {
    if (!buffer || size <= 0) return buffer;
    buffer[0] = 0;
    // One byte less is asked for than buffer holds, which leaves room for the separator: with
    // 1,024 bytes the value takes at most 1,022 characters and a zero, and the added "\" and its
    // zero then fit in the last two places.
    if (size < 2 || !Registry_ReadSavePath(buffer, uint32_t(size - 1))) {
        buffer[0] = 0;
        return buffer;
    }
    const size_t len = std::strlen(buffer);
    if (len > 0 && buffer[len - 1] != '\\' && buffer[len - 1] != '/') {
        buffer[len] = '\\';
        buffer[len + 1] = 0;
    }
    return buffer;
}

SaveDirectoryFn gDirectoryFn = DefaultSaveDirectory;

} // namespace

int Registry_OpenAppKey() {
    // An open key is kept, so a second call cannot overwrite the created flag of the first.
    if (gAppKey) return 1;
    int created = 0;
    if (!Host_RegCreateKey(kAppKeyPath, &gAppKey, &created)) return 0;
    gAppKeyCreated = created;
    return 1;
}

void Registry_CloseAppKey() {
    if (gAppKey) Host_RegCloseKey(gAppKey);
    gAppKey = nullptr;
}

HostRegKey* Registry_GetAppKey() {
    return gAppKey;
}

int Registry_AppKeyWasCreated() {
    return gAppKeyCreated;
}

void Registry_SetAppKeyCreated(int created) {
    gAppKeyCreated = created;
}

char* Registry_ReadSavePath(char* buffer, uint32_t size) {
    if (!gAppKey) return nullptr;
    uint32_t type = kRegNone;
    if (buffer) {
        std::memset(buffer, 0, size);
        uint32_t got = size;
        if (!Host_RegQueryValue(gAppKey, kSavePathValue, &type, buffer, &got) || type != kRegString) {
            if (size) buffer[0] = 0;
            return nullptr;
        }
        // Ends the text even when the value fills the buffer without a zero of its own.
        if (size) buffer[size - 1] = 0;
        return buffer;
    }

    uint32_t needed = 0;
    if (!Host_RegQueryValue(gAppKey, kSavePathValue, &type, nullptr, &needed) || type != kRegString)
        return nullptr;
    void* block = nullptr;
    // The extra byte stays zero and ends the text. The block passes to the caller; when the second
    // query fails it is freed here.
    if (!MemManager_Alloc(&block, size_t(needed) + 1) || !block) return nullptr;
    char* text = static_cast<char*>(block);
    std::memset(text, 0, size_t(needed) + 1);
    uint32_t got = needed;
    if (!Host_RegQueryValue(gAppKey, kSavePathValue, &type, text, &got) || type != kRegString) {
        MemManager_Free(text, 0);
        return nullptr;
    }
    return text;
}

int Registry_WriteSavePath(const char* text) {
    if (!gAppKey) return 0;
    // The stored size counts the terminating zero; a null text stores a value of 0 bytes.
    const uint32_t size = text ? uint32_t(std::strlen(text) + 1) : 0;
    return Host_RegSetValue(gAppKey, kSavePathValue, kRegString, text, size);
}

char* HexEncodeName(const char* name, char* destination) {
    static const char kHex[] = "0123456789ABCDEF";
    char* out = destination;
    if (name)
        for (int i = 0; i < kSaveLogicalNameMax && name[i]; ++i) {
            const uint8_t b = uint8_t(name[i]);
            *out++ = kHex[b >> 4];
            *out++ = kHex[b & 15];
        }
    *out = 0;
    return destination;
}

int SetSavePath(const char* logicalName) {
    // The name may be the current one itself (a caller restoring it).
    char name[kSaveLogicalNameMax + 1];
    std::snprintf(name, sizeof name, "%s", logicalName ? logicalName : "");
    std::memcpy(gLogicalName, name, sizeof name);

    char hex[kSaveLogicalNameMax * 2 + 1];
    HexEncodeName(gLogicalName, hex);
    char folder[1024];
    // A provider that writes nothing leaves an empty folder, and the path is then just the hex
    // name and ".dat": "save.dat" gives "736176652E646174.dat".
    folder[0] = 0;
    gDirectoryFn(folder, sizeof folder);
    folder[sizeof folder - 1] = 0;
    // Cut to the path's size like the formatted original.
    const std::string path = std::string(folder) + hex + ".dat";
    const size_t len = path.size() < sizeof gSavePath - 1 ? path.size() : sizeof gSavePath - 1;
    std::memcpy(gSavePath, path.data(), len);
    gSavePath[len] = 0;
    return 1;
}

char* GetSaveFilePath() {
    return gSavePath;
}

const char* GetSaveLogicalName() {
    return gLogicalName;
}

void SetPathExtension(char* path, const char* extension) {
    if (!path || !extension) return;
    const size_t len = std::strlen(path);
    // "x.dat" with "bac" becomes "x.bac". The length stays the same, so the path needs no spare
    // room; a path of under three characters is left alone.
    if (len < 3) return;
    for (size_t i = 0; i < 3 && extension[i]; ++i) path[len - 3 + i] = extension[i];
}

int ReadSaveFile(void* buffer, uint32_t n) {
    FILE* f = FileIO_OpenMapped(gSavePath, "rb");
    if (!f) return 0;
    if (buffer && n) std::fread(buffer, 1, n, f);
    std::fclose(f);
    return 1;
}

int WriteSaveFile(const void* buffer, uint32_t n) {
    // Written beside the old save and renamed over it: a crash while saving keeps the old one.
    char mapped[2048];
    // A null buffer is accepted only together with n 0.
    if ((n && !buffer) || !FileIO_MapPath(gSavePath, mapped, sizeof mapped)) return 0;
    return Host_ReplaceFile(mapped, buffer, n);
}

int ReadSaveFileOrBackup(void* buffer, uint32_t n) {
    return ReadSaveFile(buffer, n);
}

void SaveFolder_SetDirectoryFn(SaveDirectoryFn fn) {
    gDirectoryFn = fn ? fn : DefaultSaveDirectory;
}
