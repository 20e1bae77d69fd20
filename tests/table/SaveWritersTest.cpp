// The whole-file writers of the player's files, against what goes wrong: a kill at any moment of
// a save (every file reads whole, old or new, and the next start removes what the killed saves
// left), a full disk and a read-only folder (each writer reports the failure and the old file
// stays whole), and a damaged file (read from its previous generation, or set aside with a
// notice for the player).

#include "PlayFixture.h"

#include "engine/FileIO.h"
#include "engine/SaveFolder.h"
#include "host/FileReplace.h"
#include "host/FolderLock.h"
#include "host/Registry.h"
#include "host/Store.h"
#include "platform/KeyValueFile.h"
#include "platform/PlayerNotices.h"
#include "platform/SaveFiles.h"
#include "support/ChildWait.h"
#include "support/FileSizeLimit.h"
#include "support/ReadOnlyFolder.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace save_writers_test {

using namespace table_play;

// The temporary files of replacements below a folder.
std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && Host_IsReplaceTemporary(it->path().filename().string(), nullptr))
            found.push_back(it->path().string());
    return found;
}

// The file's bytes, or "missing".
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "missing";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One writer of a player's file: what it writes (a generation of its own making) and where.
struct Writer {
    const char* name;
    std::function<int(int generation)> write;
    std::string file;
};

class SaveWritersTest : public SavingPlayTest {
protected:
    void SetUp() override {
        SavingPlayTest::SetUp();
        if (HasFatalFailure()) return;
        KeyValueFile_SetDirectoryFn(GetSaveDirectory);
        SysFile_SetStarted(1);
        PlayerNotices_Reset();
        ASSERT_EQ(SaveDirectory_Create(), 1);
        ASSERT_EQ(Store_Init(Save("Store").c_str()), 1);
        std::filesystem::create_directories(mDir.File("Dev"));
    }
    void TearDown() override {
        Store_Shutdown();
        Host_UnlockFolder();
        SetSavePath("");
        KeyValueFile_SetDirectoryFn(nullptr);
        PlayerNotices_Reset();
        SavingPlayTest::TearDown();
    }

    std::string Save(const std::string& name) const { return mDir.File("data/Silverdrome/" + name); }
    std::string Progress() const {
        char path[1024];
        GetSaveGamePath(path, sizeof path);
        std::string p = path;
        for (char& c : p)
            if (c == '\\') c = '/';
        return p;
    }

    // The four writers the kill loop runs, each filling its file with the generation's byte.
    std::vector<Writer> PlayerWriters() {
        return {
            {"progress",
             [](int g) {
                 std::memset(SaveBlock_Data(), g, kSaveBlockSize);
                 return SaveGame_Write();
             },
             Progress()},
            {"settings",
             [](int g) {
                 GameSettings = GameSettingsBlock{g, g, g, g, g, g, g, g, g};
                 gSettingsReservedC = g;
                 return SettingsDat_Write();
             },
             Save("settings.dat")},
            {"NVRAM",
             [this](int g) {
                 uint8_t* nvram = nullptr;
                 uint32_t size = 0;
                 EmuHW.GetNvram(&nvram, &size);
                 std::memset(nvram, g, size);
                 return mTable->SaveNvramBackup();
             },
             NvramFile()},
            {"p.dat",
             [](int g) {
                 KeyValueFile store("p.dat");
                 for (const char* key : {"update", "userID", "LOSSES", "WINS"}) store[key] = g;
                 return store.Save();
             },
             Save("p.dat")},
        };
    }

