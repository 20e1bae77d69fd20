/*
 * Checks the decompressor against hand-built streams and the compressor by round trips. A stream
 * is a four-byte output length followed by tokens. A token with the top bit set carries that many
 * literal bytes in its low seven bits; otherwise it is a copy length followed by a two-byte
 * distance back into the output. Both numbers are stored low byte first.
 */
#include "engine/Lz.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Puts the length ahead of the tokens, so 9 becomes 9, 0, 0, 0. The length need not match what the
// tokens produce, which the damaged cases use.
Bytes Stream(uint32_t length, Bytes tokens) {
    Bytes s = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    s.insert(s.end(), tokens.begin(), tokens.end());
    return s;
}

std::string Decode(const Bytes& stream, uint32_t capacity) {
    // Filled with '?' so that bytes the decoder leaves untouched show up in the comparison.
    std::string out(capacity, '?');
    if (!RezDecompress(stream.data(), uint32_t(stream.size()), out.data(), capacity)) return "<refused>";
    return out;
}

Bytes RoundTrip(const Bytes& input) {
    Bytes packed(LzCompressBound(uint32_t(input.size())));
    uint32_t n = LzCompress(input.data(), uint32_t(input.size()), packed.data(), uint32_t(packed.size()));
    EXPECT_GT(n, 0u);
    packed.resize(n);
    Bytes out(input.size());
    EXPECT_EQ(RezDecompress(packed.data(), n, out.data(), uint32_t(out.size())), 1);
    return out;
}

} // namespace

TEST(Lz, PatternCopiesRepeatTheLastBytes) {
    // A literal ABC, then a back-reference of 6 bytes from 3 behind: the pattern repeats.
    EXPECT_EQ(Decode(Stream(9, {0x83, 'A', 'B', 'C', 0x06, 3, 0}), 9), "ABCABCABC");
    // Distance 1 after a single byte repeats that byte.
    EXPECT_EQ(Decode(Stream(6, {0x81, 'X', 0x05, 1, 0}), 6), "XXXXXX");
    // A distance at least the length is a plain copy.
    EXPECT_EQ(Decode(Stream(8, {0x84, 'w', 'x', 'y', 'z', 0x02, 4, 0, 0x02, 1, 0}), 8), "wxyzwxxx");
}

TEST(Lz, EmptyTokensAndShortLengthZeroTheRest) {
    EXPECT_EQ(Decode(Stream(0, {}), 0), "");
    // An empty literal and an empty copy are skipped. The copy's distance of 5 points before the
    // output, yet with length 0 it is accepted.
    EXPECT_EQ(Decode(Stream(2, {0x80, 0x00, 5, 0, 0x82, 'h', 'i'}), 2), "hi");
    // The stream makes 2 bytes for a destination of 4, and the other 2 become zero.
    EXPECT_EQ(Decode(Stream(2, {0x82, 'h', 'i'}), 4), std::string("hi\0\0", 4));
}

TEST(Lz, DamagedStreamsAreRefused) {
    struct Case {
        const char* what;
        Bytes stream;
        uint32_t capacity;
    } cases[] = {
        {"no length", {1, 0}, 4},
        {"length above the destination", Stream(10, {0x8A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 9},
        {"input ends in a literal", Stream(4, {0x84, 'a', 'b'}), 4},
        {"input ends in a distance", Stream(4, {0x81, 'a', 0x03, 1}), 4},
        {"input ends before the length is produced", Stream(4, {0x82, 'a', 'b'}), 4},
        {"distance 0", Stream(4, {0x81, 'a', 0x03, 0, 0}), 4},
        {"distance before the output start", Stream(4, {0x81, 'a', 0x03, 2, 0}), 4},
        {"token past the length", Stream(3, {0x81, 'a', 0x05, 1, 0}), 16},
        {"literal past the length", Stream(2, {0x83, 'a', 'b', 'c'}), 16},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.stream, c.capacity), "<refused>") << c.what;
}

TEST(Lz, CompressorRoundTripsAndShrinksRepeats) {
    Bytes text;
    for (int i = 0; i < 3000; ++i) text.push_back(uint8_t("the quick brown fox "[i % 20]));
    EXPECT_EQ(RoundTrip(text), text);
    Bytes packed(LzCompressBound(uint32_t(text.size())));
    EXPECT_LT(LzCompress(text.data(), uint32_t(text.size()), packed.data(), uint32_t(packed.size())), 200u);

    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    uint32_t x = 12345;
    Bytes noise(70000); // longer than the largest distance
    for (uint8_t& b : noise) b = uint8_t((x = x * 214013 + 2531011) >> 16);
    EXPECT_EQ(RoundTrip(noise), noise);

    Bytes mixed(noise.begin(), noise.begin() + 300);
    // The run of 1000 separates two equal blocks of 300, so the second block repeats data 1300
    // bytes back.
    mixed.insert(mixed.end(), 1000, 'z');
    mixed.insert(mixed.end(), noise.begin(), noise.begin() + 300);
    EXPECT_EQ(RoundTrip(mixed), mixed);
    EXPECT_EQ(RoundTrip(Bytes{}), Bytes{});
    EXPECT_EQ(RoundTrip(Bytes{7}), Bytes{7});
}

TEST(Lz, CompressorNeedsTheBound) {
    // One byte below the bound is refused with 0, even for input as repetitive as this.
    Bytes in(100, 'a'), out(LzCompressBound(100) - 1);
    EXPECT_EQ(LzCompress(in.data(), 100, out.data(), uint32_t(out.size())), 0u);
}
