#include "engine/Log.h"
#include "platform/CrashHandlers.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <string>
#include <thread>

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

using testing::ExitedWithCode;
using testing::HasSubstr;

class CrashHandlersTest : public testing::Test {
protected:
    void SetUp() override {
        // The child is forked, so it writes into this test's folder.
        GTEST_FLAG_SET(death_test_style, "fast");
        mDir.Enter();
        // No log of this process yet, whatever the tests before opened.
        CloseLogFile();
        SetLogStream(nullptr);
    }
    void TearDown() override { CloseLogFile(); }

    // Runs the failure in a child with the handlers installed; the child must end with exit code 1.
    template <class Fail> void ExpectCrash(Fail fail, bool logOpen) {
        EXPECT_EXIT(
            {
                if (logOpen) {
                    OpenLogFile("Log.txt");
                    DebugLog("Main Start");
                }
                InstallCrashHandlers();
                InstallSignalCrashHandlers();
                fail();
            },
            ExitedWithCode(1), "");
    }

    std::string Log() const { return mDir.Read("Log.txt"); }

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
        EXPECT_EXIT(
            {
                OpenLogFile("Log.txt");
                DebugLog("Main End");
                if (!logOpen) CloseLogFile();
                InstallCrashHandlers();
                ShutdownWatchdog_Arm(1);
                for (;;) pause();
            },
            ExitedWithCode(1), "Shutdown did not end within 1 seconds");
        EXPECT_EQ(Log(), std::string("Main End\r\n") + kLine);
    }
    // Disarmed, it lets the process go on.
    EXPECT_EXIT(
        {
            InstallCrashHandlers();
            ShutdownWatchdog_Arm(1);
            ShutdownWatchdog_Arm(0);
            sleep(2);
            _exit(0);
        },
        ExitedWithCode(0), "");
}

// SIGINT and SIGTERM only note the request to quit; the program goes on.
TEST_F(CrashHandlersTest, InterruptAndTerminationAreQuitRequests) {
    EXPECT_EXIT(
        {
            InstallCrashHandlers();
            InstallSignalCrashHandlers();
            if (QuitSignal_Received() != 0) _exit(10);
            raise(SIGTERM);
            if (QuitSignal_Received() != SIGTERM) _exit(11);
            QuitSignal_Clear();
            raise(SIGINT);
            if (QuitSignal_Received() != SIGINT) _exit(13);
            _exit(0);
        },
        ExitedWithCode(0), "");
    // A second request while quitting ends the process at once, as the uncaught signal does, even
    // while the main thread is blocked and never comes back to its quit.
    for (int first : {SIGINT, SIGTERM}) {
        for (int second : {SIGINT, SIGTERM}) {
            EXPECT_EXIT(
                {
                    InstallCrashHandlers();
                    raise(first);
                    std::thread([second] { kill(getpid(), second); }).detach();
                    for (;;) pause(); // the main thread blocked
                },
                testing::KilledBySignal(second), "");
        }
    }
    EXPECT_EQ(::access("Log.txt", F_OK), -1);
    EXPECT_EQ(::access("SDMCrashDump.dmp", F_OK), -1);
}

} // namespace crash_handlers_test

#undef CRASH_TEST_ASAN
