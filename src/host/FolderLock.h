#pragma once

// One running copy per folder: a lock file in the folder, held (an advisory whole-file lock) for
// as long as the process runs and holding the owner's process id. The system drops the lock when
// its owner ends, however it ends, so a lock left by a killed copy is simply taken over. A clean end
// removes the file (Host_ReleaseFolder); the lock is always on the file the folder holds under the
// name now, so a copy that opened the file just before it was removed takes the new one.

enum class HostFolderLock {
    kTaken,      // this process holds the lock now
    kHeld,       // another running process holds it; *owner is its id (0 when it cannot be read)
    kUnlockable, // the lock file can be neither made nor opened (errno set): nothing is locked
};

// Takes the lock file name in the folder (created when missing). A second call in one process
// takes the same lock again.
HostFolderLock Host_LockFolder(const char* folder, const char* name, int* owner);
// Lets the lock go (tests; the process's end does it too).
void Host_UnlockFolder();
// Lets the lock go and removes its file: a clean end leaves nothing behind.
void Host_ReleaseFolder();

// Before a file is written in the locked folder (a native path; others pass): when the folder or
// its lock file has gone while the program runs (the folder removed), the folder is made again and
// the lock taken again on a new file. kTaken when the lock holds (or nothing is locked, or the lock
// cannot be made again: the write then meets the folder's own trouble); kHeld when another running
// copy took the folder meanwhile (its id in *owner): nothing of this copy is to be written there.
HostFolderLock Host_FolderLockBeforeWrite(const char* path, int* owner);
// Told when Host_FolderLockBeforeWrite made the folder or its lock again (taken: 1), or found the
// folder taken by another copy (taken: 0, owner its id). Null: nobody is told.
using HostFolderLockNotice = void (*)(const char* folder, int taken, int owner);
void Host_SetFolderLockNotice(HostFolderLockNotice notice);
