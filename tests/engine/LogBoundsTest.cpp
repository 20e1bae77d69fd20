// The log's one bounded way: a repeated line folded into its count, an emulated machine's repeated
// lines written once per kind and key with a count, and a cap that the log's last line states.

#include "engine/Log.h"
#include "engine/LogBounds.h"
#include "host/DebugOutput.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace log_bounds_test {

using testing::EndsWith;
using testing::HasSubstr;

class LogBoundsTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        Log_CountedFlush(); // what an earlier test counted is not this one's
        Host_SetDebugOutputSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &mDebug);
        Log_SetTraceSink([](const char* t, void* u) { *static_cast<std::string*>(u) += t; }, &mTrace);
        ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    }
    void TearDown() override {
        CloseLogFile();
        Log_SetEndTest(nullptr);
        Log_SetTraceSink(nullptr, nullptr);
        Host_SetDebugOutputSink(nullptr, nullptr);
    }
    std::string Log() {
        CloseLogFile();
        return mDir.Read("Log.txt");
    }

    TempDir mDir;
    std::string mDebug, mTrace;
};

// ---- Repeats ----

TEST_F(LogBoundsTest, ALineRepeatedIsFoldedIntoItsCount) {
    struct Case {
        std::vector<const char*> lines;
        std::string log;
    } cases[] = {
        {{"A", "A", "A", "B"}, "A\r\n... 2 times more\r\nB\r\n"},
        {{"A", "A"}, "A\r\n... 1 time more\r\n"}, // the count is written when the log closes
        {{"A", "B", "A", "B"}, "A\r\nB\r\nA\r\nB\r\n"},
        {{"A", "A", "B", "B", "B", "B", "A"}, "A\r\n... 1 time more\r\nB\r\n... 3 times more\r\nA\r\n"},
        {{"A", "A\n", "A", "A\r\n"}, "A\r\n... 3 times more\r\n"}, // the trace's line ends make no difference
    };
    for (const Case& c : cases) {
        ASSERT_EQ(OpenLogFile("Log.txt"), 1);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // Through DebugLog and through the program's sink of its trace alike.
            if (i % 2)
                Log_ToLogSink(c.lines[i], nullptr);
            else
                DebugLog("%s", c.lines[i]);
        }
        EXPECT_EQ(Log(), c.log) << c.lines.size() << " lines";
    }
    // A fresh log forgets the last line of the one before.
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    DebugLog("Main Start");
    ASSERT_EQ(OpenLogFile("Log.txt"), 1);
    DebugLog("Main Start");
    EXPECT_EQ(Log(), "Main Start\r\n");
}

// ---- The cap ----

// Distinct lines of n bytes with their line end.
void Fill(uint64_t bytes) {
    std::string line;
    for (int i = 0; bytes > 0; ++i) {
        const uint64_t n = bytes > 1002 ? 1000 : bytes - 2;
        line.assign(size_t(n), char('a' + i % 2));
        DebugLog("%s", line.c_str());
        bytes -= n + 2;
    }
}

TEST_F(LogBoundsTest, TheLogStopsAtItsCapAndSaysSoInItsLastLine) {
    // The ordinary lines fill their room to the byte.
    Fill(kLogOrdinaryBytes);
    EXPECT_EQ(mDir.Read("Log.txt").size(), kLogOrdinaryBytes);
    EXPECT_EQ(mDir.Read("Log.txt").find(kLogFullLine), std::string::npos);
    // The next is one byte too many: the log says it is full, and takes nothing more.
    DebugLog("%s", "");
    Log_ToLogSink("the trace\n", nullptr);
    DebugLog("x");
    DebugLog("x");
    const std::string log = Log();
    EXPECT_THAT(log, EndsWith(std::string("\r\n") + kLogFullLine + "\r\n"));
    EXPECT_EQ(log.size(), kLogOrdinaryBytes + sizeof kLogFullLine - 1 + 2);
    EXPECT_LE(log.size(), kLogCapBytes);
    EXPECT_EQ(mDebug, "") << "a full log is no reason to write elsewhere";
}

int gEnding = 0;
TEST_F(LogBoundsTest, AFullLogStillTakesTheEndsLinesWithinItsCap) {
    gEnding = 0;
    Log_SetEndTest([] { return gEnding; });
    Fill(kLogOrdinaryBytes + 100);
    DebugLog("not the end");
    gEnding = 1;
    DebugLog("Quit requested by SIGTERM");
    std::string log = mDir.Read("Log.txt");
    EXPECT_THAT(log, EndsWith(std::string(kLogFullLine) + "\r\nQuit requested by SIGTERM\r\n"));
    EXPECT_EQ(log.find("not the end"), std::string::npos);
    // However much the end writes, the log stays within its cap.
    Fill(2 * kLogEndRoomBytes);
    log = Log();
    EXPECT_LE(log.size(), kLogCapBytes);
    EXPECT_GT(log.size(), kLogCapBytes - 1002);
}

// ---- An emulated machine's repeated lines ----

constexpr const char* kRead = "%x: Reading from ADDRESS SPACE @ %x = %x\n";
constexpr const char* kWrite = "%x: Writing to ROM SPACE @ %x = %x\n";

