#include "table/TableLoadReason.h"

#include <cstdarg>
#include <cstdio>

namespace table_load_reason {

char gReason[640] = {};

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
