#pragma once

#include <cstdint>

// Dil data (resource type 42): named objects of the table's model, each with instances of nine
// floats (position x, y, z; rotation about x, z and y in radians; three more values). The
// record table: the object count at byte 288, the offset field of the record offsets at 292; a
// record holds the name (32 bytes), the instance count at 32 and the offset field of its
// instances at 40.

constexpr int kDilNameSize = 32;
constexpr int kDilInstanceFloats = 9;

// The instance of the object named name (compared without case) in a finalized Dil resource of
// size bytes. Answers the instance's nine floats; null when the object does not exist (*count
// -1) or the instance lies beyond its instance count (*count the object's count).
const float* PBDil_FindInstance(const void* dil, uint32_t size, const char* name, int instance, int* count);

// The number of named objects of a finalized Dil resource (0 when it holds none or is damaged).
int PBDil_ObjectCount(const void* dil, uint32_t size);
// Object index of the Dil data: its name (kDilNameSize + 1 bytes, zero-terminated) and instance
// count. 0 when the index lies outside or the record is damaged.
int PBDil_Object(const void* dil, uint32_t size, int index, char* name, int* instances);
