#include "host/FileReplace.h"

#include "host/FolderLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace file_replace {

int SystemRename(const char* from, const char* to) {
    return std::rename(from, to);
}

// The syncs and the rename of a commit (tests make them fail).
const HostReplaceCalls kSystemCalls = {fsync, SystemRename};
HostReplaceCalls gCalls = kSystemCalls;

// The folder of a path ("." for a bare name).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A new empty temporary file beside path; its descriptor, or -1 with errno set.
int MakeTemporary(const std::string& path, std::string* temp) {
    *temp = path + kReplaceTemporaryMark + std::to_string(getpid()) + "-XXXXXX";
    const int fd = mkstemp(temp->data());
    if (fd < 0) temp->clear();
    return fd;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write cut short by a size limit or a full disk reports 0 bytes or a short count:
            // the next call gives the reason.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// Syncs a folder, so that a rename in it is on the disk. Folders that cannot be synced (some
// file systems refuse) count as synced.
bool SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool ok = gCalls.fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EBADF;
    const int error = errno;
    close(fd);
    errno = error;
    return ok;
}

// Copies a file into a new temporary file beside it (for file systems without hard links); the
// temporary file's name, or empty.
std::string CopyToTemporary(const std::string& path) {
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return std::string();
    std::string temp;
    const int out = MakeTemporary(path, &temp);
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = WriteAll(out, buffer, size_t(n));
    }
    struct stat st;
    if (ok && fstat(in, &st) == 0) fchmod(out, st.st_mode & 07777);
    if (ok) ok = fsync(out) == 0;
    if (out >= 0 && close(out) != 0) ok = false;
    close(in);
    if (!ok && !temp.empty()) {
        unlink(temp.c_str());
        temp.clear();
    }
    return temp;
}

// Keeps the file as it is now as its previous generation: a second name for it (or, where the
// file system has no hard links, a copy), renamed over the previous generation. Nothing to keep
// when the file does not exist. Keeping it may fail (a full disk for the copy): the save goes on
// without it.
void KeepPrevious(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    std::string link;
    const int fd = MakeTemporary(path, &link);
    if (fd < 0) return;
    close(fd);
    unlink(link.c_str());
    if (::link(path.c_str(), link.c_str()) != 0) link = CopyToTemporary(path);
    if (link.empty()) return;
    // Where the previous generation is already the file itself (a save whose rename failed after
    // this step), the rename does nothing and leaves the extra name: it goes too.
    if (std::rename(link.c_str(), Host_PreviousGeneration(path).c_str()) != 0 ||
        access(link.c_str(), F_OK) == 0)
        unlink(link.c_str());
}

void Fail(HostFileReplace* r, int error) {
    if (!r->failed) r->error = error ? error : EIO;
    r->failed = true;
}

bool ReadWhole(const std::string& path, size_t maxSize, std::vector<uint8_t>* bytes, int* error) {
    bytes->clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    const size_t limit = maxSize + 1;
    uint8_t buffer[65536];
    while (bytes->size() < limit) {
        const size_t want = std::min(sizeof buffer, limit - bytes->size());
        const ssize_t n = read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = errno;
            close(fd);
            return false;
        }
        if (n == 0) break;
        bytes->insert(bytes->end(), buffer, buffer + n);
    }
    close(fd);
    return true;
}

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool MkstempChars(const std::string& s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// Whether the process still runs (a process of another user counts as running).
bool Running(int pid) {
    if (pid <= 0) return false;
    if (pid == getpid()) return false;
    return kill(pid, 0) == 0 || errno == EPERM;
}

int RemoveIn(const std::string& folder, bool recursive, int depth) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    std::vector<std::string> folders;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string full = folder + "/" + name;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (recursive) folders.push_back(full);
            continue;
        }
        int pid = 0;
        if (!S_ISREG(st.st_mode) || !Host_IsReplaceTemporary(name, &pid) || Running(pid)) continue;
        if (unlink(full.c_str()) == 0) ++removed;
    }
    closedir(dir);
    // Deep trees are not searched (a folder linked into itself, a working folder far too large).
    if (depth < 8)
        for (const std::string& f : folders) removed += RemoveIn(f, recursive, depth + 1);
    return removed;
}

} // namespace file_replace

int Host_ReplaceBegin(HostFileReplace* r, const char* path, unsigned mode) {
    if (!r || !path || !*path) {
        errno = EINVAL;
        return 0;
    }
    *r = HostFileReplace{};
    r->path = path;
    // A file of the program's locked folder: the folder made again when it has gone; refused when
    // another running copy took it meanwhile.
    int owner = 0;
    if (Host_FolderLockBeforeWrite(path, &owner) == HostFolderLock::kHeld) {
        r->failed = true;
        r->error = errno = EBUSY;
        return 0;
    }
    r->fd = file_replace::MakeTemporary(r->path, &r->temp);
    if (r->fd < 0) {
        r->failed = true;
        r->error = errno;
        return 0;
    }
    fchmod(r->fd, mode);
    return 1;
}

int Host_ReplaceWrite(HostFileReplace* r, const void* data, size_t size) {
    if (!r || r->fd < 0 || r->failed) return 0;
    if (size && !data) {
        file_replace::Fail(r, EINVAL);
        return 0;
    }
    if (!file_replace::WriteAll(r->fd, data, size)) {
        file_replace::Fail(r, errno);
        return 0;
    }
    return 1;
}

