#include "platform/ProgramEnd.h"

#include "engine/Log.h"
#include "host/Http.h"
#include "platform/CrashHandlers.h"

#include <atomic>
#include <csignal>

namespace program_end {

std::atomic<int> gCause{kEndNone};
std::atomic<int> gLogged{0};
std::atomic<uint32_t> gProgress{0};
std::atomic<int> gSteps{0};
int (*gCloseAsked)() = nullptr;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
              "the signal handlers take these");

} // namespace program_end

int ProgramEnd_Request(int cause) {
    using namespace program_end;
    if (cause <= kEndNone || cause > kEndDisplayLost) return 0;
    int none = kEndNone;
    if (!gCause.compare_exchange_strong(none, cause)) return 0;
    // The cause is in the log at once: a second request (a second Ctrl-C) or the watchdog may end
    // the process before the end path comes to log it. A lost display's line carries its reason:
    // the end path, which runs at once on the thread that found the loss, writes it.
    if (cause != kEndDisplayLost) ProgramEnd_LogCauseNow();
    // From here the program ends within the watchdog's time, wherever it is: the requests under
    // way are cut, so that no answer is waited for.
    Host_HttpCancelAll();
    EndWatchdog_Start();
    return 1;
}

void ProgramEnd_LogCauseNow() {
    using namespace program_end;
    const int cause = gCause.load();
    if (cause == kEndNone || gLogged.exchange(1)) return;
    // Not written (no log open yet): the end path writes it once the log is there.
    if (!CrashHandlers_LogLine(ProgramEnd_CauseText(cause))) gLogged = 0;
}

int ProgramEnd_Cause() {
    return program_end::gCause.load();
}

int ProgramEnd_SignalOfCause(int cause) {
    switch (cause) {
    case kEndSigterm:
        return SIGTERM;
    case kEndSigint:
        return SIGINT;
    case kEndSighup:
        return SIGHUP;
    default:
        return 0;
    }
}

int ProgramEnd_CauseOfSignal(int signal) {
    switch (signal) {
    case SIGTERM:
        return kEndSigterm;
    case SIGINT:
        return kEndSigint;
    case SIGHUP:
        return kEndSighup;
    default:
        return kEndNone;
    }
}

int ProgramEnd_Signal() {
    return ProgramEnd_SignalOfCause(ProgramEnd_Cause());
}

const char* ProgramEnd_CauseText(int cause) {
    switch (cause) {
    case kEndMenu:
        return "Quit requested by the menu's Exit";
    case kEndWindowClosed:
        return "Quit requested by the window's close";
    case kEndSigterm:
        return "Quit requested by SIGTERM";
    case kEndSigint:
        return "Quit requested by SIGINT";
    case kEndSighup:
        return "Quit requested by SIGHUP";
    case kEndDisplayLost:
        return "Display lost";
    default:
        return "";
    }
}

void ProgramEnd_LogAfresh() {
    using namespace program_end;
    if (gCause.load() == kEndNone || gCause.load() == kEndDisplayLost) return;
    gLogged = 0;
    ProgramEnd_LogCauseNow();
}

void ProgramEnd_LogCause(const char* reason) {
    using namespace program_end;
    const int cause = gCause.load();
    if (cause == kEndNone || gLogged.exchange(1)) return;
    if (cause == kEndDisplayLost)
        DebugLog("Display lost: %s. What the game owes is saved and the program ends", reason ? reason : "");
    else
        DebugLog("%s", ProgramEnd_CauseText(cause));
}

void ProgramEnd_Progress() {
    program_end::gProgress.fetch_add(1);
}

uint32_t ProgramEnd_ProgressCount() {
    return program_end::gProgress.load();
}

ProgramEnd_Step::ProgramEnd_Step() {
    ++program_end::gSteps;
    ProgramEnd_Progress();
}

ProgramEnd_Step::~ProgramEnd_Step() {
    ProgramEnd_Progress();
    --program_end::gSteps;
}

int ProgramEnd_InStep() {
    return program_end::gSteps.load() > 0 ? 1 : 0;
}

int ProgramEnd_Noticed() {
    using namespace program_end;
    ProgramEnd_Progress();
    if (gCause.load() == kEndNone && gCloseAsked && gCloseAsked()) ProgramEnd_Request(kEndWindowClosed);
    return gCause.load() != kEndNone;
}

void ProgramEnd_SetWindowCheck(int (*closeAsked)()) {
    program_end::gCloseAsked = closeAsked;
}

ProgramEndWindowCheck ProgramEnd_WindowCheck() {
    return program_end::gCloseAsked;
}

void ProgramEnd_Reset() {
    using namespace program_end;
    if (gCause.exchange(kEndNone) != kEndNone) Host_HttpAllowAgain();
    gLogged = 0;
    EndWatchdog_Stop();
}
