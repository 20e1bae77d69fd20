/*
 * Reads text files of comma-separated "NAME, number" lines and answers lookups by name or by
 * number. KeyedFile_Open loads a file into a slot of a fixed table, and the slot number then
 * selects it for the queries until it is closed. Nothing is indexed: each query walks the text
 * from the top with a LineWalker, and the first fitting line wins. A name line may be followed by
 * a section of "[Offset]" entries, which ends at the next name line.
 */
#include "engine/KeyedFile.h"

#include "engine/Str.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr int kKeyedLineBuf = 511; // lines of at most 509 characters
constexpr int kFieldBuf = 512;
constexpr int kKeyedMaxPath = 500;
constexpr int kMinLine = 4;

// The table owns its records. A slot may be null (closed by KeyedFile_CloseSlot) or hold a record
// whose mOpen is 0 (load failed or text freed).
KeyedFile* gSlots[kKeyedFileSlots];
// Slots handed out so far. Closing a single slot does not lower it; only KeyedFile_CloseAll sets
// it back.
int gSlotCount = 0;
bool gSlotsCleared = false;
char gCurrentName[kKeyedFileNameMax + 1];

bool IsKeyedBlank(char c) {
    return c == ' ' || c == '\t';
}

void ClearOut(char* out, int outSize) {
    if (out != nullptr && outSize >= 1) out[0] = 0;
}

// Cuts the text to fit and still closes it with a zero: "ABCDE" with outSize 4 gives "ABC".
void CopyOut(const char* text, char* out, int outSize) {
    if (out == nullptr || outSize < 1) return;
    int n = 0;
    while (text[n] != 0 && n < outSize - 1) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
}

// Walks the lines of a record's text that are at least four characters long.
class LineWalker {
public:
    explicit LineWalker(const KeyedFile* record) : mRecord(record), mCursor(record->mBuffer.mText) {
        // A text editor's UTF-8 byte-order mark before the first name is no part of it.
        if (mCursor && std::strncmp(mCursor, "\xEF\xBB\xBF", 3) == 0) mCursor += 3;
    }
    // The next line, or null at the end of the text (or at a line that is too long).
    const char* Next() {
        // ReadLine moves mCursor on, so a second loop over the same walker continues after the
        // last line returned. The result points into mLine and is overwritten by the next call.
        while (mCursor != nullptr && mRecord->mBuffer.ReadLine(&mCursor, mLine, kKeyedLineBuf, nullptr)) {
            if (std::strlen(mLine) >= static_cast<size_t>(kMinLine)) return mLine;
        }
        return nullptr;
    }

private:
    const KeyedFile* mRecord;
    const char* mCursor;
    char mLine[kKeyedLineBuf];
};

// The fields of one line, split at ",", blank space around each cut off.
struct Fields {
    char text[4][kFieldBuf];
    int count = 0;      // fields read (at most 4)
    bool comma[4] = {}; // the field was ended by ","
};

// Splits "GUN, 5, x" into "GUN", "5" and "x" with count 3 and comma set for the first two.
// Whatever follows a fourth field is ignored.
void SplitFields(const char* line, Fields* f) {
    const char* p = line;
    f->count = 0;
    while (f->count < 4) {
        const char* next = nullptr;
        if (!ReadDelimitedToken(",", p, f->text[f->count], &next, 1, 0)) break;
        // Tells a field ended by a comma from one ended by the end of the line; testing next > p
        // first keeps next[-1] inside the line.
        bool byComma = next > p && next[-1] == ',';
        f->comma[f->count] = byComma;
        ++f->count;
        if (!byComma) break;
        p = next;
    }
}

bool FieldInt(const char* field, int* out) {
    if (field[0] == 0) return false;
    const char* p = field;
    return ParseReadInt(&p, out);
}

// The value of a line that begins with NAME exactly, optional blank space and ",".
bool MatchNameLine(const char* line, const char* name, int* value) {
    const char* p = line;
    while (IsKeyedBlank(*p)) ++p;
    size_t n = std::strlen(name);
    // Case matters here, unlike the entry names of a section, which are compared without regard to
    // case.
    if (std::strncmp(p, name, n) != 0) return false;
    p += n;
    while (IsKeyedBlank(*p)) ++p;
    // The comma test turns the prefix match into a whole-name match: looking for "GUN" in "GUNNER,
    // 5" stops at "N" and fails.
    if (*p != ',') return false;
    char field[kFieldBuf];
    const char* next = nullptr;
    if (!ReadDelimitedToken(",", p + 1, field, &next, 1, 0)) return false;
    return FieldInt(field, value);
}