int Host_ReplaceCommit(HostFileReplace* r) {
    if (!r) {
        errno = EINVAL;
        return 0;
    }
    if (r->fd < 0) {
        errno = r->error ? r->error : EBADF;
        return 0;
    }
    if (!r->failed && file_replace::gCalls.fsync(r->fd) != 0) file_replace::Fail(r, errno);
    if (close(r->fd) != 0) file_replace::Fail(r, errno);
    r->fd = -1;
    if (!r->failed) {
        file_replace::KeepPrevious(r->path);
        if (file_replace::gCalls.rename(r->temp.c_str(), r->path.c_str()) != 0) file_replace::Fail(r, errno);
    }
    if (r->failed) {
        unlink(r->temp.c_str());
        errno = r->error;
        return 0;
    }
    r->temp.clear();
    if (!file_replace::SyncFolder(file_replace::FolderOf(r->path))) {
        r->error = errno;
        return 0;
    }
    return 1;
}

void Host_ReplaceAbort(HostFileReplace* r) {
    if (!r) return;
    const int error = errno;
    if (r->fd >= 0) close(r->fd);
    r->fd = -1;
    if (!r->temp.empty()) unlink(r->temp.c_str());
    r->temp.clear();
    errno = error;
}

int Host_ReplaceFile(const char* path, const void* data, size_t size, unsigned mode) {
    HostFileReplace r;
    if (!Host_ReplaceBegin(&r, path, mode)) return 0;
    if (!Host_ReplaceWrite(&r, data, size)) {
        const int error = r.error;
        Host_ReplaceAbort(&r);
        errno = error;
        return 0;
    }
    return Host_ReplaceCommit(&r);
}

std::string Host_PreviousGeneration(const std::string& path) {
    return path + ".prev";
}

std::string Host_RefusedName(const std::string& path) {
    return path + ".refused";
}

const char* Host_ReadOutcomeText(HostReadOutcome outcome) {
    switch (outcome) {
    case HostReadOutcome::kMissing:
        return "missing";
    case HostReadOutcome::kUnreadable:
        return "unreadable";
    case HostReadOutcome::kWhole:
        return "read";
    case HostReadOutcome::kRestored:
        return "refused, restored from its previous generation";
    case HostReadOutcome::kRefused:
        return "refused";
    }
    return "?";
}

HostReadOutcome Host_ReadChecked(const char* path, size_t maxSize,
                                 const std::function<bool(const std::vector<uint8_t>&)>& accept,
                                 std::vector<uint8_t>* bytes, int* error, std::string* keptAs) {
    std::vector<uint8_t> own;
    if (!bytes) bytes = &own;
    int ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    bytes->clear();
    if (!path || !*path) return HostReadOutcome::kMissing;
    const std::string file = path;
    if (!file_replace::ReadWhole(file, maxSize, bytes, error))
        return *error == ENOENT ? HostReadOutcome::kMissing : HostReadOutcome::kUnreadable;
    if (accept(*bytes)) return HostReadOutcome::kWhole;

    // The refused file is kept aside, so that no later save replaces it.
    const std::string refused = Host_RefusedName(file);
    const bool setAside = std::rename(file.c_str(), refused.c_str()) == 0;
    if (keptAs) *keptAs = setAside ? refused : file;
    std::vector<uint8_t> previous;
    int previousError = 0;
    if (file_replace::ReadWhole(Host_PreviousGeneration(file), maxSize, &previous, &previousError) &&
        accept(previous)) {
        // Written back as the file itself (its previous generation stays as it is: there is no
        // file now to take its place).
        Host_ReplaceFile(file.c_str(), previous.data(), previous.size());
        *bytes = std::move(previous);
        return HostReadOutcome::kRestored;
    }
    return HostReadOutcome::kRefused;
}

bool Host_IsReplaceTemporary(const std::string& name, int* pid) {
    if (pid) *pid = 0;
    // "<name>.silverdrome-tmp-<pid>-XXXXXX" in full, the process id as getpid gives it: a
    // shorter pattern would take a person's or another program's files (an editor's
    // "notes.tmpAbC123", another tool's "x.emu.tmp", a draft kept as "draft.tmp-2024-backup") for
    // ours.
    const std::string mark = kReplaceTemporaryMark;
    const size_t at = name.rfind(mark);
    if (at == std::string::npos || at == 0) return false;
    const std::string rest = name.substr(at + mark.size());
    const size_t dash = rest.find('-');
    if (dash == std::string::npos || dash > 9 || !file_replace::AllDigits(rest.substr(0, dash)) ||
        rest[0] == '0' || !file_replace::MkstempChars(rest.substr(dash + 1)))
        return false;
    if (pid) *pid = std::atoi(rest.substr(0, dash).c_str());
    return true;
}

int Host_RemoveStaleTemporaries(const char* folder, bool recursive) {
    if (!folder || !*folder) return 0;
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return file_replace::RemoveIn(f, recursive, 0);
}

void Host_ReplaceSetCalls(const HostReplaceCalls* calls) {
    using file_replace::kSystemCalls;
    file_replace::gCalls.fsync = calls && calls->fsync ? calls->fsync : kSystemCalls.fsync;
    file_replace::gCalls.rename = calls && calls->rename ? calls->rename : kSystemCalls.rename;
}

int Host_FolderWritable(const char* folder) {
    if (!folder || !*folder) {
        errno = EINVAL;
        return 0;
    }
    std::string probe;
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    const int fd = file_replace::MakeTemporary(f + "/.write-probe", &probe);
    if (fd < 0) return 0;
    close(fd);
    unlink(probe.c_str());
    return 1;
}
