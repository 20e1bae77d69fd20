// What the cores' every-opcode tests are made of: the digest their runs fold into, and the
// random numbers of their machine states, the same from the same seed on every host.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

// The digests as the source line of a table ("0x0123ABCD, " each), for a failure message to show
// the digests a core gives now.
inline std::string CpuDigest_Table(const uint32_t* digests, int count) {
    std::string table;
    char text[16];
    for (int i = 0; i < count; i++) {
        std::snprintf(text, sizeof(text), "0x%08X, ", digests[i]);
        table += text;
    }
    return table;
}
