#include "host/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace folder_lock {

int gFd = -1;
// The folder this copy holds (gHeldFolder ends with "/"), while it holds one.
std::string gHeldFolder, gHeldName, gHeldPath;
bool gHolding = false;
// Another copy took the folder after it was removed under this one: its id.
int gTakenBy = 0;
HostFolderLockNotice gNotice = nullptr;

int ReadOwner(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::atoi(text) : 0;
}

// Whether the open file is the one the folder holds under the path now.
bool StillTheFile(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Every missing folder along the path.
void MakeFolders(const std::string& folder) {
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        mkdir(folder.substr(0, at).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
}

// Takes the lock on the file at the path into *taken. A file removed between its opening and its
// lock (a copy that ends cleanly removes it) is no lock: the folder's file now is taken instead.
HostFolderLock Lock(const std::string& path, int* taken, int* owner) {
    for (int attempt = 0;; ++attempt) {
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
        if (!StillTheFile(fd, path) && attempt < 8) {
            close(fd);
            continue;
        }
        if (writable) {
            const std::string pid = std::to_string(getpid()) + "\n";
            if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) == ssize_t(pid.size()))
                fsync(fd);
        }
        *taken = fd;
        return HostFolderLock::kTaken;
    }
}

} // namespace folder_lock

HostFolderLock Host_LockFolder(const char* folder, const char* name, int* owner) {
    using namespace folder_lock;
    if (owner) *owner = 0;
    std::string dir = std::string(folder ? folder : ".");
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string file = name ? name : "lock";
    const std::string path = dir + file;
    if (gFd >= 0 && path == gHeldPath && StillTheFile(gFd, path)) return HostFolderLock::kTaken;
    Host_UnlockFolder();
    int fd = -1;
    const HostFolderLock result = Lock(path, &fd, owner);
    if (result != HostFolderLock::kTaken) return result;
    gFd = fd;
    gHeldFolder = dir;
    gHeldName = file;
    gHeldPath = path;
    gHolding = true;
    gTakenBy = 0;
    return HostFolderLock::kTaken;
}

void Host_UnlockFolder() {
    using namespace folder_lock;
    if (gFd >= 0) close(gFd);
    gFd = -1;
    gHeldFolder.clear();
    gHeldName.clear();
    gHeldPath.clear();
    gHolding = false;
    gTakenBy = 0;
}

void Host_ReleaseFolder() {
    using namespace folder_lock;
    // Removed while it is still held: no copy takes the old file once it is gone.
    if (gFd >= 0 && StillTheFile(gFd, gHeldPath)) unlink(gHeldPath.c_str());
    Host_UnlockFolder();
}

HostFolderLock Host_FolderLockBeforeWrite(const char* path, int* owner) {
    using namespace folder_lock;
    if (owner) *owner = 0;
    if (!gHolding || !path || std::strncmp(path, gHeldFolder.c_str(), gHeldFolder.size()) != 0)
        return HostFolderLock::kTaken;
    if (gTakenBy) {
        if (owner) *owner = gTakenBy;
        return HostFolderLock::kHeld;
    }
    if (gFd >= 0 && StillTheFile(gFd, gHeldPath)) return HostFolderLock::kTaken;
    // The folder (or its lock file) has gone while the program runs: made again, and locked again.
    MakeFolders(gHeldFolder.substr(0, gHeldFolder.size() - 1));
    int fd = -1, other = 0;
    const HostFolderLock result = Lock(gHeldPath, &fd, &other);
    if (result == HostFolderLock::kHeld) {
        gTakenBy = other > 0 ? other : -1;
        if (gNotice) gNotice(gHeldFolder.c_str(), 0, other);
        if (owner) *owner = other;
        return HostFolderLock::kHeld;
    }
    if (result == HostFolderLock::kTaken) {
        if (gFd >= 0) close(gFd);
        gFd = fd;
        if (gNotice) gNotice(gHeldFolder.c_str(), 1, 0);
    }
    return HostFolderLock::kTaken;
}

void Host_SetFolderLockNotice(HostFolderLockNotice notice) {
    folder_lock::gNotice = notice;
}
