#include "table/TableLoadReason.h"

#include <cstdarg>
#include <cstdio>

namespace table_load_reason {

char gReason[kTableReasonMax] = {};

} // namespace table_load_reason

void TableLoad_ClearReason() {
    table_load_reason::gReason[0] = '\0';
}

void TableLoad_SetReason(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(table_load_reason::gReason, sizeof table_load_reason::gReason, format, ap);
    va_end(ap);
}

const char* TableLoad_Reason() {
    return table_load_reason::gReason;
}

void TableLoad_SetObjectReason(const char* name, bool found) {
    if (!found)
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
