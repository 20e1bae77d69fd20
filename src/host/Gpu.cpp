/*
 * Holds one backend choice for the whole process and routes device creation by it to the OpenGL or
 * the null implementation. The choice is read at each creation, so it has to be set before the
 * device is made.
 */
#include "host/Gpu.h"
#include "host/GpuInternal.h"

namespace {
int32_t gBackend = kGpuBackendOpenGL;
} // namespace

void Gpu_SetBackend(int32_t backend) {
    // Any value but kGpuBackendNull selects OpenGL: 7 is stored as 0.
    gBackend = backend == kGpuBackendNull ? kGpuBackendNull : kGpuBackendOpenGL;
}

int32_t Gpu_GetBackend() {
    return gBackend;
}

GpuResult Gpu_CreateDevice(uint32_t, const int32_t* featureLevels, uint32_t levelCount, GpuDevice** device,
                           int32_t* obtainedLevel, GpuContext** context) {
    // Overwritten without a Release: a reference still held in either slot must be dropped first,
    // as GpuRef::Put does.
    if (device) *device = nullptr;
    if (context) *context = nullptr;
    if (gBackend == kGpuBackendNull)
        return GpuNull_CreateDevice(featureLevels, levelCount, device, obtainedLevel, context);
    return GpuGl_CreateDevice(featureLevels, levelCount, device, obtainedLevel, context);
}

int32_t Gpu_FormatBitsPerPixel(int32_t format) {
    switch (format) {
    case kGpuFormatRGBA32Float:
        return 128;
    case kGpuFormatRGB32Float:
        return 96;
    case kGpuFormatRGBA16Float:
    case kGpuFormatRG32Float:
        return 64;
    case kGpuFormatR11G11B10Float:
    case kGpuFormatRGBA8Unorm:
    case kGpuFormatRGBA8Uint:
    case kGpuFormatR32Typeless:
    case kGpuFormatD32Float:
    case kGpuFormatR32Float:
    case kGpuFormatR32Uint:
    case kGpuFormatD24UnormS8Uint:
    case kGpuFormatBGRA8Unorm:
        return 32;
    case kGpuFormatR16Uint:
    case kGpuFormatB5G6R5Unorm:
    case kGpuFormatB5G5R5A1Unorm:
    case kGpuFormatB4G4R4A4Unorm:
        return 16;
    // A 4x4 block takes 16 bytes: 128 bits / 16 texels = 8; BC1's 8-byte block gives 4.
    case kGpuFormatBC3Unorm:
        return 8;
    case kGpuFormatBC1Unorm:
        return 4;
    default:
        return 0;
    }
}
