#pragma once

#include "engine/ResourceArchive.h"

// The custom balls the data offers: the pictures of the ball-select strip, the items of one
// package (item i is custom ball i). Every screen that offers the custom ball, its strip or its
// number asks here whether the data holds any.

constexpr RSID kCustomBallPackage = 0x102;
constexpr RSID kCustomBallTextureBase = RSID(uint32_t(kCustomBallPackage) << 16); // + ball number

// The number of custom balls; 0 when the data holds none (no package, or an empty one).
int CustomBall_Count();
// Whether the data holds a custom ball: without one, the screens leave the custom ball out.
bool CustomBall_Offered();
