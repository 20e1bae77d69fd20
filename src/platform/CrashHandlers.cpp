#include "platform/CrashHandlers.h"

#include "engine/Log.h"
#include "host/CrashDump.h"
#include "host/Http.h"
#include "platform/GameVersion.h"
#include "platform/ProgramEnd.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <new>

// The fatal path runs on the spare stack, where the address sanitizer's step before a call that
// does not return looks up the thread's own stack by reading /proc/self/maps through the
// allocator, which the crash may have left damaged or locked: that path is left uninstrumented.
#define CRASH_PATH __attribute__((no_sanitize_address))

namespace crash_handlers {

const char kDumpFile[] = "SDMCrashDump.dmp";

const char* gLastReason = nullptr;
ExceptionPointers gSynthesised{};
bool gPureCallInstalled = false;
// The handlers are installed: the end's watchdog runs once an end is asked for.
volatile sig_atomic_t gHandlersInstalled = 0;

// The report's path in the save folder, made ahead so that a crash allocates nothing.
char gDumpPath[4096] = {};
size_t gDumpFolderLength = 0;

// Room for the handlers to run when the stack itself has overflowed.
alignas(16) unsigned char gAltStack[64 * 1024];

// Writes the text with system calls only.
void WriteAll(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(fd, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= size_t(n);
    }
}

// Creates every missing folder of the report's path, with system calls only.
void MakeDumpFolder() {
    char partial[sizeof gDumpPath];
    std::memcpy(partial, gDumpPath, gDumpFolderLength); // the folder, its "/" last
    for (size_t i = 1; i < gDumpFolderLength; ++i) {
        if (partial[i] != '/') continue;
        partial[i] = 0;
        mkdir(partial, 0755);
        partial[i] = '/';
    }
}

[[noreturn]] CRASH_PATH void Crash(const char* text, const ExceptionPointers* pointers) {
    CrashLog(text);
    WriteMiniDump(pointers);
    _exit(1);
}

[[noreturn]] CRASH_PATH void CrashSynthesised(const char* text) {
    ExceptionPointers* pointers = nullptr;
    GetExceptionPointers(&pointers);
    Crash(text, pointers);
}

CRASH_PATH void OnSignal(int signal, siginfo_t* info, void*) {
    ExceptionPointers pointers{signal, info ? info->si_code : 0, info ? info->si_addr : nullptr};
    switch (signal) {
    case SIGABRT:
        SigabrtHandler(signal);
    case SIGINT:
        SigintHandler(signal);
        return;
    case SIGTERM:
    case SIGHUP:
        SigtermHandler(signal);
        return;
    case SIGFPE:
        SigfpeHandler(signal, &pointers);
    case SIGILL:
        SigillHandler(signal);
    case SIGSEGV:
        SigsegvHandler(signal, &pointers);
    default:
        SehHandler(&pointers);
    }
}

// Faults run on the spare stack; the quit requests restart the calls they interrupt.
void Catch(int signal, bool quitRequest) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | (quitRequest ? SA_RESTART : SA_ONSTACK);
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Sets a plain handler (or SIG_DFL) for a signal and lets the calling thread take it; only system
// calls, so the handlers may use it too.
CRASH_PATH void HandleAndUnblock(int signal, void (*handler)(int), int flags) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// The shutdown watchdog's line, made when it was last armed by ShutdownWatchdog_Arm.
char gWatchdogLine[96] = {};

// The end's watchdog (ProgramEnd.h): running from the first request to end; when it started
// (milliseconds of the monotonic clock) and the end's progress it last saw. It judges the end by
// the end's own steps alone: a main thread that is busy, or one that waits, is no step of the end.
volatile sig_atomic_t gEndWatch = 0;
int64_t gEndStartedMs = 0;
uint32_t gEndProgressSeen = 0;
const char kEndStalledLine[] = "The end made no progress for 5 seconds: the program ends now";
const char kEndTooLongLine[] = "The end did not finish within 30 seconds: the program ends now";
// Once what is owed is saved, what is cut comes after the save.
const char kEndStalledAfterSaveLine[] =
    "The end saved what the game owes, then made no progress for 5 seconds: the program ends now";
const char kEndTooLongAfterSaveLine[] =
    "The end saved what the game owes, then did not finish within 30 seconds: the program ends now";
static_assert(kEndStallSeconds == 5 && kShutdownSeconds == 30, "the end's watchdog lines name their times");

// Milliseconds of the monotonic clock; clock_gettime may be called in a signal handler.
int64_t NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

CRASH_PATH void NoteQuitRequest(int signal) {
    const int cause = ProgramEnd_CauseOfSignal(signal);
    if (ProgramEnd_Request(cause) || ProgramEnd_Signal() == 0) return;
    // Another signal than the first is the same end (a desktop's log-out sends SIGTERM and SIGHUP
    // at once): the end goes on to save what is owed, as after a request of the player's or the
    // desktop's (the window closed, a desktop that sends SIGTERM while the program already ends).
    if (ProgramEnd_Signal() != signal) return;
    // Asked again by the same signal while its end runs (a second Ctrl-C; the main thread may be
    // blocked and never reach its end): end now, as the uncaught signal does, the first cause's line
    // in the log first.
    ProgramEnd_LogCauseNow();
    HandleAndUnblock(signal, SIG_DFL, 0);
    raise(signal);
    _exit(128 + signal);
}

// The working folder's "Log.txt" is a running copy's (this copy was refused): nothing is written
// into it.
volatile sig_atomic_t gLogIsAnothers = 0;

// Writes a line to the log with system calls alone: to the open log; once the program has closed
// its log, appended to "Log.txt"; when no log was opened yet, into "Log.txt" made afresh with the
// version line and "Crashed before Log started" first (unless that file is a running copy's, or
// fresh is false). False when the line went nowhere.
bool WriteLogLine(const char* text, bool fresh = true) {
    if (GetLogStream()) return DebugLog_SignalSafe(text) != 0;
    const bool opened = Log_WasOpened();
    if (!opened && (gLogIsAnothers || !fresh)) return false;
    const int fd = open("Log.txt", O_WRONLY | O_CREAT | O_CLOEXEC | (opened ? O_APPEND : O_TRUNC), 0644);
    if (fd < 0) return false;
    if (!opened) {
        for (const char* line : {kGameVersionText, "Crashed before Log started"}) {
            WriteAll(fd, line);
            WriteAll(fd, "\r\n");
        }
    }
    WriteAll(fd, text);
    WriteAll(fd, "\r\n");
    close(fd);
    return true;
}

CRASH_PATH void OnWatchdog(int) {
    const char* line = gWatchdogLine;
    int code = 1;
    if (gEndWatch) {
        EndWatchLook look;
        look.elapsedMs = NowMs() - gEndStartedMs;
        look.progress = ProgramEnd_ProgressCount();
        look.progressSeen = gEndProgressSeen;
        look.inStep = ProgramEnd_InStep();
        look.owedSaved = ProgramEnd_OwedSaved();
        look.endExitCode = ProgramEnd_ExitCode();
        const EndWatchVerdict verdict = EndWatchdog_Judge(look);
        if (verdict.lookAgainSeconds) {
            gEndProgressSeen = look.progress;
            alarm(verdict.lookAgainSeconds);
            return;
        }
        line = verdict.line;
        code = verdict.exitCode;
        // The end's cause comes before the line that cuts it (its line may not be written yet: a
        // request before the log was open).
        ProgramEnd_LogCauseNow();
    }
    WriteLogLine(line);
    WriteAll(2, line);
    WriteAll(2, "\n");
    _exit(code);
}

} // namespace crash_handlers

