#pragma once

// A 128 x 32 dot display read back as text in the fonts of the ROM program that drew it: the
// program writes the glyphs of its small font (8 x 8 cells) and of its tall figures (8 x 16 cells)
// at whole byte columns and any dot row. Every lit dot must belong to exactly one glyph cell that
// matches a glyph dot for dot (its blank rows blank too); a letter cut by the display's edge,
// drawn over another or stray dots leave dots that no cell explains. Header-only.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dot_text {

constexpr int kWidth = 128, kHeight = 32, kColumns = kWidth / 8;

// The fonts: the small one holds 64 glyphs of 8 rows for the characters $20 to $5F, the tall one
// 12 glyphs of 16 rows for '0' to '9', ',' and ' '. The leftmost dot is bit 7.
struct Fonts {
    std::vector<uint8_t> small, tall;
    bool Ok() const { return small.size() == 64 * 8 && tall.size() == 12 * 16; }
};

// The fonts at the addresses that the assembler's listing gives the symbols `small` and `tall`,
// read from the program's address space.
inline Fonts FontsFromListing(const std::string& listing, const uint8_t* memory, const char* small = "font",
                              const char* tall = "bigfont") {
    Fonts fonts;
    std::ifstream in(listing);
    std::string line;
    bool symbols = false;
    while (std::getline(in, line)) {
        if (line == "Symbols:") symbols = true;
        std::istringstream words(line);
        std::string name, value;
        if (!symbols || !(words >> name >> value) || value.size() != 5 || value[0] != '$') continue;
        const uint32_t address = uint32_t(std::stoul(value.substr(1), nullptr, 16));
        if (name == small && address + 64 * 8 <= 0x10000) fonts.small.assign(memory + address, memory + address + 64 * 8);
        if (name == tall && address + 12 * 16 <= 0x10000) fonts.tall.assign(memory + address, memory + address + 12 * 16);
    }
    return fonts;
}

// A line of glyphs with the same top row in one font.
struct Line {
    int top = 0;         // the dot row of the cells' top
    bool tall = false;   // in the tall figures
    int first = 0;       // the first and last column that hold a glyph
    int last = 0;
    int inkTop = 0;      // the rows of its lit dots
    int inkBottom = 0;
    int inkLeft = 0;     // the columns of its lit dots
    int inkRight = 0;
    std::string text;    // from the first glyph to the last; a column between them without one is a space
};

struct Page {
    std::vector<Line> lines; // from the top down
    int unexplained = 0;     // lit dots that belong to no glyph
    std::string Text() const {
        std::string out;
        for (const Line& l : lines) out += (out.empty() ? "" : " / ") + l.text;
        return out;
    }
};

