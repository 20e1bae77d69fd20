#include "emu/chips/ChipLog.h"

#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

int ChipLog(const char* format, ...) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    FilePrintf(stderr, "%02d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec);
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    return 1;
}
