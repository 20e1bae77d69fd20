#pragma once

#include <cstdint>

// The callback-set registry through which the table modules hook their toys in. A callback set
// is one setter that fills the six callback slots of a toy (CPBUnique); each table class's
// constructor registers its sets under names made of "CPB", the table's short form, the toy's
// name and "SetCB" ("CPBZPHWheelSetCB"), replacing the previous table's, and the toys of the
// table definition name theirs with "Func". One registry for the whole program, main thread only.

class CPBUnique;

using PBCallbackSetter = int (*)(CPBUnique* object);

struct PBCallbackSetEntry {
    const char* name; // static storage
    PBCallbackSetter setter;
};

constexpr int kPBCallbackSetEntries = 128;

// A table's registrar: clears every entry, then writes the table's pairs from entry 0 and sets
// the count to their number. A list longer than the registry is refused whole (0, with a log
// line; the registry is left empty). 1 otherwise.
int PBCallbackSet_Register(const PBCallbackSetEntry* entries, int count);
// Calls the setter of every entry whose name equals the name exactly (byte for byte; a null name
// matches only null names), in order; later setters overwrite what earlier ones wrote. Answers 1.
int PBCallbackSet_Apply(CPBUnique* object, const char* name);
int PBCallbackSet_Count();
// Entry i (null outside 0..count-1).
const PBCallbackSetEntry* PBCallbackSet_Entry(int i);
// Empties the registry (tests, and the state reset of the objects layer).
void PBCallbackSet_Reset();
