#include "host/FileReplace.h"
#include "host/FolderLock.h"
#include "support/ChildWait.h"
#include "support/LockHolder.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace file_replace_test {

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

std::vector<uint8_t> Vec(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(FileReplaceTest, AReplacementKeepsTheFileItReplacesAndLeavesNothingElse) {
    TempDir dir;
    const std::string file = dir.File("save.dat");
    ASSERT_EQ(Host_ReplaceFile(file.c_str(), "first", 5), 1);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"save.dat"})) << "nothing to keep the first time";
    ASSERT_EQ(Host_ReplaceFile(file.c_str(), "second", 6, 0600), 1);
    ASSERT_EQ(Host_ReplaceFile(file.c_str(), "third", 5), 1);
    EXPECT_EQ(dir.Read("save.dat"), "third");
    EXPECT_EQ(dir.Read("save.dat.prev"), "second");
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"save.dat", "save.dat.prev"}));
    struct stat st;
    ASSERT_EQ(stat(dir.File("save.dat.prev").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the previous generation is the old file itself";

    // Written in parts; an abort leaves everything as it was.
    HostFileReplace r;
    ASSERT_EQ(Host_ReplaceBegin(&r, file.c_str()), 1);
    EXPECT_EQ(Host_ReplaceWrite(&r, "fou", 3), 1);
    EXPECT_EQ(Host_ReplaceWrite(&r, "rth", 3), 1);
    EXPECT_EQ(dir.Read("save.dat"), "third");
    Host_ReplaceAbort(&r);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"save.dat", "save.dat.prev"}));
    ASSERT_EQ(Host_ReplaceBegin(&r, file.c_str()), 1);
    Host_ReplaceWrite(&r, "fourth", 6);
    ASSERT_EQ(Host_ReplaceCommit(&r), 1);
    EXPECT_EQ(dir.Read("save.dat"), "fourth");
    EXPECT_EQ(dir.Read("save.dat.prev"), "third");

    // A folder that is not there: the failure and its reason.
    errno = 0;
    EXPECT_EQ(Host_ReplaceFile(dir.File("none/save.dat").c_str(), "x", 1), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST(FileReplaceTest, ACheckedReadTakesThePreviousGenerationOfARefusedFile) {
    TempDir dir;
    const std::string file = dir.File("f");
    auto fourBytes = [](const std::vector<uint8_t>& b) { return b.size() == 4; };
    std::vector<uint8_t> bytes;
    EXPECT_EQ(Host_ReadChecked(file.c_str(), 4, fourBytes, &bytes), HostReadOutcome::kMissing);

    dir.Write("f", "good");
    EXPECT_EQ(Host_ReadChecked(file.c_str(), 4, fourBytes, &bytes), HostReadOutcome::kWhole);
    EXPECT_EQ(bytes, Vec("good"));

    // Cut short, with a previous generation that reads: the previous one is written back.
    dir.Write("f", "go");
    dir.Write("f.prev", "prev");
    EXPECT_EQ(Host_ReadChecked(file.c_str(), 4, fourBytes, &bytes), HostReadOutcome::kRestored);
    EXPECT_EQ(bytes, Vec("prev"));
    EXPECT_EQ(dir.Read("f"), "prev");
    EXPECT_EQ(dir.Read("f.refused"), "go");

    // Too long (only one byte more is read), and a previous generation refused too: the refused
    // bytes are handed over for a reader that takes what it can.
    dir.Write("f", "longer than four");
    dir.Write("f.prev", "bad");
    std::string kept;
    EXPECT_EQ(Host_ReadChecked(file.c_str(), 4, fourBytes, &bytes, nullptr, &kept),
              HostReadOutcome::kRefused);
    EXPECT_EQ(kept, file + ".refused");
    EXPECT_EQ(bytes, Vec("longe"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(dir.Read("f.refused"), "longer than four");
    EXPECT_EQ(dir.Read("f.prev"), "bad");
}

TEST(FileReplaceTest, OnlyTemporaryFilesWhoseWriterIsGoneAreRemoved) {
    struct Case {
        const char* name;
        bool temporary;
        int pid;
    };
    const Case names[] = {
        {"save.dat.silverdrome-tmp-123-AbC9xZ", true, 123},
        {"registry.txt.silverdrome-tmp-9-000000", true, 9},
        // Only the full naming: people's and other programs' files look like these.
        {"save.dat.tmpAbC9xZ", false, 0},
        {"notes.tmpAbC123", false, 0},
        {"other.emu.tmp", false, 0},
        {"draft.tmp-2024-backup", false, 0},
        {"save.dat.tmp-123-AbC9xZ", false, 0},
        {"save.dat.silverdrome-tmp-12345678901-AbC9xZ", false, 0},
        {"save.dat.silverdrome-tmp-0123-AbC9xZ", false, 0},
        {"save.dat", false, 0},
        {"save.dat.prev", false, 0},
        {"save.dat.silverdrome-tmp-12-AbC", false, 0},
        {"save.dat.silverdrome-tmp-12-AbC9xZ7", false, 0},
        {"save.dat.silverdrome-tmp-x1-AbC9xZ", false, 0},
        {"save.dat.silverdrome-tmp-1-Ab.9xZ", false, 0},
        {".silverdrome-tmp-1-AbC9xZ", false, 0},
        {"notes.tmp", false, 0},
    };
    for (const Case& c : names) {
        int pid = -1;
        EXPECT_EQ(Host_IsReplaceTemporary(c.name, &pid), c.temporary) << c.name;
        EXPECT_EQ(pid, c.pid) << c.name;
    }

    // A writer that runs, one that was killed, this process's own (none is under way while it
    // clears up), another program's, and one in a sub-folder.
    const pid_t running = fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        pause();
        _exit(0);
    }
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) _exit(0);
    child_wait::WaitForChild(killed, 60);
    TempDir dir;
    const std::string mark = kReplaceTemporaryMark;
    const std::string live = "a.dat" + mark + std::to_string(running) + "-AAAAAA";
    for (const std::string& name :
         {live, "b.dat" + mark + std::to_string(killed) + "-BBBBBB",
          "c.dat" + mark + std::to_string(getpid()) + "-CCCCCC", std::string("d.dat.tmpDDDDDD"),
          std::string("keep.dat"), "sub/e.dat" + mark + std::to_string(killed) + "-EEEEEE"})
        dir.Write(name, "x");
    EXPECT_EQ(Host_RemoveStaleTemporaries(dir.Path().c_str(), false), 2);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{live, "d.dat.tmpDDDDDD", "keep.dat", "sub"}));
    EXPECT_EQ(Host_RemoveStaleTemporaries(dir.Path().c_str(), true), 1);
    EXPECT_TRUE(Names(dir.File("sub")).empty());
    kill(running, SIGKILL);
    child_wait::WaitForChild(running, 60);
    EXPECT_EQ(Host_RemoveStaleTemporaries(dir.Path().c_str(), true), 1);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"d.dat.tmpDDDDDD", "keep.dat", "sub"}));
}

