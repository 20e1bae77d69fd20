/*
 * Reads keyed values and tables from a settings text held whole in memory with a terminating zero.
 * FileBuffer owns the text, copies lines out with comments stripped and searches for keys;
 * CSettingsFile keeps pointers into the same text for the open table, the next row, the next value
 * and the search by type. Those pointers die when the text is replaced, so opening clears them
 * first. Searches share the buffer's cursor, so each public search sets it before starting.
 * OpenTable must succeed before rows are read, and FindFirstTableOfType before
 * FindNextTableOfType.
 */
#include "engine/CSettingsFile.h"

#include "engine/FileIO.h"
#include "engine/MemManager.h"
#include "engine/ResourceArchive.h"
#include "engine/Str.h"

#include <cstring>

namespace {

constexpr int kLineBuf = 512;      // line copies of the searches and the row readers
constexpr int kValueLineBuf = 511; // the rest of a line read for a string value or after "="
constexpr int kTokenMax = 511;
constexpr int kMaxPath = 259;

bool IsLineEnd(char c) {
    return c == 0 || c == '\r' || c == '\n';
}
bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}
bool IsAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Allocates n bytes from the low end of the current heap.
void* AllocLowEnd(size_t n) {
    MemHeap* heap = MemManager_GetCurrentHeap();
    if (heap == nullptr) return nullptr;
    // The heap's mode is changed for this one allocation and put back whether or not it succeeds,
    // so other users of the heap see no difference.
    uint32_t mode = heap->allocMode;
    heap->allocMode = kMemAllocLow;
    void* p = nullptr;
    int ok = MemManager_Alloc(&p, n);
    heap->allocMode = mode;
    return ok ? p : nullptr;
}

// A character other than blank, tab and "," before the end of the line (or its comment).
bool LineHasContent(const char* line) {
    for (const char* p = line; *p != 0; ++p) {
        if (p[0] == '/' && p[1] == '/') return false;
        if (*p != ' ' && *p != '\t' && *p != ',') return true;
    }
    return false;
}

// The line starts (after blank space) with the key exactly.
const char* MatchKeyword(const char* line, const char* key) {
    const char* p = line;
    while (IsSpaceOrTab(*p)) ++p;
    size_t n = std::strlen(key);
    // This is a case-sensitive prefix test only: key Table also matches TableEnd and returns a
    // pointer to End. Callers reject that by requiring "=" next.
    if (std::strncmp(p, key, n) != 0) return nullptr;
    return p + n;
}

// Optional blank space, then the delimiter; returns the character after it.
const char* SkipToDelimiter(const char* p, char delimiter) {
    while (IsSpaceOrTab(*p)) ++p;
    return *p == delimiter ? p + 1 : nullptr;
}

// Splits a line into the token before "=" and the token after it up to a delimiter; both must
// be present.
bool SplitKeyValue(const char* line, const char* delimiters, char* key, char* value, const char** next) {
    const char* afterEquals = nullptr;
    // With delimiter ":", the line "Table = Weapon:Pistol" gives key Table, value Weapon and next
    // at Pistol. Both reads refuse a line end, so a line lacking "=" or ":" fails.
    if (!ReadDelimitedToken("=", line, key, &afterEquals, 0, 0)) return false;
    return ReadDelimitedToken(delimiters, afterEquals, value, next, 0, 0);
}

// Parses a boolean word: its letters compared with TRUE and FALSE regardless of case.
bool ParseBool(const char* text, int* out) {
    char letters[8];
    int n = 0;
    const char* p = text;
    while (IsSpaceOrTab(*p)) ++p;
    for (; *p != 0; ++p) {
        if (p[0] == '/' && p[1] == '/') break;
        // A blank after the first letter ends the word, so "true north" reads as TRUE. Characters
        // other than letters are passed over, so "true;" does too.
        if (n > 0 && IsSpaceOrTab(*p)) break;
        char c = *p;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c >= 'A' && c <= 'Z') {
            // FALSE has five letters, so a seventh letter can only mean no match; the limit also
            // leaves room for the terminator.
            if (n >= 6) return false;
            letters[n++] = c;
        }
    }
    letters[n] = 0;
    if (std::strcmp(letters, "TRUE") == 0) {
        *out = 1;
        return true;
    }
    if (std::strcmp(letters, "FALSE") == 0) {
        *out = 0;
        return true;
    }
    return false;
}

