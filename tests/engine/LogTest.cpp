/*
 * Exercises the log, its trace printers and the assertion break screen, checking what reaches the
 * debugger output, the log file, the standard output or an installed sink. The fixture captures
 * debugger output in mDebug and clears the assertion switches around each test. Break screen tests
 * first call UseScreen, which installs hooks that read a simulated Screen in place of a real
 * display and input. AssertFailed then consults the switches, logs, shows the screen and records
 * the choice, and the tests read the result back from the Screen, the switches and the site's own
 * flag.
 */
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/MemManager.h"
#include "host/DebugOutput.h"
#include "support/ChildWait.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace log_test {

// The break screen's world, driven by the test: frame time, held keys, pad buttons, drawn pages.
struct Screen {
    // Time the screen is told has passed per frame. Its first 500 ms ignore keys, so this value
    // decides how many frames a test draws before a choice counts.
    float frameMs = 16.0f;
    std::vector<int> keysDown;
    uint32_t pad = 0;
    int paused = 0;
    int polls = 0;
    int pauseRequests = 0;
    int frames = 0;
    AssertScreenPage lastPage{};
    std::vector<std::string> lastTexts;
};
// The hooks capture nothing, so they reach the running test's Screen through this pointer. It has
// to be set before a hook runs.
Screen* gScreen = nullptr;

AssertScreenHooks ScreenHooks() {
    AssertScreenHooks h{};
    // The layout values here are the base of the positions that BreakScreenPageLayout expects: a
    // line height of 25, a width of 1920 and a bottom of 1000.
    h.selectDebugStyle = [] { return 1; };
    h.lineHeight = [] { return 25.0f; };
    h.screenLayout = [](float* w, float* b) {
        *w = 1920.0f;
        *b = 1000.0f;
        return 1;
    };
    h.overlayPaused = [] { return gScreen->paused; };
    h.raisePauseRequest = [] { ++gScreen->pauseRequests; };
    h.inputPoll = [] {
        ++gScreen->polls;
        return 1;
    };
    h.frameTimeMs = [] { return gScreen->frameMs; };
    h.keyDown = [](int vk) {
        for (int k : gScreen->keysDown)
            if (k == vk) return 1;
        return 0;
    };
    h.padPressed = [] { return gScreen->pad; };
    h.drawPage = [](const AssertScreenPage& page) {
        ++gScreen->frames;
        gScreen->lastPage = page;
        // The texts are copied into strings while the page is being drawn, so a test can compare
        // them after the screen has returned.
        gScreen->lastTexts.clear();
        for (int i = 0; i < page.textCount; ++i) gScreen->lastTexts.push_back(page.texts[i].text);
    };
    return h;
}

class LogTest : public testing::Test {
protected:
    void SetUp() override {
        gScreen = &mScreen;
        *Log_GetAssertSwitches() = AssertSwitches{0, 0};
        Host_SetDebugOutputSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &mDebug);
    }
    // The hooks are taken out before gScreen becomes null, since each hook that reads the Screen
    // dereferences it unchecked.
    void TearDown() override {
        Host_SetDebugOutputSink(nullptr, nullptr);
        Log_SetAssertScreenHooks(nullptr);
        *Log_GetAssertSwitches() = AssertSwitches{0, 0};
        CloseLogFile();
        gScreen = nullptr;
    }
    // Tests that skip this call run without a screen, where a failed assertion is logged and the
    // program goes on.
    void UseScreen() {
        const AssertScreenHooks h = ScreenHooks();
        Log_SetAssertScreenHooks(&h);
    }

    Screen mScreen;
    std::string mDebug;
};

TEST_F(LogTest, DebugLogWithoutLogFileGoesToDebuggerOutput) {
    DebugLog("value %d", 42);
    // The text arrives without a line end here; only the log file gets CR LF added.
    EXPECT_EQ(mDebug, "value 42");
}

