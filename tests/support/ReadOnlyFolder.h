#pragma once

// A folder that cannot be written while it lives, and a way to run code as a user the folder
// stops: the super-user writes into read-only folders, so a test that runs as root runs that code
// in a child process that has given root up (as "nobody"); other users run it in place.
// Header-only.

#include "support/ChildWait.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& folder) : mFolder(folder) {
        struct stat st;
        if (stat(folder.c_str(), &st) == 0) mMode = st.st_mode & 07777;
        chmod(folder.c_str(), 0555);
    }
    ~ReadOnlyFolder() { chmod(mFolder.c_str(), mMode); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    std::string mFolder;
    mode_t mMode = 0755;
};

// Runs the function as a user without the super-user's rights and returns its answer (0 to 254;
// -1 when the child could not give root up, ended otherwise or did not end within two minutes). The
// folders on the way to what
// it touches must let others in (a test's temporary folder is made 0755 for it).
inline int RunUnprivileged(const std::function<int()>& run) {
    if (geteuid() != 0) return run();
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
        _exit(run() & 0xFF);
    }
    const int code = child_wait::ExitCodeWithin(child, 120);
    return code < 0 || code > 254 ? -1 : code;
}
