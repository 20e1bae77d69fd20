#pragma once

#include <cstdint>

// The fatal-error handlers. Each writes one line naming the cause to the log, writes the crash
// report "SDMCrashDump.dmp" into the save folder (the working folder until the program names the
// save folder, or when the report cannot be written there) and ends the process at once with
// exit code 1; no clean-up runs and nothing is shown. A crash may come with the heap damaged or
// its lock held (an abort from the allocator): the handlers do only what a signal handler may,
// writing texts and paths made ahead with plain system calls, and never allocate or take a lock.
//
// SIGTERM, SIGINT and SIGHUP are no faults but requests to end the program (ProgramEnd.h): their
// handlers note the request; the program ends in its order from its next step. SIGINT and SIGHUP
// stay ignored when the program was started with them ignored. SIGQUIT is left as it is: it ends
// the program at once with a core.

// What a handler knows about the failure: the signal (0 for the handlers that are not called
// for one), its code and the address where it happened (for the others the point in the handler
// that asked for the record).
struct ExceptionPointers {
    int signal;
    int code;
    const void* address;
};

// The new, pure-call and terminate handlers, SIGABRT and SIGBUS (the hardware faults that have no
// signal of their own below), and the requests to end SIGTERM, SIGINT and SIGHUP.
void InstallCrashHandlers();
// The requests to end alone: the program's first step, so that a request early in the start (while
// the display is opened) is noted and logged once the log is open, rather than ending the program
// on the spot with nothing said. The end's watchdog starts once InstallCrashHandlers has run.
void InstallQuitHandlers();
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
// Note the request to end (a second one after a signal's request ends the process at once, as the
// signal's default does). SigtermHandler takes SIGTERM and SIGHUP.
void SigintHandler(int signal);
[[noreturn]] void SigsegvHandler(int signal, const ExceptionPointers* pointers);
void SigtermHandler(int signal);

// The end's watchdog (ProgramEnd.h), started by the first request to end once the handlers are
// installed (or by their installation, for a request before it): an end that has made no step for
// kEndStallSeconds (none marked with ProgramEnd_Progress, no ProgramEnd_Step under way; a main
// thread that is busy or waits counts for nothing) logs "The end made no progress for 5 seconds:
// the program ends now", one that has not finished within kShutdownSeconds "The end did not finish
// within 30 seconds: the program ends now", and the process ends with exit code 1. Once what is
// owed was saved (ProgramEnd_MarkOwedSaved), the lines begin "The end saved what the game owes,
// then" and the exit code is the end's own (ProgramEnd_ExitCode). Signal-safe. Stop disarms it
// (tests).
void EndWatchdog_Start();
void EndWatchdog_Stop();
// What the end's watchdog sees at one of its looks, and what it makes of it. The end goes on when a
// step was marked since the last look (one is enough) or a step is under way (a save that writes,
// however slowly); the watchdog then looks again kEndStallSeconds later, or at the end's whole time
// when that comes first. Else, or once the end's whole time is up, the end is cut. Signal-safe.
struct EndWatchLook {
    int64_t elapsedMs = 0;     // since the end was asked for
    uint32_t progress = 0;     // the end's progress count now (ProgramEnd_ProgressCount)
    uint32_t progressSeen = 0; // at the last look
    int inStep = 0;            // a step of the end under way (ProgramEnd_InStep)
    int owedSaved = 0;         // what is owed was saved (ProgramEnd_OwedSaved)
    int endExitCode = 0;       // the end's own exit code (ProgramEnd_ExitCode)
};
struct EndWatchVerdict {
    unsigned lookAgainSeconds = 0; // the end goes on: the next look's time; 0: the end is cut
    const char* line = nullptr;    // the cut's line
    int exitCode = 1;              // the cut's exit code
};
EndWatchVerdict EndWatchdog_Judge(const EndWatchLook& look);
// The requests to end that the handlers take go back to the signals' default (the program ends
// at once at the next one); those ignored since the start stay ignored.
void QuitSignals_Default();

// An end, however it goes on, and any other shutdown (a start that failed) may take this long;
// then the watchdog ends the process.
constexpr unsigned kShutdownSeconds = 30;
// Arms the watchdog: unless the process has ended within the seconds, it logs "Shutdown did not
// end within N seconds: the program ends now" (to the log as CrashLog writes, and to the standard
// error) and ends the process with exit code 1. A shutdown stuck on a lock or on a thread that
// never ends cannot keep the program alive. 0 disarms it. Once an end was asked for, the end's
// watchdog stands: it is neither put later nor disarmed.
void ShutdownWatchdog_Arm(unsigned seconds);

// The folder for the crash report, a path of this system ("" or null: the working folder). The
// folder is created when a report is written.
void CrashHandlers_SetDumpFolder(const char* folder);

// Writes the crash line with system calls alone: appended to the open log (to "Log.txt" once the
// program has closed its log), or, when no log was opened yet, into "Log.txt" made afresh with the
// version line and "Crashed before Log started" first. Returns 1.
int CrashLog(const char* text);
// Writes a line with system calls alone: to the open log, or appended to "Log.txt" once the program
// has closed its log; nowhere before a log was opened. 1 when written. Signal-safe.
int CrashHandlers_LogLine(const char* text);
// This copy was refused, as another one runs with the save folder: the working folder's "Log.txt"
// is that copy's, and the crash and watchdog lines of this one go to the standard error alone.
void CrashHandlers_LeaveTheLogFile();
// Writes "SDMCrashDump.dmp" with the reason last given to CrashLog; 1 when it was written.
// The dump goes into the dump folder, or into the working folder when it cannot go there.
int WriteMiniDump(const ExceptionPointers* pointers);
// A record for the handlers that are not given one: code 0 at the caller's address. Returns 1.
int GetExceptionPointers(ExceptionPointers** out);