    // Every other whole-file writer: the registry, the offline store, the developer files, the
    // engine's save files and the emulator's state.
    std::vector<Writer> OtherWriters() {
        char registry[1024];
        Host_RegStoreFolder(registry, sizeof registry);
        return {
            {"registry",
             [](int g) {
                 const std::string value(40, char('a' + g % 26));
                 return Host_RegSetValue(Registry_GetAppKey(), "Probe", kRegString, value.c_str(),
                                         uint32_t(value.size() + 1));
             },
             std::string(registry) + "/registry.txt"},
            {"offline store",
             [](int g) {
                 const std::string bytes(100, char(g));
                 return Store_FileWrite("cloud.bin", bytes.data(), int32_t(bytes.size()));
             },
             Save("Store/remote/cloud.bin")},
            {"developer file",
             [](int g) {
                 const std::string bytes(100, char(g));
                 return SysFile_WriteWhole("Dev\\probe.txt", bytes.data(), uint32_t(bytes.size()));
             },
             mDir.File("Dev/probe.txt")},
            {"engine save file",
             [](int g) {
                 SetSavePath("probe");
                 const std::string bytes(100, char(g));
                 const int ok = WriteSaveFile(bytes.data(), uint32_t(bytes.size()));
                 SetSavePath("");
                 return ok;
             },
             Save("70726F6265.dat")},
            {"emulator state", [](int) { return Emu_SaveState(); },
             mDir.File(std::string(EmuHW.StateFileName))},
        };
    }
};

// Whether the file holds one generation whole: its size, and every byte of its generation (the
// key-value store: whole text, every value alike; the settings: every word after the version).
bool WholeGeneration(const std::string& name, const std::string& bytes) {
    if (bytes == "missing" || bytes.empty()) return false;
    if (std::strcmp(name.c_str(), "settings") == 0) {
        if (bytes.size() != kSettingsDatSize) return false;
        for (size_t i = 8; i < bytes.size(); i += 4)
            if (std::memcmp(bytes.data() + i, bytes.data() + 4, 4) != 0) return false;
        return true;
    }
    if (std::strcmp(name.c_str(), "p.dat") == 0) {
        // Per entry the key's hex digits, "00", 16 digits, "00": every entry's value alike.
        std::vector<std::string> values;
        for (size_t i = 0; i < bytes.size();) {
            size_t j = i;
            while (j + 2 <= bytes.size() && bytes.compare(j, 2, "00") != 0) j += 2;
            if (j + 20 > bytes.size() || bytes.compare(j + 18, 2, "00") != 0) return false;
            values.push_back(bytes.substr(j + 2, 16));
            i = j + 20;
        }
        if (values.size() != 4) return false;
        for (const std::string& v : values)
            if (v != values[0]) return false;
        return true;
    }
    const size_t size = std::strcmp(name.c_str(), "progress") == 0 ? kSaveBlockSize : 0x2000;
    return bytes.size() == size && bytes.find_first_not_of(bytes[0]) == std::string::npos;
}

// The saving child's word to the test: a byte on a pipe each time a save syncs its new file ('f')
// or its folder ('d'); 'p' when it stops inside a save, its new file written and not yet in place,
// to wait there for its kill.
namespace word {
int gFd = -1;
int gStopAtFile = 0; // the sync of a new file to stop at (counted from 1), 0 for none
int gFiles = 0;

int Fsync(int fd) {
    struct stat st;
    const bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (!folder && ++gFiles == gStopAtFile) {
        (void)!write(gFd, "p", 1);
        for (;;) pause();
    }
    (void)!write(gFd, folder ? "d" : "f", 1);
    return fsync(fd);
}
} // namespace word

