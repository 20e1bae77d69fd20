#pragma once

// The fatal-error handlers. Each writes one line naming the cause to the log, writes the crash
// report "SDMCrashDump.dmp" into the save folder (the working folder until the program names the
// save folder, or when the report cannot be written there) and ends the process at once with
// exit code 1; no clean-up runs and nothing is shown. A crash may come with the heap damaged or
// its lock held (an abort from the allocator): the handlers do only what a signal handler may,
// writing texts and paths made ahead with plain system calls, and never allocate or take a lock.
//
// SIGINT and SIGTERM are no faults but requests to quit: their handlers note the request, cut the
// online requests under way and arm the watchdog for kQuitSeconds; the run loop ends at its next
// pass as closing the main window does, so the program shuts down in its order and exits with 0.
// Wherever the program is when the request comes (a load, an exit handler, a library call that
// does not return), it has ended when the watchdog fires. A second SIGINT or SIGTERM while the
// program quits ends it at once.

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
// until QuitSignal_Clear, which also disarms its watchdog and lets online requests run again.
int QuitSignal_Received();
void QuitSignal_Clear();
// Logs "Quit requested by SIGINT" (or SIGTERM) for the request received.
void QuitSignal_Log();

// A quit request ends the program within this time: the watchdog logs "Quit did not end within 5
// seconds: the program ends now" and ends the process with exit code 1.
constexpr unsigned kQuitSeconds = 5;
// Once the run loop has ended, the rest of the program's life (its shutdown and the exit handlers
// after it) may take this long; then the watchdog ends the process.
constexpr unsigned kShutdownSeconds = 30;
// Arms the watchdog: unless the process has ended within the seconds, it logs "Shutdown did not
// end within N seconds: the program ends now" (to the log as CrashLog writes, and to the standard
// error) and ends the process with exit code 1. A shutdown stuck on a lock or on a thread that
// never ends cannot keep the program alive. 0 disarms it. After a quit request the quit's
// watchdog stands: it is neither put later nor disarmed.
void ShutdownWatchdog_Arm(unsigned seconds);

// The folder for the crash report, a path of this system ("" or null: the working folder). The
// folder is created when a report is written.
void CrashHandlers_SetDumpFolder(const char* folder);

// Writes the crash line with system calls alone: appended to the open log (to "Log.txt" once the
// program has closed its log), or, when no log was opened yet, into "Log.txt" made afresh with the
// version line and "Crashed before Log started" first. Returns 1.
int CrashLog(const char* text);
// This copy was refused, as another one runs with the save folder: the working folder's "Log.txt"
// is that copy's, and the crash and watchdog lines of this one go to the standard error alone.
void CrashHandlers_LeaveTheLogFile();
// Writes "SDMCrashDump.dmp" with the reason last given to CrashLog; 1 when it was written.
// The dump goes into the dump folder, or into the working folder when it cannot go there.
int WriteMiniDump(const ExceptionPointers* pointers);
// A record for the handlers that are not given one: code 0 at the caller's address. Returns 1.
int GetExceptionPointers(ExceptionPointers** out);
