/*
 * Formats the local time as a separate prefix and passes the caller's format on unchanged, since
 * the format tells one message from another when counting.
 */
#include "emu/chips/ChipLog.h"

#include "engine/LogBounds.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

int ChipLog(uint32_t key, const char* format, ...) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec);
    va_list ap;
    va_start(ap, format);
    Log_CountedV(stderr, key, time, format, ap);
    va_end(ap);
    return 1;
}