TEST_F(LogBoundsTest, AMachinesLinesAreWrittenOncePerKindAndKeyWithTheirCount) {
    for (int i = 0; i < 5; ++i) Log_Counted(stdout, 0x2000, kRead, 0xE000 + i, 0x2000, 0xFF);
    for (int i = 0; i < 2; ++i) Log_Counted(stdout, 0x2000, kWrite, 0xE100 + i, 0x2000, i);
    Log_Counted(stdout, 0x2001, kRead, 0xE200, 0x2001, 0xFF);
    // To the debugger output and to the standard error, as DebugTrace and the chips write.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        Log_Counted(nullptr, 7, "Illegal cpunumber: %d for Get_Cpu_PC()\n", 7);
        Log_Counted(stderr, 0x0104, "Error - 6821 Invalid Address : chip = %x Addr = %x\n", 1, 4);
    }
    EXPECT_EQ(mTrace, "e000: Reading from ADDRESS SPACE @ 2000 = ff\n"
                      "e100: Writing to ROM SPACE @ 2000 = 0\n"
                      "e200: Reading from ADDRESS SPACE @ 2001 = ff\n");
    EXPECT_EQ(mDebug, "Illegal cpunumber: 7 for Get_Cpu_PC()\n");

    // The counts, each where its first line went; a line never repeated has none.
    mTrace.clear();
    mDebug.clear();
    Log_CountedFlush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error - 6821 Invalid Address : chip = 1 Addr = 4\n"
              "Error - 6821 Invalid Address : chip = 1 Addr = 4 ... 2 times more\n");
    EXPECT_EQ(mTrace, "e000: Reading from ADDRESS SPACE @ 2000 = ff ... 4 times more\n"
                      "e100: Writing to ROM SPACE @ 2000 = 0 ... 1 time more\n");
    EXPECT_EQ(mDebug, "Illegal cpunumber: 7 for Get_Cpu_PC() ... 2 times more\n");

    // The next machine starts afresh.
    mTrace.clear();
    Log_Counted(stdout, 0x2000, kRead, 0xE300, 0x2000, 0xFF);
    EXPECT_EQ(mTrace, "e300: Reading from ADDRESS SPACE @ 2000 = ff\n");
}

// Many kinds at one address: each is a line of its own, however their places in the table meet.
TEST_F(LogBoundsTest, EveryKindAtOneAddressIsALineOfItsOwn) {
    static std::vector<std::string> kinds;
    for (int k = int(kinds.size()); k < 200; ++k) kinds.push_back("kind " + std::to_string(k) + " @ %x\n");
    for (int pass = 0; pass < 2; ++pass)
        for (const std::string& kind : kinds) Log_Counted(stdout, 0x2000, kind.c_str(), 0x2000);
    EXPECT_EQ(std::count(mTrace.begin(), mTrace.end(), '\n'), 200);
    EXPECT_THAT(mTrace, HasSubstr("kind 199 @ 2000\n"));
    mTrace.clear();
    Log_CountedFlush();
    EXPECT_EQ(std::count(mTrace.begin(), mTrace.end(), '\n'), 200);
    EXPECT_THAT(mTrace, HasSubstr("kind 0 @ 2000 ... 1 time more\n"));
}

TEST_F(LogBoundsTest, BeyondItsKeysAMachinesLinesAreCountedTogether) {
    for (uint32_t a = 0; a < uint32_t(kLogCountedKeys) + 10; ++a)
        for (int i = 0; i < 2; ++i) Log_Counted(stdout, a, kRead, 0xE000, a, 0xFF);
    EXPECT_THAT(mTrace, HasSubstr("Reading from ADDRESS SPACE @ ff = ff\n"));
    EXPECT_THAT(mTrace, testing::Not(HasSubstr("@ 100 =")));
    EXPECT_EQ(std::count(mTrace.begin(), mTrace.end(), '\n'), kLogCountedKeys);
    mTrace.clear();
    Log_CountedFlush();
    EXPECT_THAT(
        mTrace,
        EndsWith(
            "@ ff = ff ... 1 time more\n... 20 more lines at other addresses, past the first 256 written\n"));
}

TEST_F(LogBoundsTest, AHeldLogWritesAndCountsNothing) {
    DebugLog("before");
    Log_Hold(1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        DebugLog("held");
        Log_ToLogSink("held trace", nullptr);
        FilePrintf(stdout, "held %d", i);
        Log_Counted(stdout, 0x2000, kRead, 0xE000, 0x2000, 0xFF);
        Log_Counted(stderr, 4, "Error - 6821 Invalid Address : chip = %x Addr = %x\n", 0, 4);
    }
    Log_CountedFlush();
    Log_Hold(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Log_CountedFlush();
    EXPECT_EQ(mTrace, "");
    // What the hold saw is not counted afterwards: the line is new to the log.
    Log_Counted(stdout, 0x2000, kRead, 0xE000, 0x2000, 0xFF);
    EXPECT_EQ(mTrace, "e000: Reading from ADDRESS SPACE @ 2000 = ff\n");
    EXPECT_EQ(Log(), "before\r\n");
}

} // namespace log_bounds_test