TEST_F(LogTest, DebugLogWithLogOpenAppendsTextAndCrLf) {
    TempDir d;
    d.Enter();
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    DebugLog("Main Start");
    DebugLog("%s %d", "line", 2);
    EXPECT_EQ(mDebug, "");
    // Each line is in the file as soon as it is logged, so a hang or a crash keeps it.
    EXPECT_EQ(d.Read("Log.txt"), "Main Start\r\nline 2\r\n");
    EXPECT_EQ(CloseLogFile(), 1);
    EXPECT_EQ(d.Read("Log.txt"), "Main Start\r\nline 2\r\n");

    // With the file closed, output falls back to the debugger, and closing a second time still
    // answers 1.
    DebugLog("after");
    EXPECT_EQ(mDebug, "after");
    EXPECT_EQ(CloseLogFile(), 1);

    // Opening again truncates.
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    DebugLog("again");
    CloseLogFile();
    EXPECT_EQ(d.Read("Log.txt"), "again\r\n");
}

// The end's line (written from a signal's handler, past the writer's lock) and another thread's
// ordinary lines come out whole, however they meet: the end's cause once stood split by a line
// that came between its text and its end.
TEST_F(LogTest, ALineWrittenPastTheLockIsNeverSplitByAnotherThreadsLine) {
    TempDir d;
    d.Enter();
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    constexpr int kLines = 4000;
    std::atomic<bool> go{false};
    std::thread ordinary([&] {
        // Spins until both sides are ready, so that the two loops overlap instead of one finishing
        // while the thread is still starting.
        while (!go) {
        }
        for (int i = 0; i < kLines; ++i) DebugLog("ordinary %d", i);
    });
    go = true;
    for (int i = 0; i < kLines; ++i) ASSERT_EQ(DebugLog_SignalSafe("Quit requested by SIGINT"), 1);
    ordinary.join();
    CloseLogFile();
    const std::string log = d.Read("Log.txt");
    const std::regex whole("(ordinary [0-9]+|Quit requested by SIGINT)\r\n");
    int quits = 0, others = 0;
    // Walks the file one CR LF at a time. A line cut into by another fails the match, and the two
    // totals then show that no line was lost.
    for (size_t at = 0; at < log.size();) {
        const size_t end = log.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "an unended last line";
        const std::string line = log.substr(at, end + 2 - at);
        ASSERT_TRUE(std::regex_match(line, whole)) << "a split line: " << line;
        ++(line[0] == 'Q' ? quits : others);
        at = end + 2;
    }
    EXPECT_EQ(quits, kLines);
    EXPECT_EQ(others, kLines);
}

// A line written past the lock ends as every line does, also one longer than the handler's own
// buffer (it goes out in parts then): the next line starts on a line of its own.
TEST_F(LogTest, ALineWrittenPastTheLockEndsAtEveryLength) {
    // With the two bytes of the line end, 1022 makes 1024 and 1023 makes 1025, so these two
    // lengths lie on either side of 1024. Length 0 must still give an empty line, and 3000 needs
    // several parts.
    for (const size_t length : {size_t(0), size_t(24), size_t(1022), size_t(1023), size_t(3000)}) {
        TempDir d;
        d.Enter();
        ASSERT_EQ(OpenLogFile("Log.txt"), 1);
        const std::string text(length, 'x');
        ASSERT_EQ(DebugLog_SignalSafe(text.c_str()), 1);
        DebugLog("next");
        CloseLogFile();
        EXPECT_EQ(d.Read("Log.txt"), text + "\r\nnext\r\n") << length << " bytes";
    }
}

TEST_F(LogTest, DebugTraceNeverWritesTheLog) {
    TempDir d;
    d.Enter();
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    EXPECT_EQ(DebugTrace("trace %x", 255), 1);
    CloseLogFile();
    // The open log stays empty: DebugTrace goes to the debugger output whether or not a log file
    // is open.
    EXPECT_EQ(mDebug, "trace ff");
    EXPECT_EQ(d.Read("Log.txt"), "");
}