// The first field of a line whose second field reads as value.
bool MatchValueLine(const char* line, int value, Fields* f) {
    SplitFields(line, f);
    // The first field must not be empty, which keeps the "[Offset]" entries of a section from
    // passing as name lines.
    if (f->count < 2 || !f->comma[0] || f->text[0][0] == 0) return false;
    int v = 0;
    return FieldInt(f->text[1], &v) && v == value;
}

// What a section reader does with a line: stop, read on, or look at its fields.
enum class SectionLine { kEnd, kSkip, kEntry };

// Classifies a line after a name line: the section ends at a line whose first field is not
// empty (unless it begins with "["); an entry has an empty first field and "[Offset]".
SectionLine ClassifySectionLine(const char* line, Fields* f) {
    SplitFields(line, f);
    if (f->count < 1) return SectionLine::kSkip;
    // With the fields split, "NEXT, 7" ends the section, "[Note]" is passed over, and
    // ",[Offset],Muzzle,5" is an entry with its name in field 2 and its offset in field 3.
    if (f->text[0][0] != 0) return f->text[0][0] == '[' ? SectionLine::kSkip : SectionLine::kEnd;
    if (f->count >= 3 && f->comma[1] && std::strcmp(f->text[1], "[Offset]") == 0) return SectionLine::kEntry;
    return SectionLine::kSkip;
}

void ClearSlotsOnce() {
    if (gSlotsCleared) return;
    // Later calls must leave the table alone, since by then it owns records.
    gSlotsCleared = true;
    for (KeyedFile*& slot : gSlots) slot = nullptr;
    gSlotCount = 0;
}

// The open record of a slot, or the slot's result code.
KeyedFile* OpenRecordOf(int slot, int* code) {
    if (slot < 0) {
        *code = kKeyedFileBadIndex;
        return nullptr;
    }
    // The range tests come first so that gSlots is never read out of bounds. A slot that was
    // closed or failed to load gives the same code as one never handed out.
    if (slot >= gSlotCount || slot >= kKeyedFileSlots || gSlots[slot] == nullptr || !gSlots[slot]->mOpen) {
        *code = kKeyedFileNoFile;
        return nullptr;
    }
    *code = kKeyedFileOk;
    return gSlots[slot];
}

} // namespace

// Reuses a record: the old text goes first, and mOpen stays 0 unless the new load succeeds. The
// name is kept up to the first ".", so "weapons.txt" becomes "weapons", and it is set even when
// loading fails.
bool KeyedFile_Load(KeyedFile* record, const char* fileName, const char* path) {
    if (record == nullptr) return false;
    record->mBuffer.FreeText();
    record->mOpen = 0;
    int n = 0;
    if (fileName != nullptr) {
        while (fileName[n] != 0 && fileName[n] != '.' && n < kKeyedFileNameMax) {
            record->mName[n] = fileName[n];
            ++n;
        }
    }
    record->mName[n] = 0;
    if (path == nullptr) return false;
    record->mOpen = record->mBuffer.Load(0, path) ? 1 : 0;
    record->mBuffer.mStripComments = 1;
    return record->mOpen != 0;
}

// Returns the slot number or a result code. New slots are appended until the table has been filled
// once; only then are closed ones reused, lowest first. A failed load leaves its closed record in
// the slot.
int KeyedFile_Open(const char* fileName, const char* directory) {
    ClearSlotsOnce();
    int slot;
    KeyedFile* record;
    if (gSlotCount < kKeyedFileSlots) {
        record = new (std::nothrow) KeyedFile;
        if (record == nullptr) return kKeyedFileNoSlot;
        // Counted only after the allocation succeeded, so a failure uses up no slot.
        slot = gSlotCount++;
        gSlots[slot] = record;
    } else {
        slot = -1;
        for (int i = 0; i < kKeyedFileSlots; ++i) {
            if (gSlots[i] == nullptr || !gSlots[i]->mOpen) {
                slot = i;
                break;
            }
        }
        if (slot < 0) return kKeyedFileNoSlot;
        if (gSlots[slot] == nullptr) {
            gSlots[slot] = new (std::nothrow) KeyedFile;
            if (gSlots[slot] == nullptr) return kKeyedFileNoSlot;
        }
        record = gSlots[slot];
    }

    // The path: directory, a "\" unless it already ends in one, and the file name.
    char path[kKeyedMaxPath];
    bool ok = fileName != nullptr && directory != nullptr;
    if (ok) {
        size_t dirLen = std::strlen(directory);
        bool hasSeparator = dirLen > 0 && (directory[dirLen - 1] == '\\' || directory[dirLen - 1] == '/');
        size_t total = dirLen + (hasSeparator ? 0 : 1) + std::strlen(fileName);
        // Strictly less, to leave a byte for the closing zero. "Data" and "a.txt" need 4 + 1 + 5 =
        // 10 characters. A path that does not fit goes to KeyedFile_Load as null, which leaves the
        // record closed.
        ok = total < static_cast<size_t>(kKeyedMaxPath);
        if (ok) StrPrintf(path, sizeof path, "%s%s%s", directory, hasSeparator ? "" : "\\", fileName);
    }
    if (!KeyedFile_Load(record, fileName, ok ? path : nullptr)) return kKeyedFileNotLoaded;
    return slot;
}

