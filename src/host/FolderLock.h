#pragma once

// One running copy per folder: a lock file in the folder, held (an advisory whole-file lock) for
// as long as the process runs and holding the owner's process id. The system drops the lock when
// its owner ends, however it ends, so a lock left by a killed copy is simply taken over.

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
