#pragma once

#include "engine/Vector.h"

#include <cstdint>

// The stick edits of the test menus, relative to the view camera's heading (its third angle):
// the left stick pushed up moves along the heading in the x-y plane, pushed right across it,
// and the right stick pushed up raises z. Inputs come from the first pad's merged record.

// 1.0; fast while the fast button is held; 0.1 while the slow button is held (it wins).
float StickEdit_Factor(uint16_t fastButton, float fast, uint16_t slowButton);
// The point moved by the sticks times k.
CVector3 StickEdit_Move(CVector3 p, float k);
// Whether any of the three sticks values used by StickEdit_Move is off centre.
bool StickEdit_AnyInput();