TEST_F(SaveWritersTest, AKillAtAnyMomentOfTheSavesLeavesEveryFileWholeAndTheNextStartClearsUp) {
    std::vector<Writer> writers = PlayerWriters();
    for (Writer& w : writers) ASSERT_EQ(w.write(1), 1) << w.name;
    // People's and other programs' files in the working folder, named much like temporary files.
    mDir.Write("notes.tmpAbC123", "a note");
    mDir.Write("other.emu.tmp", "another program's");
    mDir.Write("draft.tmp-2024-backup", "a person's draft");
    std::mt19937 random(71);
    int leftBehind = 0;
    const int rounds = 100;
    for (int round = 0; round < rounds; ++round) {
        // The kill comes after a number of the child's syncs (the whole round of four saves makes
        // eight), however slowly the child runs; the last round's kill comes while a new file
        // waits to be put in place, so that the next start has something to clear up.
        const bool stopInside = round == rounds - 1;
        const int syncs = 1 + int(random() % 24);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            word::gFd = pipeFds[1];
            word::gStopAtFile = stopInside ? syncs : 0;
            const HostReplaceCalls calls = {word::Fsync, nullptr};
            Host_ReplaceSetCalls(&calls);
            // Saves one after the other until it is killed.
            for (int g = 2;; g = g % 250 + 2)
                for (Writer& w : writers)
                    if (!w.write(g)) _exit(3);
        }
        close(pipeFds[1]);
        // Reads the child's word (an early end of the pipe: the child has ended on its own). A
        // child that stops saving fails the test at the deadline.
        const auto deadline = child_wait::Clock::now() + std::chrono::seconds(60);
        bool silent = false;
        for (int heard = 0; stopInside || heard < syncs;) {
            char c = 0;
            const ssize_t n = child_wait::ReadBefore(pipeFds[0], &c, 1, deadline);
            silent = n < 0 && errno == ETIMEDOUT;
            if (n <= 0 || c == 'p') break;
            ++heard;
        }
        kill(child, SIGKILL);
        close(pipeFds[0]);
        int status = 0;
        ASSERT_TRUE(child_wait::WaitForChild(child, 60, &status)) << "the killed child did not end";
        ASSERT_FALSE(silent) << "the child's saves stopped in round " << round;
        ASSERT_TRUE(WIFSIGNALED(status)) << "a save failed in the child";
        for (const Writer& w : writers) {
            EXPECT_TRUE(WholeGeneration(w.name, Bytes(w.file))) << w.name << " after kill " << round;
            const std::string previous = Bytes(Host_PreviousGeneration(w.file));
            EXPECT_TRUE(previous == "missing" || WholeGeneration(w.name, previous))
                << w.name << "'s previous generation after kill " << round;
        }
        if (HasFailure()) return;
        leftBehind = int(Temporaries(mDir.Path()).size());
    }
    EXPECT_GT(leftBehind, 0) << "no kill came during a save";
    // The next start: nothing of the killed saves is left, and the other programs' files stay.
    ASSERT_EQ(SaveDirectory_Claim(), 1);
    EXPECT_EQ(Temporaries(mDir.Path()), std::vector<std::string>());
    EXPECT_EQ(Bytes(mDir.File("notes.tmpAbC123")), "a note");
    EXPECT_EQ(Bytes(mDir.File("other.emu.tmp")), "another program's");
    EXPECT_EQ(Bytes(mDir.File("draft.tmp-2024-backup")), "a person's draft");
}

TEST_F(SaveWritersTest, AFullDiskOrAReadOnlyFolderFailsEveryWriterAndKeepsTheOldFile) {
    std::vector<Writer> writers = PlayerWriters();
    for (Writer& w : OtherWriters()) writers.push_back(w);
    chmod(mDir.Path().c_str(), 0755); // others may pass on their way to the read-only folders
    for (Writer& w : writers) {
        SCOPED_TRACE(w.name);
        ASSERT_EQ(w.write(1), 1);
        const std::string old = Bytes(w.file);
        ASSERT_NE(old, "missing");
        {
            // A full disk: the file may not grow beyond a few bytes.
            FileSizeLimit limit(8);
            EXPECT_EQ(w.write(2), 0);
        }
        EXPECT_TRUE(Bytes(w.file) == old);
        {
            ReadOnlyFolder readOnly(std::filesystem::path(w.file).parent_path().string());
            EXPECT_EQ(RunUnprivileged([&] { return w.write(3); }), 0);
        }
        EXPECT_TRUE(Bytes(w.file) == old);
        EXPECT_EQ(Temporaries(mDir.Path()), std::vector<std::string>());
    }
    // The player is told, once, that the save failed and why.
    std::string notice;
    ASSERT_TRUE(PlayerNotice_Take(&notice));
    EXPECT_NE(notice.find("Your progress could not be saved in " + Save("")), std::string::npos) << notice;
    EXPECT_NE(notice.find("File too large"), std::string::npos) << notice;
}