TEST_F(LogTest, PrintersWriteTextUnchangedAndCutToTheirBuffers) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(DebugPrintf("%s", "100% sure"), 0);
    DebugPrintf("%s", std::string(300, 'x').c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    // DebugPrintf keeps 254 characters of the 300 and then adds the newline, so a cut line still
    // ends. The percent sign comes from an argument and is not formatted a second time.
    EXPECT_EQ(out, "100% sure\n" + std::string(254, 'x') + "\n");

    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FilePrintf(f, "%d-%s", 7, std::string(300, 'y').c_str()), 1);
    std::rewind(f);
    char buf[400] = {};
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    // The limit covers the whole formatted text: "7-" takes 2 of the 254 characters, which leaves
    // 252 for the y's. No newline is added.
    EXPECT_EQ(std::string(buf, n), "7-" + std::string(252, 'y'));
}

// The program sends its trace to its log: with a sink installed, every printer of the trace goes
// there, as written, and nothing reaches the standard output.
std::string gTraced;
TEST_F(LogTest, TheTraceGoesToItsSinkWhenOneIsInstalled) {
    gTraced.clear();
    Log_SetTraceSink([](const char* text, void*) { gTraced += text; }, nullptr);
    testing::internal::CaptureStdout();
    DebugPrintf("screen %d", 8007);
    TracePrintf("[read_png_file] %s", "no newline");
    FilePrintf(stdout, "%x: Reading", 0xC000);
    ReportParseError(nullptr, "bad value %d", 5);
    const std::string out = testing::internal::GetCapturedStdout();
    Log_SetTraceSink(nullptr, nullptr);
    EXPECT_EQ(out, "");
    // Only DebugPrintf adds a newline, so the texts of TracePrintf and FilePrintf run together.
    // The file name that follows them is left unchecked, because it depends on which text file was
    // loaded last.
    EXPECT_THAT(gTraced, testing::StartsWith("screen 8007\n[read_png_file] no newlinec000: Reading"));
    EXPECT_THAT(gTraced, testing::EndsWith(", line #1\nbad value 5\n"));
}

TEST_F(LogTest, ReportParseErrorCountsLinesOfTheCurrentTextFile) {
    TempDir d;
    d.Enter();
    // Backing store for the heap: 4096 words of 8 bytes, 32768 bytes in all. Both it and the heap
    // are locals, so the file is freed and the manager reset before the test returns.
    std::vector<uint64_t> region(4096);
    MemHeap heap;
    MemManager_ResetStackForTests();
    ASSERT_EQ(MemManager_InitHeap(&heap, region.data(), region.data() + region.size(), 64, 1), 1);
    d.Write("table.txt", "first\nsecond\nthird line\nfourth\n");
    char* text = nullptr;
    ASSERT_EQ(LoadTextFile("table.txt", &text), 1);

    testing::internal::CaptureStdout();
    EXPECT_EQ(ReportParseError(text + 15, "bad value %d", 5), 0);
    ReportParseError(text, "at the start");
    ReportParseError(nullptr, "before the start");
    ReportParseError(text + 1000, "beyond the end");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "table.txt, line #3\nbad value 5\n"
                   "table.txt, line #1\nat the start\n"
                   "table.txt, line #1\nbefore the start\n"
                   "table.txt, line #5\nbeyond the end\n");
    FreeTextFile(&text);
    MemManager_ResetStackForTests();
}

TEST_F(LogTest, AssertWithoutScreenLogsAndContinues) {
    int site = 0;
    EXPECT_EQ(AssertFailed("Source\\X", 12, &site, "Assert(%s) failed", "a > 0"), 0);
    EXPECT_EQ(mDebug, "Error: Assert(a > 0) failed, FILE - Source\\X, LINE - 12\r\n");
    // Without a screen nobody chose to disable the site, so its flag stays 0 and the next failure
    // there is logged again.
    EXPECT_EQ(site, 0);
    EXPECT_EQ(ShowAssertScreen("m", "f", 1), kAssertContinue);
}

