#include "engine/Log.h"

#include "host/DebugOutput.h"

#include <cstdarg>
#include <cstdio>

// Temporary formatting through the C library until the engine's own printf is in.
int DebugLog(const char* format, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    Host_OutputDebugString(buf);
    return 0;
}

int DebugTrace(const char* format, ...) {
    char buf[8191];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    Host_OutputDebugString(buf);
    return 1;
}

int DebugPrintf(const char* format, ...) {
    char buf[255];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf - 1, format, ap);
    va_end(ap);
    std::fputs(buf, stdout);
    std::fputs("\n", stdout);
    return 0;
}

int CloseLogFile() { return 1; }

int AssertFailed(const char* file, int line, int*, const char* format, ...) {
    char buf[640];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    DebugLog("Error: %s, FILE - %s, LINE - %d\r\n", buf, file, line);
    return 0;
}
