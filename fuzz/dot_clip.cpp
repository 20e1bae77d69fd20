// Display clips: a clip decoded frame by frame at the pixel depth the table gives, as the
// dot-matrix controller plays it (raw and run-length frames, frames that repeat the previous
// picture, frames of 65,536 dots or more, the end marker).
// Input: one byte (the depth: 2, 4 or 8 bits, modulo 3), then the clip.

#include "FuzzSupport.h"

#include "table/DmdClip.h"

#include <vector>

namespace fuzz_dot_clip {

constexpr int kTint[4] = {256, 200, 120, 256};
constexpr int kDepths[3] = {2, 4, 8};
constexpr int kMaxFrames = 512;

void PutFrame(FuzzBytes& clip, uint16_t w, uint16_t h, uint16_t s, uint16_t r, const FuzzBytes& data) {
    const uint16_t header[4] = {w, h, s, r};
    for (uint16_t v : header) {
        clip.push_back(uint8_t(v));
        clip.push_back(uint8_t(v >> 8));
    }
    clip.insert(clip.end(), data.begin(), data.end());
}

FuzzBytes Pattern(size_t n, uint8_t seed) {
    FuzzBytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 37);
    return b;
}

} // namespace fuzz_dot_clip

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    using namespace fuzz_dot_clip;
    // A 128 x 32 clip of each depth: a raw frame, a repeat, a run-length frame, the end marker.
    for (uint8_t depth = 0; depth < 3; ++depth) {
        const size_t raw = 128 * 32 * size_t(kDepths[depth]) / 8;
        FuzzBytes clip{depth};
        PutFrame(clip, 128, 32, 1, 0, Pattern(raw, depth));
        PutFrame(clip, 128, 32, 0, 0, {});
        PutFrame(clip, 128, 32, 1, 6, {200, 0x11, 255, 0x22, 255, 0x33});
        PutFrame(clip, 0, 0, 0, 0, {});
        seeds->push_back(clip);
    }
    // A frame of 65,536 dots: the high byte of s marks the pixels, its low byte extends r.
    FuzzBytes big{2};
    FuzzBytes runs;
    for (int i = 0; i < 300; ++i) runs.insert(runs.end(), {255, uint8_t(i)});
    PutFrame(big, 256, 256, 0x0100, uint16_t(runs.size()), runs);
    PutFrame(big, 0, 0, 0, 0, {});
    seeds->push_back(big);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz_dot_clip;
    if (size < 1 || size > (1u << 20)) return 0;
    const int depth = kDepths[data[0] % 3];
    DmdClipCursor cursor{data + 1, data + size};
    std::vector<uint8_t> shown;
    for (int frame = 0; frame < kMaxFrames && cursor.frame; ++frame) {
        int w = 0, h = 0;
        const uint8_t* picture = DmdClip_DecodeFrame(&cursor, kTint, depth, &w, &h);
        // The controller hands the whole picture to the display.
        if (picture) shown.assign(picture, picture + size_t(w) * size_t(h) * 4);
    }
    DmdClip_FreeBuffers();
    return 0;
}
