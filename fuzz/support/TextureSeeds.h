#pragma once

// Bitmap records of every stored form the texture loader reads, made with the fixture writers
// (libpng, TurboJPEG and OpenEXR writers, the engine's LZ packer): the seeds of the texture
// targets.

#include "FuzzSupport.h"

// Each record, without the option byte the targets put before it.
FuzzSeeds TextureSeedRecords();
// Each record twice, after an option byte of 0 and of 1 (stored plain and LZ-packed).
FuzzSeeds TextureSeedsWithOption();