// Takes the name without its extension, as KeyedFile_Load stores it. The search runs downwards, so
// of two open files with the same name the one in the higher slot is found.
int KeyedFile_FindByName(const char* name) {
    if (name == nullptr) return kKeyedFileNoFile;
    int top = gSlotCount < kKeyedFileSlots ? gSlotCount : kKeyedFileSlots;
    for (int i = top - 1; i >= 0; --i) {
        if (gSlots[i] != nullptr && gSlots[i]->mOpen && StrEqualNoCase(gSlots[i]->mName, name)) return i;
    }
    return kKeyedFileNoFile;
}

int KeyedFile_GetValue(KeyedFile* record, const char* name) {
    if (record == nullptr || !record->mOpen || name == nullptr) return kKeyedFileNotFound;
    LineWalker lines(record);
    while (const char* line = lines.Next()) {
        int value = 0;
        // A line with the right name but no readable number does not end the search; a later line
        // may still answer.
        if (MatchNameLine(line, name, &value)) return value;
    }
    return kKeyedFileNotFound;
}

int KeyedFile_GetValueInText(const char* text, const char* name) {
    if (text == nullptr) return kKeyedFileNotFound;
    KeyedFile record;
    // KeyedFile_GetValue refuses a closed record, so this one is marked open without a load.
    record.mOpen = 1;
    record.mBuffer.mStripComments = 1;
    record.mBuffer.mText = const_cast<char*>(text); // borrowed: handed back before the record goes
    record.mBuffer.mCursor = text;
    const int value = KeyedFile_GetValue(&record, name);
    // Must happen before the return, or the record would be destroyed while its buffer still
    // points at the caller's text.
    record.mBuffer.mText = nullptr;
    record.mBuffer.mCursor = nullptr;
    return value;
}

int KeyedFile_GetValueById(const char* name, int slot) {
    int code = 0;
    KeyedFile* record = OpenRecordOf(slot, &code);
    if (record == nullptr) return code;
    return KeyedFile_GetValue(record, name);
}

// When several names share a number the first in the file is given: for "RED, 4" above "CRIMSON,
// 4" the value 4 gives "RED".
int KeyedFile_FindNameByValue(KeyedFile* record, int value, char* outName, int outSize) {
    ClearOut(outName, outSize);
    if (record == nullptr || !record->mOpen) return kKeyedFileNotFound;
    LineWalker lines(record);
    Fields f;
    while (const char* line = lines.Next()) {
        if (MatchValueLine(line, value, &f)) {
            CopyOut(f.text[0], outName, outSize);
            return kKeyedFileOk;
        }
    }
    return kKeyedFileNotFound;
}

int KeyedFile_GetNameByValue(int value, int slot, char* outName, int outSize) {
    // Cleared before the slot is checked, so a bad slot also leaves an empty name.
    ClearOut(outName, outSize);
    int code = 0;
    KeyedFile* record = OpenRecordOf(slot, &code);
    if (record == nullptr) return code;
    return KeyedFile_FindNameByValue(record, value, outName, outSize);
}

