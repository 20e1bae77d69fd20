#include "engine/LocalisedStrings.h"
#include "engine/Log.h"
#include "engine/SaveFolder.h"
#include "host/FolderLock.h"
#include "host/Registry.h"
#include "host/Store.h"
#include "platform/CloudSave.h"
#include "platform/CrashHandlers.h"
#include "platform/PlayerNotices.h"
#include "platform/ProgramEntry.h"
#include "platform/SaveFiles.h"
#include "support/ChildWait.h"
#include "support/EnvironmentScope.h"
#include "support/FileSizeLimit.h"
#include "support/LockHolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace save_files_test {

std::string Le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = char(uint32_t(v) >> (8 * i));
    return s;
}

std::string SettingsBytes(const std::vector<int32_t>& words) {
    std::string s;
    for (int32_t w : words) s += Le32(w);
    return s;
}

// A save folder of the test's own: HOME, the data folder and the registry's folder inside the
// temporary folder.
class SaveFilesTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        setenv("HOME", mDir.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", mDir.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", mDir.File("data").c_str(), 1);
        Registry_CloseAppKey();
        ASSERT_EQ(Registry_OpenAppKey(), 1);
        GameSettings = GameSettingsBlock{0, 0, 640, 480, 0, 1, 0, 0, 1};
        gSettingsReservedC = 0;
        gLanguageIndex = 0;
        std::memset(SaveBlock_Data(), 0, kSaveBlockSize);
    }
    void TearDown() override {
        Store_Shutdown();
        Registry_CloseAppKey();
    }

    // The save folder as a path of this system.
    std::string SaveFolder() const { return mDir.Path() + "/data/Silverdrome/"; }
    std::string Read(const std::string& name) const { return mDir.Read("data/Silverdrome/" + name); }
    void WriteSave(const std::string& name, const std::string& bytes) const {
        ASSERT_EQ(child_wait::RunShell("mkdir -p '" + SaveFolder() + "'", 60), 0);
        mDir.Write("data/Silverdrome/" + name, bytes);
    }
    std::string ProgressFileName() const {
        char hex[600];
        return std::string(HexEncodeName("save.dat", hex)) + ".dat";
    }

    EnvironmentScope mEnvironment{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}; // set by the tests
    TempDir mDir;
};

TEST_F(SaveFilesTest, FirstRunStoresTheDataFolderAndAStoredFolderWins) {
    char dir[256];
    GetSaveDirectory(dir, sizeof dir);
    EXPECT_EQ(std::string(dir), SaveFolder());
    // The first run stored it: a later change of the environment keeps the folder.
    setenv("XDG_DATA_HOME", mDir.File("other").c_str(), 1);
    GetSaveDirectory(dir, sizeof dir);
    EXPECT_EQ(std::string(dir), SaveFolder());
    EXPECT_FALSE(std::filesystem::exists(SaveFolder())) << "created by the first write, not before";
    EXPECT_EQ(SettingsDat_Write(), 1);
    EXPECT_EQ(Read("settings.dat").size(), 44u);

    // A folder stored by an earlier version, without its separator, gets one before the file name.
    ASSERT_EQ(Registry_WriteSavePath("/elsewhere/saves"), 1);
    char path[1024];
    GetSaveGamePath(path, sizeof path);
    EXPECT_EQ(std::string(path), "/elsewhere/saves\\" + ProgressFileName());
}

