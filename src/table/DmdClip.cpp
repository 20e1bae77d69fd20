/*
 * Decodes display clips one frame per call into a single program-wide picture. A call checks the
 * header, works out where the frame's data ends, expands run-length data if there is any, tints
 * the dots into the picture and moves the cursor on. Since the buffers are shared, two clips
 * played in turn overwrite each other's picture, and a frame without pixel data answers whatever
 * was decoded last at that size.
 */
#include "table/DmdClip.h"

#include "engine/Log.h"

#include <cstdlib>
#include <cstring>

namespace dmd_clip {

// The decoder's buffers, made for one frame size at a time: the picture (4 bytes a texel) and
// the packed pixel data that run-length frames expand into (one byte a dot, enough for every
// depth).
struct Buffers {
    uint8_t* picture = nullptr;
    uint8_t* packed = nullptr;
    int width = 0;
    int height = 0;
};
Buffers gBuffers;

uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void Free() {
    std::free(gBuffers.picture);
    std::free(gBuffers.packed);
    gBuffers = {};
}

// Keeps the buffers while the size stays the same, because a repeat frame needs the old picture. A
// new size starts with zeroed memory, so a repeat frame straight after it answers an all-zero
// picture.
bool Ensure(int w, int h) {
    if (gBuffers.picture && gBuffers.width == w && gBuffers.height == h) return true;
    Free();
    const size_t dots = static_cast<size_t>(w) * static_cast<size_t>(h);
    gBuffers.picture = static_cast<uint8_t*>(std::calloc(dots, 4));
    gBuffers.packed = static_cast<uint8_t*>(std::calloc(dots, 1));
    if (!gBuffers.picture || !gBuffers.packed) {
        Free();
        return false;
    }
    gBuffers.width = w;
    gBuffers.height = h;
    return true;
}

// The dot intensities of packed data (high bits first) into tinted texels.
void Convert(const uint8_t* packed, size_t dots, int bitsPerPixel, const int tint[4], uint8_t* picture) {
    const int perByte = 8 / bitsPerPixel;
    const int mask = (1 << bitsPerPixel) - 1;
    // Stretches the dot values over a byte: 2 bits give 0, 80, 160 and 240, while 4 bits reach 15
    // x 17 = 255.
    const int scale = bitsPerPixel == 2 ? 80 : bitsPerPixel == 4 ? 17 : 1;
    const uint8_t alpha = static_cast<uint8_t>((tint[3] * 255) >> 8);
    for (size_t i = 0; i < dots; ++i) {
        // At 2 bits, dots 0 to 3 of a byte use the shifts 6, 4, 2 and 0.
        const int shift = 8 - bitsPerPixel * (1 + static_cast<int>(i % perByte));
        const int intensity = ((packed[i / perByte] >> shift) & mask) * scale;
        uint8_t* t = picture + 4 * i;
        t[0] = static_cast<uint8_t>((intensity * tint[0]) >> 8);
        t[1] = static_cast<uint8_t>((intensity * tint[1]) >> 8);
        t[2] = static_cast<uint8_t>((intensity * tint[2]) >> 8);
        t[3] = alpha;
    }
}

// Clearing the frame makes the next call with this cursor stop at its null check.
uint8_t* Refuse(DmdClipCursor* cursor, const char* why, int w, int h) {
    DebugLog("Display clip refused: %s (frame %d x %d)", why, w, h);
    cursor->frame = nullptr;
    return nullptr;
}

} // namespace dmd_clip

uint8_t* DmdClip_DecodeFrame(DmdClipCursor* cursor, const int tint[4], int bitsPerPixel, int* width,
                             int* height) {
    using namespace dmd_clip;
    if (width) *width = 0;
    if (height) *height = 0;
    if (!cursor || !cursor->frame) return nullptr;
    const uint8_t* p = cursor->frame;
    if (!cursor->end || cursor->end < p || cursor->end - p < kDmdClipHeaderSize)
        return Refuse(cursor, "the frame header runs past the end of the clip", 0, 0);
    const int w = Read16(p), h = Read16(p + 2);
    const uint16_t s = Read16(p + 4), r = Read16(p + 6);
    DebugLog("w: %i h:%i s:%i r:%i\n", w, h, s, r);
    if (w == 0) {
        cursor->frame = nullptr;
        return nullptr;
    }
    if (bitsPerPixel != 2 && bitsPerPixel != 4 && bitsPerPixel != 8)
        return Refuse(cursor, "the pixel depth is not 2, 4 or 8 bits", w, h);
    if (w > kDmdClipMaxDots || h > kDmdClipMaxDots || h == 0)
        return Refuse(cursor, "the frame size is out of range", w, h);
    const size_t dots = static_cast<size_t>(w) * static_cast<size_t>(h);
    const size_t perByte = static_cast<size_t>(8 / bitsPerPixel);
    if (dots % perByte != 0) return Refuse(cursor, "the dot count does not fill whole bytes", w, h);

    size_t length = r;
    int hasPixels = s != 0;
    // For 512 x 128 = 65,536 dots, s = 0x0102 and r = 16 mean pixel data of 16 + 2 x 65,536 =
    // 131,088 bytes.
    if (dots >= 65536) {
        length = r + 65536u * (s & 0xFFu);
        hasPixels = (s >> 8) != 0;
    }
    const bool raw = r == 0;
    const size_t rawSize = dots / perByte;
    // A frame without pixel data can still carry a length, and those bytes are skipped.
    const size_t dataSize = hasPixels && raw ? rawSize : length;
    const size_t left = static_cast<size_t>(cursor->end - p) - kDmdClipHeaderSize;
    if (dataSize > left) return Refuse(cursor, "the frame data runs past the end of the clip", w, h);
    // Comes after the checks above, so a frame they refuse leaves the last picture intact.
    if (!Ensure(w, h)) return Refuse(cursor, "no memory for the frame buffers", w, h);

    const uint8_t* data = p + kDmdClipHeaderSize;
    if (hasPixels) {
        if (raw) {
            Convert(data, dots, bitsPerPixel, tint, gBuffers.picture);
        } else {
            size_t out = 0;
            for (size_t i = 0; i + 1 < length && out < dots; i += 2) {
                // Cuts a run at the end of the packed buffer, which holds one byte a dot; the loop
                // condition ignores an odd last byte.
                const size_t n = data[i] < dots - out ? data[i] : dots - out;
                std::memset(gBuffers.packed + out, data[i + 1], n);
                out += n;
            }
            Convert(gBuffers.packed, dots, bitsPerPixel, tint, gBuffers.picture);
        }
    }
    cursor->frame = data + dataSize;
    if (width) *width = w;
    if (height) *height = h;
    return gBuffers.picture;
}

void DmdClip_FreeBuffers() {
    dmd_clip::Free();
}
