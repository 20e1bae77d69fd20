// The front end's pictures that the demo data's picture maker draws.

#include "platform/BitmapHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace demo_pictures_test {

// The grid places a corner badge at its picture's whole size (106 x 110) on the top right corner
// of a table's tile, over the logo and its title: only a small ribbon in the corner may be drawn.
TEST(DemoPicturesTest, TheCornerBadgesLeaveTheTitleOnTheLogoBelowThemUncovered) {
    constexpr uint32_t kCorner = 48;
    for (const char* name : {"badge_new", "badge_special"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(PB_BINARY_DIR "/data_stage/_gen/") + name + ".bmp", std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), sizeof(BitmapHeader)) << "build the target demo_data";
        BitmapHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        ASSERT_EQ(bytes.size(), sizeof h + size_t(h.pitch) * h.height);
        size_t drawn = 0, outside = 0;
        for (uint32_t y = 0; y < h.height; ++y)
            for (uint32_t x = 0; x < h.width; ++x) {
                const uint8_t alpha = uint8_t(bytes[sizeof h + size_t(y) * h.pitch + x * 4 + 3]);
                if (alpha == 0) continue;
                ++drawn;
                if (x + kCorner < h.width || y >= kCorner) ++outside;
            }
        EXPECT_GT(drawn, 500u) << "no ribbon";
        EXPECT_EQ(outside, 0u) << "pixels drawn outside the corner, over the title";
    }
}

} // namespace demo_pictures_test
