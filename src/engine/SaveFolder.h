#pragma once

#include <cstddef>
#include <cstdint>

// Where the save files live and how they are named. The save folder is kept in the registry key
// "Software\Silverdrome\Silverdrome" (value "SavePath"); every save file is addressed by a
// logical name ("save.dat") and lives in the save folder as that name hex-encoded plus ".dat".

constexpr int kSaveLogicalNameMax = 255; // characters of the current logical name
constexpr int kSavePathMax = 1023;       // characters of the current save-file path

struct HostRegKey;

// The registry key of the application.
int Registry_OpenAppKey();
// The open key (null before Registry_OpenAppKey), for the other values kept under it.
HostRegKey* Registry_GetAppKey();
void Registry_CloseAppKey();
// Nonzero when Registry_OpenAppKey created the key in this run.
int Registry_AppKeyWasCreated();
void Registry_SetAppKeyCreated(int created);
// Reads "SavePath" into buffer (size bytes, cleared first). With a null buffer, a buffer of the
// value's size is drawn from the current heap. Returns the buffer, or null on failure.
char* Registry_ReadSavePath(char* buffer, uint32_t size);
int Registry_WriteSavePath(const char* text);

// Two uppercase hex digits per byte of the first 255 bytes of name, then a zero; destination
// holds at least 511 bytes. Returns destination.
char* HexEncodeName(const char* name, char* destination);

// Selects the current save file by its logical name. Returns 1.
int SetSavePath(const char* logicalName);
// The current save-file path (1,024 bytes) and logical name (256 bytes). Callers that touch
// another save file keep a copy of either and restore it afterwards.
char* GetSaveFilePath();
const char* GetSaveLogicalName();

// Replaces the last three characters of path with the first three of extension ("bac", "dat").
void SetPathExtension(char* path, const char* extension);
// While set, save writers write the "bac" variant of their file.
extern int gSaveBackupFlag;

int ReadSaveFile(void* buffer, uint32_t n);
// Replaces the current save file with the bytes; 1, or 0 (errno set) when it could not be written.
int WriteSaveFile(const void* buffer, uint32_t n);
int ReadSaveFileOrBackup(void* buffer, uint32_t n);

// The save folder provider (the platform's GetSaveDirectory): writes the save folder with its
// trailing separator into buffer and returns it. Until the platform installs its own, the folder
// is "SavePath" of the registry with a "\" added, or the working folder when there is none.
using SaveDirectoryFn = char* (*)(char* buffer, int size);
void SaveFolder_SetDirectoryFn(SaveDirectoryFn fn);
