/*
 * Packs and unpacks byte streams of literal runs and back-references, keeping no state between
 * calls and allocating nothing on the heap. Decoding is one loop in RezDecompress that tests each
 * token against the input and output left before copying; RezDecompressExact only adds a length
 * test in front. LzCompress is a greedy single pass: a table indexed by Hash3 offers one earlier
 * position, and EmitLiterals flushes the unmatched bytes before each match and at the end.
 */
#include "engine/Lz.h"

#include <cstring>

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

constexpr uint32_t kHashBits = 14;
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
constexpr uint32_t kMinMatch = 4; // a back-reference costs 3 bytes

// Reads three bytes, so callers keep p + 3 within the input. Different bytes can share a slot;
// LzCompress therefore compares the real data.
uint32_t Hash3(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Writes the pending literals [from, to) as runs of at most 127 bytes.
bool EmitLiterals(const uint8_t* src, uint32_t from, uint32_t to, uint8_t* dst, uint32_t& at,
                  uint32_t capacity) {
    // 300 pending bytes become runs of 127, 127 and 46, 303 bytes in all; an empty range writes
    // nothing.
    while (from < to) {
        uint32_t n = to - from;
        if (n > kLzMaxRun) n = kLzMaxRun;
        if (capacity - at < n + 1) return false;
        dst[at++] = uint8_t(0x80 | n);
        std::memcpy(dst + at, src + from, n);
        at += n;
        from += n;
    }
    return true;
}

} // namespace

int LzReadUnpackedLength(const void* source, uint32_t sourceSize, uint32_t* length) {
    if (source == nullptr || sourceSize < kLzHeaderSize) return 0;
    if (length) *length = ReadU32(static_cast<const uint8_t*>(source));
    return 1;
}

uint64_t LzUnpackedBound(uint32_t storedSize) {
    if (storedSize < kLzHeaderSize) return 0;
    // The added run covers a remainder of one or two bytes: 10 stored bytes give 6 / 3 * 127 + 127
    // = 381.
    return uint64_t(storedSize - kLzHeaderSize) / 3 * kLzMaxRun + kLzMaxRun;
}

int RezDecompress(const void* source, uint32_t sourceSize, void* destination, uint32_t destinationSize) {
    uint32_t length = 0;
    if (!LzReadUnpackedLength(source, sourceSize, &length)) return 0;
    if (length > destinationSize || (length > 0 && destination == nullptr)) return 0;

    const uint8_t* in = static_cast<const uint8_t*>(source) + kLzHeaderSize;
    const uint8_t* inEnd = static_cast<const uint8_t*>(source) + sourceSize;
    uint8_t* const outStart = static_cast<uint8_t*>(destination);
    uint8_t* out = outStart;
    uint8_t* const outEnd = outStart + length;

    while (out < outEnd) {
        if (in >= inEnd) return 0;
        const uint8_t c = *in++;
        const uint32_t n = c & 0x7Fu;
        if (n > uint32_t(outEnd - out)) return 0;
        if (c >= 0x80) {
            if (n > uint32_t(inEnd - in)) return 0;
            std::memcpy(out, in, n);
            in += n;
            out += n;
        } else {
            if (inEnd - in < 2) return 0;
            const uint32_t d = uint32_t(in[0]) | uint32_t(in[1]) << 8;
            in += 2;
            // An empty back-reference still consumes its distance, which may then hold any value.
            if (n == 0) continue;
            if (d == 0 || d > uint32_t(out - outStart)) return 0;
            const uint8_t* from = out - d;
            if (d >= n) {
                std::memcpy(out, from, n);
                out += n;
            } else {
                // The source overlaps what this token writes: copy byte by byte so that the
                // last d bytes repeat as a pattern.
                for (uint32_t i = 0; i < n; ++i) *out++ = *from++;
            }
        }
    }
    // Reached only on success; a stream that fails midway leaves its partial output behind.
    if (length < destinationSize) std::memset(outEnd, 0, destinationSize - length);
    return 1;
}

int RezDecompressExact(const void* source, uint32_t sourceSize, void* destination, uint32_t destinationSize) {
    uint32_t length = 0;
    // Compared before anything is written, so a wrong length leaves the destination untouched.
    if (!LzReadUnpackedLength(source, sourceSize, &length) || length != destinationSize) return 0;
    return RezDecompress(source, sourceSize, destination, destinationSize);
}

uint32_t LzCompressBound(uint32_t size) {
    // Each match saves at least one byte, which pays for the extra control byte of the literal run
    // it cuts short.
    uint64_t bound = uint64_t(kLzHeaderSize) + size + size / kLzMaxRun + 2;
    return bound > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(bound);
}

uint32_t LzCompress(const void* source, uint32_t size, void* destination, uint32_t capacity) {
    if (destination == nullptr || capacity < LzCompressBound(size)) return 0;
    if (size > 0 && source == nullptr) return 0;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    uint8_t* dst = static_cast<uint8_t*>(destination);

    WriteU32(dst, size);
    uint32_t at = kLzHeaderSize;

    uint32_t table[1u << kHashBits]; // 64 KiB of the stack
    for (uint32_t& slot : table) slot = kNoPosition;

    uint32_t literalStart = 0;
    uint32_t i = 0;
    while (i + kMinMatch <= size) {
        const uint32_t h = Hash3(src + i);
        const uint32_t candidate = table[h];
        // Stored only after the old entry is read, or the position would match itself at distance
        // 0.
        table[h] = i;
        uint32_t matchLength = 0;
        if (candidate != kNoPosition && i - candidate <= kLzMaxDistance) {
            // A match may run past i into its own bytes: ten equal bytes become one literal, then
            // length 9 at distance 1.
            const uint32_t limit = size - i < kLzMaxRun ? size - i : kLzMaxRun;
            while (matchLength < limit && src[candidate + matchLength] == src[i + matchLength]) ++matchLength;
        }
        if (matchLength < kMinMatch) {
            ++i;
            continue;
        }
        if (!EmitLiterals(src, literalStart, i, dst, at, capacity)) return 0;
        if (capacity - at < 3) return 0;
        const uint32_t distance = i - candidate;
        dst[at++] = uint8_t(matchLength);
        dst[at++] = uint8_t(distance);
        dst[at++] = uint8_t(distance >> 8);
        // Positions inside the match are indexed too, so later data can refer to them.
        for (uint32_t k = 1; k < matchLength && i + k + 3 <= size; ++k) table[Hash3(src + i + k)] = i + k;
        i += matchLength;
        literalStart = i;
    }
    if (!EmitLiterals(src, literalStart, size, dst, at, capacity)) return 0;
    return at;
}