TEST_F(SaveFilesTest, DefaultFolderWithoutStoredPath) {
    // The key of an earlier run without "SavePath": the default folder, and nothing is stored.
    Registry_CloseAppKey();
    Registry_SetAppKeyCreated(0);
    ASSERT_EQ(Registry_OpenAppKey(), 1);
    ASSERT_EQ(Registry_AppKeyWasCreated(), 0);
    const struct {
        std::string xdg; // "": unset
        std::string folder;
    } cases[] = {
        {mDir.File("data"), SaveFolder()},
        {"", mDir.Path() + "/.local/share/Silverdrome/"},
        {"relative", mDir.Path() + "/.local/share/Silverdrome/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("XDG_DATA_HOME=" + c.xdg);
        c.xdg.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", c.xdg.c_str(), 1);
        char dir[256];
        GetSaveDirectory(dir, sizeof dir);
        EXPECT_EQ(std::string(dir), c.folder);
        EXPECT_EQ(Registry_ReadSavePath(dir, sizeof dir), nullptr);
    }
    // Without HOME too, the working folder.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    char dir[256];
    GetSaveDirectory(dir, sizeof dir);
    EXPECT_EQ(std::string(dir), ".\\");
}

TEST_F(SaveFilesTest, MissingOrWrongSizedSettingsLeadToDefaults) {
    for (const char* existing : {"", "43"}) {
        SCOPED_TRACE(*existing ? "43 bytes" : "missing");
        if (*existing) WriteSave("settings.dat", std::string(43, '\x7f'));
        GameSettings.backBufferWidth = 640;
        LoadGameSettings(); // no configuration tool here: the defaults are written and read
        const std::string bytes = Read("settings.dat");
        ASSERT_EQ(bytes.size(), 44u);
        EXPECT_EQ(bytes, SettingsBytes({4, 0, 0, 640, 480, 0, 1, 0, 0, 1, 0}));
        EXPECT_EQ(GameSettings.backBufferWidth, 640);
        EXPECT_EQ(GameSettings.backBufferHeight, 480);
        EXPECT_EQ(GameSettings.ignoreInputWhenInactive, 1);
    }
}

TEST_F(SaveFilesTest, ConfigurationToolRunsAndIsWaitedFor) {
    // The tool writes a settings file with a 1024-pixel width (octal escapes of printf).
    const std::string target = SaveFolder() + "settings.dat";
    std::string script = "#!/bin/sh\nmkdir -p '" + SaveFolder() + "'\nprintf '";
    const std::string bytes = SettingsBytes({4, 1, 1, 1024, 768, 0, 2, 3, 0, 0, 0});
    for (unsigned char c : bytes) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\%03o", c);
        script += esc;
    }
    script += "' > '" + target + "'\n";
    mDir.Write("SDMConfig", script);
    ASSERT_EQ(chmod("SDMConfig", 0755), 0);
    LoadGameSettings();
    EXPECT_EQ(GameSettings.backBufferWidth, 1024);
    EXPECT_EQ(GameSettings.environmentMapMode, 2);
    EXPECT_EQ(gLanguageIndex, 3);
}

TEST_F(SaveFilesTest, ReservedWordIsReadFromVersionSixOn) {
    WriteSave("settings.dat", SettingsBytes({4, 0, 0, 800, 600, 9, 0, -1, 8, 0, 77}));
    gLanguageIndex = 2;
    EXPECT_EQ(SettingsDat_Read(), 1);
    EXPECT_EQ(gSettingsReservedC, 0) << "version 4 has no last word";
    EXPECT_EQ(GameSettings.reservedA, 9);
    EXPECT_EQ(GameSettings.reservedB, 8);
    EXPECT_EQ(gLanguageIndex, 2) << "-1 keeps the language chosen before";

    WriteSave("settings.dat", SettingsBytes({6, 0, 0, 800, 600, 0, 0, 99, 0, 0, 77}));
    EXPECT_EQ(SettingsDat_Read(), 1);
    EXPECT_EQ(gSettingsReservedC, 77);
    EXPECT_EQ(gLanguageIndex, 2) << "a language outside the slots is not taken";
    // The writer keeps the reserved words.
    EXPECT_EQ(SettingsDat_Write(), 1);
    EXPECT_EQ(Read("settings.dat").substr(40), Le32(77));
}

TEST_F(SaveFilesTest, ProgressSaveRoundTripsThroughOneFile) {
    uint8_t* block = SaveBlock_Data();
    for (uint32_t i = 0; i < kSaveBlockSize; i += 97) block[i] = uint8_t(i);
    block[kSaveSettingsIni] = 'S';
    gSaveDirty = 1;
    ASSERT_EQ(SaveGame_Write(), 1);
    EXPECT_EQ(gSaveDirty, 0);
    const std::string saved = Read(ProgressFileName());
    ASSERT_EQ(saved.size(), size_t(kSaveBlockSize));
    EXPECT_EQ(std::memcmp(saved.data(), block, kSaveBlockSize), 0);
    EXPECT_EQ(Read("Settings.ini"), std::string(reinterpret_cast<const char*>(block + kSaveSettingsIni), 6));

    // The engine's save-file calls read the same file.
    std::vector<uint8_t> viaEngine(kSaveBlockSize);
    SetSavePath("save.dat");
    ASSERT_EQ(ReadSaveFileOrBackup(viaEngine.data(), kSaveBlockSize), 1);
    EXPECT_EQ(std::memcmp(viaEngine.data(), block, kSaveBlockSize), 0);

    std::memset(block, 0, kSaveBlockSize);
    ASSERT_EQ(SaveGame_Read(), 1);
    EXPECT_EQ(std::memcmp(saved.data(), block, kSaveBlockSize), 0);
}

TEST_F(SaveFilesTest, ShortProgressFileLeavesTheBlockUnchanged) {
    WriteSave(ProgressFileName(), std::string(1000, 'x'));
    SaveBlock_Data()[5] = 42;
    EXPECT_EQ(SaveGame_Read(), 1);
    EXPECT_EQ(SaveBlock_Data()[5], 42);
    EXPECT_EQ(SaveBlock_Data()[0], 0);
    std::remove((SaveFolder() + ProgressFileName()).c_str());
    EXPECT_EQ(SaveGame_Read(), 0);
}

