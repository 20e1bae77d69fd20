// The machine restart and the NVRAM file of an emulated table: backup and reload through one
// file, refused files, failed writes, and the restart of operator mode.

#include "PlayFixture.h"

#include "engine/SaveFolder.h"
#include "platform/SaveFiles.h"
#include "support/ChildWait.h"

#include <sys/stat.h>

#include <cstdlib>

namespace cpb_table_nvram_test {

using namespace table_play;

class NvramTest : public SavingPlayTest {
protected:
    static std::string Nvram() { return std::string(reinterpret_cast<const char*>(WpcAddressSpace), 0x2000); }
};

TEST_F(NvramTest, BackupAndReloadUseOneFile) {
    std::memset(WpcAddressSpace, 0x5A, 0x2000);
    const std::string written = Nvram();
    ASSERT_EQ(mTable->SaveNvramBackup(), 1);
    EXPECT_EQ(mDir.Read(NvramFile().substr(mDir.Path().size() + 1)), written);
    std::memset(WpcAddressSpace, 0, 0x2000);
    ASSERT_EQ(mTable->LoadNvramFile(), 1);
    EXPECT_EQ(Nvram(), written);

    // With the save layer's backup flag the pair uses the "bac" file.
    gSaveBackupFlag = 1;
    std::memset(WpcAddressSpace, 0x33, 0x2000);
    ASSERT_EQ(mTable->SaveNvramBackup(), 1);
    struct stat info = {};
    EXPECT_EQ(stat(NvramFile("bac").c_str(), &info), 0);
    std::memset(WpcAddressSpace, 0, 0x2000);
    ASSERT_EQ(mTable->LoadNvramFile(), 1);
    EXPECT_EQ(Nvram(), std::string(0x2000, '\x33'));
    // The save layer's own file name is left as it was.
    EXPECT_STREQ(GetSaveLogicalName(), "");
}

TEST_F(NvramTest, ShortOrLongFilesLeaveTheNvramAsItWas) {
    ASSERT_EQ(SaveDirectory_Create(), 1);
    const std::string sizes[] = {std::string(100, 'x'), std::string(0x2001, 'y')};
    for (const std::string& bytes : sizes) {
        ASSERT_EQ(WriteFileReplacing(NvramFile().c_str(), bytes.data(), uint32_t(bytes.size())), 1);
        std::memset(WpcAddressSpace, 0x11, 0x2000);
        EXPECT_EQ(mTable->LoadNvramFile(), 0) << bytes.size();
        EXPECT_EQ(Nvram(), std::string(0x2000, '\x11')) << bytes.size();
    }
    EXPECT_NE(mTrace.Text().find("is not 8192 bytes long: not read"), std::string::npos) << mTrace.Text();
}

TEST_F(NvramTest, FailedWriteIsReported) {
    // The save folder cannot be made: a file stands where its parent folder would be.
    ASSERT_EQ(
        child_wait::RunShell("rm -rf '" + mDir.Path() + "/data' && touch '" + mDir.Path() + "/data'", 60), 0);
    EXPECT_EQ(mTable->SaveNvramBackup(), 0);
    EXPECT_NE(mTrace.Text().find("could not be written"), std::string::npos);
}

TEST_F(NvramTest, OperatorModeRestartBootsTheMachine) {
    // No NVRAM file yet: the factory image (none for this table) and a boot wait of 8 s.
    gOperatorMode = 1;
    gTableMenuStub.state = kMenuInGame;
    Emu_SetSwitch(22, 0);
    EXPECT_EQ(mTable->RestartMachine(0), 1);
    EXPECT_EQ(mTable->mRestartState, 1);
    int frames = 0;
    do {
        Frames(1);
        ++frames;
    } while (mTable->mRestartState != 0 && frames < 1000);
    EXPECT_EQ(frames, 8000 / 16 + 1);
    EXPECT_EQ(Emu_GetSwitch(22), 1) << "the coin door was closed";

    // While a coin-door screen shows, the coin-door switch is left alone.
    gTableMenuStub.state = 66;
    Emu_SetSwitch(22, 0);
    mTable->RestartMachine(1);
    Frames(2);
    EXPECT_EQ(mTable->mRestartState, 2);
    EXPECT_EQ(Emu_GetSwitch(22), 0);
}

TEST_F(NvramTest, RestartOutsideOperatorModeIsImmediate) {
    gOperatorMode = 0;
    mTable->mTrough.BallCount = 0;
    EXPECT_EQ(mTable->RestartMachine(1), 1);
    EXPECT_EQ(mTable->mRestartState, 0);
    EXPECT_EQ(mTable->mTrough.BallCount, 2) << "balls reset and trough filled";
    EXPECT_EQ(mTable->UpdateMachineRestart(), 0);
}

} // namespace cpb_table_nvram_test
