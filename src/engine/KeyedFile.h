#pragma once

#include "engine/CSettingsFile.h"

// Keyed CSV files: the enum tables that give resource ids their symbolic names, one text file
// per resource package under "PC11/Resource/Tables/" (such as "GUI_Enums.csv"). Each line pairs
// a NAME with its VALUE ("NAME, 12"); a name line may be followed by an "[Offset]" section of
// named sub-resources (",[Offset],EntryName,3"). Up to 20 files are open at a time in a global
// table of slots. A UTF-8 byte-order mark at the start of a file is skipped.

// Result codes (the lookups of numbers answer the number itself on success).
enum KeyedFileResult : int {
    kKeyedFileOk = 0,
    kKeyedFileNotLoaded = -2,
    kKeyedFileNotFound = -3,
    kKeyedFileNoFile = -4,
    kKeyedFileNoSlot = -5,
    kKeyedFileBadIndex = -6,
};

constexpr int kKeyedFileSlots = 20;
constexpr int kKeyedFileNameMax = 126;

// One open file; allocated with the runtime allocator, not the engine heaps.
struct KeyedFile {
    int mOpen = 0;
    FileBuffer mBuffer;
    char mName[kKeyedFileNameMax + 1] = {};
};

// Opens directory + "\" + fileName into a slot; the slot number, -2 when the file did not load
// (the slot stays counted), -5 when no slot is free.
int KeyedFile_Open(const char* fileName, const char* directory);
// Frees any previous text, stores the name (up to the first "."), loads the file at path.
bool KeyedFile_Load(KeyedFile* record, const char* fileName, const char* path);
// The slot of an open file whose name equals name regardless of case (highest slot first); -4.
int KeyedFile_FindByName(const char* name);
// The VALUE of NAME in the file in the slot; -6, -4 or -3.
int KeyedFile_GetValueById(const char* name, int slot);
int KeyedFile_GetValue(KeyedFile* record, const char* name);
// The VALUE of NAME in a keyed file's whole text (zero-terminated), read as an open file's is; -3.
int KeyedFile_GetValueInText(const char* text, const char* name);
// The NAME of the first line whose VALUE equals value (outName holds outSize bytes); 0, or -3,
// -4, -6 with outName empty.
int KeyedFile_GetNameByValue(int value, int slot, char* outName, int outSize);
int KeyedFile_FindNameByValue(KeyedFile* record, int value, char* outName, int outSize);
// The RSID (VALUE << 16 plus the entry's offset) of entryName in the "[Offset]" section under
// NAME; error 0, or -3 with result 0.
int KeyedFile_ReadOffsetSection(KeyedFile* record, const char* name, const char* entryName, int* error);
// The name of the index-th "[Offset]" entry under the line whose VALUE equals value.
int KeyedFile_FindOffsetName(KeyedFile* record, int value, int index, char* outName, int outSize);
int KeyedFile_GetOffsetNameById(int value, int index, int slot, char* outName, int outSize);
// The same for the open file named by the current keyed-file name (set by the test-mode actor
// menu through KeyedFile_SetCurrentName).
int KeyedFile_GetOffsetNameForCurrent(int value, int index, char* outName, int outSize);
void KeyedFile_SetCurrentName(const char* name);
const char* KeyedFile_GetCurrentName();

// The record in a slot (null when none).
KeyedFile* KeyedFile_GetRecord(int slot);
// Closes one file and empties its slot.
void KeyedFile_CloseSlot(int slot);
// Closes every file, deletes every record and sets the count to 0.
void KeyedFile_CloseAll();
// Destroys a record's buffer text, or only frees its text and marks it closed.
void KeyedFile_Close(KeyedFile* record);
void KeyedFile_FreeText(KeyedFile* record);
