#pragma once

// Another running copy, as far as a folder's lock goes: a child process that takes the folder's
// lock and holds it until it is killed. Header-only.

#include "host/FolderLock.h"
#include "support/ChildWait.h"

#include <unistd.h>

#include <chrono>
#include <string>

// Starts the holder; its process id once it holds the lock, or -1.
inline pid_t StartLockHolder(const std::string& folder, const char* name) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t holder = fork();
    if (holder == 0) {
        // Another process: what this one holds is not the holder's (a fork keeps it).
        Host_UnlockFolder();
        int owner = 0;
        const bool taken = Host_LockFolder(folder.c_str(), name, &owner) == HostFolderLock::kTaken;
        if (write(ready[1], taken ? "y" : "n", 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    char answer = 0;
    const bool held = holder > 0 &&
                      child_wait::ReadBefore(ready[0], &answer, 1,
                                             child_wait::Clock::now() + std::chrono::seconds(60)) == 1 &&
                      answer == 'y';
    close(ready[0]);
    if (!held && holder > 0) child_wait::WaitForChild(holder, 0);
    return held ? holder : -1;
}