// The calls of a commit, as "fsync <path>" and "rename <from> <to>", and the one to fail.
struct CommitCalls {
    static inline std::vector<std::string> made;
    static inline std::string failing; // "fsync <path>" or "rename", "" for none
    static inline int error = EIO;

    static std::string PathOf(int fd) {
        char link[4096];
        const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
        return n > 0 ? std::string(link, size_t(n)) : "?";
    }
    static int Fsync(int fd) {
        made.push_back("fsync " + PathOf(fd));
        if (made.back() == failing) {
            errno = error;
            return -1;
        }
        return fsync(fd);
    }
    static int Rename(const char* from, const char* to) {
        made.push_back(std::string("rename ") + from + " " + to);
        if (failing == "rename") {
            errno = error;
            return -1;
        }
        return std::rename(from, to);
    }
};

TEST(FileReplaceTest, TheNewFileIsSyncedBeforeItsRenameAndAFailedSyncOrRenameFailsTheSave) {
    TempDir dir;
    const std::string file = dir.File("save.dat");
    const std::string folder = std::filesystem::canonical(dir.Path()).string();
    ASSERT_EQ(Host_ReplaceFile(file.c_str(), "old", 3), 1);
    const HostReplaceCalls calls = {CommitCalls::Fsync, CommitCalls::Rename};
    Host_ReplaceSetCalls(&calls);
    struct Restore {
        ~Restore() { Host_ReplaceSetCalls(nullptr); }
    } restore;

    // The new bytes reach the disk under their temporary name, then the rename, then the folder.
    CommitCalls::made.clear();
    CommitCalls::failing = "";
    ASSERT_EQ(Host_ReplaceFile(file.c_str(), "new", 3), 1);
    ASSERT_EQ(CommitCalls::made.size(), 3u);
    const std::string temp = CommitCalls::made[1].substr(7, CommitCalls::made[1].find(' ', 7) - 7);
    EXPECT_TRUE(Host_IsReplaceTemporary(std::filesystem::path(temp).filename().string(), nullptr)) << temp;
    EXPECT_EQ(CommitCalls::made[0], "fsync " + std::filesystem::canonical(dir.Path()).string() + "/" +
                                        std::filesystem::path(temp).filename().string());
    EXPECT_EQ(CommitCalls::made[1], "rename " + temp + " " + file);
    EXPECT_EQ(CommitCalls::made[2], "fsync " + folder);
    EXPECT_EQ(dir.Read("save.dat"), "new");

    // A failed sync of the new file or a failed rename: the save fails with the reason, the file
    // keeps its bytes and nothing is left behind.
    for (const int error : {EIO, ENOSPC}) {
        for (const bool failRename : {false, true}) {
            SCOPED_TRACE(std::string(failRename ? "rename" : "fsync") + " fails: " + std::strerror(error));
            CommitCalls::made.clear();
            CommitCalls::failing = failRename ? "rename" : "";
            CommitCalls::error = error;
            HostFileReplace r;
            ASSERT_EQ(Host_ReplaceBegin(&r, file.c_str()), 1);
            if (!failRename)
                CommitCalls::failing =
                    "fsync " + folder + "/" + std::filesystem::path(r.temp).filename().string();
            ASSERT_EQ(Host_ReplaceWrite(&r, "newer", 5), 1);
            errno = 0;
            EXPECT_EQ(Host_ReplaceCommit(&r), 0);
            EXPECT_EQ(errno, error);
            EXPECT_EQ(dir.Read("save.dat"), "new");
            EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"save.dat", "save.dat.prev"}));
            if (!failRename) { EXPECT_EQ(CommitCalls::made, std::vector<std::string>{CommitCalls::failing}); }
        }
    }

    // The folder's sync fails after the rename: the new file is in place, the caller is told.
    CommitCalls::failing = "fsync " + folder;
    CommitCalls::error = EIO;
    errno = 0;
    EXPECT_EQ(Host_ReplaceFile(file.c_str(), "newest", 6), 0);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(dir.Read("save.dat"), "newest");
}

