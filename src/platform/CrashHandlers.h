#pragma once

// The fatal-error handlers. Each writes one line naming the cause to the log, writes the crash
// report "SDMCrashDump.dmp" in the working folder and ends the process at once with exit code 1;
// no clean-up runs and nothing is shown.

// What a handler knows about the failure: the signal (0 for the handlers that are not called
// for one), its code and the address where it happened (for the others the point in the handler
// that asked for the record).
struct ExceptionPointers {
    int signal;
    int code;
    const void* address;
};

// The new, pure-call and terminate handlers, and SIGABRT, SIGINT, SIGTERM and SIGBUS (the
// hardware faults that have no signal of their own below).
void InstallCrashHandlers();
// The program entry's own step right after: SIGFPE, SIGILL and SIGSEGV.
void InstallSignalCrashHandlers();

// The handlers. They never return.
[[noreturn]] void SehHandler(const ExceptionPointers* pointers);
[[noreturn]] void TerminateHandler();
[[noreturn]] void UnexpectedHandler();
[[noreturn]] void PureCallHandler();
[[noreturn]] void InvalidParameterHandler();
[[noreturn]] void NewHandler();
[[noreturn]] void SigabrtHandler(int signal);
[[noreturn]] void SigfpeHandler(int signal, const ExceptionPointers* pointers);
[[noreturn]] void SigillHandler(int signal);
[[noreturn]] void SigintHandler(int signal);
[[noreturn]] void SigsegvHandler(int signal, const ExceptionPointers* pointers);
[[noreturn]] void SigtermHandler(int signal);

// Writes the crash line: when no log is open, opens "Log.txt" afresh with the version line and
// "Crashed before Log started" first; then logs the text and closes the log so that it reaches
// the disk. Returns 1.
int CrashLog(const char* text);
// Writes "SDMCrashDump.dmp" with the reason last given to CrashLog; 1 when it was written.
int WriteMiniDump(const ExceptionPointers* pointers);
// A record for the handlers that are not given one: code 0 at the caller's address. Returns 1.
int GetExceptionPointers(ExceptionPointers** out);