int KeyedFile_ReadOffsetSection(KeyedFile* record, const char* name, const char* entryName, int* error) {
    // Set up front to cover each early return. The result 0 alone does not mean failure, since
    // value 0 with offset 0 also gives it.
    if (error != nullptr) *error = kKeyedFileNotFound;
    if (record == nullptr || !record->mOpen || name == nullptr || entryName == nullptr) return 0;
    LineWalker lines(record);
    int value = 0;
    bool found = false;
    while (const char* line = lines.Next()) {
        if (MatchNameLine(line, name, &value)) {
            found = true;
            break;
        }
    }
    if (!found) return 0;
    Fields f;
    // Goes on with the same walker, so the section starts at the line after the name line.
    while (const char* line = lines.Next()) {
        SectionLine kind = ClassifySectionLine(line, &f);
        if (kind == SectionLine::kEnd) return 0;
        if (kind != SectionLine::kEntry || f.count < 4 || !StrEqualNoCase(f.text[2], entryName)) continue;
        int offset = 0;
        if (!FieldInt(f.text[3], &offset)) continue;
        if (error != nullptr) *error = kKeyedFileOk;
        // Packs the value into the upper 16 bits: "GUN, 3" with offset 5 gives 3 * 65536 + 5 =
        // 196613. The sum is unsigned so that negative numbers wrap in a defined way; offset -1
        // gives 196607.
        return static_cast<int>((static_cast<uint32_t>(value) << 16) + static_cast<uint32_t>(offset));
    }
    return 0;
}

int KeyedFile_FindOffsetName(KeyedFile* record, int value, int index, char* outName, int outSize) {
    ClearOut(outName, outSize);
    if (record == nullptr || !record->mOpen || index < 0) return kKeyedFileNotFound;
    LineWalker lines(record);
    Fields f;
    bool found = false;
    while (const char* line = lines.Next()) {
        if (MatchValueLine(line, value, &f)) {
            found = true;
            break;
        }
    }
    if (!found) return kKeyedFileNotFound;
    int n = 0;
    while (const char* line = lines.Next()) {
        SectionLine kind = ClassifySectionLine(line, &f);
        if (kind == SectionLine::kEnd) return kKeyedFileNotFound;
        // Field 2 is filled here because an entry has at least three fields. The offset is not
        // read, so an entry without a usable one still counts.
        if (kind != SectionLine::kEntry || f.text[2][0] == 0) continue;
        // index counts from 0 over the named entries: with Muzzle and then Grip, index 1 gives
        // Grip.
        if (n++ == index) {
            CopyOut(f.text[2], outName, outSize);
            return kKeyedFileOk;
        }
    }
    return kKeyedFileNotFound;
}

int KeyedFile_GetOffsetNameById(int value, int index, int slot, char* outName, int outSize) {
    ClearOut(outName, outSize);
    int code = 0;
    KeyedFile* record = OpenRecordOf(slot, &code);
    if (record == nullptr) return code;
    return KeyedFile_FindOffsetName(record, value, index, outName, outSize);
}

void KeyedFile_SetCurrentName(const char* name) {
    CopyOut(name != nullptr ? name : "", gCurrentName, sizeof gCurrentName);
}

const char* KeyedFile_GetCurrentName() {
    return gCurrentName;
}

int KeyedFile_GetOffsetNameForCurrent(int value, int index, char* outName, int outSize) {
    ClearOut(outName, outSize);
    // The slot is looked up on each call, so the current name may be set before its file is
    // opened.
    int slot = KeyedFile_FindByName(gCurrentName);
    if (slot < 0) return slot;
    return KeyedFile_GetOffsetNameById(value, index, slot, outName, outSize);
}

// The table keeps ownership. The result may be null or a closed record, as mOpen is not tested
// here.
KeyedFile* KeyedFile_GetRecord(int slot) {
    if (slot < 0 || slot >= kKeyedFileSlots) return nullptr;
    return gSlots[slot];
}

// Keeps the record and its name; with mOpen at 0 queries refuse it and KeyedFile_Open may reuse
// its slot.
void KeyedFile_FreeText(KeyedFile* record) {
    if (record == nullptr) return;
    record->mBuffer.FreeText();
    record->mOpen = 0;
}

void KeyedFile_Close(KeyedFile* record) {
    KeyedFile_FreeText(record);
}

// Deletes the record, so pointers from KeyedFile_GetRecord to it become invalid. Other slots keep
// their numbers.
void KeyedFile_CloseSlot(int slot) {
    if (slot < 0 || slot >= kKeyedFileSlots || gSlots[slot] == nullptr) return;
    KeyedFile_Close(gSlots[slot]);
    delete gSlots[slot];
    gSlots[slot] = nullptr;
}

void KeyedFile_CloseAll() {
    for (int i = 0; i < kKeyedFileSlots; ++i) KeyedFile_CloseSlot(i);
    // Reset only after every record is deleted; KeyedFile_Open then appends from slot 0 and would
    // overwrite pointers still held there.
    gSlotCount = 0;
}
