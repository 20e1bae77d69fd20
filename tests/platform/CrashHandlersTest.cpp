#include "engine/Log.h"
#include "host/Http.h"
#include "platform/CrashHandlers.h"
#include "platform/ProgramEnd.h"
#include "support/ChildWait.h"
#include "support/SilentServer.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CRASH_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CRASH_TEST_ASAN 1
#endif
#endif

#ifdef CRASH_TEST_ASAN
// The address sanitizer calls these on every allocation and release of the program's heap.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace crash_handlers_test {

using testing::HasSubstr;

class CrashHandlersTest : public testing::Test {
protected:
    void SetUp() override {
        // The child is forked, so it writes into this test's folder.
        mDir.Enter();
        // No log of this process yet, whatever the tests before opened.
        CloseLogFile();
        SetLogStream(nullptr);
    }
    void TearDown() override { CloseLogFile(); }

    // Runs the failure in a child with the handlers installed; the child must end with exit code 1
    // (a child that hangs is ended at the deadline, failing the test).
    template <class Fail> void ExpectCrash(Fail fail, bool logOpen) {
        EXPECT_EQ(child_wait::RunInChild(
                      [&] {
                          if (logOpen) {
                              OpenLogFile("Log.txt");
                              DebugLog("Main Start");
                          }
                          InstallCrashHandlers();
                          InstallSignalCrashHandlers();
                          fail();
                      },
                      kDeadline),
                  1);
    }

    // The exit code of the body run in a child (-1: killed at the deadline); its standard error
    // goes to Errors(). The child meets the requests to end at their defaults and unblocked, as a
    // program started from a terminal does, whatever this test program was started with (nohup
    // ignores SIGHUP, a background job of a script SIGINT).
    template <class Body> int InChild(Body body) {
        return child_wait::RunInChild(
            [&] {
                sigset_t ends;
                sigemptyset(&ends);
                for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
                    signal(s, SIG_DFL);
                    sigaddset(&ends, s);
                }
                sigprocmask(SIG_UNBLOCK, &ends, nullptr);
                body();
            },
            kDeadline, mDir.File("stderr.txt"));
    }
    std::string Errors() const { return mDir.Read("stderr.txt"); }

    std::string Log() const { return mDir.Read("Log.txt"); }

    static constexpr int kDeadline = 60;

    TempDir mDir;
};

struct PureBase {
    PureBase() { CallPure(); }
    virtual ~PureBase() = default;
    void CallPure() { Pure(); }
    virtual void Pure() = 0;
};
struct PureDerived : PureBase {
    void Pure() override {}
};

