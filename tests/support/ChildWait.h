#pragma once

// Waiting for a child process, or for its word on a pipe, with a deadline of the test's own: a
// child that hangs fails its test within the time instead of holding it until the suite's limit.
// The deadlines are generous (a child's run on a loaded machine under the sanitizers); a test
// never decides anything from how long the child took.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace child_wait {

using Clock = std::chrono::steady_clock;

// In a child about to start a program: the signals at their defaults and none blocked, as a
// program started from a desktop or a terminal meets them, whatever the test's own process was
// started with (a background job of a script ignores SIGINT and SIGQUIT).
inline void DefaultSignals() {
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Waits for the child to end; true with its status. A child still running after the seconds is
// killed (SIGKILL) and reaped: false.
inline bool WaitForChild(pid_t pid, int seconds, int* status = nullptr) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    int pause = 1;
    for (;;) {
        int s = 0;
        const pid_t r = waitpid(pid, &s, WNOHANG);
        if (r == pid) {
            if (status) *status = s;
            return true;
        }
        if (r < 0 && errno != EINTR) return false;
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &s, 0) < 0 && errno == EINTR) {
            }
            if (status) *status = s;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        if (pause < 20) pause *= 2;
    }
}

// The exit code of a child that ended within the seconds (128 + the signal when a signal ended
// it), or -1 when it had to be killed.
inline int ExitCodeWithin(pid_t pid, int seconds) {
    int status = 0;
    if (!WaitForChild(pid, seconds, &status)) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts the body in a forked child (its standard error into errFile when one is named), which
// ends with exit code 0 when the body returns; the child's pid, or -1.
template <class Body> pid_t StartChild(Body body, const std::string& errFile = "") {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child != 0) return child;
    if (!errFile.empty()) {
        const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2), close(fd);
    }
    body();
    _exit(0);
}

// Runs the body in a child as StartChild does; its exit code as ExitCodeWithin gives it.
template <class Body> int RunInChild(Body body, int seconds, const std::string& errFile = "") {
    const pid_t child = StartChild(body, errFile);
    return child < 0 ? -1 : ExitCodeWithin(child, seconds);
}

// Runs this test program afresh in a child with only the named test and the variable set to "1"
// (a body that a fork of a process with threads could not run safely: the test runs its body when
// it finds the variable), its standard error into errFile when one is named; its exit code as
// ExitCodeWithin gives it. Everything the child needs is made before the fork.
inline int RunTestAfresh(const std::string& test, const std::string& variable, int seconds,
                         const std::string& errFile = "") {
    const std::string filter = "--gtest_filter=" + test, set = variable + "=1";
    std::vector<char*> env;
    // The child runs its one test whole, outside the shards and the output file of this run.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "GTEST_SHARD", 11) != 0 && std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) != 0 &&
            std::strncmp(*e, "GTEST_OUTPUT=", 13) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(set.c_str()));
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>("test"), const_cast<char*>(filter.c_str()), nullptr};
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (!errFile.empty()) {
            const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) dup2(fd, 2), close(fd);
        }
        execve("/proc/self/exe", argv, env.data());
        _exit(127);
    }
    return ExitCodeWithin(child, seconds);
}

// Runs a shell command as std::system does (no shell when it cannot start: -1); its exit code
// (128 + the signal when a signal ended it), or -1 when it had to be killed at the deadline.
inline int RunShell(const std::string& command, int seconds) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return ExitCodeWithin(child, seconds);
}

// Reads at most size bytes from the descriptor, waiting until the deadline: the count read, 0 at
// the end of the file, -1 on an error or at the deadline (errno ETIMEDOUT).
inline ssize_t ReadBefore(int fd, void* buffer, size_t size, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(left < 1000 ? left : 1000));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return -1;
        if (ready == 0) continue;
        const ssize_t n = read(fd, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

} // namespace child_wait
