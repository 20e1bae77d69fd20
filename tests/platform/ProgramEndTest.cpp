#include "platform/ProgramEnd.h"

#include "engine/Log.h"
#include "host/Http.h"
#include "host/OutsideWait.h"
#include "support/ChildWait.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace program_end_test {

int gLooks = 0;
int gClosed = 0;
int LookAtTheWindows() {
    ++gLooks;
    return gClosed;
}

// The log's text, from a stream of the test's own.
std::string LogText(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
    return text;
}

// The first cause is the end's: a later one changes nothing, and the cause's line is logged once,
// when it is asked for, however often the end path asks. A request cuts the online requests under way; the
// window system is asked between the steps of long work only while no end was asked for.
TEST(ProgramEndTest, TheFirstCauseIsTheEndsAndItsLineIsLoggedOnce) {
    ProgramEnd_Reset();
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    std::FILE* before = GetLogStream();
    SetLogStream(log);
    gLooks = 0;
    gClosed = 0;
    ProgramEnd_SetWindowCheck(LookAtTheWindows);
    EXPECT_EQ(ProgramEnd_Noticed(), 0);
    EXPECT_EQ(gLooks, 1);
    EXPECT_FALSE(Host_HttpCancelled());

    EXPECT_EQ(ProgramEnd_Request(kEndSighup), 1);
    // In the log at once: a second request may end the process before the end path logs it.
    EXPECT_EQ(LogText(log), "Quit requested by SIGHUP\r\n");
    EXPECT_EQ(ProgramEnd_Request(kEndWindowClosed), 0);
    EXPECT_EQ(ProgramEnd_Request(kEndDisplayLost), 0);
    EXPECT_EQ(ProgramEnd_Cause(), kEndSighup);
    EXPECT_EQ(ProgramEnd_Signal(), SIGHUP);
    EXPECT_TRUE(Host_HttpCancelled());
    EXPECT_EQ(ProgramEnd_Noticed(), 1);
    EXPECT_EQ(gLooks, 1) << "the window system asked again once the end was asked for";
    ProgramEnd_LogCause();
    ProgramEnd_LogCause();
    EXPECT_EQ(LogText(log), "Quit requested by SIGHUP\r\n");

    // A closed window seen between the steps is the cause; a lost display logs its reason.
    ProgramEnd_Reset();
    EXPECT_FALSE(Host_HttpCancelled());
    gClosed = 1;
    EXPECT_EQ(ProgramEnd_Noticed(), 1);
    EXPECT_EQ(ProgramEnd_Cause(), kEndWindowClosed);
    ProgramEnd_Reset();
    ProgramEnd_SetWindowCheck(nullptr);
    std::FILE* second = std::tmpfile();
    SetLogStream(second);
    EXPECT_EQ(ProgramEnd_Request(kEndDisplayLost), 1);
    ProgramEnd_LogCause("the connection to the X server :9 broke");
    EXPECT_EQ(
        LogText(second),
        "Display lost: the connection to the X server :9 broke. What the game owes is saved and the program "
        "ends\r\n");
    ProgramEnd_Reset();
    SetLogStream(before);
    std::fclose(log);
    std::fclose(second);
}

// ---- Who runs the end ----

enum class EndCase { kEndThreadEndsIt, kMainThreadEndsItAfterItsWait, kMainThreadWorks, kMainThreadComesBack };
EndCase gCase = EndCase::kEndThreadEndsIt;
std::atomic<int> gEnded{0};       // 1: the end ran while the main thread waited, 2: while it worked
std::atomic<int> gMainWaiting{0}; // the main thread is inside its wait
std::atomic<int> gDecided{0};     // the end came to its last line
std::FILE* gLog = nullptr;
int gFinishHere = 0;

size_t Threads() {
    size_t n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        n += task.exists() ? 1 : 0;
    return n;
}