TEST_F(SaveFilesTest, InterruptedSaveKeepsThePreviousSave) {
    std::memset(SaveBlock_Data(), 'A', kSaveBlockSize);
    ASSERT_EQ(SaveGame_Write(), 1);
    // A child saves new progress and is stopped by a file-size limit half way through the write.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileSizeLimit limit(kSaveBlockSize / 2);
        std::memset(SaveBlock_Data(), 'B', kSaveBlockSize);
        _exit(SaveGame_Write() == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_TRUE(child_wait::WaitForChild(child, 120, &status)) << "the child's save did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must report its failure";
    const std::string saved = Read(ProgressFileName());
    ASSERT_EQ(saved.size(), size_t(kSaveBlockSize));
    EXPECT_EQ(saved, std::string(kSaveBlockSize, 'A'));
    // No temporary file is left behind.
    EXPECT_EQ(child_wait::RunShell("test -z \"$(ls '" + SaveFolder() + "' | grep tmp)\"", 60), 0);
}

// A copy refused because another one holds the save folder shares that copy's working folder: a
// crash of the refused copy leaves the running copy's log as it was.
TEST_F(SaveFilesTest, AClaimRefusedLeavesTheRunningCopysLogToIt) {
    std::filesystem::create_directories(SaveFolder());
    const pid_t running = StartLockHolder(SaveFolder(), kSaveFolderLockName);
    ASSERT_GT(running, 0);
    const std::string log = "vs 1.71.19 Cabinet\r\nthe running copy's lines\r\n";
    mDir.Write("Log.txt", log);
    CloseLogFile();
    SetLogStream(nullptr);
    EXPECT_EQ(child_wait::RunInChild(
                  [] {
                      InstallCrashHandlers();
                      InstallSignalCrashHandlers();
                      if (SaveDirectory_Claim()) _exit(3); // taken from the running copy
                      raise(SIGSEGV);
                  },
                  60, mDir.File("stderr.txt")),
              1);
    EXPECT_EQ(mDir.Read("Log.txt"), log);
    const std::string err = mDir.Read("stderr.txt");
    EXPECT_NE(err.find("Crash: SigsegvHandler()"), std::string::npos);
    // The refusal's line reads as a sentence, the folder as it is (it stood between bars), and
    // stands on a line of its own (it ran into the next message).
    const std::string line = "The save folder " + SaveFolder() + " is in use by process " + std::to_string(running);
    const size_t refused = err.find(line);
    EXPECT_TRUE(refused != std::string::npos && refused + line.size() < err.size() &&
                err[refused + line.size()] == '\n')
        << err;
    kill(running, SIGKILL);
    child_wait::WaitForChild(running, 60);
}

// A save folder removed while the game runs: the next save makes it again and holds it again;
// taken by another copy of the game meanwhile, nothing more is saved and the player is told which
// copy holds it. Before, settings and progress went unwritten from then on with no word.
TEST_F(SaveFilesTest, ASaveFolderRemovedWhileTheGameRunsIsMadeAgainOrThePlayerIsTold) {
    PlayerNotices_Reset();
    ASSERT_EQ(SaveDirectory_Claim(), 1);
    std::filesystem::remove_all(SaveFolder());
    SaveBlock_Data()[100] = 0x5A;
    ASSERT_EQ(SaveGame_Write(), 1);
    EXPECT_EQ(Read(ProgressFileName()).size(), size_t(kSaveBlockSize));
    EXPECT_EQ(std::stoi(Read(kSaveFolderLockName)), getpid()) << "the folder made again is not held";
    EXPECT_FALSE(PlayerNotice_Waiting());

    std::filesystem::remove_all(SaveFolder());
    std::filesystem::create_directories(SaveFolder());
    const pid_t other = StartLockHolder(SaveFolder(), kSaveFolderLockName);
    ASSERT_GT(other, 0);
    EXPECT_EQ(SaveGame_Write(), 0);
    EXPECT_FALSE(std::filesystem::exists(SaveFolder() + ProgressFileName()));
    std::string notice;
    ASSERT_TRUE(PlayerNotice_Take(&notice));
    EXPECT_NE(notice.find("another copy of the game (process " + std::to_string(other) + ") has taken it"),
              std::string::npos)
        << notice;
    EXPECT_FALSE(PlayerNotice_Waiting()) << "told twice";
    kill(other, SIGKILL);
    child_wait::WaitForChild(other, 60);
    Host_UnlockFolder();
    PlayerNotices_Reset();
}

} // namespace save_files_test
