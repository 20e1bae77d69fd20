#include "platform/CrashHandlers.h"

#include "engine/Log.h"
#include "host/CrashDump.h"
#include "platform/GameVersion.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace {

const char kDumpFile[] = "SDMCrashDump.dmp";

const char* gLastReason = nullptr;
ExceptionPointers gSynthesised{};
bool gPureCallInstalled = false;

// Room for the handlers to run when the stack itself has overflowed.
alignas(16) unsigned char gAltStack[64 * 1024];

[[noreturn]] void Crash(const char* text, const ExceptionPointers* pointers) {
    CrashLog(text);
    WriteMiniDump(pointers);
    _exit(1);
}

[[noreturn]] void CrashSynthesised(const char* text) {
    ExceptionPointers* pointers = nullptr;
    GetExceptionPointers(&pointers);
    Crash(text, pointers);
}

void OnSignal(int signal, siginfo_t* info, void*) {
    ExceptionPointers pointers{signal, info ? info->si_code : 0, info ? info->si_addr : nullptr};
    switch (signal) {
    case SIGABRT:
        SigabrtHandler(signal);
    case SIGINT:
        SigintHandler(signal);
    case SIGTERM:
        SigtermHandler(signal);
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

void Catch(int signal) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

} // namespace

// The runtime calls this for a call of a pure virtual function. Until the handlers are installed
// it ends the program as the runtime would.
extern "C" void __cxa_pure_virtual() {
    if (gPureCallInstalled) PureCallHandler();
    std::abort();
}

void InstallCrashHandlers() {
    CrashDump_Prepare();
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    sigaltstack(&stack, nullptr);

    gPureCallInstalled = true;
    std::set_new_handler(NewHandler);
    std::set_terminate(TerminateHandler);
    Catch(SIGABRT);
    Catch(SIGINT);
    Catch(SIGTERM);
    Catch(SIGBUS);
}

void InstallSignalCrashHandlers() {
    Catch(SIGFPE);
    Catch(SIGILL);
    Catch(SIGSEGV);
}

void SehHandler(const ExceptionPointers* pointers) {
    Crash("Crash: SehHandler()", pointers);
}

void TerminateHandler() {
    CrashSynthesised(
        "Crash: TerminateHandler() - Abnormal program termination (terminate() function was called)");
}

void UnexpectedHandler() {
    CrashSynthesised("Crash: UnexpectedHandler() - Unexpected error (unexpected() function was called)");
}

void PureCallHandler() {
    CrashSynthesised("Crash: PureCallHandler() - Pure virtual function call");
}

void InvalidParameterHandler() {
    CrashSynthesised("Crash: InvalidParameterHandler() - Invalid parameter exception");
}

void NewHandler() {
    CrashSynthesised("Crash: NewHandler() - 'new' operator memory allocation exception");
}

void SigabrtHandler(int) {
    CrashSynthesised("Crash: SigabrtHandler() - Caught SIGABRT C++ signal");
}

void SigfpeHandler(int, const ExceptionPointers* pointers) {
    Crash("Crash: SigfpeHandler() - Floating point exception (SIGFPE)", pointers);
}

void SigillHandler(int) {
    CrashSynthesised("Crash: SigillHandler() - Illegal instruction (SIGILL)");
}

void SigintHandler(int) {
    CrashSynthesised("Crash: SigintHandler() - Interruption (SIGINT)");
}

void SigsegvHandler(int, const ExceptionPointers* pointers) {
    Crash("Crash: SigsegvHandler() - Invalid storage access (SIGSEGV)", pointers);
}

void SigtermHandler(int) {
    CrashSynthesised("Crash: SigtermHandler() - Termination request (SIGTERM)");
}

int CrashLog(const char* text) {
    gLastReason = text;
    if (!GetLogStream() && OpenLogFile("Log.txt")) {
        DebugLog("%s", kGameVersionText);
        DebugLog("Crashed before Log started");
    }
    DebugLog("%s", text ? text : "");
    CloseLogFile();
    return 1;
}

int WriteMiniDump(const ExceptionPointers* pointers) {
    CrashInfo info{};
    if (pointers) info = CrashInfo{pointers->signal, pointers->code, pointers->address};
    return CrashDump_Write(kDumpFile, gLastReason, pointers ? &info : nullptr);
}

__attribute__((noinline)) int GetExceptionPointers(ExceptionPointers** out) {
    gSynthesised = ExceptionPointers{0, 0, __builtin_return_address(0)};
    if (out) *out = &gSynthesised;
    return 1;
}