void SetError(int* error, int code) {
    if (error != nullptr) *error = code;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

bool LoadTextResourceOrFile(uint32_t rsid, const char* path, char** out) {
    if (out == nullptr) return false;
    // A nonzero rsid wins over the path; the path is used only when rsid is 0.
    if (rsid != 0 || path == nullptr) {
        // Text resources are read through the resource layer.
        ResourceRecord* record = nullptr;
        if (!LookupResource(static_cast<RSID>(rsid), &record) || record == nullptr || record->data == nullptr)
            return false;
        const void* data = record->data;
        uint32_t size = record->unpackedSize;
        // The caller gets its own copy and must release it with MemManager_Free. The extra byte
        // holds the terminating zero that the line scanners stop at.
        char* text = static_cast<char*>(AllocLowEnd(size + 1u));
        if (text == nullptr) return false;
        std::memcpy(text, data, size);
        text[size] = 0;
        *out = text;
        return true;
    }
    if (std::strlen(path) > static_cast<size_t>(kMaxPath)) return false;
    FILE* stream = nullptr;
    // A failed open is tried once more before giving up.
    if (!FileOpen(path, &stream, 0) && !FileOpen(path, &stream, 0)) return false;
    uint32_t size = 0;
    if (!FileGetSize(stream, &size)) {
        FileClose(stream);
        return false;
    }
    char* text = static_cast<char*>(AllocLowEnd(static_cast<size_t>(size) + 1u));
    if (text == nullptr) {
        FileClose(stream);
        return false;
    }
    if (!WaitPendingIO() || !FileRead(stream, text, size)) {
        FileClose(stream);
        // From here on a failure has both the stream and the text to release.
        MemManager_Free(text, 0);
        return false;
    }
    FileClose(stream);
    text[size] = 0;
    *out = text;
    return true;
}

// Takes the text up to a delimiter and trims blanks and tabs at both ends: " 12 , 7" with ","
// gives "12" and next at " 7". The token is built locally and copied only when complete, so a
// failure leaves out empty. As a token can hold 511 characters, out needs up to 512 bytes.
bool ReadDelimitedToken(const char* delimiters, const char* position, char* out, const char** next,
                        int lineEndEnds, int flag) {
    if (out != nullptr) out[0] = 0;
    if (position == nullptr) return false;
    const char* p = position;
    while (IsSpaceOrTab(*p)) ++p;
    char token[kTokenMax + 1];
    int n = 0;
    for (;;) {
        char c = *p;
        // This test must precede strchr, which also finds the terminating zero of its string and
        // would take the end of the text for a delimiter.
        if (IsLineEnd(c)) {
            if (!lineEndEnds && !flag) return false;
            break;
        }
        if (delimiters != nullptr && std::strchr(delimiters, c) != nullptr) break;
        if (n >= kTokenMax) return false;
        token[n++] = c;
        ++p;
    }
    while (n > 0 && IsSpaceOrTab(token[n - 1])) --n;
    token[n] = 0;
    if (out != nullptr) std::memcpy(out, token, static_cast<size_t>(n) + 1);
    // The end of the text is not stepped over. After a CR LF line, next points at the LF.
    if (next != nullptr) *next = (*p == 0) ? p : p + 1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// FileBuffer
// ---------------------------------------------------------------------------------------------

FileBuffer::~FileBuffer() {
    FreeText();
}

void FileBuffer::FreeText() {
    // The cursor points into this block, so both pointers are cleared together.
    if (mText != nullptr) MemManager_Free(mText, 0);
    mText = nullptr;
    mCursor = nullptr;
}

bool FileBuffer::Load(uint32_t rsid, const char* path) {
    // The old text is released first, so a failed load leaves the buffer empty rather than with
    // its former content.
    FreeText();
    if (rsid == 0 && (path == nullptr || path[0] == 0)) return false;
    char* text = nullptr;
    if (!LoadTextResourceOrFile(rsid, path, &text)) return false;
    mText = text;
    mCursor = text;
    return true;
}

// Copies the next line that is not empty. Line ends are skipped before the line and the cursor is
// left on the one after it, so the LF of a CR LF pair disappears on the next call.
bool FileBuffer::ReadLine(const char** cursor, char* out, int bufSize, const char** lineStart) const {
    if (out != nullptr && bufSize > 0) out[0] = 0;
    if (cursor == nullptr || *cursor == nullptr || out == nullptr || bufSize < 2) return false;
    const char* p = *cursor;
    while (*p == '\r' || *p == '\n') ++p;
    if (lineStart != nullptr) *lineStart = p;
    if (*p == 0) {
        *cursor = p;
        return false;
    }
    int n = 0;
    while (!IsLineEnd(p[n])) {
        // A line may hold bufSize - 2 characters, 510 for a 512 byte buffer. On a longer line the
        // cursor has not been moved, so reading again from it fails again.
        if (n >= bufSize - 2) {
            // Too long: never returned; the read stops here as if the text ended.
            out[0] = 0;
            return false;
        }
        out[n] = p[n];
        ++n;
    }
    out[n] = 0;
    *cursor = p + n;
    // Only the copy is cut. The text keeps its comments, the cursor still passes the whole line,
    // and an offset in the copy equals the offset from lineStart.
    if (mStripComments || mSplitAtDelimiter) {
        for (int i = 0; out[i] != 0; ++i) {
            if (mSplitAtDelimiter && out[i] == mDelimiter) {
                // The delimiter itself stays in the copy; only what follows it is cut.
                out[i + 1] = 0;
                break;
            }
            if (mStripComments && out[i] == '/' && out[i + 1] == '/') {
                out[i] = 0;
                break;
            }
            if (mStripComments && mQuoteAware && out[i] == '"' && out[i + 1] == '/' && out[i + 2] == '/') {
                out[i] = 0;
                break;
            }
        }
    }
    return true;
}

bool FileBuffer::LineHasValue(const char* position) const {
    if (position == nullptr) return false;
    for (const char* p = position; !IsLineEnd(*p); ++p) {
        if (mStripComments && p[0] == '/' && p[1] == '/') return false;
        if (mSplitAtDelimiter && *p == mDelimiter) return false;
        // Only a letter or digit counts as a value: ", 5" gives true, while ", // 5" gives false
        // when comments are stripped.
        if (IsAlnum(*p)) return true;
    }
    return false;
}

// Searches from the cursor on and leaves it at the start of the matching line, or where it was
// when nothing matches. A caller that wants the next match must therefore move past the line
// first.
bool FileBuffer::FindKey(const char* key, const char* delimiters, int flag) {
    if (mCursor == nullptr || key == nullptr) return false;
    const char* begin = mCursor;
    const char* cursor = mCursor;
    char line[kLineBuf];
    const char* lineStart = nullptr;
    while (ReadLine(&cursor, line, kLineBuf, &lineStart)) {
        // A line holding only a comment arrives as an empty string.
        if (line[0] == 0) continue;
        bool match;
        // This form needs the key in exact case followed by "=". The other form needs a complete
        // "key = value" up to a delimiter and ignores case.
        if (delimiters == nullptr || flag != 0) {
            const char* after = MatchKeyword(line, key);
            match = after != nullptr && SkipToDelimiter(after, '=') != nullptr;
        } else {
            char first[kLineBuf];
            char second[kLineBuf];
            match = SplitKeyValue(line, delimiters, first, second, nullptr) && StrEqualNoCase(first, key);
        }
        if (match) {
            mCursor = lineStart;
            return true;
        }
    }
    mCursor = begin;
    return false;
}

bool FileBuffer::FindNamedLine(const char* key, const char* name) {
    if (name == nullptr) return false;
    // The flag of 1 selects the exact keyword form, so the "," passed here plays no part in the
    // match.
    while (FindKey(key, ",", 1)) {
        const char* lineStart = mCursor;
        const char* afterEquals = nullptr;
        char token[kLineBuf];
        char value[kLineBuf];
        const char* next = nullptr;
        // The tokens come from the text itself, not from a stripped copy, so a trailing comment is
        // still present and is cut off below. The name may end with its line.
        if (ReadDelimitedToken("=", lineStart, token, &afterEquals, 0, 0) &&
            ReadDelimitedToken(",", afterEquals, value, &next, 1, 0)) {
            for (int i = 0; value[i] != 0; ++i) {
                if (value[i] == '\t' || (value[i] == '/' && value[i + 1] == '/')) {
                    value[i] = 0;
                    break;
                }
            }
            if (StrEqualNoCase(value, name)) {
                mCursor = lineStart;
                return true;
            }
        }
        // Continue after this line.
        const char* p = lineStart;
        while (!IsLineEnd(*p)) ++p;
        // Without this step FindKey would return the same line for ever. After a failed search the
        // cursor may thus lie beyond its start, so OpenTable sets it again before each search.
        mCursor = p;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// CSettingsFile
// ---------------------------------------------------------------------------------------------

CSettingsFile::CSettingsFile() {
    mBuffer = new FileBuffer;
    if (mBuffer != nullptr) {
        mBuffer->mStripComments = 1;
        mBuffer->mQuoteAware = 1;
    }
}

CSettingsFile::~CSettingsFile() {
    delete mBuffer;
}

bool CSettingsFile::Open(const char* path, uint32_t rsid) {
    // All of these positions point into the text that Load is about to free, so they are cleared
    // even if the load then fails. A null mTextStart marks that there is no text.
    mTableOpen = 0;
    mTableStart = mTableEnd = mTableRow = mReadPos = nullptr;
    mTextStart = nullptr;
    mTypeSearchPos = nullptr;
    mTableType[0] = 0;
    mTableName[0] = 0;
    mTableCount = 0;
    if (mBuffer == nullptr) return false;
    bool ok = mBuffer->Load(rsid, path);
    mTextStart = ok ? mBuffer->mText : nullptr;
    return ok;
}

bool CSettingsFile::OpenText(const void* text, uint32_t size) {
    // Load frees the old text and then refuses the empty request. The argument text must therefore
    // not point into the text held until now.
    Open(nullptr, 0); // forgets the text and the table before
    char* copy = mBuffer && text ? static_cast<char*>(AllocLowEnd(size_t(size) + 1u)) : nullptr;
    if (copy == nullptr) return false;
    std::memcpy(copy, text, size);
    copy[size] = 0;
    // The buffer now owns the copy and frees it in FreeText; the caller keeps its own block, which
    // needs no terminating zero.
    mBuffer->mText = copy;
    mBuffer->mCursor = copy;
    mTextStart = copy;
    return true;
}

// Searches the whole text from its start and takes the first match. Each failure returns 0, so
// only the error code tells a missing value from a stored 0.
int CSettingsFile::GetInt(const char* key, int* error) {
    if (mTextStart == nullptr || key == nullptr) {
        SetError(error, kSettingsNoKey);
        return 0;
    }
    mBuffer->mCursor = mTextStart;
    if (!mBuffer->FindKey(key, nullptr, 0)) {
        SetError(error, kSettingsNoKey);
        return 0;
    }
    // The value: the rest of the line after "=" (or the next non-empty line).
    char token[kLineBuf];
    const char* afterEquals = nullptr;
    // The token is not used; the call serves to find the position after "=".
    if (!ReadDelimitedToken("=", mBuffer->mCursor, token, &afterEquals, 0, 0)) {
        SetError(error, kSettingsNoValue);
        return 0;
    }
    char line[kValueLineBuf];
    const char* cursor = afterEquals;
    if (!mBuffer->ReadLine(&cursor, line, kValueLineBuf, nullptr)) {
        SetError(error, kSettingsNoValue);
        return 0;
    }
    bool empty = true;
    for (char* p = line; *p != 0; ++p) {
        if (*p == '\t') *p = ' ';
        if (*p != ' ') empty = false;
    }
    // A remainder of blanks or a comment, as in "Count = // none", counts as no value; the next
    // line is tried only when "=" is directly followed by the line end.
    if (empty) {
        SetError(error, kSettingsNoValue);
        return 0;
    }
    const char* p = line;
    int value = 0;
    if (!ParseReadInt(&p, &value)) {
        SetError(error, kSettingsBadType);
        return 0;
    }
    SetError(error, kSettingsOk);
    return value;
}

bool CSettingsFile::OpenTable(const char* name, int* error) {
    // Cleared first, so a failed call also closes the table that was open before.
    mTableOpen = 0;
    if (mTextStart == nullptr || name == nullptr) {
        SetError(error, kSettingsNoTable);
        return false;
    }
    mBuffer->mCursor = mTextStart;
    if (!mBuffer->FindNamedLine("Table", name)) {
        SetError(error, kSettingsNoTable);
        return false;
    }
    const char* start = mBuffer->mCursor;
    // The end line is searched from the start of the text with the same name. The two keywords
    // cannot be confused, because each must be followed by "=".
    mBuffer->mCursor = mTextStart;
    if (!mBuffer->FindNamedLine("TableEnd", name)) {
        SetError(error, kSettingsNoTableEnd);
        return false;
    }
    mTableEnd = mBuffer->mCursor;

    // Place every position just before the first line with content after the opening line.
    char line[kLineBuf];
    const char* cursor = start;
    // Consumes the opening line, so that the scan below starts with the line after it.
    mBuffer->ReadLine(&cursor, line, kLineBuf, nullptr);
    const char* before = cursor;
    for (;;) {
        const char* here = cursor;
        if (!mBuffer->ReadLine(&cursor, line, kLineBuf, nullptr)) break;
        if (LineHasContent(line)) {
            cursor = here;
            break;
        }
        // Rests on the line end of the last line without content; the next ReadLine skips that
        // line end and delivers the first row.
        before = cursor;
    }
    mTableStart = mTableRow = mReadPos = before;
    mTableOpen = 1;
    SetError(error, kSettingsOk);
    return true;
}

int CSettingsFile::GetTableRowCount(int* error) {
    if (!mTableOpen) {
        SetError(error, kSettingsTableNotOpen);
        return 0;
    }
    int count = 0;
    // A cursor of its own keeps the count from moving the row and value positions.
    const char* cursor = mTableStart;
    char line[kLineBuf];
    while (cursor < mTableEnd) {
        if (!mBuffer->ReadLine(&cursor, line, kLineBuf, nullptr)) break;
        // After the last row the cursor rests on its line end, still before mTableEnd, so the
        // closing line is read too; passing mTableEnd then stops the count.
        if (cursor > mTableEnd) break;
        if (line[0] != 0 && !StrStartsWithNoCase(line, "TableEnd") && LineHasContent(line)) ++count;
    }
    SetError(error, kSettingsOk);
    return count;
}

const char* CSettingsFile::NextTableRow(int* error) {
    if (!mTableOpen) {
        SetError(error, kSettingsTableNotOpen);
        return nullptr;
    }
    char line[kLineBuf];
    while (mTableRow < mTableEnd) {
        // The result is the position before the read, normally the line end of the line above, so
        // the caller must skip leading blank space. It points into the text and is valid until the
        // text is replaced.
        const char* rowStart = mTableRow;
        const char* cursor = mTableRow;
        if (!mBuffer->ReadLine(&cursor, line, kLineBuf, nullptr)) {
            SetError(error, kSettingsNoMoreRows);
            return nullptr;
        }
        mTableRow = cursor;
        if (LineHasContent(line)) {
            SetError(error, kSettingsOk);
            return rowStart;
        }
    }
    SetError(error, kSettingsNoMoreRows);
    return nullptr;
}

int CSettingsFile::ReadNextRow(float* out, int* error) {
    if (out != nullptr) {
        // A row with fewer than four values leaves the remaining elements at 0.
        for (int i = 0; i < 4; ++i) out[i] = 0.0f;
    }
    int rowError = 0;
    const char* row = NextTableRow(&rowError);
    SetError(error, rowError);
    if (row == nullptr) return 0;
    const char* p = row;
    while (ParseIsBlank(*p)) ++p;
    // The row's values, read without removing comments; every token counts, four are stored.
    int count = 0;
    char token[kLineBuf];
    for (;;) {
        const char* next = nullptr;
        // An empty token ends the row, so a trailing comma adds no value: "1, 2," counts two.
        if (!ReadDelimitedToken(",", p, token, &next, 1, 0) || token[0] == 0) break;
        const char* t = token;
        float v = 0.0f;
        ParseReadFloat(&t, &v);
        if (out != nullptr && count < 4) out[count] = v;
        ++count;
        // The row ends at its line end.
        if (*next == 0 || next[-1] == '\r' || next[-1] == '\n') break;
        p = next;
        // A second comma directly after the first is passed over: "1,,2" counts two values, 1 and
        // 2.
        if (*p == ',') ++p;
    }
    return count;
}

const char* CSettingsFile::NextRow(int* error) {
    if (mReadPos == nullptr || mBuffer == nullptr) {
        SetError(error, kSettingsNoMoreRows);
        return nullptr;
    }
    // Reading starts at the value position, so an unread rest of the current line counts as a row
    // if it has content. SkipToLineEnd beforehand drops that rest.
    const char* cursor = mReadPos;
    char line[kLineBuf];
    const char* lineStart = nullptr;
    for (;;) {
        if (!mBuffer->ReadLine(&cursor, line, kLineBuf, &lineStart)) {
            // The read position stays where it was.
            SetError(error, kSettingsNoMoreRows);
            return nullptr;
        }
        if (LineHasContent(line)) break;
    }
    const char* p = lineStart;
    while (*p == ' ' || *p == '\t') ++p;
    mReadPos = p;
    SetError(error, kSettingsOk);
    return p;
}

bool CSettingsFile::ReadValue(int type, int* error, void* out) {
    if (mReadPos == nullptr) {
        SetError(error, kSettingsNoValue);
        return false;
    }
    const char* p = mReadPos;
    while (ParseIsBlank(*p)) ++p;
    char token[kLineBuf];
    const char* next = nullptr;
    if (!ReadDelimitedToken(",", p, token, &next, 1, 0)) {
        SetError(error, kSettingsNoValue);
        return false;
    }
    // A value ended by its line end leaves the read position on that line end (as a CR LF text
    // does after its CR), so that RowHasMoreValues answers for the current row.
    if (next > p && (next[-1] == '\n' || next[-1] == '\r'))
        --next;
    else if (*next == ',')
        ++next;
    // The position moves on before the token is checked, so an empty or badly typed value is
    // consumed and the next call reads the field after it.
    mReadPos = next;
    if (token[0] == 0) {
        SetError(error, kSettingsNoValue);
        return false;
    }
    // The number parsers advance t, while token keeps the start of the text.
    const char* t = token;
    bool ok = false;
    switch (type) {
    case kSettingsInt: {
        int v = 0;
        ok = ParseReadInt(&t, &v);
        // The type decides how wide a variable out must point to: 32 bits for an int, a float or a
        // bool, 64 bits for kSettingsInt64. On failure out is not written.
        if (ok && out != nullptr) *static_cast<int32_t*>(out) = v;
        break;
    }
    case kSettingsFloat: {
        float v = 0.0f;
        ok = ParseReadFloat(&t, &v);
        if (ok && out != nullptr) *static_cast<float*>(out) = v;
        break;
    }
    case kSettingsBool: {
        int v = 0;
        ok = ParseBool(token, &v);
        if (ok && out != nullptr) *static_cast<int32_t*>(out) = v;
        break;
    }
    case kSettingsInt64: {
        int64_t v = 0;
        ok = ParseReadInt64(&t, &v);
        if (ok && out != nullptr) *static_cast<int64_t*>(out) = v;
        break;
    }
    // An unknown type leaves ok false and so ends as kSettingsBadType, with the field already
    // consumed.
    default:
        break;
    }
    SetError(error, ok ? kSettingsOk : kSettingsBadType);
    return ok;
}

int CSettingsFile::ReadInt(int* error) {
    int32_t v = 0;
    // A failed read gives 0, as in the readers below, so a stored 0 is told apart only by the
    // error code.
    return ReadValue(kSettingsInt, error, &v) ? v : 0;
}

int64_t CSettingsFile::ReadInt64(int* error) {
    int64_t v = 0;
    return ReadValue(kSettingsInt64, error, &v) ? v : 0;
}

float CSettingsFile::ReadFloat(int* error) {
    float v = 0.0f;
    return ReadValue(kSettingsFloat, error, &v) ? v : 0.0f;
}

bool CSettingsFile::ReadBool(int* error) {
    // ReadValue writes a bool as an int32_t, so a variable of type bool would be too small.
    int32_t v = 0;
    return ReadValue(kSettingsBool, error, &v) ? v != 0 : false;
}

// Splits one line into at most count fields and returns how many values it found. It does not move
// mReadPos; a caller that wants to go on takes the position from next. maxLen includes the
// terminating zero, and with store 0 the call only counts and measures.
int CSettingsFile::ReadStrings(int* error, int count, int maxLen, char** buffers, int store, int* longest,
                               int wantNext, const char** next) {
    bool storing = store != 0 && buffers != nullptr && maxLen >= 1;
    if (storing) {
        // Cleared up front, so fields the line does not reach come back as empty strings.
        for (int i = 0; i < count; ++i) {
            if (buffers[i] != nullptr) buffers[i][0] = 0;
        }
    }
    if (longest != nullptr) *longest = 0;
    if (mReadPos == nullptr || mBuffer == nullptr || count < 1) {
        SetError(error, kSettingsNoMoreLines);
        return 0;
    }

    // The rest of the line (or the next line) that holds a value start.
    char line[kValueLineBuf];
    const char* cursor = mReadPos;
    const char* lineStart = nullptr;
    const char* s = nullptr;
    for (;;) {
        if (!mBuffer->ReadLine(&cursor, line, kValueLineBuf, &lineStart)) {
            SetError(error, kSettingsNoMoreLines);
            return 0;
        }
        s = line;
        while (IsSpaceOrTab(*s)) ++s;
        if (*s != 0) break;
    }

    int found = 0;
    int maxSeen = 0;
    for (int v = 0; v < count; ++v) {
        while (IsSpaceOrTab(*s)) ++s;
        if (*s == 0 || (s[0] == '/' && s[1] == '/')) break;
        bool quoted = *s == '"';
        // An empty field uses up its index: "a,,b" with count 3 fills buffers 0 and 2, leaves
        // buffer 1 empty and returns 2.
        if (!quoted && *s == ',') {
            // An empty field: no value starts here.
            ++s;
            continue;
        }
        char* dest = (storing && v < count && buffers[v] != nullptr) ? buffers[v] : nullptr;
        if (quoted) ++s;
        ++found;
        int stored = 0;
        int examined = 0;
        bool lineEnded = false;
        for (;;) {
            char c = *s;
            if (c == 0 || (c == '/' && s[1] == '/')) {
                lineEnded = true;
                break;
            }
            // Only a bare quote gets here, since the escape step below consumes a backslash and
            // its quote together. Inside quotes a "," is ordinary text.
            if (quoted && c == '"') {
                ++s; // past the closing quote
                break;
            }
            if (!quoted && c == ',') {
                ++s;
                break;
            }
            // With maxLen 4, "abcde" stores a, b and c, examines d without storing it, and skips
            // from e on, giving "abc".
            if (examined >= maxLen) {
                // Too long: the rest up to the next "," is passed over.
                while (*s != 0 && *s != ',' && !(s[0] == '/' && s[1] == '/')) ++s;
                if (*s == ',')
                    ++s;
                else
                    lineEnded = true;
                break;
            }
            char ch = c;
            if (c == '\t') {
                ch = ' ';
            } else if (c == '\\' && s[1] == '"') {
                ch = '"';
                ++s;
            }
            ++s;
            ++examined;
            // Counted even without a destination, so longest also works in a measuring call; it
            // cannot exceed maxLen - 1.
            if (stored < maxLen - 1) {
                if (dest != nullptr) dest[stored] = ch;
                ++stored;
            }
        }
        if (dest != nullptr) dest[stored] = 0;
        if (stored > maxSeen) maxSeen = stored;
        if (quoted && !lineEnded) {
            while (IsSpaceOrTab(*s)) ++s;
            // The comma after a closing quote is taken only if another field will be read. After
            // the last field it stays, and ReadString passes it itself.
            if (v + 1 < count && *s == ',') ++s;
        }
        if (lineEnded) break;
    }
    if (longest != nullptr) *longest = maxSeen;
    // The copy matches the text up to where it was cut, so the offset in line carries over to the
    // text.
    if (wantNext && next != nullptr) *next = lineStart + (s - line);
    if (found == 0) {
        SetError(error, kSettingsLineHasNoValue);
        return 0;
    }
    SetError(error, kSettingsOk);
    return found;
}

void CSettingsFile::ReadString(char* out, int* error, int maxLen) {
    if (out != nullptr && maxLen >= 1) out[0] = 0;
    if (mReadPos == nullptr) {
        SetError(error, kSettingsNoMoreLines);
        return;
    }
    // The skip below moves mReadPos itself, because ReadStrings starts from it; a failed read puts
    // the old position back.
    const char* saved = mReadPos;
    while (ParseIsBlank(*mReadPos)) ++mReadPos;
    char* buffers[1] = {out};
    const char* next = nullptr;
    int n = ReadStrings(error, 1, maxLen, buffers, 1, nullptr, 1, &next);
    if (n == 0 || next == nullptr) {
        mReadPos = saved;
        if (out != nullptr && maxLen >= 1) out[0] = 0;
        return;
    }
    if (*next == ',') ++next;
    mReadPos = next;
}

bool CSettingsFile::RowHasMoreValues() const {
    if (mReadPos == nullptr || mBuffer == nullptr) return false;
    return mBuffer->LineHasValue(mReadPos);
}

// Stops on the line end, not after it: RowHasMoreValues then answers false, and NextRow goes on to
// the following line.
void CSettingsFile::SkipToLineEnd() {
    if (mReadPos == nullptr) return;
    while (!IsLineEnd(*mReadPos)) ++mReadPos;
}

// Finds the next "Table = Type:Name" line from the cursor on and builds the names: "Table = Weapon
// : Pistol" sets mTableType to Weapon and mTableName to Weapon:Pistol. The type is matched without
// regard to case and stored as spelled in the text. Every hit overwrites both members.
bool CSettingsFile::FindTableDeclaration(const char* type) {
    char line[kLineBuf];
    while (mBuffer->FindKey("Table", ":", 0)) {
        const char* lineStart = mBuffer->mCursor;
        // Move on past this line whatever it holds.
        const char* cursor = lineStart;
        mBuffer->ReadLine(&cursor, line, kLineBuf, nullptr);
        // Moved before any check, so that a rejected line is not found again and the next call
        // resumes after this one.
        mBuffer->mCursor = cursor;

        char key[kLineBuf];
        char foundType[kLineBuf];
        const char* afterColon = nullptr;
        if (!SplitKeyValue(line, ":", key, foundType, &afterColon)) continue;
        if (!StrEqualNoCase(foundType, type)) continue;
        const char* n = afterColon;
        if (*n == ':') ++n;
        while (IsSpaceOrTab(*n)) ++n;
        char name[kLineBuf];
        int len = 0;
        // The name ends at the first blank, tab or comment. It fits its buffer because it comes
        // from a line of the same size.
        while (n[len] != 0 && !IsSpaceOrTab(n[len]) && !(n[len] == '/' && n[len + 1] == '/')) {
            name[len] = n[len];
            ++len;
        }
        name[len] = 0;
        if (len == 0) continue;
        if (std::strlen(foundType) < sizeof mTableType) std::strcpy(mTableType, foundType);
        StrPrintf(mTableName, sizeof mTableName, "%s:%s", foundType, name);
        return true;
    }
    return false;
}

const char* CSettingsFile::FindFirstTableOfType(const char* type, int* error) {
    mTableName[0] = 0;
    mTableType[0] = 0;
    mTableCount = 0;
    mTypeSearchPos = nullptr;
    if (mTextStart == nullptr) {
        SetError(error, kSettingsTableNotOpen);
        return nullptr;
    }
    if (type == nullptr) {
        SetError(error, kSettingsNoTypeSearch);
        return nullptr;
    }
    mBuffer->mCursor = mTextStart;
    if (!FindTableDeclaration(type)) {
        mTableType[0] = 0;
        SetError(error, kSettingsNoTypeSearch);
        return nullptr;
    }
    // Saved before the counting loop drives the cursor to the last declaration, so that
    // FindNextTableOfType resumes right after the first one.
    mTypeSearchPos = mBuffer->mCursor;
    // Count this declaration and every further one of the type, keeping the first's name.
    char firstName[sizeof mTableName];
    // The counting loop overwrites both names on each hit, so they are set aside and restored
    // afterwards.
    std::memcpy(firstName, mTableName, sizeof firstName);
    char searchedType[sizeof mTableType];
    std::memcpy(searchedType, mTableType, sizeof searchedType);
    // The first declaration is already found; with three in the text the loop adds two.
    mTableCount = 1;
    while (FindTableDeclaration(searchedType)) ++mTableCount;
    std::memcpy(mTableName, firstName, sizeof mTableName);
    std::memcpy(mTableType, searchedType, sizeof mTableType);
    SetError(error, kSettingsOk);
    return mTableName;
}

const char* CSettingsFile::FindNextTableOfType(int* error) {
    if (mTableType[0] == 0 || mTypeSearchPos == nullptr || mBuffer == nullptr) {
        SetError(error, kSettingsNoTypeSearch);
        return nullptr;
    }
    mBuffer->mCursor = mTypeSearchPos;
    char searchedType[sizeof mTableType];
    std::memcpy(searchedType, mTableType, sizeof searchedType);
    if (!FindTableDeclaration(searchedType)) {
        // Running out of tables is no error: the result is null with kSettingsOk, while a missing
        // first search gives kSettingsNoTypeSearch. The saved position stays, so asking again
        // gives the same answer.
        SetError(error, kSettingsOk);
        return nullptr;
    }
    mTypeSearchPos = mBuffer->mCursor;
    if (mTableName[0] == 0) {
        SetError(error, kSettingsNameNotBuilt);
        return nullptr;
    }
    SetError(error, kSettingsOk);
    // Returns the member itself, so the next search by type changes the text behind this pointer.
    return mTableName;
}

void SplitTableName(const char* fullName, char* type, char* name) {
    // At most 98 characters and a zero are written, so each non-null output needs 99 bytes; longer
    // parts are cut.
    constexpr int kMax = 98;
    if (type != nullptr) type[0] = 0;
    if (name != nullptr) name[0] = 0;
    if (fullName == nullptr) return;
    const char* colon = std::strchr(fullName, ':');
    // Without a colon the whole string is the type and the name stays empty.
    const char* typeEnd = colon != nullptr ? colon : fullName + std::strlen(fullName);
    if (type != nullptr) {
        int n = 0;
        for (const char* p = fullName; p < typeEnd && n < kMax; ++p) type[n++] = *p;
        type[n] = 0;
    }
    if (name != nullptr && colon != nullptr) {
        int n = 0;
        // The name also ends at "," or a comment: "Weapon:Pistol,3" gives Weapon and Pistol.
        // Blanks are kept.
        for (const char* p = colon + 1; *p != 0 && *p != ',' && !(p[0] == '/' && p[1] == '/') && n < kMax;
             ++p)
            name[n++] = *p;
        name[n] = 0;
    }
}
