#pragma once

#include "engine/CObject.h"

#include <cstdint>

// The engine's line-oriented text format: key lines ("Key = value"), "//" comments, and named
// blocks of comma-separated rows that open with "Table = Name" and close with "TableEnd = Name".
// The reader never modifies the text: it keeps positions into it and copies lines and tokens
// into bounded buffers.

// Loads a text resource (rsid nonzero, or a null path) or a whole file into one new buffer of
// size + 1 bytes from the low end of the current heap, terminated with a zero.
bool LoadTextResourceOrFile(uint32_t rsid, const char* path, char** out);

// Reads the next token from position: blanks and tabs skipped, then characters up to one of the
// delimiters (a null set accepts every character) or the line end, at most 511 of them (one more
// fails). A delimiter ends the token; the line end ends it only when lineEndEnds or flag is set,
// else the read fails. next is the character after the terminator (the terminating zero itself
// at the text's end); trailing blanks and tabs are cut. out holds 512 bytes.
bool ReadDelimitedToken(const char* delimiters, const char* position, char* out, const char** next,
                        int lineEndEnds, int flag);

// The owner of a loaded text and a cursor into it; reads the text line by line.
class FileBuffer : public CObject {
public:
    FileBuffer() = default;
    ~FileBuffer() override;
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    const char* GetClassName() const override { return "FileBuffer"; }
    int GetClassId() const override { return 42; }

    // Frees any previous text, then loads the resource (rsid nonzero) or the file at path.
    bool Load(uint32_t rsid, const char* path);
    // Frees the text (into the current heap).
    void FreeText();

    // Copies the next line from *cursor into out (see the format rules); lineStart (may be null)
    // receives the line's first character.
    bool ReadLine(const char** cursor, char* out, int bufSize, const char** lineStart) const;
    // True when a letter or digit stands before the end of the line, a "//" comment (when
    // comments are stripped) or the delimiter (when splitting).
    bool LineHasValue(const char* position) const;
    // Line searches from the cursor; on a match the cursor is at the start of the line.
    bool FindKey(const char* key, const char* delimiters, int flag);
    bool FindNamedLine(const char* key, const char* name);

    int mStripComments = 0;
    int mQuoteAware = 1;
    int mSplitAtDelimiter = 0;
    char mDelimiter = 0;
    const char* mCursor = nullptr;
    char* mText = nullptr;
};

// Error codes of the settings reader (0 is success).
enum SettingsError : int {
    kSettingsOk = 0,
    kSettingsNoKey = 1,
    kSettingsNoValue = 2,
    kSettingsBadType = 3,
    kSettingsNoTable = 5,
    kSettingsNoTableEnd = 6,
    kSettingsTableNotOpen = 7,
    kSettingsNoMoreRows = 8,
    kSettingsNoMoreLines = 9,
    kSettingsLineHasNoValue = 10,
    kSettingsNoTypeSearch = 11,
    kSettingsNameNotBuilt = 12,
};

// Value types of CSettingsFile::ReadValue.
enum SettingsValueType : int {
    kSettingsInt = 1,
    kSettingsFloat = 2,
    kSettingsBool = 3,
    kSettingsInt64 = 6,
};

class CSettingsFile : public CObject {
public:
    CSettingsFile();
    ~CSettingsFile() override;
    CSettingsFile(const CSettingsFile&) = delete;
    CSettingsFile& operator=(const CSettingsFile&) = delete;

    const char* GetClassName() const override { return "CSettingsFile"; }
    int GetClassId() const override { return 42; }

    bool Open(const char* path, uint32_t rsid);
    // Opens a copy of a text held in memory (size bytes), as Open opens a text resource.
    bool OpenText(const void* text, uint32_t size);
    int GetInt(const char* key, int* error);

    bool OpenTable(const char* name, int* error);
    int GetTableRowCount(int* error);
    int ReadNextRow(float* out, int* error);
    const char* NextRow(int* error);

    bool ReadValue(int type, int* error, void* out);
    int ReadInt(int* error);
    int64_t ReadInt64(int* error);
    float ReadFloat(int* error);
    bool ReadBool(int* error);
    void ReadString(char* out, int* error, int maxLen);
    int ReadStrings(int* error, int count, int maxLen, char** buffers, int store, int* longest, int wantNext,
                    const char** next);
    bool RowHasMoreValues() const;
    // Moves the read position to the end of its line: the next NextRow starts at the next row.
    void SkipToLineEnd();

    const char* FindFirstTableOfType(const char* type, int* error);
    const char* FindNextTableOfType(int* error);

    FileBuffer* GetFileBuffer() const { return mBuffer; }

private:
    const char* NextTableRow(int* error);
    bool FindTableDeclaration(const char* type);

    char mTableName[512] = {};
    FileBuffer* mBuffer = nullptr;
    const char* mTableStart = nullptr;
    const char* mTableEnd = nullptr;
    int mTableOpen = 0;
    const char* mTableRow = nullptr;
    const char* mReadPos = nullptr;
    char mTableType[512] = {};
    const char* mTypeSearchPos = nullptr;
    int mTableCount = 0;
    const char* mTextStart = nullptr;

public:
    // The number of tables of the searched type, set by FindFirstTableOfType.
    int GetTableCount() const { return mTableCount; }
};

// Splits "type:name" at the first ":" into two buffers of at most 98 characters each (99 bytes);
// the name ends at the zero, "," or "//".
void SplitTableName(const char* fullName, char* type, char* name);