// The case's body, run in a test program of its own (it starts a thread and ends the process):
// its exit code tells who ran the end, who ended the process, and whether the log says that the
// main thread waits on the display (10 more when it does not).
[[noreturn]] void RunEndCase(EndCase c) {
    gCase = c;
    gFinishHere = c == EndCase::kEndThreadEndsIt || c == EndCase::kMainThreadComesBack ? 1 : 0;
    gLog = std::tmpfile();
    SetLogStream(gLog);
    ProgramEndWork work{};
    work.end = [] {
        gEnded = gMainWaiting.load() ? 1 : 2;
        // A wait that comes back: the main thread is back for the game before the end's last line.
        if (gCase == EndCase::kMainThreadComesBack)
            while (ProgramEnd_MainThreadAway()) usleep(1000);
        ProgramEnd_EndsWithoutTheMainThread(); // as the end's last line is written
        gDecided = 1;
    };
    work.finishHere = [] { return gFinishHere; };
    work.finish = [](int mainThread) {
        const bool said = LogText(gLog).find("The main thread waits on the display") != std::string::npos;
        _exit(gEnded.load() != 1 ? 50 : (mainThread ? 41 : 40) + (said ? 0 : 10));
    };
    ProgramEnd_Reset();
    const size_t before = Threads();
    ProgramEnd_BeginEndThread(work);
    if (c == EndCase::kMainThreadWorks) {
        // Asked for while the main thread works: the main thread runs the end, and the end's
        // thread, given the state at the main thread's next wait, leaves it alone.
        ProgramEnd_Request(kEndSigterm);
        if (!ProgramEnd_Claim()) _exit(51);
        const HostOutsideWait waiting;
        while (Threads() > before) usleep(1000); // the end's thread has gone
        _exit(gEnded.load() == 0 ? 42 : 52);
    }
    if (c == EndCase::kMainThreadComesBack) {
        // Asked for while the main thread works; its next step takes the window system's news, a
        // wait that comes back: the end's thread takes the game meanwhile and runs the end.
        ProgramEnd_Request(kEndSigterm);
        gMainWaiting = 1;
        const HostOutsideWait waiting;
        while (gEnded.load() == 0) usleep(1000);
        gMainWaiting = 0;
    } else {
        // A present that does not come back while the end runs.
        const HostOutsideWait waiting;
        gMainWaiting = 1;
        ProgramEnd_Request(kEndSigterm);
        if (c == EndCase::kEndThreadEndsIt)
            for (;;) pause();
        while (gDecided.load() == 0) usleep(1000);
        gMainWaiting = 0;
    }
    _exit(53); // the end's run ends the process as the wait is left
}

// An end asked for while the main thread waits on the display (a present that does not come back,
// an X server that has stopped) is run by the end's thread while the main thread still waits, and
// ends the process there when the display needs nothing more; else the main thread ends it once it
// is back. Asked for while the main thread works, the main thread runs it, and the end's thread
// does not run it again. A wait that comes back (the window system's news every pass takes, here
// after the request) is one like any other: the end's thread may run the end meanwhile, but the
// log does not say that the main thread waits on the display, and the main thread ends the process.
// Before, the end waited for the main thread's wait to be over; and later, a main thread that
// stepped through the news after the request was said to wait on the display, and the end's thread
// ended the process without it.
TEST(ProgramEndTest, AnEndAskedForWhileTheMainThreadWaitsOnTheDisplayIsRunWithoutIt) {
    if (std::getenv("PB_END_CASE_0")) RunEndCase(EndCase::kEndThreadEndsIt);
    if (std::getenv("PB_END_CASE_1")) RunEndCase(EndCase::kMainThreadEndsItAfterItsWait);
    if (std::getenv("PB_END_CASE_2")) RunEndCase(EndCase::kMainThreadWorks);
    if (std::getenv("PB_END_CASE_3")) RunEndCase(EndCase::kMainThreadComesBack);
    const std::string test = "ProgramEndTest.AnEndAskedForWhileTheMainThreadWaitsOnTheDisplayIsRunWithoutIt";
    EXPECT_EQ(child_wait::RunTestAfresh(test, "PB_END_CASE_0", 60), 40) << "the end's thread ends it";
    EXPECT_EQ(child_wait::RunTestAfresh(test, "PB_END_CASE_1", 60), 41)
        << "the main thread ends it after its wait";
    EXPECT_EQ(child_wait::RunTestAfresh(test, "PB_END_CASE_2", 60), 42) << "the main thread runs it";
    EXPECT_EQ(child_wait::RunTestAfresh(test, "PB_END_CASE_3", 60), 51)
        << "a wait that came back: the main thread ends it, and nothing says that it waits";
}

} // namespace program_end_test