// The runtime calls this for a call of a pure virtual function. Until the handlers are installed
// it ends the program as the runtime would.
extern "C" void __cxa_pure_virtual() {
    if (crash_handlers::gPureCallInstalled) PureCallHandler();
    std::abort();
}

void InstallQuitHandlers() {
    using namespace crash_handlers;
    // SIGINT and SIGHUP stay ignored where the program was started with them ignored (a background
    // job of a script, nohup), as a program that catches them does; a request the program was
    // started with blocked reaches it all the same. Taken a second time, a handler is kept.
    sigset_t quits;
    sigemptyset(&quits);
    for (const int quit : {SIGINT, SIGHUP, SIGTERM}) {
        struct sigaction now;
        if (quit != SIGTERM && sigaction(quit, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
            now.sa_handler == SIG_IGN)
            continue;
        Catch(quit, true);
        sigaddset(&quits, quit);
    }
    pthread_sigmask(SIG_UNBLOCK, &quits, nullptr);
}

void InstallCrashHandlers() {
    using namespace crash_handlers;
    CrashDump_Prepare();
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    sigaltstack(&stack, nullptr);

    gPureCallInstalled = true;
    std::set_new_handler(NewHandler);
    std::set_terminate(TerminateHandler);
    Catch(SIGABRT, false);
    InstallQuitHandlers();
    // A write to a connection whose other end has gone (the X server's, a closed standard error)
    // fails with its error instead of ending the process unseen: the display's loss is then
    // noticed, and the end saves what it owes.
    signal(SIGPIPE, SIG_IGN);
    Catch(SIGBUS, false);
    // The watchdog's own, ready before an end arms it.
    HandleAndUnblock(SIGALRM, OnWatchdog, SA_ONSTACK);
    gHandlersInstalled = 1;
    // An end asked for before (early in the start) is watched from here.
    if (ProgramEnd_Cause() != kEndNone) EndWatchdog_Start();
}

void InstallSignalCrashHandlers() {
    using crash_handlers::Catch;
    Catch(SIGFPE, false);
    Catch(SIGILL, false);
    Catch(SIGSEGV, false);
}

CRASH_PATH void SehHandler(const ExceptionPointers* pointers) {
    crash_handlers::Crash("Crash: SehHandler()", pointers);
}

CRASH_PATH void TerminateHandler() {
    crash_handlers::CrashSynthesised(
        "Crash: TerminateHandler() - Abnormal program termination (terminate() function was called)");
}

CRASH_PATH void UnexpectedHandler() {
    crash_handlers::CrashSynthesised(
        "Crash: UnexpectedHandler() - Unexpected error (unexpected() function was called)");
}

CRASH_PATH void PureCallHandler() {
    crash_handlers::CrashSynthesised("Crash: PureCallHandler() - Pure virtual function call");
}

CRASH_PATH void InvalidParameterHandler() {
    crash_handlers::CrashSynthesised("Crash: InvalidParameterHandler() - Invalid parameter exception");
}

CRASH_PATH void NewHandler() {
    crash_handlers::CrashSynthesised("Crash: NewHandler() - 'new' operator memory allocation exception");
}

CRASH_PATH void SigabrtHandler(int) {
    crash_handlers::CrashSynthesised("Crash: SigabrtHandler() - Caught SIGABRT C++ signal");
}

CRASH_PATH void SigfpeHandler(int, const ExceptionPointers* pointers) {
    crash_handlers::Crash("Crash: SigfpeHandler() - Floating point exception (SIGFPE)", pointers);
}

CRASH_PATH void SigillHandler(int) {
    crash_handlers::CrashSynthesised("Crash: SigillHandler() - Illegal instruction (SIGILL)");
}

CRASH_PATH void SigintHandler(int signal) {
    crash_handlers::NoteQuitRequest(signal);
}

CRASH_PATH void SigsegvHandler(int, const ExceptionPointers* pointers) {
    crash_handlers::Crash("Crash: SigsegvHandler() - Invalid storage access (SIGSEGV)", pointers);
}

CRASH_PATH void SigtermHandler(int signal) {
    crash_handlers::NoteQuitRequest(signal);
}

void ShutdownWatchdog_Arm(unsigned seconds) {
    using namespace crash_handlers;
    // The end's watchdog stands: nothing puts it later or disarms it.
    if (gEndWatch) return;
    alarm(0);
    if (!seconds) return;
    std::snprintf(gWatchdogLine, sizeof gWatchdogLine,
                  "Shutdown did not end within %u seconds: the program ends now", seconds);
    // Taken by this thread or any other that lets it through.
    HandleAndUnblock(SIGALRM, OnWatchdog, SA_ONSTACK);
    alarm(seconds);
    // An end asked for meanwhile started its own, which the line above may have put later.
    if (gEndWatch) alarm(kEndStallSeconds);
}

void EndWatchdog_Start() {
    using namespace crash_handlers;
    if (!gHandlersInstalled || gEndWatch) return;
    gEndStartedMs = NowMs();
    gEndProgressSeen = ProgramEnd_ProgressCount();
    gEndWatch = 1;
    alarm(kEndStallSeconds);
}

EndWatchVerdict EndWatchdog_Judge(const EndWatchLook& look) {
    using namespace crash_handlers;
    const int64_t wholeMs = int64_t(kShutdownSeconds) * 1000;
    EndWatchVerdict verdict;
    if (look.elapsedMs < wholeMs && (look.progress != look.progressSeen || look.inStep)) {
        const int64_t leftMs = wholeMs - look.elapsedMs;
        verdict.lookAgainSeconds =
            leftMs < int64_t(kEndStallSeconds) * 1000 ? unsigned((leftMs + 999) / 1000) : kEndStallSeconds;
        return verdict;
    }
    const bool stalled = look.elapsedMs < wholeMs;
    if (look.owedSaved) {
        verdict.line = stalled ? kEndStalledAfterSaveLine : kEndTooLongAfterSaveLine;
        verdict.exitCode = look.endExitCode;
    } else {
        verdict.line = stalled ? kEndStalledLine : kEndTooLongLine;
    }
    return verdict;
}

void EndWatchdog_Stop() {
    using namespace crash_handlers;
    if (!gEndWatch) return;
    gEndWatch = 0;
    alarm(0);
}

void QuitSignals_Default() {
    for (const int quit : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now;
        if (sigaction(quit, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN)
            continue;
        signal(quit, SIG_DFL);
    }
}

void CrashHandlers_SetDumpFolder(const char* folder) {
    using namespace crash_handlers;
    gDumpPath[0] = 0;
    gDumpFolderLength = 0;
    if (!folder || !*folder) return;
    size_t length = std::strlen(folder);
    const bool separator = folder[length - 1] == '/';
    if (length + 1 + sizeof kDumpFile > sizeof gDumpPath) return;
    std::memcpy(gDumpPath, folder, length);
    if (!separator) gDumpPath[length++] = '/';
    gDumpFolderLength = length;
    std::memcpy(gDumpPath + length, kDumpFile, sizeof kDumpFile);
}

int CrashHandlers_LogLine(const char* text) {
    return crash_handlers::WriteLogLine(text ? text : "", false) ? 1 : 0;
}

int CrashLog(const char* text) {
    crash_handlers::gLastReason = text;
    // The heap may be damaged: the line is written with system calls alone.
    if (!crash_handlers::WriteLogLine(text ? text : "")) {
        crash_handlers::WriteAll(2, text ? text : "");
        crash_handlers::WriteAll(2, "\n");
    }
    return 1;
}

void CrashHandlers_LeaveTheLogFile() {
    crash_handlers::gLogIsAnothers = 1;
}

int WriteMiniDump(const ExceptionPointers* pointers) {
    using namespace crash_handlers;
    CrashInfo info{};
    if (pointers) info = CrashInfo{pointers->signal, pointers->code, pointers->address};
    const CrashInfo* given = pointers ? &info : nullptr;
    if (gDumpPath[0]) {
        MakeDumpFolder();
        if (CrashDump_Write(gDumpPath, gLastReason, given)) return 1;
    }
    return CrashDump_Write(kDumpFile, gLastReason, given);
}

__attribute__((noinline)) int GetExceptionPointers(ExceptionPointers** out) {
    crash_handlers::gSynthesised = ExceptionPointers{0, 0, __builtin_return_address(0)};
    if (out) *out = &crash_handlers::gSynthesised;
    return 1;
}

#undef CRASH_PATH
