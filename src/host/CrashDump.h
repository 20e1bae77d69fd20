#pragma once

// The crash report written in place of a minidump: a small text file with the reason, the signal
// and the address where the failure happened, and a backtrace of the failing thread. Everything
// here may run inside a signal handler: the file is written with plain system calls and no
// memory is allocated (once CrashDump_Prepare has run).

struct CrashInfo {
    int signal;          // the signal number, 0 when the report does not come from a signal
    int code;            // the signal's si_code, 0 otherwise
    const void* address; // the faulting address, or the point in the program that reports
};

// Loads what the backtrace needs ahead of time, so that writing a report later allocates nothing.
void CrashDump_Prepare();

// Writes the report to path, creating or truncating the file. info may be null. 1 when the file
// was written, 0 when it could not be created or written.
int CrashDump_Write(const char* path, const char* reason, const CrashInfo* info);
