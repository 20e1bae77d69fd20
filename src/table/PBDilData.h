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
