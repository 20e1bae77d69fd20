#pragma once

// The words the table's load and its check say of what a table needs, in one place so that both
// say them alike: a resource id as the lists write it ("4285:0"), what a need is ("CPU ROM image"),
// the size it wants ("at least 327,680 bytes") and a path as the player's system writes it.

#include "engine/Str.h"
#include "table/TableNeeds.h"

#include <cstdint>
#include <string>

namespace table_words {

inline std::string Thousands(uint64_t value) {
    char text[32];
    StrFormatThousands(text, int(sizeof text) - 1, value);
    return text;
}

inline std::string Id(RSID rsid) {
    char text[24];
    TableNeed_FormatId(rsid, text, int(sizeof text));
    return text;
}

// A need's ids: "4285:0", or a run "5120:0 to 5120:132".
inline std::string Ids(const TableNeed& need) {
    char text[48];
    TableNeed_FormatIds(need, text, int(sizeof text));
    return text;
}

inline std::string Describe(const TableNeed& need) {
    char text[96];
    TableNeed_Describe(need, text, int(sizeof text));
    return text;
}

// "262,144 bytes" or "at least 327,680 bytes".
inline std::string WantedSize(const TableNeed& need) {
    return (need.atLeast ? "at least " : "") + Thousands(need.size) + " bytes";
}

// "PC11\Resource\T.rez" as the player's system writes paths.
inline std::string Slashed(const char* path) {
    std::string out = path ? path : "";
    for (char& ch : out)
        if (ch == '\\') ch = '/';
    return out;
}

} // namespace table_words