TEST(FileReplaceTest, AReadOnlyFolderRefusesAReplacementAndSaysSo) {
    TempDir dir;
    chmod(dir.Path().c_str(), 0755);
    dir.Write("saves/f", "old");
    EXPECT_EQ(Host_FolderWritable(dir.File("saves").c_str()), 1);
    EXPECT_EQ(Names(dir.File("saves")), (std::set<std::string>{"f"})) << "the probe leaves nothing";
    ReadOnlyFolder readOnly(dir.File("saves"));
    const std::string file = dir.File("saves/f");
    EXPECT_EQ(RunUnprivileged(
                  [&] { return Host_FolderWritable(dir.File("saves").c_str()) + (errno == EACCES ? 2 : 0); }),
              2);
    EXPECT_EQ(
        RunUnprivileged([&] { return Host_ReplaceFile(file.c_str(), "new", 3) + (errno == EACCES ? 2 : 0); }),
        2);
    EXPECT_EQ(dir.Read("saves/f"), "old");
    // A refused file that cannot be set aside stays where it is, and the reader is told so.
    EXPECT_EQ(RunUnprivileged([&] {
                  std::string kept;
                  Host_ReadChecked(
                      file.c_str(), 1, [](const std::vector<uint8_t>&) { return false; }, nullptr, nullptr,
                      &kept);
                  return kept == file ? 1 : 0;
              }),
              1);
    EXPECT_EQ(dir.Read("saves/f"), "old");
}

