#pragma once

// The table select screen's grid walked by keys as a player walks it, on the real program under a
// virtual X server (XSession.h): the focus is moved one press at a time, each looked at once the
// program says it has drawn it, and a demo table is found by what the facts panel shows of the focused table,
// not by a count of presses that one press lost or doubled on a loaded machine would spoil.
// Header-only, for the tests that drive the program (the player's path, the soak); the demo
// tables' names come from the including test's PB_SOURCE_DIR.

#include "support/XSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace table_grid {

using namespace x_session;

// The screen once the program has drawn the key it was last sent and is at rest after it (the
// facts panel fades a table's logo in over a few frames): whether the rectangle then differs from
// the given picture, which it replaces.
inline bool ScreenChanged(Player& p, Picture* shot, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                          const std::string& name) {
    Picture now = p.ScreenOf(-1, name);
    if (now.Empty()) return false;
    const bool changed = Changed(*shot, now, x0, y0, x1, y1) > 0.02;
    *shot = std::move(now);
    return changed;
}

// A key pressed once, and whether the screen shows its effect in the rectangle once the program
// has drawn it.
inline bool KeyWithEffect(Player& p, const std::string& key, uint32_t x0, uint32_t y0, uint32_t x1,
                          uint32_t y1, Picture* shot, const std::string& name) {
    p.Key(key);
    return ScreenChanged(p, shot, x0, y0, x1, y1, name);
}

// Whether the facts panel says that the focused table's package is missing (its note below the
// logo), for a table the demo data does not hold; s is the window's pixels per layout pixel.
inline bool PackageMissingShown(const Picture& shot, float s) {
    size_t yellow = 0;
    for (uint32_t y = uint32_t(640 * s); y < std::min(uint32_t(700 * s), shot.height); ++y)
        for (uint32_t x = uint32_t(1320 * s); x < std::min(uint32_t(1840 * s), shot.width); ++x) {
            const uint8_t* c = shot.At(x, y);
            if (c[0] > 150 && c[1] > 110 && c[2] < 90) ++yellow;
        }
    return yellow > 40;
}

// The grid's tables a row on a 1920x1080 picture. A direction that leads out of the grid moves the
// focus on to the screen's other parts (the facts panel, the sort buttons): the walk never goes
// past a row's end.
constexpr int kColumns = 4;

// The grid's focus moved by the arrows onto the demo table of that name, on a 1920x1080 picture
// shown at s window pixels a layout pixel. The grid holds the catalogue in title order and opens on
// the last played table or, on a fresh save, on the first table that can be played: the first demo
// table (opensOn names the demo table it opens on when that is another). The demo data's tables
// (its table layouts, in title order) are the ones whose package the facts panel does not call
// missing, so the table is found by its place among them, going along the rows from the opening
// tile as a snake (the playable tables come first in the grid, so the opening tile's row can hold
// demo tables before it). A test calls it under ASSERT_NO_FATAL_FAILURE; the shots are named after
// the prefix.
inline void FocusDemoTable(Player& p, float s, const std::string& table, const std::string& shots,
                           const std::string& opensOn = "") {
    std::vector<std::string> demo;
    for (const auto& e : std::filesystem::directory_iterator(std::string(PB_SOURCE_DIR) + "/data/tables"))
        if (e.is_directory()) demo.push_back(e.path().filename().string());
    std::sort(demo.begin(), demo.end());
    const auto at = std::find(demo.begin(), demo.end(), table);
    ASSERT_NE(at, demo.end()) << table << " is not a demo table";
    const auto from = opensOn.empty() ? demo.begin() : std::find(demo.begin(), demo.end(), opensOn);
    ASSERT_TRUE(from != demo.end() && from <= at) << "the grid opens after " << table;
    const int wanted = int(at - from);
    // The focused table's logo in the facts panel.
    const uint32_t lx0 = uint32_t(1340 * s), ly0 = uint32_t(170 * s), lx1 = uint32_t(1830 * s),
                   ly1 = uint32_t(340 * s);
    const std::string name = shots + "_grid_focus";
    Picture focused = p.ScreenOf(-1, name);
    // To the row's first tile: Left until the focus stays. The tiles passed hold tables before the
    // opening one: they are not counted.
    int opening = 0;
    for (int i = 0; i < kColumns - 1; ++i) {
        if (!KeyWithEffect(p, "Left", lx0, ly0, lx1, ly1, &focused, name)) break;
        ++opening;
    }
    int seen = 0, column = 0;
    bool found = false;
    for (int row = 0; row < 60 && !found; ++row) {
        if (row > 0) {
            ASSERT_TRUE(KeyWithEffect(p, "Down", lx0, ly0, lx1, ly1, &focused, name))
                << "Down did not move the grid's focus (row " << row << ")";
        }
        const int step = row % 2 == 0 ? 1 : -1;
        std::vector<int> held; // the columns of the tables whose package the data holds
        if (!PackageMissingShown(focused, s)) held.push_back(column);
        while (step > 0 ? column < kColumns - 1 : column > 0) {
            if (!KeyWithEffect(p, step > 0 ? "Right" : "Left", lx0, ly0, lx1, ly1, &focused, name)) break;
            column += step;
            if (!PackageMissingShown(focused, s)) held.push_back(column);
        }
        std::sort(held.begin(), held.end());
        if (row == 0)
            held.erase(std::remove_if(held.begin(), held.end(), [opening](int c) { return c < opening; }), held.end());
        if (seen + int(held.size()) <= wanted) {
            seen += int(held.size());
            continue;
        }
        const int target = held[size_t(wanted - seen)];
        while (column != target) {
            ASSERT_TRUE(
                KeyWithEffect(p, column < target ? "Right" : "Left", lx0, ly0, lx1, ly1, &focused, name));
            column += column < target ? 1 : -1;
        }
        found = true;
    }
    ASSERT_FALSE(focused.Empty()) << "no screenshot of the grid";
    EXPECT_GT(Colours(focused), 20u) << "the grid after the arrows is flat";
    ASSERT_TRUE(found) << table << " was not found in the grid";
}

} // namespace table_grid
