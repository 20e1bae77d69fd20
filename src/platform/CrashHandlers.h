#pragma once

// The fatal-error handlers. Each writes one line naming the cause to the log, writes the crash
// report "SDMCrashDump.dmp" into the save folder (the working folder until the program names the
// save folder, or when the report cannot be written there) and ends the process at once with
// exit code 1; no clean-up runs and nothing is shown.
//
// SIGINT and SIGTERM are no faults but requests to quit: their handlers only note the request,
// and the run loop ends at its next pass as closing the main window does, so the program shuts
// down in its order and exits with 0. A second SIGINT while the program quits ends it at once.

// What a handler knows about the failure: the signal (0 for the handlers that are not called
// for one), its code and the address where it happened (for the others the point in the handler
// that asked for the record).
struct ExceptionPointers {
    int signal;
    int code;
    const void* address;
};

// The new, pure-call and terminate handlers, SIGABRT and SIGBUS (the hardware faults that have no
// signal of their own below), and the quit requests SIGINT and SIGTERM.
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
// Note the quit request (a second SIGINT ends the process at once, as the signal's default does).
void SigintHandler(int signal);
[[noreturn]] void SigsegvHandler(int signal, const ExceptionPointers* pointers);
void SigtermHandler(int signal);

// The signal of the first quit request (SIGINT or SIGTERM), 0 while none came. It stays set
// until QuitSignal_Clear.
int QuitSignal_Received();
void QuitSignal_Clear();

// The folder for the crash report, a path of this system ("" or null: the working folder). The
// folder is created when a report is written.
void CrashHandlers_SetDumpFolder(const char* folder);

// Writes the crash line: when no log is open, opens "Log.txt" afresh with the version line and
// "Crashed before Log started" first; then logs the text and closes the log so that it reaches
// the disk. Returns 1.
int CrashLog(const char* text);
// Writes "SDMCrashDump.dmp" with the reason last given to CrashLog; 1 when it was written.
// The dump goes into the dump folder, or into the working folder when it cannot go there.
int WriteMiniDump(const ExceptionPointers* pointers);
// A record for the handlers that are not given one: code 0 at the caller's address. Returns 1.
int GetExceptionPointers(ExceptionPointers** out);
