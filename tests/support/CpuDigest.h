// What the cores' every-opcode tests are made of: the digest their runs fold into, and the
// random numbers of their machine states, the same from the same seed on every host.
#pragma once

#include <cstdint>

// Folds the four bytes of v, lowest first, into the digest h.
inline uint32_t CpuDigest_Fold(uint32_t h, uint32_t v) {
    for (int i = 0; i < 4; i++) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 16777619u;
    return h;
}

// A linear congruential generator; Next gives its upper 24 bits.
struct CpuDigestRandom {
    uint32_t x;
    uint32_t Next() {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    }
};
