#pragma once

// A mirror on the playfield (RenderExtra of the tables that have one). The table keeps hidden
// copies of playfield parts; each rendered frame, before the scene's actors, the pass draws them
// and the balls reflected about the plane of the mirror surface with the mirrored view inverted
// and no culling, clears the depth, and draws the surface over the reflection. The copies are
// hidden again, at the identity placement; the balls keep their own.

#include "engine/Vector.h"
#include "table/TableNeeds.h"

#include <array>
#include <cstdint>

class CActor;
class CPBTable;
class CPBTableObject;

inline constexpr int kTableMirrorParts = 16;

struct TableMirror {
    CPBTableObject* surface = nullptr;
    CActor* surfaceActor = nullptr; // null: no pass
    CMatrix4 reflection = {};
    std::array<CActor*, kTableMirrorParts> parts = {};
    int32_t partCount = 0;
    int32_t ballSlot = -1;        // the balls are drawn after this part
    int32_t savedMirroredView = 0; // gMirroredView as the table last saw it
};

// The reflection (row vectors, p' = p M) about the plane through a, b and c: normal
// (c - a) x (b - a), made unit length unless it is zero.
CMatrix4 TableMirror_Reflection(const CVector3& a, const CVector3& b, const CVector3& c);

// Finds the surface (objects[0]) and the parts (the rest) by name and hides them; the plane from the
// first three vertices of the surface's model. 0 (with the load's reason) when the surface, a part
// or one of their actors is missing; a surface whose model has fewer than three vertices leaves the
// pass off.
int TableMirror_Init(TableMirror* mirror, const CPBTable& table, const TableObjectNeed* objects, int count,
                     int ballSlot);

// The pass, for the table's balls (at most the first ten); nothing without a renderer.
void TableMirror_Draw(TableMirror& mirror, const CPBTable& table);