// Reads a display given as kWidth x kHeight values, nonzero for a lit dot.
inline Page Read(const std::vector<int>& dots, const Fonts& fonts) {
    Page page;
    if (!fonts.Ok() || dots.size() != size_t(kWidth * kHeight)) {
        page.unexplained = -1;
        return page;
    }
    auto lit = [&](int x, int y) { return dots[size_t(y * kWidth + x)] != 0; };
    struct Match {
        int top, column;
        bool tall;
        char c;
    };
    std::vector<Match> matches;
    // A cell matches a glyph when every one of its dots is as the glyph has it; a glyph with no
    // lit dot (a space) explains nothing and is not looked for.
    auto matchesGlyph = [&](const uint8_t* glyph, int rows, int top, int column) {
        bool any = false;
        for (int r = 0; r < rows; ++r)
            for (int b = 0; b < 8; ++b) {
                const bool on = (glyph[r] >> (7 - b)) & 1;
                if (on != lit(column * 8 + b, top + r)) return false;
                any = any || on;
            }
        return any;
    };
    for (int top = 0; top < kHeight; ++top)
        for (int column = 0; column < kColumns; ++column) {
            if (top + 16 <= kHeight)
                for (int g = 0; g < 11; ++g)
                    if (matchesGlyph(&fonts.tall[size_t(g * 16)], 16, top, column))
                        matches.push_back({top, column, true, g == 10 ? ',' : char('0' + g)});
            if (top + 8 <= kHeight)
                for (int g = 0; g < 64; ++g)
                    if (matchesGlyph(&fonts.small[size_t(g * 8)], 8, top, column))
                        matches.push_back({top, column, false, char(0x20 + g)});
        }
    // A small glyph may also match inside a larger one ('_' is '-' three rows lower, an apostrophe
    // the top of a letter): the glyphs with the most lit dots claim their dots first, a glyph on a
    // row shared with more glyphs before another of as many dots, and a glyph any of whose dots
    // is claimed already is no glyph of the page. Every lit dot must be claimed.
    auto ink = [&](const Match& m) {
        int n = 0;
        for (int r = 0; r < (m.tall ? 16 : 8); ++r)
            for (int b = 0; b < 8; ++b) n += lit(m.column * 8 + b, m.top + r) ? 1 : 0;
        return n;
    };
    auto neighbours = [&](const Match& m) {
        return int(std::count_if(matches.begin(), matches.end(),
                                 [&](const Match& o) { return o.top == m.top && o.tall == m.tall; }));
    };
    std::vector<std::pair<std::pair<int, int>, size_t>> order;
    for (size_t i = 0; i < matches.size(); ++i) order.push_back({{ink(matches[i]), neighbours(matches[i])}, i});
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<uint8_t> claimed(dots.size(), 0);
    std::vector<Match> kept;
    for (const auto& entry : order) {
        const Match& m = matches[entry.second];
        bool free = true;
        for (int r = 0; r < (m.tall ? 16 : 8) && free; ++r)
            for (int b = 0; b < 8; ++b)
                if (lit(m.column * 8 + b, m.top + r) && claimed[size_t((m.top + r) * kWidth + m.column * 8 + b)])
                    free = false;
        if (!free) continue;
        for (int r = 0; r < (m.tall ? 16 : 8); ++r)
            for (int b = 0; b < 8; ++b)
                if (lit(m.column * 8 + b, m.top + r)) claimed[size_t((m.top + r) * kWidth + m.column * 8 + b)] = 1;
        kept.push_back(m);
    }
    matches = kept;
    for (size_t i = 0; i < dots.size(); ++i)
        if (dots[i] && !claimed[i]) ++page.unexplained;
    // The lines: matches of one font and top row, left to right.
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        return a.top != b.top ? a.top < b.top : a.tall != b.tall ? a.tall < b.tall : a.column < b.column;
    });
    for (const Match& m : matches) {
        if (page.lines.empty() || page.lines.back().top != m.top || page.lines.back().tall != m.tall) {
            Line l;
            l.top = m.top, l.tall = m.tall, l.first = l.last = m.column;
            l.inkTop = kHeight, l.inkBottom = -1, l.inkLeft = kWidth, l.inkRight = -1;
            page.lines.push_back(l);
        }
        Line& l = page.lines.back();
        l.text += std::string(size_t(std::max(0, m.column - l.last - 1)), ' ');
        l.text += m.c;
        l.last = m.column;
        for (int r = 0; r < (m.tall ? 16 : 8); ++r)
            for (int b = 0; b < 8; ++b)
                if (lit(m.column * 8 + b, m.top + r)) {
                    l.inkTop = std::min(l.inkTop, m.top + r), l.inkBottom = std::max(l.inkBottom, m.top + r);
                    l.inkLeft = std::min(l.inkLeft, m.column * 8 + b);
                    l.inkRight = std::max(l.inkRight, m.column * 8 + b);
                }
    }
    std::sort(page.lines.begin(), page.lines.end(),
              [](const Line& a, const Line& b) { return a.inkTop < b.inkTop; });
    return page;
}

// The text with every run of spaces made one space.
inline std::string Words(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Whether a line reads the text (runs of spaces count as one).
inline bool Shows(const Page& page, const std::string& text) {
    for (const Line& l : page.lines)
        if (Words(l.text) == Words(text)) return true;
    return false;
}

// What makes a page hard to read, or "" when nothing does: dots that belong to no whole glyph,
// a line whose dots touch the display's edge, lines with no blank dot row between them, or more
// than three lines of the small font.
inline std::string Faults(const Page& page) {
    std::ostringstream out;
    if (page.unexplained) out << page.unexplained << " lit dots belong to no whole glyph; ";
    int small = 0;
    for (size_t i = 0; i < page.lines.size(); ++i) {
        const Line& l = page.lines[i];
        small += l.tall ? 0 : 1;
        if (l.inkTop < 1 || l.inkBottom > kHeight - 2 || l.inkLeft < 1 || l.inkRight > kWidth - 2)
            out << "\"" << l.text << "\" touches the display's edge; ";
        if (i > 0 && l.inkTop <= page.lines[i - 1].inkBottom + 1)
            out << "\"" << page.lines[i - 1].text << "\" and \"" << l.text << "\" have no blank row between them; ";
    }
    if (small > 3) out << small << " lines of small letters; ";
    return out.str();
}

} // namespace dot_text
