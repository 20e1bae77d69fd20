#pragma once

#include "engine/Vector.h"

#include <cstdint>

// The stick edits of the test menus, relative to the view camera's heading (its third angle):
// the left stick pushed up moves along the heading in the x-y plane, pushed right across it,
// and the right stick pushed up raises z. Inputs come from the first pad's merged record.

// base; fast while the fast button is held; slow while the slow button is held (it wins).
float StickEdit_Factor(uint16_t fastButton, float fast, uint16_t slowButton, float base = 1.0f,
                       float slow = 0.1f);
// The point moved by the sticks times k.
CVector3 StickEdit_Move(CVector3 p, float k);
// Whether any of the three sticks values used by StickEdit_Move is off centre.
bool StickEdit_AnyInput();
