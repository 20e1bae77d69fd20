#pragma once

#include "host/Gpu.h"

#include <cstdint>
#include <string>
#include <vector>

// The recording null backend (Gpu_SetBackend(kGpuBackendNull)): nothing is drawn; every device
// and context call is written to a list of lines ("DrawIndexed 6 6 0", "OMSetBlendState #12",
// "Map #3 discard") that tests read. Objects are named "#<id>", numbered in creation order.
// Buffers keep their bytes (maps write into them) and textures the data they were created with.

const std::vector<std::string>& GpuNull_Calls();
void GpuNull_ClearCalls();
// "#<id>" of an object, or "null".
std::string GpuNull_Name(const void* object);
// The bytes of a buffer (what was created and mapped into it).
const std::vector<uint8_t>* GpuNull_BufferData(const GpuBuffer* buffer);
// The initial data of one subresource of a texture (empty when none was given), and what maps
// and updates wrote into level 0 of a dynamic texture.
const std::vector<uint8_t>* GpuNull_TextureData(const GpuTexture2D* texture, uint32_t subresource);
// What every later Present answers.
void GpuNull_SetPresentResult(GpuResult result);
// The next `count` device calls whose name is `call` ("CreateRasterizerState") fail.
void GpuNull_FailCalls(const char* call, int count);
// Quality levels CheckMultisampleQualityLevels reports (1 unless changed); 0 refuses every count
// above 1.
void GpuNull_SetQualityLevels(uint32_t levels);
// Back to the start: no failures, present answers 0, one quality level, no calls.
void GpuNull_Reset();
