// The start's question to the X display: a display that answers after a moment (a remote display
// over a slow link, a server busy for a moment) is taken; only one that keeps silent for the whole
// time limit is refused (the program's start says so, ProgramEntryTest).

#include "support/XSession.h"

#include "host/DisplayConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace display_connection_test {

using namespace x_session;

// Before, a time limit in the wrong unit (milliseconds for seconds) refused every display that did
// not answer at once, and no test saw it: the refusal's message names the limit from the constant.
TEST(DisplayConnection, ADisplayThatAnswersAfterAMomentIsTaken) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb missing: run scripts/setup.sh";
    XServer server;
    ASSERT_TRUE(server.Start(320, 240)) << "Xvfb did not start";
    EXPECT_EQ(Host_XDisplayAnswers(server.Display().c_str(), kDisplayAnswerSeconds), 1);
    // Silent for half a second, then it answers.
    server.Pause(true);
    auto answered = std::async(std::launch::async, [&server] {
        return Host_XDisplayAnswers(server.Display().c_str(), kDisplayAnswerSeconds);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    server.Pause(false);
    EXPECT_EQ(answered.get(), 1) << "a display that answered after half a second was refused";
}

} // namespace display_connection_test
