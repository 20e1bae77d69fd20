#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The engine's file layer: stdio streams for game files, a blocking read that runs on a worker
// while the main thread keeps input, audio and timing alive, a small queue of pending
// operations that every waiting file call first drains, whole-file loading of text files, and a
// table of raw file handles behind 16-bit ids for the save files.
//
// Paths are written as the game writes them ("PC11\Resource\x.rez"): this layer alone turns "\"
// into "/" and, when the exact name is missing, matches each path component without regard to
// case. Results are 1 for success and 0 for failure unless said otherwise.

// ---- Streams ----
int FileOpen(const char* path, FILE** out, int write);
int FileClose(FILE* stream);
int FileSeek(FILE* stream, uint32_t offset);
int FileWrite(FILE* stream, const void* buffer, uint32_t n, uint32_t* written);
int FileRead(FILE* stream, void* buffer, uint32_t n);
int FileGetSize(FILE* stream, uint32_t* size);
int FileExists(const char* path);

// Loads a whole file into a new zero-terminated buffer from the low end of the current heap and
// remembers it as the current text file (for parse-error reports).
int LoadTextFile(const char* path, char** out);
// Frees a buffer of LoadTextFile into the current heap and clears the pointer.
int FreeTextFile(char** buffer);

// The current text file: path and buffer of the last successful LoadTextFile (buffer null once
// it was freed). size is the byte count without the closing zero.
struct CurrentTextFile {
    const char* path;
    const char* buffer;
    uint32_t size;
};
CurrentTextFile FileIO_GetCurrentTextFile();

// Maps a path as the game writes it onto the file system: "\" becomes "/", and each component
// whose exact name is missing is matched without regard to case. A component that matches
// nothing is kept as written (so a file can be created). Returns 0 when out is too small.
int FileIO_MapPath(const char* path, char* out, size_t outSize);
// fopen through FileIO_MapPath, without waiting for pending operations.
FILE* FileIO_OpenMapped(const char* path, const char* mode);

// ---- Pending operations ----
struct AsyncIORecord;
using AsyncIOCallback = int (*)(AsyncIORecord* record);

struct AsyncIORecord {
    FILE* source;
    void* destination;
    uint32_t position;
    uint32_t count;
    uint8_t status[4]; // [0] read failed or came short, [1] done
    AsyncIORecord* next;
    AsyncIOCallback callback;
    void* user;
};

constexpr int kAsyncIORecordCount = 32;

int AsyncIO_InitPool();
// Waits for what is pending and frees the pool (the application does this when it ends).
int AsyncIO_FreePool();
int AsyncIO_Queue(FILE* source, void* destination, uint32_t position, uint32_t count,
                  AsyncIOCallback callback, void* user);
int AsyncIO_Service();
int WaitPendingIO();
// Number of records on the pending list.
int AsyncIO_PendingCount();

// ---- The wait step ----
// What the waits call of the subsystems above: input polling, the store overlay's pause, audio
// services and frame timing. Until the platform installs its own, every hook does nothing and
// succeeds.
struct FileWaitHooks {
    int (*overlayPaused)();      // nonzero while the store overlay has paused the game
    void (*raisePauseRequest)(); // called in place of polling while paused
    int (*inputPoll)();          // 0 fails the step
    int (*audioUpdate)();        // 0 fails the step
    int (*audioUpdateStreams)(); // 0 fails the step
    void (*updateFrameTiming)();
};
// Installs hooks; null members keep their defaults. A null table restores every default.
void FileIO_SetWaitHooks(const FileWaitHooks* hooks);
// One wait step: input (or the pause request), pending operations, audio, frame timing.
int FileIO_WaitStep();

// ---- File-id table (save files) ----
using SysFileHandle = int; // a file descriptor; kSysFileNoHandle when absent
constexpr SysFileHandle kSysFileNoHandle = -1;
constexpr int kSysFileMax = 256;

void SysFile_SetStarted(int started);
int SysFile_Open(const char* path, int mode, uint32_t* id);
int SysFile_Close(uint32_t id);
int SysFile_Read(uint32_t id, void* buffer, uint32_t n, uint32_t* read);
int SysFile_Write(uint32_t id, const void* buffer, uint32_t n, uint32_t* written);
int SysFile_GetHandle(uint32_t id, SysFileHandle* out);
int SysFile_FindSlot(uint32_t id, uint16_t* slot);
int SysFile_Count();
// Writes a whole file through the table: the bytes go to a temporary file beside it that
// replaces the old file only when everything was written and closed. 1 on success; 0 leaves the
// old file as it was.
int SysFile_WriteWhole(const char* path, const void* data, uint32_t size);
