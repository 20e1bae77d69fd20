/*
 * Checks a sound's header before its samples are used. The fields are put together byte by byte as
 * little-endian values, so neither the alignment of the bytes nor the byte order of the machine
 * matters. SoundFormat_Problem first settles that the header is there and names a playable format,
 * then relies on that for the size checks.
 */
#include "engine/SoundFormat.h"

namespace sound_format {

uint32_t Get16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t Get32(const uint8_t* p) {
    return Get16(p) | Get16(p + 2) << 16;
}

} // namespace sound_format

bool SoundFormat_Playable(const void* header) {
    using sound_format::Get16;
    using sound_format::Get32;
    const uint8_t* h = static_cast<const uint8_t*>(header);
    if (!h) return false;
    const uint32_t formatTag = Get16(h + 4), channels = Get16(h + 6), sampleRate = Get32(h + 8);
    const uint32_t blockAlign = Get16(h + 16), bitsPerSample = Get16(h + 18);
    const bool sampleFormat = (formatTag == 1 && (bitsPerSample == 8 || bitsPerSample == 16)) ||
                              (formatTag == 3 && bitsPerSample == 32);
    // One frame holds one sample for each channel: 16-bit stereo needs a blockAlign of 2 * 2 = 4.
    return channels >= 1 && channels <= 2 && sampleRate >= 1000 && sampleRate <= 200000 && sampleFormat &&
           blockAlign == channels * (bitsPerSample / 8);
}

const char* SoundFormat_Problem(const void* data, uint32_t size) {
    using sound_format::Get16;
    using sound_format::Get32;
    const uint8_t* h = static_cast<const uint8_t*>(data);
    if (!h || size < 76) return "it is shorter than a sound's header";
    const uint32_t blockAlign = Get16(h + 16);
    const uint32_t lengthSamples = Get32(h + 56), dataSize = Get32(h + 60), dataStart = Get32(h + 68);
    if (!SoundFormat_Playable(h))
        return "its header names no sound format the game plays (1 or 2 channels of 8- or 16-bit PCM or "
               "32-bit float samples, 1,000 to 200,000 a second)";
    // The sum is taken in 64 bits, since two large 32-bit fields could wrap to a small one.
    if (dataStart < 76 || uint64_t(dataStart) + dataSize > size) return "its audio data runs past its bytes";
    // blockAlign is at least 1 here, because SoundFormat_Playable has passed, so the remainder
    // never divides by zero.
    if (dataSize == 0 || dataSize % blockAlign != 0) return "it holds no whole sample frames";
    if (uint64_t(lengthSamples) * blockAlign > dataSize) return "its length runs past its audio data";
    return nullptr;
}