TEST_F(LogTest, BreakScreenIgnoresKeysDuringItsFirst500Ms) {
    UseScreen();
    mScreen.frameMs = 100.0f;
    // The key is held from the first frame on, so the number of frames drawn measures the wait
    // itself.
    mScreen.keysDown = {'A'};
    EXPECT_EQ(ShowAssertScreen("boom", "file.cpp", 7), kAssertContinue);
    EXPECT_EQ(mScreen.frames, 6); // 600 ms is the first count above 500
    EXPECT_EQ(mScreen.polls, 6);
}

TEST_F(LogTest, BreakScreenPageLayout) {
    UseScreen();
    // A single frame of 600 ms passes the 500 ms wait, so the first page drawn also takes the
    // choice. The later tests use the same value to get one frame per assertion.
    mScreen.frameMs = 600.0f;
    mScreen.keysDown = {'A'};
    ShowAssertScreen("boom", "file.cpp", 7);
    const AssertScreenPage& p = mScreen.lastPage;
    EXPECT_EQ(p.red, 128);
    EXPECT_EQ(p.green, 0);
    ASSERT_EQ(p.textCount, 9);
    const std::vector<std::string> expected = {"boom",
                                               "File: file.cpp",
                                               "Line: 7",
                                               "ESC - Force Quit",
                                               "A - Continue",
                                               "B - Disable this breakpoint",
                                               "Y - Disable ALL breakpoints",
                                               "Build Date:"};
    ASSERT_EQ(mScreen.lastTexts.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(mScreen.lastTexts.begin(), mScreen.lastTexts.end() - 1), expected);
    // The program's build date, as the compiler writes it ("Dec 14 2026"); the test itself may be
    // compiled on another day than the library.
    EXPECT_TRUE(std::regex_match(mScreen.lastTexts.back(), std::regex("[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}")))
        << mScreen.lastTexts.back();
    // The message block starts at 130 and steps by the line height of 25. The four choices end at
    // the bottom, 1000, so they start at 1000 - 3 * 25 = 925. The build date's two lines sit
    // beside the last two choices, at x = 1920 - 400 = 1520.
    const float ys[] = {130, 155, 180, 925, 950, 975, 1000, 975, 1000};
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(p.texts[i].y, ys[i]) << i;
        EXPECT_FLOAT_EQ(p.texts[i].x, i < 7 ? 120.0f : 1520.0f) << i;
    }
}

TEST_F(LogTest, BreakScreenChoicesFromKeysAndPad) {
    UseScreen();
    mScreen.frameMs = 600.0f;
    // When several inputs are held, Y wins over B and B over A, on the keyboard and on the pad
    // alike: 0x206 holds 0x200, 0x4 and 0x2 and gives 3. A pad button overrides the keyboard, so Y
    // held with 0x4 gives 1.
    struct Case {
        std::vector<int> keys;
        uint32_t pad;
        int choice;
    } cases[] = {
        {{'A'}, 0, 1}, {{'B'}, 0, 2}, {{'Y'}, 0, 3},  {{'A', 'B'}, 0, 2}, {{'A', 'Y', 'B'}, 0, 3},
        {{}, 0x4, 1},  {{}, 0x2, 2},  {{}, 0x200, 3}, {{}, 0x206, 3},     {{'Y'}, 0x4, 1},
    };
    // The switches are cleared for each case, because with allDisabled set the screen answers 3
    // without drawing and the input under test would not matter.
    for (const Case& c : cases) {
        *Log_GetAssertSwitches() = AssertSwitches{0, 0};
        mScreen.keysDown = c.keys;
        mScreen.pad = c.pad;
        EXPECT_EQ(ShowAssertScreen("m", "f", 1), c.choice);
    }
}

TEST_F(LogTest, BreakScreenRaisesThePauseInsteadOfPollingWhileOverlayIsOpen) {
    UseScreen();
    mScreen.frameMs = 600.0f;
    mScreen.paused = 1;
    mScreen.pad = 0x4;
    ShowAssertScreen("m", "f", 1);
    EXPECT_EQ(mScreen.polls, 0);
    // One frame is drawn, hence one request. The pad is still read while the overlay is open,
    // which is what lets the screen end.
    EXPECT_EQ(mScreen.pauseRequests, 1);
}

