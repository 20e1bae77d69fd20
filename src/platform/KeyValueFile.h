#pragma once

#include <cstdint>
#include <map>
#include <string>

// A small persistent store of named 64-bit integers, kept in the save folder as one run of
// upper-case hexadecimal text: per entry the key's bytes, "00", the value as 16 digits, "00".
// The renderer keeps two: the display settings ("dx11_settings.dat") and the player's data
// ("p.dat").
class KeyValueFile {
public:
    // Keys in ascending order of their bytes compared unsigned (a prefix comes first).
    struct KeyLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Map = std::map<std::string, int64_t, KeyLess>;

    explicit KeyValueFile(const char* fileName) : mFileName(fileName) {}

    // Replaces the entries by the file's (an empty store when the file cannot be read). A damaged
    // file (cut, or not the store's text) is kept aside as "<name>.refused" and the previous save
    // is read in its place; without one, what can be read of the damaged file is taken and the
    // player is told.
    void Load();
    // Writes every entry (keeping the file it replaces as the previous save); 1, or 0 with a log
    // line when the file cannot be written (the old file stays as it was).
    int Save();
    // The text the file holds for the entries.
    static std::string Text(const Map& entries);
    // 0 for a key that is absent.
    int64_t GetValue(const char* key) const;
    // The entry of a key, created (0) when absent; callers assign and then Save.
    int64_t& operator[](const char* key) { return mEntries[key ? key : ""]; }
    // "userID" := the decimal number at the start of text (null removes it); then Save.
    void SetUserID(const char* text);
    // Writes "userID" as decimal text into dst and returns it; 0 and dst untouched when absent.
    int64_t GetUserID(char* dst, int32_t dstSize) const;

    const Map& Entries() const { return mEntries; }
    Map& Entries() { return mEntries; }
    const char* FileName() const { return mFileName; }

private:
    std::string Path() const;
    Map mEntries;
    const char* mFileName;
};

// The folder the stores live in (with its trailing separator). Until the platform's save-folder
// code installs its own, it is the "SavePath" value of the registry with a "\" added, or the
// working folder when there is none.
using KeyValueDirectoryFn = char* (*)(char* buffer, int size);
void KeyValueFile_SetDirectoryFn(KeyValueDirectoryFn fn);

// The player's data in "p.dat" of the current renderer.
void PlayerData_SetUserID(const char* text);
int64_t PlayerData_GetUserID(char* dst, int32_t dstSize);
int64_t PlayerData_GetValue(const char* key);
void PlayerData_SetValue(const char* key, int64_t value);
