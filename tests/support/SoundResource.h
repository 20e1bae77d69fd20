#pragma once

// The bytes of sound resources (type 143: a 76-byte sound header, audio data from byte 2,048), as
// the sound tests and the fuzz seeds write them.

#include "platform/AudioVoices.h"

#include <cstdint>
#include <string>
#include <vector>

struct SoundSpec {
    std::vector<int16_t> samples; // interleaved when stereo
    uint16_t channels = 1;
    uint32_t rate = 8000;
    bool loops = false;
    // Damage for the refusal tests: a channel count, an overlong data size.
    uint16_t channelsField = 0;
    uint32_t dataSizeField = 0;
};

inline void PutU16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
inline void PutU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The bytes of a sound resource.
inline std::string SoundBytes(const SoundSpec& spec) {
    const uint32_t dataBytes = uint32_t(spec.samples.size() * 2);
    std::string s(kSoundDataOffset, '\0');
    PutU32(s, 0, spec.loops ? kSoundFlagLoops : 0);
    PutU16(s, 4, 1);
    PutU16(s, 6, spec.channelsField ? spec.channelsField : spec.channels);
    PutU32(s, 8, spec.rate);
    PutU32(s, 12, spec.rate * 2 * spec.channels);
    PutU16(s, 16, uint16_t(2 * spec.channels));
    PutU16(s, 18, 16);
    PutU32(s, 56, uint32_t(spec.samples.size() / spec.channels));
    PutU32(s, 60, spec.dataSizeField ? spec.dataSizeField : dataBytes);
    s.append(reinterpret_cast<const char*>(spec.samples.data()), dataBytes);
    return s;
}

// Distinct sample values that are exact in float: i x step, wrapped into 16 bits.
inline std::vector<int16_t> SoundRamp(size_t n, int step = 3) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = int16_t(int32_t((i * step) % 60000) - 30000);
    return s;
}

