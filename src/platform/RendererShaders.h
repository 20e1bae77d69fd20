#pragma once

#include "host/Gpu.h"

#include <cstdint>

// The renderer's shader programs (GLSL for the GPU layer), one per vertex-shader slot (0 to 17,
// indexed by vertex format; 6 to 14 empty) and per pixel-shader slot (0 to 22), and the input
// layouts of the vertex formats.

// Null for an empty slot or one out of range.
const char* VertexShaderSource(int32_t slot);
// lowDetail: the physically based slots (10 to 14) without the environment cube's reflection.
const char* PixelShaderSource(int32_t slot, int32_t lowDetail = 0);
// Elements of a vertex format (null and 0 for formats without a layout).
const GpuInputElement* VertexLayout(int32_t format, uint32_t* count);
