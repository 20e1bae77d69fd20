/*
 * Starts programs through posix_spawnp with an argument vector built in Spawn. Process_Run waits
 * for the child in the calling thread, while Process_Start leaves the same wait to a thread of its
 * own.
 */
#include "host/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// 0 when the program could not be started.
pid_t Spawn(const char* program, const char* const* args, int argCount) {
    if (!program || !*program || argCount < 0 || (argCount > 0 && !args)) return 0;
    std::vector<char*> argv;
    argv.reserve(static_cast<size_t>(argCount) + 2);
    argv.push_back(const_cast<char*>(program));
    for (int i = 0; i < argCount; ++i) {
        // A null here would end the list early and silently drop the arguments after it.
        if (!args[i]) return 0;
        argv.push_back(const_cast<char*>(args[i]));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ) != 0) return 0;
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait before the child has ended, so EINTR means waiting
        // again.
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

int Process_Run(const char* program, const char* const* args, int argCount, int* exitCode) {
    const pid_t pid = Spawn(program, args, argCount);
    if (pid <= 0) return 0;
    const int code = WaitFor(pid);
    if (exitCode) *exitCode = code;
    return 1;
}

int Process_Start(const char* program, const char* const* args, int argCount) {
    const pid_t pid = Spawn(program, args, argCount);
    if (pid <= 0) return 0;
    // The pid is copied because the thread outlives this call; without its wait the ended child
    // would stay a zombie.
    std::thread([pid] { WaitFor(pid); }).detach();
    return 1;
}

const char* Process_UserEditor() {
    for (const char* name : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset.
        if (value && *value) return value;
    }
    return "xdg-open";
}
