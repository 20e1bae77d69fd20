/*
 * Runs real shell commands to pin down how programs are started: Process_Run waits and hands back
 * the exit code, while Process_Start returns at once. Both return 1 when the program was started
 * and 0 when it was not, so a program's own failure shows only in the code. The editor lookup is
 * tested through environment variables, which the test puts back afterwards.
 */
#include "host/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

TEST(ProcessTest, ArgumentsReachTheProgramUninterpreted) {
    TempDir dir;
    const std::string out = dir.File("out.txt");
    const std::string tricky = "a b; rm -rf \"$HOME\" `id` $(id) 'q'";
    // The word after the script becomes $0, so $# is 2: $1 is the tricky text and $2 the output
    // file. Any extra shell pass over the arguments would split or expand the text and change the
    // result.
    const char* args[] = {"-c", "printf '%s|%s' \"$#\" \"$1\" > \"$2\"", "sh", tricky.c_str(), out.c_str()};
    int code = -1;
    ASSERT_EQ(Process_Run("/bin/sh", args, 5, &code), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(dir.Read("out.txt"), "2|" + tricky);
}

TEST(ProcessTest, ExitStatusAndMissingPrograms) {
    const char* args[] = {"-c", "exit 3"};
    int code = -1;
    ASSERT_EQ(Process_Run("sh", args, 2, &code), 1); // looked up on PATH
    EXPECT_EQ(code, 3);
    EXPECT_EQ(Process_Run("/nonexistent/program", nullptr, 0, &code), 0);
    EXPECT_EQ(Process_Start("no-such-program-anywhere", nullptr, 0), 0);
    EXPECT_EQ(Process_Run(nullptr, nullptr, 0, &code), 0);
    const char* withNull[] = {nullptr};
    // A null inside the counted arguments refuses the run.
    EXPECT_EQ(Process_Run("sh", withNull, 1, &code), 0);
}

TEST(ProcessTest, StartDoesNotWait) {
    // The program waits for the go file, written once the start has returned, before it leaves its
    // own file (ten seconds at the most: a start that waited for it would find that file there).
    TempDir dir;
    const std::string go = dir.File("go"), flag = dir.File("done");
    const char* args[] = {"-c", "n=0; while [ ! -e \"$1\" ] && [ $n -lt 1000 ]; do sleep 0.01; n=$((n+1)); done; : > \"$2\"",
                          "sh", go.c_str(), flag.c_str()};
    ASSERT_EQ(Process_Start("/bin/sh", args, 5), 1);
    EXPECT_NE(access(flag.c_str(), F_OK), 0); // still running
    dir.Write("go", "");
    // The program runs on its own, so its file is polled for, up to 1000 times 10 ms.
    for (int k = 0; k < 1000 && access(flag.c_str(), F_OK) != 0; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(access(flag.c_str(), F_OK), 0);
}

TEST(ProcessTest, UserEditorComesFromTheEnvironment) {
    const char* visual = std::getenv("VISUAL");
    const char* editor = std::getenv("EDITOR");
    // Copies are needed because changing the environment may invalidate what getenv returned;
    // afterwards the pointers only tell set from unset.
    const std::string savedVisual = visual ? visual : "", savedEditor = editor ? editor : "";
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    EXPECT_STREQ(Process_UserEditor(), "xdg-open");
    setenv("EDITOR", "nano", 1);
    EXPECT_STREQ(Process_UserEditor(), "nano");
    // EDITOR is still nano here, which shows that VISUAL wins.
    setenv("VISUAL", "gedit", 1);
    EXPECT_STREQ(Process_UserEditor(), "gedit");
    visual ? setenv("VISUAL", savedVisual.c_str(), 1) : unsetenv("VISUAL");
    editor ? setenv("EDITOR", savedEditor.c_str(), 1) : unsetenv("EDITOR");
}