TEST(FolderLockTest, OneProcessHoldsTheFolderAndAKilledOnesLockIsTakenOver) {
    TempDir dir;
    int owner = -1;
    ASSERT_EQ(Host_LockFolder(dir.Path().c_str(), "running.lock", &owner), HostFolderLock::kTaken);
    EXPECT_EQ(std::stoi(dir.Read("running.lock")), getpid());
    EXPECT_EQ(Host_LockFolder(dir.Path().c_str(), "running.lock", &owner), HostFolderLock::kTaken) << "again";
    Host_UnlockFolder();

    // Another process holds it until it is killed.
    const pid_t holder = StartLockHolder(dir.Path(), "running.lock");
    ASSERT_GT(holder, 0);
    EXPECT_EQ(Host_LockFolder(dir.Path().c_str(), "running.lock", &owner), HostFolderLock::kHeld);
    EXPECT_EQ(owner, holder);
    kill(holder, SIGKILL);
    child_wait::WaitForChild(holder, 60);
    EXPECT_EQ(Host_LockFolder(dir.Path().c_str(), "running.lock", &owner), HostFolderLock::kTaken);
    EXPECT_EQ(std::stoi(dir.Read("running.lock")), getpid());
    Host_UnlockFolder();

    errno = 0;
    EXPECT_EQ(Host_LockFolder(dir.File("none").c_str(), "running.lock", &owner), HostFolderLock::kUnlockable);
    EXPECT_EQ(errno, ENOENT);
}

// The save folder's lock while the program runs and at its end. A folder removed under the
// running copy is made again, with its lock, at the next write into it (before, nothing more was
// saved and nobody was told, and a second copy could take the folder); taken by another copy
// meanwhile, the write is refused and the program told. A clean end removes the lock's file.
TEST(FolderLockTest, AFolderRemovedUnderItsLockIsMadeAgainAndACleanEndTakesTheFileAlong) {
    TempDir dir;
    const std::string folder = dir.File("saves");
    std::filesystem::create_directories(folder);
    static std::vector<std::pair<int, int>> told; // (taken, owner)
    told.clear();
    Host_SetFolderLockNotice([](const char*, int taken, int owner) { told.emplace_back(taken, owner); });
    int owner = 0;
    ASSERT_EQ(Host_LockFolder(folder.c_str(), "running.lock", &owner), HostFolderLock::kTaken);

    std::filesystem::remove_all(folder);
    ASSERT_EQ(Host_ReplaceFile((folder + "/progress").c_str(), "new", 3), 1) << std::strerror(errno);
    EXPECT_EQ(dir.Read("saves/progress"), "new");
    EXPECT_EQ(std::stoi(dir.Read("saves/running.lock")), getpid());
    const pid_t second = StartLockHolder(folder, "running.lock");
    EXPECT_EQ(second, -1) << "a second copy took the folder made again";
    if (second > 0) kill(second, SIGKILL), child_wait::WaitForChild(second, 60);
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 0}}));
    // A file beside the folder is none of its business.
    ASSERT_EQ(Host_ReplaceFile(dir.File("elsewhere").c_str(), "x", 1), 1);
    EXPECT_EQ(told.size(), 1u);

    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const pid_t other = StartLockHolder(folder, "running.lock");
    ASSERT_GT(other, 0);
    errno = 0;
    EXPECT_EQ(Host_ReplaceFile((folder + "/progress").c_str(), "mine", 4), 0);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_FALSE(std::filesystem::exists(folder + "/progress"));
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 0}, {0, other}}));
    kill(other, SIGKILL);
    child_wait::WaitForChild(other, 60);

    Host_UnlockFolder();
    ASSERT_EQ(Host_LockFolder(folder.c_str(), "running.lock", &owner), HostFolderLock::kTaken);
    Host_ReleaseFolder();
    EXPECT_FALSE(std::filesystem::exists(folder + "/running.lock"));
    const pid_t next = StartLockHolder(folder, "running.lock");
    EXPECT_GT(next, 0) << "the folder is still held after a clean end";
    if (next > 0) {
        kill(next, SIGKILL);
        child_wait::WaitForChild(next, 60);
    }
    Host_SetFolderLockNotice(nullptr);
}

} // namespace file_replace_test