TEST_F(LogTest, KeyboardIsSkippedWhileKeysOfAnInactiveWindowAreIgnored) {
    AssertScreenHooks h = ScreenHooks();
    // A result of 0 rules the keyboard out, and the pad's 0x2 still gives the choice.
    h.keyboardUsable = [] { return 0; };
    Log_SetAssertScreenHooks(&h);
    mScreen.frameMs = 600.0f;
    mScreen.keysDown = {'Y'};
    mScreen.pad = 0x2;
    EXPECT_EQ(ShowAssertScreen("m", "f", 1), kAssertDisableThis);
}

TEST_F(LogTest, DisableThisSilencesTheSite) {
    UseScreen();
    mScreen.frameMs = 600.0f;
    mScreen.keysDown = {'B'};
    int site = 0;
    AssertFailed("f", 1, &site, "one");
    // The choice is stored in the caller's own variable, so it lasts as long as that variable and
    // affects no other site. A silenced site neither draws nor logs.
    EXPECT_EQ(site, 1);
    EXPECT_EQ(mScreen.frames, 1);
    mDebug.clear();
    AssertFailed("f", 1, &site, "one");
    EXPECT_EQ(mScreen.frames, 1);
    EXPECT_EQ(mDebug, "");
    // Other sites and site-less assertions still stop.
    int other = 0;
    mScreen.keysDown = {'A'};
    AssertFailed("f", 2, &other, "two");
    AssertFailed("f", 3, nullptr, "three");
    EXPECT_EQ(mScreen.frames, 3);
    EXPECT_EQ(other, 0);
}

TEST_F(LogTest, DisableThisOnASiteLessAssertionSilencesAllSiteLessOnes) {
    UseScreen();
    mScreen.frameMs = 600.0f;
    mScreen.keysDown = {'B'};
    AssertFailed("f", 1, nullptr, "one");
    // With no variable to write to, the choice goes into one switch shared by all assertions
    // without a site. Those with a site ignore it and still stop.
    EXPECT_EQ(Log_GetAssertSwitches()->siteLessDisabled, 1);
    AssertFailed("g", 9, nullptr, "two");
    EXPECT_EQ(mScreen.frames, 1);
    int site = 0;
    mScreen.keysDown = {'A'};
    AssertFailed("f", 2, &site, "with a switch");
    EXPECT_EQ(mScreen.frames, 2);
}

TEST_F(LogTest, DisableAllSilencesEverythingAndTheScreenAnswers3WithoutDrawing) {
    UseScreen();
    mScreen.frameMs = 600.0f;
    mScreen.keysDown = {'Y'};
    int site = 0;
    AssertFailed("f", 1, &site, "one");
    EXPECT_EQ(Log_GetAssertSwitches()->allDisabled, 1);
    // The choice sets the global switch alone. The site's flag stays 0, so clearing allDisabled
    // would let this site stop again.
    EXPECT_EQ(site, 0);
    const int frames = mScreen.frames;
    mDebug.clear();
    AssertFailed("f", 2, nullptr, "two");
    AssertFailed("f", 3, &site, "three");
    EXPECT_EQ(ShowAssertScreen("m", "f", 1), kAssertDisableAll);
    EXPECT_EQ(mScreen.frames, frames);
    EXPECT_EQ(mDebug, "");
}

TEST_F(LogTest, EscapeEndsTheProcessWithExitCode0) {
    UseScreen();
    mScreen.frameMs = 600.0f;
    mScreen.keysDown = {0x1B};
    // Runs in a child process because this choice ends the process. The exit code 3 can only come
    // from the line after the screen, so 0 proves that the call did not return.
    EXPECT_EQ(child_wait::RunInChild(
                  [] {
                      ShowAssertScreen("m", "f", 1);
                      _exit(3); // the screen came back
                  },
                  60),
              0);
}

} // namespace log_test
