#pragma once

#include "host/Gpu.h"

// Device creation of each backend (Gpu_CreateDevice picks one).
GpuResult GpuGl_CreateDevice(const int32_t* levels, uint32_t count, GpuDevice** device, int32_t* obtained,
                             GpuContext** context);
GpuResult GpuNull_CreateDevice(const int32_t* levels, uint32_t count, GpuDevice** device, int32_t* obtained,
                               GpuContext** context);
