#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Whole-file saves and their reading back, for every writer that replaces a file as a whole
// (progress, settings, NVRAM, the key-value stores, the registry file, the offline store, the
// developer files). A file is never rewritten in place:
//  - the new bytes go to a temporary file beside it, "<name>.silverdrome-tmp-<pid>-XXXXXX" (the
//    writer's process id, so that a later start can tell a temporary file whose writer is gone);
//  - that file is synced to the disk, the file it replaces is kept beside it as its previous
//    generation "<name>.prev", the temporary file is renamed over the file, and the folder is
//    synced, so that the file holds its old bytes or its new bytes whenever the writer is killed
//    or the machine stops;
//  - any failure (a full disk, a read-only folder, a size limit) removes the temporary file,
//    leaves the old file as it was and is reported to the caller with errno set.
// Paths here are native paths.

// A replacement being written: Begin, any number of Writes, then Commit (or Abort).
struct HostFileReplace {
    int fd = -1;
    bool failed = false;
    int error = 0; // errno of the first failure
    std::string path, temp;
};

// Creates the temporary file beside path (mode: the permissions the file gets). 0 with errno set
// when it cannot be created.
int Host_ReplaceBegin(HostFileReplace* r, const char* path, unsigned mode = 0644);
// Appends bytes; a failed or short write (a full disk, a size limit) fails the replacement. 1
// while it has not failed.
int Host_ReplaceWrite(HostFileReplace* r, const void* data, size_t size);
// Syncs the temporary file, keeps the old file as the previous generation, renames the temporary
// file over the file and syncs the folder. 1 when the new file is in place and on the disk; 0 with
// errno set otherwise: the temporary file removed and the old file unchanged, or (the folder's
// sync failed after the rename) the new file in place but perhaps not yet on the disk.
int Host_ReplaceCommit(HostFileReplace* r);
// Drops the temporary file; the old file stays.
void Host_ReplaceAbort(HostFileReplace* r);
// The whole sequence for bytes in memory: 1 on success, 0 with errno set.
int Host_ReplaceFile(const char* path, const void* data, size_t size, unsigned mode = 0644);

// The previous generation of a file ("<path>.prev") and the name a refused file is kept under
// ("<path>.refused").
std::string Host_PreviousGeneration(const std::string& path);
std::string Host_RefusedName(const std::string& path);

// How a checked read went.
enum class HostReadOutcome {
    kMissing,    // no file: nothing was read
    kUnreadable, // the file is there but cannot be read (errno in *error); it was left alone
    kWhole,      // the file was read and accepted
    kRestored,   // the file was refused and kept as "<path>.refused"; its previous generation was
                 // accepted, read and written back as the file
    kRefused,    // the file was refused and kept as "<path>.refused"; no previous generation was
                 // accepted: the bytes are the refused file's (for a reader that takes what it can)
};
const char* Host_ReadOutcomeText(HostReadOutcome outcome);

// Reads a file that the caller checks (accept), at most maxSize + 1 bytes (so that a file longer
// than maxSize shows as such). A refused file is kept as "<path>.refused" and the previous
// generation is tried in its place; *bytes holds what was accepted. A refused file that cannot be
// moved aside (a read-only folder) stays where it is; *keptAs names where the refused file is.
HostReadOutcome Host_ReadChecked(const char* path, size_t maxSize,
                                 const std::function<bool(const std::vector<uint8_t>&)>& accept,
                                 std::vector<uint8_t>* bytes, int* error = nullptr,
                                 std::string* keptAs = nullptr);

// What stands between a file's name and its writer's process id in the name of a temporary file.
constexpr const char* kReplaceTemporaryMark = ".silverdrome-tmp-";
// Whether a file name is a temporary file of a replacement,
// "<name>.silverdrome-tmp-<pid>-XXXXXX" in full; *pid gets its writer's process id (0 when it is
// not one).
bool Host_IsReplaceTemporary(const std::string& fileName, int* pid);
// Removes the temporary files of replacements whose writer no longer runs (this process's own
// count as gone: none of its replacements is under way while it calls this) from the folder, and
// from its sub-folders when recursive. The number removed.
int Host_RemoveStaleTemporaries(const char* folder, bool recursive);

// The system calls with which a commit syncs the new file and its folder and renames the new file
// over the old one. Tests put their own in place to make them fail; null members (or a null
// table) restore the system's own.
struct HostReplaceCalls {
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
};
void Host_ReplaceSetCalls(const HostReplaceCalls* calls);

// Whether a file could be created in the folder now: 1, or 0 with errno set (the reason).
int Host_FolderWritable(const char* folder);
