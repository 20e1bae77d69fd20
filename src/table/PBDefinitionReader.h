#pragma once

#include "engine/CSettingsFile.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "engine/Vector.h"

#include <cstdint>

// Value readers shared by the readers of the table definition's blocks. A value that the row
// does not hold is not read (the field keeps its value); a value that is present but cannot be
// read as the type stores 0 (or false). Nothing here reads past the end of the current row.
namespace pb_definition_read {

inline bool Has(CSettingsFile* file) {
    return file->RowHasMoreValues();
}

inline bool Int(CSettingsFile* file, int32_t* field) {
    if (!Has(file)) return false;
    int error = 0;
    *field = file->ReadInt(&error);
    return true;
}

inline bool Float(CSettingsFile* file, float* field) {
    if (!Has(file)) return false;
    int error = 0;
    *field = file->ReadFloat(&error);
    return true;
}

inline bool Bool(CSettingsFile* file, int32_t* field) {
    if (!Has(file)) return false;
    int error = 0;
    *field = file->ReadBool(&error) ? 1 : 0;
    return true;
}

inline bool Vector(CSettingsFile* file, CVector3* v) {
    bool any = Float(file, &v->x);
    any = Float(file, &v->y) || any;
    return Float(file, &v->z) || any;
}

// The next value as a word of at most size - 1 characters; empty when the row holds none.
inline bool Word(CSettingsFile* file, char* word, int size) {
    word[0] = 0;
    if (!Has(file)) return false;
    int error = 0;
    file->ReadString(word, &error, size);
    return true;
}

// The int the row gives, or 0 when it lacks it.
inline int32_t IntOr0(CSettingsFile* file) {
    int32_t v = 0;
    Int(file, &v);
    return v;
}

// A row whose value is beyond what the table can hold is refused, with a log line.
inline bool Refuse(const char* key, const char* what, int value, int limit) {
    DebugTrace("Definition row \"%s\" refused: %s %d is beyond the limit %d\n", key, what, value, limit);
    return false;
}

// Moves to the next row and reads its key, following a "@PC11XB1" platform tag to the key after
// it. Answers 1 with the key (and the row's start), 0 for a row of another platform (the row is
// passed over), -1 with *error set (2 for an empty key) when no key could be read.
inline int ReadRowKey(CSettingsFile* file, char* key, int size, int* error, const char** rowStart = nullptr) {
    *error = 0;
    const char* row = file->NextRow(error);
    if (rowStart) *rowStart = row;
    if (!row) return -1;
    for (int tag = 0; tag < 2; ++tag) {
        file->ReadString(key, error, size);
        if (*error == 0 && key[0] == 0) *error = 2;
        if (*error != 0) return -1;
        if (key[0] != '@' || tag == 1) return 1;
        if (!StrEqualNoCase(key, "@PC11XB1")) break;
    }
    file->SkipToLineEnd();
    return 0;
}

// The blend-mode words: "Normal" 0 to "Opaque" 5; -1 for another word.
inline int BlendModeOf(const char* word) {
    static const char* const kModes[] = {"Normal", "Additive", "Subtractive", "Brighten", "Darken", "Opaque"};
    for (int i = 0; i < 6; ++i)
        if (StrEqualNoCase(word, kModes[i])) return i;
    return -1;
}

} // namespace pb_definition_read
