// The front end's pictures that the demo data's picture maker draws.

#include "platform/BitmapHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace demo_pictures_test {

// A picture the demo data's picture maker drew (build/data_stage/_gen/NAME.bmp): its bytes and
// header, the file whole.
void ReadPicture(const char* name, std::vector<char>* bytes, BitmapHeader* h) {
    std::ifstream in(std::string(PB_BINARY_DIR "/data_stage/_gen/") + name + ".bmp", std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes->size(), sizeof(BitmapHeader)) << "build the target demo_data";
    std::memcpy(h, bytes->data(), sizeof *h);
    ASSERT_EQ(bytes->size(), sizeof *h + size_t(h->pitch) * h->height);
}

// The grid places a corner badge at its picture's whole size (106 x 110) on the top right corner
// of a table's tile, over the logo and its title: only a small ribbon in the corner may be drawn.
TEST(DemoPicturesTest, TheCornerBadgesLeaveTheTitleOnTheLogoBelowThemUncovered) {
    constexpr uint32_t kCorner = 48;
    for (const char* name : {"badge_new", "badge_special"}) {
        SCOPED_TRACE(name);
        std::vector<char> bytes;
        BitmapHeader h;
        ASSERT_NO_FATAL_FAILURE(ReadPicture(name, &bytes, &h));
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

// The console menu's arrows point the way they turn its row: an arrow's tip is the narrow end of
// its triangle, on the left of the left arrow and on the right of the right one.
TEST(DemoPicturesTest, TheConsoleMenusArrowsPointTheWayTheyTurnTheRow) {
    for (const auto& [name, left] : {std::pair{"gui_arrow_left", true}, {"gui_arrow_right", false}}) {
        SCOPED_TRACE(name);
        std::vector<char> bytes;
        BitmapHeader h;
        ASSERT_NO_FATAL_FAILURE(ReadPicture(name, &bytes, &h));
        // The arrow's pale pixels (over the button's gradient and inside its gold frame) in each
        // column: the tip's column has the fewest, the base's the most.
        std::vector<int> drawn(h.width, 0);
        for (uint32_t y = 0; y < h.height; ++y)
            for (uint32_t x = 0; x < h.width; ++x) {
                const char* p = &bytes[sizeof h + size_t(y) * h.pitch + x * 4];
                if (uint8_t(p[0]) >= 240 && uint8_t(p[1]) >= 240 && uint8_t(p[2]) >= 240) ++drawn[x];
            }
        uint32_t first = 0, last = h.width;
        while (first < h.width && drawn[first] == 0) ++first;
        while (last > first && drawn[last - 1] == 0) --last;
        ASSERT_LT(first + 10, last) << "no arrow drawn";
        const int leftEdge = drawn[first], rightEdge = drawn[last - 1];
        if (left)
            EXPECT_LT(leftEdge * 4, rightEdge) << "the tip is not on the left";
        else
            EXPECT_LT(rightEdge * 4, leftEdge) << "the tip is not on the right";
    }
}

} // namespace demo_pictures_test
