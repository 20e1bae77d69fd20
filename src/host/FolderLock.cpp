#include "host/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace folder_lock {

int gFd = -1;
std::string gPath;

int ReadOwner(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::atoi(text) : 0;
}

} // namespace folder_lock

HostFolderLock Host_LockFolder(const char* folder, const char* name, int* owner) {
    using namespace folder_lock;
    if (owner) *owner = 0;
    std::string path = std::string(folder ? folder : ".");
    if (!path.empty() && path.back() != '/') path += '/';
    path += name ? name : "lock";
    if (gFd >= 0 && path == gPath) return HostFolderLock::kTaken;
    Host_UnlockFolder();
    bool writable = true;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A folder that cannot be written may still hold the lock of a copy that runs.
        const int error = errno;
        writable = false;
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            errno = error;
            return HostFolderLock::kUnlockable;
        }
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (owner) *owner = ReadOwner(fd);
        close(fd);
        errno = error;
        return error == EWOULDBLOCK ? HostFolderLock::kHeld : HostFolderLock::kUnlockable;
    }
    if (writable) {
        const std::string pid = std::to_string(getpid()) + "\n";
        if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) == ssize_t(pid.size())) fsync(fd);
    }
    gFd = fd;
    gPath = path;
    return HostFolderLock::kTaken;
}

void Host_UnlockFolder() {
    using namespace folder_lock;
    if (gFd >= 0) close(gFd);
    gFd = -1;
    gPath.clear();
}