TEST_F(SaveWritersTest, ADamagedFileIsReadFromItsPreviousGenerationOrSetAsideWithANotice) {
    // Generation 5, then 6: the previous generation holds 5.
    std::vector<Writer> writers = PlayerWriters();
    for (Writer& w : writers) ASSERT_EQ(w.write(5), 1) << w.name;
    for (Writer& w : writers) ASSERT_EQ(w.write(6), 1) << w.name;
    auto damage = [](const std::string& file) {
        const std::string bytes = Bytes(file);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    };
    uint8_t* nvram = nullptr;
    uint32_t nvramSize = 0;
    EmuHW.GetNvram(&nvram, &nvramSize);

    for (const bool withPrevious : {true, false}) {
        SCOPED_TRACE(withPrevious ? "with a previous generation" : "without one");
        std::vector<size_t> sizes;
        for (const Writer& w : writers) {
            sizes.push_back(Bytes(w.file).size());
            damage(w.file);
            if (!withPrevious) std::filesystem::remove(Host_PreviousGeneration(w.file));
        }
        std::memset(SaveBlock_Data(), 0, kSaveBlockSize);
        EXPECT_EQ(SaveGame_Read(), 1);
        SettingsDat_Recover();
        std::memset(nvram, 0x77, nvramSize);
        EXPECT_EQ(mTable->LoadNvramFile(), withPrevious ? 1 : 0);
        KeyValueFile store("p.dat");
        store.Load();
        if (withPrevious) {
            // The previous generation is read and written back; the damaged file is kept aside.
            EXPECT_EQ(SaveBlock_Data()[1000], 5);
            EXPECT_EQ(nvram[100], 5);
            EXPECT_EQ(store.GetValue("LOSSES"), 5);
            for (const Writer& w : writers) {
                EXPECT_TRUE(WholeGeneration(w.name, Bytes(w.file))) << w.name;
                EXPECT_EQ(Bytes(w.file), Bytes(Host_PreviousGeneration(w.file))) << w.name;
            }
        } else {
            // Nothing to go back to: the progress starts afresh, the machine keeps its NVRAM,
            // the settings file is gone (the start writes new settings) and the store keeps what
            // could be read of it (the entries before the cut).
            EXPECT_EQ(SaveBlock_Data()[1000], 0);
            EXPECT_EQ(nvram[100], 0x77);
            EXPECT_EQ(Bytes(Save("settings.dat")), "missing");
            EXPECT_EQ(store.GetValue("LOSSES"), 5);
            EXPECT_EQ(store.GetValue("userID"), 0);
        }
        for (size_t i = 0; i < writers.size(); ++i)
            EXPECT_EQ(Bytes(Host_RefusedName(writers[i].file)).size(), sizes[i] / 2) << writers[i].name;
    }
    // The player is told what happened to each file, the progress and the settings first.
    std::vector<std::string> notices;
    for (std::string n; PlayerNotice_Take(&n);) notices.push_back(n);
    ASSERT_GE(notices.size(), 3u);
    EXPECT_NE(notices[0].find("the save before it was restored"), std::string::npos) << notices[0];
    EXPECT_NE(
        notices[1].find("no earlier save of it could be read, so your high scores and options start afresh. "
                        "The damaged file was kept as " +
                        Progress() + ".refused"),
        std::string::npos)
        << notices[1];
    EXPECT_NE(notices[2].find("Your settings file was damaged"), std::string::npos) << notices[2];
}

} // namespace save_writers_test
