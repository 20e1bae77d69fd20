#pragma once

#include <cstdio>

// The engine's diagnostics: the log file, the debugger trace and the assertion handler.
int DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
int DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
int DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int CloseLogFile();
int AssertFailed(const char* file, int line, int* siteSwitch, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
