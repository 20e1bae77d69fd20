/*
 * Keeps one message about the outcome of a table load, a flag telling whether that reason passes,
 * and the names of objects the load did not make. A load clears all three first, notes names as it
 * goes, and then sets a reason; a later reason replaces the earlier one.
 */
#include "table/TableLoadReason.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace table_load_reason {

char gReason[kTableReasonMax] = {};
bool gPasses = false;
std::vector<std::string> gNotMade; // the blocks the load did not make

void Set(bool passes, const char* format, va_list ap) {
    // Text longer than the buffer is cut and still terminated. No argument may point into gReason,
    // such as the result of TableLoad_Reason, because source and target would overlap.
    std::vsnprintf(gReason, sizeof gReason, format, ap);
    gPasses = passes;
}

} // namespace table_load_reason

void TableLoad_ClearReason() {
    table_load_reason::gReason[0] = '\0';
    table_load_reason::gPasses = false;
    // Names left from an earlier load would make TableLoad_SetObjectReason pick the wrong message.
    table_load_reason::gNotMade.clear();
}

void TableLoad_SetReason(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    table_load_reason::Set(false, format, ap);
    va_end(ap);
}

void TableLoad_SetPassingReason(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    table_load_reason::Set(true, format, ap);
    va_end(ap);
}

// Points at the shared buffer, so the text changes with the next set or clear; it is empty when no
// reason was set.
const char* TableLoad_Reason() {
    return table_load_reason::gReason;
}

bool TableLoad_ReasonPasses() {
    return table_load_reason::gPasses;
}

void TableLoad_NoteObjectNotMade(const char* name) {
    // The name is copied, so the caller's string may go away; null is skipped because a
    // std::string cannot be built from it.
    if (name) table_load_reason::gNotMade.emplace_back(name);
}

void TableLoad_SetObjectReason(const char* name, bool found) {
    bool notMade = false;
    // A noted name counts only when found is false; with found true the last message is used even
    // for a noted name.
    for (const std::string& block : table_load_reason::gNotMade) notMade |= !found && name && block == name;
    if (notMade)
        TableLoad_SetReason(
            "its definition's object \"%s\", which its table class's start needs, has no Object row "
            "of a kind this program makes on the table: make it a visual object (Object, "
            "PB_OBJECTTYPE_VISUAL) with its model in a Models row (docs/definition.md, \"A model "
            "and its texture\")",
            name);
    else if (!found)
        TableLoad_SetReason("its definition has no object \"%s\", which its table class's start needs: add a "
                            "PBObject block named %s to it (docs/tables.md lists the objects of each table)",
                            name, name);
    else
        TableLoad_SetReason(
            "its definition's object \"%s\" makes nothing on the table (it has no actor), which its "
            "table class's start needs: make it a visual object (Object, PB_OBJECTTYPE_VISUAL) "
            "(docs/tables.md lists the objects of each table)",
            name);
}
