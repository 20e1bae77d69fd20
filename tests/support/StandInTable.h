#pragma once

// A table made of stand-ins, as the tests and the benchmarks pack it for every table class: its
// definition (the PBTable block with the table id, a Resources row that names T<id>First to
// T<id>Last, one ball, "Emulated" when its class runs a ROM, and a visual object of each name its
// class looks up) and the enum file that gives those two names.

#include <cstdint>
#include <string>
#include <vector>

namespace stand_in_table {

inline std::string Definition(int id, bool emulated, const std::vector<std::string>& objects) {
    std::string title = "T";
    title += std::to_string(id);
    std::string text = "Table = PBTable:" + title + "\nVersion, 2\nTableNum, " + std::to_string(id) +
                       "\nResources, " + title + "First, " + title + "Last\n" +
                       "Balls, 1, 3, 7, 10, 20, 30, 0, 0, 0, 4000, 1.5\n" + (emulated ? "Emulated\n" : "") +
                       "TableEnd = PBTable:" + title + "\n";
    for (const std::string& name : objects)
        text += "Table = PBObject:" + name + "\nObject, PB_OBJECTTYPE_VISUAL, 0\nPos, 0, 0, 0, 1, 1, 1, 0, 0, 0\n" +
                "TableEnd = PBObject:" + name + "\n";
    return text;
}

inline std::string Enums(int id, int32_t first, int32_t last) {
    std::string title = "T";
    title += std::to_string(id);
    std::string text = title;
    text += "First, " + std::to_string(first) + "\n";
    text += title;
    text += "Last, " + std::to_string(last) + "\n";
    return text;
}

} // namespace stand_in_table
