#include "platform/ProgramEnd.h"

#include "engine/Log.h"
#include "host/Http.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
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

} // namespace program_end_test