TEST_F(CrashHandlersTest, FatalSignalWritesItsLineAndTheDump) {
    const struct {
        int signal;
        const char* line;
        bool signalRecord; // the handler is given the signal's own record, else a synthesised one
    } cases[] = {
        {SIGSEGV, "Crash: SigsegvHandler() - Invalid storage access (SIGSEGV)", true},
        {SIGFPE, "Crash: SigfpeHandler() - Floating point exception (SIGFPE)", true},
        {SIGILL, "Crash: SigillHandler() - Illegal instruction (SIGILL)", false},
        {SIGABRT, "Crash: SigabrtHandler() - Caught SIGABRT C++ signal", false},
        {SIGBUS, "Crash: SehHandler()", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::remove("SDMCrashDump.dmp");
        ExpectCrash([&] { raise(c.signal); }, true);
        // A crash while the log is open appends the line to the running log.
        EXPECT_EQ(Log(), "Main Start\r\n" + std::string(c.line) + "\r\n");
        const std::string dump = mDir.Read("SDMCrashDump.dmp");
        EXPECT_THAT(dump, HasSubstr(std::string("Reason: ") + c.line));
        EXPECT_THAT(dump, HasSubstr("Signal: " + std::to_string(c.signalRecord ? c.signal : 0) + " "));
        EXPECT_THAT(dump, HasSubstr("Backtrace:\n"));
    }
}

TEST_F(CrashHandlersTest, CrashBeforeTheLogStartedLeavesThreeLines) {
    ExpectCrash([] { raise(SIGSEGV); }, false);
    EXPECT_EQ(Log(), "vs 1.71.19 Cabinet\r\nCrashed before Log started\r\n"
                     "Crash: SigsegvHandler() - Invalid storage access (SIGSEGV)\r\n");
}

// A copy refused because another one runs with the save folder shares that copy's working folder:
// its crash or its watchdog writes its line to the standard error and leaves the running copy's
// log as it was. Before, the line made "Log.txt" afresh, and the running copy's log was gone.
TEST_F(CrashHandlersTest, ARefusedCopyLeavesTheRunningCopysLogAlone) {
    const std::string running = "vs 1.71.19 Cabinet\r\nMain Start\r\nthe running copy's lines\r\n";
    const struct {
        const char* line;
        void (*end)();
    } cases[] = {
        {"Crash: SigsegvHandler() - Invalid storage access (SIGSEGV)", [] { raise(SIGSEGV); }},
        {"Shutdown did not end within 1 seconds: the program ends now",
         [] {
             ShutdownWatchdog_Arm(1);
             for (;;) pause();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        mDir.Write("Log.txt", running);
        EXPECT_EQ(InChild([&] {
                      InstallCrashHandlers();
                      InstallSignalCrashHandlers();
                      CrashHandlers_LeaveTheLogFile();
                      c.end();
                  }),
                  1);
        EXPECT_EQ(Log(), running);
        EXPECT_THAT(Errors(), HasSubstr(c.line));
    }
}

TEST_F(CrashHandlersTest, RuntimeHandlersCrashWithTheirLines) {
    ExpectCrash([] { PureDerived d; }, false);
    EXPECT_THAT(Log(), testing::EndsWith("Crash: PureCallHandler() - Pure virtual function call\r\n"));
    EXPECT_THAT(mDir.Read("SDMCrashDump.dmp"), HasSubstr("Signal: 0"));

    ExpectCrash([] { std::terminate(); }, true);
    EXPECT_THAT(Log(), testing::EndsWith("Crash: TerminateHandler() - Abnormal program termination "
                                         "(terminate() function was called)\r\n"));
}

TEST_F(CrashHandlersTest, DumpThatCannotBeWrittenStillEndsWithExitCodeOne) {
    ASSERT_EQ(::mkdir(mDir.File("SDMCrashDump.dmp").c_str(), 0755), 0);
    ExpectCrash([] { raise(SIGILL); }, false);
    EXPECT_THAT(Log(), testing::EndsWith("Crash: SigillHandler() - Illegal instruction (SIGILL)\r\n"));
}

TEST_F(CrashHandlersTest, DumpGoesIntoItsFolderAndFallsBackToTheWorkingFolder) {
    const std::string folder = mDir.File("saves/Silverdrome");
    ExpectCrash(
        [&] {
            CrashHandlers_SetDumpFolder(folder.c_str());
            raise(SIGSEGV);
        },
        true);
    EXPECT_THAT(mDir.Read("saves/Silverdrome/SDMCrashDump.dmp"),
                HasSubstr("Reason: Crash: SigsegvHandler()"));
    EXPECT_EQ(::access("SDMCrashDump.dmp", F_OK), -1);

    // A file where the folder should be: the report goes into the working folder.
    mDir.Write("blocked", "x");
    const std::string blocked = mDir.File("blocked/Silverdrome/");
    ExpectCrash(
        [&] {
            CrashHandlers_SetDumpFolder(blocked.c_str());
            raise(SIGABRT);
        },
        true);
    EXPECT_THAT(mDir.Read("SDMCrashDump.dmp"), HasSubstr("Reason: Crash: SigabrtHandler()"));
}

#ifdef CRASH_TEST_ASAN
// A heap damaged by a stray write, or an allocator that aborts while it holds its lock, leaves
// every later allocation or release waiting for ever (or aborting again). The child models it:
// once its heap is "damaged", any use of the allocator ends it with exit code 3 and says so.
// (Uninstrumented: the sanitizer's step before _exit would use the allocator itself.)
volatile sig_atomic_t gHeapDamaged = 0;
__attribute__((no_sanitize_address)) void HeapUsed() {
    if (!gHeapDamaged) return;
    static const char kText[] = "the allocator was called after the heap was damaged\n";
    (void)!write(2, kText, sizeof kText - 1);
    _exit(3);
}
void OnMalloc(const volatile void*, size_t) {
    HeapUsed();
}
void OnFree(const volatile void*) {
    HeapUsed();
}

TEST_F(CrashHandlersTest, ACrashWithTheHeapDamagedStillWritesItsLineAndReportAndEnds) {
    enum LogState { kOpen, kClosedAtTheEnd, kNoneYet };
    for (const int signal : {SIGABRT, SIGSEGV}) {
        for (const LogState state : {kOpen, kClosedAtTheEnd, kNoneYet}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + ", log state " + std::to_string(state));
            std::remove("Log.txt");
            mDir.Write("saves/Silverdrome/SDMCrashDump.dmp", "an earlier report");
            const std::string folder = mDir.File("saves/Silverdrome");
            ExpectCrash(
                [&] {
                    if (state != kNoneYet) {
                        OpenLogFile("Log.txt");
                        DebugLog("Main End");
                    }
                    if (state == kClosedAtTheEnd) CloseLogFile();
                    CrashHandlers_SetDumpFolder(folder.c_str());
                    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
                    gHeapDamaged = 1;
                    raise(signal);
                },
                false);
            const std::string line = signal == SIGABRT
                                         ? "Crash: SigabrtHandler() - Caught SIGABRT C++ signal"
                                         : "Crash: SigsegvHandler() - Invalid storage access (SIGSEGV)";
            // A log closed at the end of the run keeps what it had and gets the line after it.
            EXPECT_EQ(Log(), (state == kNoneYet ? "vs 1.71.19 Cabinet\r\nCrashed before Log started\r\n"
                                                : "Main End\r\n") +
                                 line + "\r\n");
            const std::string dump = mDir.Read("saves/Silverdrome/SDMCrashDump.dmp");
            EXPECT_THAT(dump, HasSubstr("Reason: " + line));
            EXPECT_THAT(dump, HasSubstr("Backtrace:\n"));
        }
    }
}
#endif

// A shutdown that never ends (every thread waiting on a lock) is ended by the watchdog, with its
// line in the log while it is open and appended to "Log.txt" once it is closed.
TEST_F(CrashHandlersTest, TheShutdownWatchdogEndsAShutdownThatHangs) {
    const char kLine[] = "Shutdown did not end within 1 seconds: the program ends now\r\n";
    for (const bool logOpen : {true, false}) {
        SCOPED_TRACE(logOpen ? "log open" : "log closed");
        std::remove("Log.txt");
        EXPECT_EQ(InChild([&] {
                      OpenLogFile("Log.txt");
                      DebugLog("Main End");
                      if (!logOpen) CloseLogFile();
                      InstallCrashHandlers();
                      ShutdownWatchdog_Arm(1);
                      for (;;) pause();
                  }),
                  1);
        EXPECT_THAT(Errors(), HasSubstr("Shutdown did not end within 1 seconds"));
        EXPECT_EQ(Log(), std::string("Main End\r\n") + kLine);
    }
    // Disarmed, it lets the process go on.
    EXPECT_EQ(InChild([] {
                  InstallCrashHandlers();
                  ShutdownWatchdog_Arm(1);
                  ShutdownWatchdog_Arm(0);
                  sleep(2);
              }),
              0);
}

// SIGTERM, SIGINT and SIGHUP note the request to end with their cause; the program goes on. SIGINT
// and SIGHUP ignored at the start stay ignored (a background job of a script, nohup).
// A connection whose other end has gone (the X server ended) does not end the program at its next
// write: the write fails, and the program goes on to notice the loss and save.
TEST_F(CrashHandlersTest, AWriteToAConnectionThatHasGoneFailsAndEndsNothing) {
    EXPECT_EQ(InChild([] {
                  signal(SIGPIPE, SIG_DFL);
                  InstallCrashHandlers();
                  int ends[2];
                  if (pipe(ends) != 0) _exit(10);
                  close(ends[0]);
                  if (write(ends[1], "x", 1) != -1 || errno != EPIPE) _exit(11);
              }),
              0);
}

TEST_F(CrashHandlersTest, TerminationInterruptAndHangUpAreRequestsToEnd) {
    EXPECT_EQ(InChild([] {
                  InstallCrashHandlers();
                  InstallSignalCrashHandlers();
                  if (ProgramEnd_Cause() != kEndNone) _exit(10);
                  const std::pair<int, int> cases[] = {
                      {SIGTERM, kEndSigterm}, {SIGINT, kEndSigint}, {SIGHUP, kEndSighup}};
                  for (const auto& [signal, cause] : cases) {
                      raise(signal);
                      if (ProgramEnd_Cause() != cause || ProgramEnd_Signal() != signal) _exit(11);
                      ProgramEnd_Reset();
                  }
              }),
              0);
    // Started with them ignored, SIGINT and SIGHUP stay ignored; started with them blocked, the
    // requests reach the program all the same.
    EXPECT_EQ(InChild([] {
                  sigset_t blocked;
                  sigemptyset(&blocked);
                  sigaddset(&blocked, SIGTERM);
                  sigprocmask(SIG_BLOCK, &blocked, nullptr);
                  signal(SIGINT, SIG_IGN);
                  signal(SIGHUP, SIG_IGN);
                  InstallCrashHandlers();
                  raise(SIGINT);
                  raise(SIGHUP);
                  if (ProgramEnd_Cause() != kEndNone) _exit(10);
                  raise(SIGTERM);
                  if (ProgramEnd_Cause() != kEndSigterm) _exit(11);
                  ProgramEnd_Reset();
              }),
              0);
    // The same signal again after a signal's request ends the process at once, as the uncaught
    // signal does, even while the main thread is blocked and never comes back to its end; the first
    // one's cause is in the log all the same (before, two quick Ctrl-C left no line). Another
    // signal is the same end, which goes on (a desktop's log-out sends SIGTERM and SIGHUP at once,
    // and the end cut by the second lost the game's score and the progress).
    const std::pair<int, const char*> signals[] = {{SIGINT, "Quit requested by SIGINT"},
                                                   {SIGTERM, "Quit requested by SIGTERM"},
                                                   {SIGHUP, "Quit requested by SIGHUP"}};
    for (const auto& [first, line] : signals) {
        for (const auto& [second, unused] : signals) {
            if (second != first) {
                EXPECT_EQ(InChild([&] {
                              InstallCrashHandlers();
                              raise(first);
                              raise(second);
                              _exit(ProgramEnd_Signal() == first ? 0 : 11);
                          }),
                          0)
                    << second << " after " << first;
                continue;
            }
            EXPECT_EQ(InChild([&] {
                          OpenLogFile("Log.txt");
                          DebugLog("Main Start");
                          InstallCrashHandlers();
                          raise(first);
                          std::thread([second] { kill(getpid(), second); }).detach();
                          for (;;) pause(); // the main thread blocked
                      }),
                      128 + second);
            EXPECT_EQ(Log(), std::string("Main Start\r\n") + line + "\r\n");
        }
    }
    std::remove("Log.txt");
    // A request before the handlers are installed (early in the start, while the display opens) is
    // noted rather than ending the program on the spot unseen: its line goes into the log once that
    // opens, and the end's watchdog starts with the handlers.
    EXPECT_EQ(InChild([] {
                  InstallQuitHandlers();
                  raise(SIGTERM);
                  if (ProgramEnd_Cause() != kEndSigterm) _exit(10);
                  OpenLogFile("Log.txt");
                  DebugLog("Main Start");
                  ProgramEnd_LogAfresh();
                  InstallCrashHandlers();
                  if (alarm(0) == 0) _exit(11); // the watchdog was not armed
                  CloseLogFile();
              }),
              0);
    EXPECT_EQ(Log(), "Main Start\r\nQuit requested by SIGTERM\r\n");
    std::remove("Log.txt");
    // After a closed window (a desktop's log-out sends SIGTERM after its close), the signal lets the
    // end go on to save what is owed: the first cause stays.
    EXPECT_EQ(InChild([] {
                  InstallCrashHandlers();
                  if (!ProgramEnd_Request(kEndWindowClosed)) _exit(10);
                  raise(SIGTERM);
                  raise(SIGHUP);
                  if (ProgramEnd_Cause() != kEndWindowClosed || ProgramEnd_Request(kEndMenu)) _exit(11);
                  ProgramEnd_Reset();
              }),
              0);
    EXPECT_EQ(::access("Log.txt", F_OK), -1);
    EXPECT_EQ(::access("SDMCrashDump.dmp", F_OK), -1);
}

// The end's watchdog. Wherever the program is when the end is asked for (an exit handler waiting
// on a display that has gone, a library call that never returns), once it makes no progress for
// five seconds the watchdog logs why and ends it with exit code 1; the shutdown's longer watchdog
// does not put that later, armed before the request or after it. An end that goes on is not cut at
// five seconds (progress marked every half second, as a load's steps mark it; a step of the end
// that waits, as a save on a slow disk does): it ends with the stall line once its progress stops,
// or at the end's whole time with its own line. The end is judged by its own steps alone: a main
// thread that is busy without one is cut as a stalled end. Once what is owed was saved, what the
// watchdog cuts comes after the save: its line says so, and the exit code is the end's own (0).
// Before, a busy machine's end that took more than five seconds was cut with exit code 1 however
// well it went on, and an end that had saved ended as a failure.
TEST_F(CrashHandlersTest, TheEndsWatchdogEndsAStalledEndAndGivesOneThatGoesOnItsTime) {
    const std::string stalled = "The end made no progress for 5 seconds: the program ends now";
    const std::string tooLong = "The end did not finish within 30 seconds: the program ends now";
    const std::string stalledAfterSave =
        "The end saved what the game owes, then made no progress for 5 seconds: the program ends now";
    enum Place {
        kExitHandler,
        kExitHandlerShutdownArmedAfter,
        kBlockedCall,
        kGoesOnThenStops,
        kGoesOnForEver,
        kBusyWithoutAStep,
        kWaitsInAStep,
        kSavedThenWaits
    };
    const Place places[] = {kExitHandler,   kExitHandlerShutdownArmedAfter,
                            kBlockedCall,   kGoesOnThenStops,
                            kGoesOnForEver, kBusyWithoutAStep,
                            kWaitsInAStep,  kSavedThenWaits};
    // The places side by side, each child in a folder of its own: their watchdogs run together.
    std::vector<pid_t> children;
    const auto start = child_wait::Clock::now();
    for (const Place place : places) {
        const std::string folder = mDir.File("place" + std::to_string(place));
        std::filesystem::create_directories(folder);
        children.push_back(child_wait::StartChild(
            [&] {
                if (chdir(folder.c_str()) != 0) _exit(3);
                OpenLogFile("Log.txt");
                DebugLog("Main End");
                CloseLogFile();
                InstallCrashHandlers();
                if (place == kBlockedCall) {
                    raise(SIGTERM);
                    for (;;) pause();
                }
                if (place == kWaitsInAStep) {
                    // A step of the end that waits (a save on a slow disk) for longer than the stall's
                    // time, then nothing.
                    raise(SIGTERM);
                    {
                        const ProgramEnd_Step saving;
                        const auto until = child_wait::Clock::now() + std::chrono::milliseconds(7000);
                        while (child_wait::Clock::now() < until) usleep(100000);
                    }
                    std::FILE* mark = std::fopen("progress-stopped", "w");
                    if (mark) std::fclose(mark);
                    for (;;) pause();
                }
                if (place == kBusyWithoutAStep) {
                    // The main thread at work for ever without a step of the end (a frame drawn
                    // after the request): no progress of the end.
                    raise(SIGTERM);
                    for (volatile uint64_t n = 0;;) n = n + 1;
                }
                if (place == kSavedThenWaits) {
                    // What is owed saved, then a wait that never ends (a display that does not
                    // answer).
                    raise(SIGTERM);
                    { const ProgramEnd_Step saving; }
                    ProgramEnd_MarkOwedSaved();
                    for (;;) pause();
                }
                if (place == kGoesOnThenStops || place == kGoesOnForEver) {
                    raise(SIGTERM);
                    // Progress for eight seconds (or for ever), then none.
                    for (int i = 0; place == kGoesOnForEver || i < 16; ++i) {
                        usleep(500000);
                        ProgramEnd_Progress();
                    }
                    // The time past its stall: the line in the log's place records when it came.
                    std::FILE* mark = std::fopen("progress-stopped", "w");
                    if (mark) std::fclose(mark);
                    for (;;) pause();
                }
                static bool armAfter;
                armAfter = place == kExitHandlerShutdownArmedAfter;
                if (!armAfter) ShutdownWatchdog_Arm(kShutdownSeconds);
                std::atexit([] {
                    raise(SIGTERM);
                    if (armAfter) ShutdownWatchdog_Arm(kShutdownSeconds);
                    for (;;) pause(); // an exit handler that never returns
                });
                std::exit(0);
            },
            folder + "/stderr.txt"));
    }
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(places[i]);
        const std::string folder = "place" + std::to_string(places[i]);
        const std::string line = places[i] == kGoesOnForEver    ? tooLong
                                 : places[i] == kSavedThenWaits ? stalledAfterSave
                                                                : stalled;
        EXPECT_EQ(child_wait::ExitCodeWithin(children[i], kDeadline), places[i] == kSavedThenWaits ? 0 : 1);
        EXPECT_THAT(mDir.Read(folder + "/stderr.txt"), HasSubstr(line));
        // The cause's line (the log closed: appended to its file) comes before the watchdog's.
        EXPECT_EQ(mDir.Read(folder + "/Log.txt"),
                  "Main End\r\nQuit requested by SIGTERM\r\n" + line + "\r\n");
        // The end that went on was not cut while it went on.
        if (places[i] == kGoesOnThenStops || places[i] == kWaitsInAStep) {
            EXPECT_TRUE(std::filesystem::exists(mDir.File(folder + "/progress-stopped")));
        }
    }
    // Seconds of the children's own: only the far side of the watchdogs' gap is checked.
    EXPECT_LT(child_wait::Clock::now() - start, std::chrono::seconds(kShutdownSeconds + 20));
}

// The end's watchdog at one look, by its own clock and the end's own steps: a single step marked
// since the last look is progress (the count may wrap), and so is a step under way that marks
// nothing (a save writing slowly); either gives the end kEndStallSeconds more, up to its whole time;
// else the end is cut, with the end's own exit code once what is owed was saved.
TEST(EndWatchdogJudgeTest, AnEndThatGoesOnIsGivenItsTimeAndAStalledOneIsCut) {
    const std::string stalled = "The end made no progress for 5 seconds: the program ends now";
    const std::string tooLong = "The end did not finish within 30 seconds: the program ends now";
    const std::string stalledAfterSave =
        "The end saved what the game owes, then made no progress for 5 seconds: the program ends now";
    const std::string tooLongAfterSave =
        "The end saved what the game owes, then did not finish within 30 seconds: the program ends now";
    struct Case {
        const char* name;
        EndWatchLook look;
        unsigned lookAgain;
        std::string line;
        int exitCode;
    };
    const Case cases[] = {
        {"one step marked", {5000, 8, 7, 0, 0, 0}, 5, "", 0},
        {"many steps marked", {10000, 40, 7, 0, 0, 0}, 5, "", 0},
        {"the count wrapped", {5000, 0, 0xFFFFFFFFu, 0, 0, 0}, 5, "", 0},
        {"a step under way, none marked", {15000, 7, 7, 1, 0, 0}, 5, "", 0},
        {"progress near the whole time", {27500, 9, 7, 0, 0, 0}, 3, "", 0},
        {"nothing", {5000, 7, 7, 0, 0, 0}, 0, stalled, 1},
        {"nothing after the save", {5000, 7, 7, 0, 1, 0}, 0, stalledAfterSave, 0},
        {"nothing after the save, the display lost", {5000, 7, 7, 0, 1, 1}, 0, stalledAfterSave, 1},
        {"the whole time, still going on", {30000, 9, 7, 1, 0, 0}, 0, tooLong, 1},
        {"the whole time after the save", {31000, 9, 7, 1, 1, 0}, 0, tooLongAfterSave, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EndWatchVerdict v = EndWatchdog_Judge(c.look);
        EXPECT_EQ(v.lookAgainSeconds, c.lookAgain);
        if (c.lookAgain) continue;
        ASSERT_NE(v.line, nullptr);
        EXPECT_EQ(v.line, c.line);
        EXPECT_EQ(v.exitCode, c.exitCode);
    }
}

// A request to quit cuts the online requests under way (a service that never answers): the
// request returns within a second or so, failed as cancelled, rather than at its time limit, and
// every later one fails at once. Before, the quit waited for the request's whole time.
TEST_F(CrashHandlersTest, AQuitRequestCutsTheRequestsUnderWay) {
    EXPECT_EQ(InChild([] {
                  InstallCrashHandlers();
                  SilentServer service;
                  if (!service.Port()) _exit(3);
                  auto request = [&](std::string* error) {
                      HttpGetOptions options;
                      options.timeoutSeconds = 60; // the end's watchdog ends the child long before
                      char text[256] = "";
                      const int result = Host_HttpGet(
                          service.Address().c_str(), options, [](const char*, size_t, void*) { return 1; },
                          nullptr, text, sizeof text);
                      *error = text;
                      return result;
                  };
                  std::string error;
                  int result = 0;
                  std::thread waiting([&] { result = request(&error); });
                  if (!service.WaitForConnection(30)) _exit(4);
                  {
                      // The online work's end is a step of the end (as the program's is): a
                      // loaded machine's slow thread is no stall, and the end's whole time (30 s)
                      // still cuts a request that was not cancelled, long before its own limit.
                      const ProgramEnd_Step ending;
                      raise(SIGTERM);
                      waiting.join();
                      if (result != kHttpFailed || error.find("cancelled") == std::string::npos) _exit(5);
                      if (request(&error) != kHttpFailed || error.find("cancelled") == std::string::npos)
                          _exit(6);
                  }
                  // An end forgotten (tests) lets requests run again.
                  ProgramEnd_Reset();
                  if (Host_HttpCancelled()) _exit(7);
              }),
              0)
        << Errors();
}

// A crash while another thread holds the log's stream (a thread in the middle of a log line):
// the crash line is written with plain system calls, so the handler does not wait for that
// thread's lock, and the program ends with its line and its report. Written through the stream,
// the handler would wait for ever.
TEST_F(CrashHandlersTest, ACrashWhileAnotherThreadWritesTheLogStillEndsWithItsReport) {
    EXPECT_EQ(InChild([] {
                  OpenLogFile("Log.txt");
                  DebugLog("Main Start");
                  InstallCrashHandlers();
                  InstallSignalCrashHandlers();
                  std::atomic<bool> holding{false};
                  std::thread([&] {
                      flockfile(GetLogStream());
                      holding = true;
                      for (;;) pause();
                  }).detach();
                  while (!holding) std::this_thread::yield();
                  raise(SIGSEGV);
              }),
              1);
    EXPECT_EQ(Log(), "Main Start\r\nCrash: SigsegvHandler() - Invalid storage access (SIGSEGV)\r\n");
    EXPECT_THAT(mDir.Read("SDMCrashDump.dmp"), HasSubstr("Reason: Crash: SigsegvHandler()"));
}

} // namespace crash_handlers_test

#undef CRASH_TEST_ASAN
