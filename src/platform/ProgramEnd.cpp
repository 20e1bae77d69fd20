#include "platform/ProgramEnd.h"

#include "engine/Log.h"
#include "host/Http.h"
#include "host/OutsideWait.h"
#include "platform/CrashHandlers.h"

#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace program_end {

std::atomic<int> gCause{kEndNone};
std::atomic<int> gLogged{0};
std::atomic<uint32_t> gProgress{0};
std::atomic<int> gSteps{0};
std::atomic<int> gOwedSaved{0};
int (*gCloseAsked)() = nullptr;
char gLostReason[256] = {};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free,
              "the signal handlers take these");

// Who runs the end.
enum : int { kRunnerNone, kRunnerMain, kRunnerEndThread };
std::atomic<int> gRunner{kRunnerNone};

// The game's state, and the main thread's hold on it (the main thread alone reads and changes
// gMainHolds and gOutsideDepth).
std::mutex gGame;
bool gMainHolds = false;
int gOutsideDepth = 0;
// The main thread has let the game's state go for a wait outside the program and has not come back
// for it (set before the state is let go, cleared before it is taken back).
std::atomic<bool> gMainAway{false};
// Who ends the process once the end's thread has run the end: decided as the end's last line is
// written (ProgramEnd_EndsWithoutTheMainThread).
enum : int { kFinisherUndecided, kFinisherEndThread, kFinisherMain };
std::atomic<int> gFinisher{kFinisherUndecided};
thread_local bool tEndThread = false;
pthread_t gMainThread{};
ProgramEndWork gWork{};
// The end's thread is woken by the request (sem_post may be called in a signal handler).
sem_t gWake;
std::atomic<bool> gThreadBegun{false};

bool OnMainThread() {
    return gThreadBegun.load() && pthread_equal(pthread_self(), gMainThread);
}

// The main thread begins a wait outside the program: the game's state is free for the end's thread.
void OutsideBegins() {
    if (!OnMainThread()) return;
    if (gOutsideDepth++ == 0 && gMainHolds) {
        gMainHolds = false;
        gMainAway = true;
        gGame.unlock();
    }
}

void OutsideEnds() {
    if (!OnMainThread() || gOutsideDepth == 0) return;
    if (--gOutsideDepth == 0) ProgramEnd_HoldGame();
}

// The end's thread: asleep until an end is asked for, then it waits for the game's state (while
// the main thread works, the main thread runs the end at its next step and this thread has nothing
// to do). Given the state while the main thread is inside a wait, it runs the end; a wait that comes
// back (the window system's news that every pass takes, a present) finds the end run when it is
// over, and the main thread ends the process as after any end.
void* EndThread(void*) {
    tEndThread = true;
    // The requests to end and the watchdog's alarm stay the main thread's to take.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    while (gCause.load() == kEndNone)
        if (sem_wait(&gWake) != 0 && errno != EINTR) return nullptr;
    std::unique_lock<std::mutex> game(gGame);
    int none = kRunnerNone;
    if (!gRunner.compare_exchange_strong(none, kRunnerEndThread)) return nullptr;
    gWork.end();
    if (ProgramEnd_EndsWithoutTheMainThread() && gWork.finishHere && gWork.finishHere()) gWork.finish(0);
    // The main thread ends the process once it is back from its wait (ProgramEnd_HoldGame).
    return nullptr;
}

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
    if (gThreadBegun.load()) sem_post(&gWake);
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

int ProgramEnd_ExitCode() {
    return ProgramEnd_Cause() == kEndDisplayLost ? 1 : 0;
}

void ProgramEnd_SetLostReason(const char* reason) {
    using program_end::gLostReason;
    std::snprintf(gLostReason, sizeof gLostReason, "%s", reason ? reason : "");
}

const char* ProgramEnd_LostReason() {
    return program_end::gLostReason;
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
        DebugLog("Display lost: %s. What the game owes is saved and the program ends",
                 reason ? reason : gLostReason);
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

void ProgramEnd_BeginEndThread(const ProgramEndWork& work) {
    using namespace program_end;
    if (gThreadBegun.load() || !work.end || !work.finish) return;
    gWork = work;
    gMainThread = pthread_self();
    gGame.lock();
    gMainHolds = true;
    if (sem_init(&gWake, 0, 0) != 0) {
        DebugLog("The end's thread cannot be started: %s", std::strerror(errno));
        return;
    }
    gThreadBegun = true;
    pthread_t thread;
    if (const int error = pthread_create(&thread, nullptr, EndThread, nullptr)) {
        // The main thread runs every end then, at its next step.
        DebugLog("The end's thread cannot be started: %s", std::strerror(error));
        return;
    }
    pthread_detach(thread);
    Host_SetOutsideWaitHooks(OutsideBegins, OutsideEnds);
}

int ProgramEnd_Claim() {
    using namespace program_end;
    int none = kRunnerNone;
    gRunner.compare_exchange_strong(none, kRunnerMain);
    return gRunner.load() == kRunnerMain ? 1 : 0;
}

int ProgramEnd_MainThreadAway() {
    return program_end::gMainAway.load() ? 1 : 0;
}

int ProgramEnd_EndsWithoutTheMainThread() {
    using namespace program_end;
    if (!tEndThread) return 0;
    int undecided = kFinisherUndecided;
    const int finisher = gMainAway.load() ? kFinisherEndThread : kFinisherMain;
    if (gFinisher.compare_exchange_strong(undecided, finisher) && finisher == kFinisherEndThread)
        DebugLog("The main thread waits on the display: the program ends without it");
    return gFinisher.load() == kFinisherEndThread ? 1 : 0;
}

void ProgramEnd_HoldGame() {
    using namespace program_end;
    if (!OnMainThread() || gMainHolds) return;
    gMainAway = false;
    gGame.lock();
    gMainHolds = true;
    if (gRunner.load() == kRunnerEndThread) gWork.finish(1);
}

void ProgramEnd_MarkOwedSaved() {
    program_end::gOwedSaved = 1;
}

int ProgramEnd_OwedSaved() {
    return program_end::gOwedSaved.load();
}

void ProgramEnd_Reset() {
    using namespace program_end;
    if (gCause.exchange(kEndNone) != kEndNone) Host_HttpAllowAgain();
    gLogged = 0;
    gOwedSaved = 0;
    gLostReason[0] = 0;
    if (!gThreadBegun.load()) {
        gRunner = kRunnerNone;
        gFinisher = kFinisherUndecided;
    }
    EndWatchdog_Stop();
}
