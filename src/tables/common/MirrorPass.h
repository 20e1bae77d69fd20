#pragma once

// A mirror in the playfield: actors drawn a second time with their world matrices reflected
// across a vertical plane y = planeY of table space (y' = 2 planeY - y, x and z kept).

#include "engine/Vector.h"

class CActor;
class CPBBall;

// world x the reflection (row vectors, the translation in the fourth row).
CMatrix4 Mirror_ReflectY(const CMatrix4& world, float planeY);
// The actor drawn reflected; its own world matrix is put back after. Nothing without an actor.
void Mirror_RenderReflected(CActor* actor, float planeY);
// The ball drawn reflected with all its actors; their world matrices are put back after.
void Mirror_RenderBallReflected(CPBBall* ball, float planeY);
