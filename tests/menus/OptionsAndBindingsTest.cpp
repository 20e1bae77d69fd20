// The key bindings (capture, conflicts with the keyboard layer, reset) and the options' commit,
// which writes the save data that a restart reads back.

#include "MenuTestSupport.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/SaveFolder.h"
#include "platform/PlayerNotices.h"
#include "platform/SaveFiles.h"
#include "host/Store.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/KeyBindings.h"
#include "menus/screens/OptionsMenu.h"
#include "table/CPBSaveData.h"

#include <cstdlib>
#include <filesystem>
#include <set>

namespace options_and_bindings_test {

using namespace menu_test;

// Stands in for the keyboard: the virtual key codes a test holds down. A capture reads it during a
// step, so keys are set first and take effect at the next Step.
std::set<int> gHeldKeys;
uint16_t gHeldButtons = 0;

// The capture asks for one code at a time. When several keys are held, the order of its questions
// decides which one wins, not the order of the set.
int HeldKey(int vk) {
    return gHeldKeys.count(vk) ? 1 : 0;
}
uint16_t HeldButtons() {
    return gHeldButtons;
}

// Rows are numbered from 1, so row 1 is entry 0 here and RowText subtracts one.
const char* const kRowLabels[20] = {
    "CustomLeftFlipper", "CustomRightFlipper", "CustomSecondaryLeftFlipper", "CustomSecondaryRightFlipper",
    "CustomPlunger",     "CustomPlungerButton", "CustomNudgeLeft",           "CustomNudgeRight",
    "CustomNudgeUp",     "CustomNudgeDown",     "CustomCameraNumber",        "CustomCameraType",
    "CustomHUDToggle",   "CustomPause",         "CustomMenuBack",            "CustomMenuSelect",
    "CustomMenuLeft",    "CustomMenuRight",     "CustomMenuUp",              "CustomMenuDown"};

// Replaces the real key and button readers with the held sets above, so that a test plays a
// capture by selecting a row, holding something and stepping.
class BindingsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            const char* value = std::getenv(kEnvNames[i]);
            mSavedEnv[i] = value ? value : "";
            mHadEnv[i] = value != nullptr;
        }
        setenv("HOME", mDir.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", mDir.File("config").c_str(), 1);
        Registry_CloseAppKey();
        ASSERT_EQ(Registry_OpenAppKey(), 1);
        gHeldKeys.clear();
        gHeldButtons = 0;
        KeyBinding_SetReaders(HeldKey, HeldButtons);
        gOptionsChangedFlag = gTableOptionsChangedFlag = gGraphicsChangedFlag = 0;
        GenericOverlay_Reset();
        std::string labels;
        for (const char* name : kRowLabels) labels += Label(name);
        mScreens[kMenuScreenRsids[MENU_TYPE_KEY_BINDINGS]] = Screen("KeyBindings", labels);
        mScreens[kMenuScreenRsids[MENU_TYPE_GENERIC_OVERLAY]] =
            Screen("GenericOverlay", Label("TitleText") + Label("MainText") + Button("ContinueButton") +
                                         Button("BackButton"));
        // The tests compare against default keys, so the bindings are put back to them before each
        // test.
        CPBSaveData::ResetBindings();
    }
    void TearDown() override {
        KeyBinding_SetReaders(nullptr, nullptr);
        GenericOverlay_Reset();
        Store_Shutdown();
        Registry_CloseAppKey();
        for (int i = 0; i < 2; ++i) {
            if (mHadEnv[i])
                setenv(kEnvNames[i], mSavedEnv[i].c_str(), 1);
            else
                unsetenv(kEnvNames[i]);
        }
        MenuTest::TearDown();
    }
    static constexpr const char* kEnvNames[2] = {"HOME", "XDG_CONFIG_HOME"};
    std::string mSavedEnv[2];
    bool mHadEnv[2] = {};
    // The options, then the key bindings of the device.
    void OpenBindings(int device) {
        Start();
        ToMainMenu();
        Go(MENU_TYPE_OPTIONS);
        // Device 0 is the pad and device 1 the keyboard. The test enters by the menu's own
        // callback because that is what chooses the device to edit.
        Press(device == 0 ? "ControllerMenuCB" : "KeyboardMouseMenuCB");
        Step();
        ASSERT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_KEY_BINDINGS);
    }
    const char* RowText(int row) {
        return GUIManager::Instance()->FindControl(kGUITextLabel, kRowLabels[row - 1])->GetText();
    }
    // The select callback takes its row from the global, so the row has to be written before the
    // press.
    void SelectRow(int row) {
        gSelectedBindingRow = row;
        Press("CCSelectCB");
    }
};

TEST_F(BindingsTest, TheKeyboardCaptureTakesTheFirstHeldKeyInPollingOrder) {
    OpenBindings(1);
    EXPECT_STREQ(RowText(1), "Left Flipper:  Left Shift or Left Mouse");
    EXPECT_STREQ(RowText(14), "Pause:  Escape");

    SelectRow(11);
    EXPECT_EQ(CMenuManager::Instance()->mKeyCaptureActive, 1);
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mKeyCaptureActive, 1) << "nothing held: the capture goes on";

    // Another row selected during the capture is ignored.
    SelectRow(12);
    // SelectRow has also overwritten the selected row, so it is set back to the row whose capture
    // is running.
    gSelectedBindingRow = 11;
    gHeldKeys = {0x4B /* K */, 0xA1 /* right shift */};
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mKeyCaptureActive, 0);
    // Right shift wins over K although K has the smaller code, 0x4B against 0xA1, so the polling
    // order is not the numeric one. The stored value is 0x2000000 plus 0xA1.
    EXPECT_EQ(CPBSaveData::Image()->keyBindings[kActionCamera], 0x20000A1u) << "the key the table steps the camera with";
    EXPECT_STREQ(RowText(11), "Change Camera Number:  Right Shift");
    EXPECT_EQ(gTableOptionsChangedFlag, 1);
    EXPECT_EQ(CPBSaveData::Image()->keyBindings[kActionCameraLock], 0x2000056u) << "the ignored row, the camera lock, kept its key";
}

TEST_F(BindingsTest, ACaptureWithoutAKeyEndsAfterTenSeconds) {
    OpenBindings(1);
    SelectRow(3);
    // At 4000 ms a frame, two steps make 8 seconds and stay under the limit of ten; the third
    // makes 12 and ends the capture with the old key kept.
    gFrameTimeMs = 4000;
    Step(2);
    EXPECT_EQ(CMenuManager::Instance()->mKeyCaptureActive, 1);
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mKeyCaptureActive, 0);
    EXPECT_EQ(CMenuManager::Instance()->mKeyCaptureTimeout, 0);
    EXPECT_EQ(CPBSaveData::Image()->keyBindings[2], 0x20000A2u);
}

TEST_F(BindingsTest, AStickOnANudgeRowBindsAllFourNudgesAndAButtonOnlyItsRow) {
    OpenBindings(0);
    uint32_t* pad = CPBSaveData::Image()->padBindings;
    SelectRow(9);
    gHeldButtons = 0x8000; // right stick
    Step();
    // A pad binding is 0x1000000 plus the button's bit, so 0x8000 is stored as 0x1008000. Slots 9
    // to 12 are the four nudges.
    for (int slot = 9; slot <= 12; ++slot) EXPECT_EQ(pad[slot], 0x1008000u) << slot;
    EXPECT_STREQ(RowText(7), "Nudge Left:  Right Joystick");

    // The stick is let go for a step, or the next capture would still find it held.
    gHeldButtons = 0;
    Step();
    SelectRow(9);
    gHeldButtons = 0x2000; // d-pad up
    Step();
    // The row number is not the slot: row 9, nudge up, is kept in slot 11. Slot 10 still holds the
    // stick, so a plain button left the other nudges alone.
    EXPECT_EQ(pad[11], 0x1002000u);
    EXPECT_EQ(pad[10], 0x1008000u);
}

TEST_F(BindingsTest, AKeyTheKeyboardLayerCannotNameIsRefusedWithAMessage) {
    OpenBindings(1);
    SelectRow(1);
    // Hands the code over directly, past the polling, to test the refusal by itself. The message
    // opens at the next step.
    KeyBinding_AssignCode(0xE9); // a key of no name on this keyboard layer
    EXPECT_EQ(CPBSaveData::Image()->keyBindings[0], 0x20000A0u) << "the action keeps its key";
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_GENERIC_OVERLAY);
    EXPECT_NE(std::string(gGenericOverlay.mainText).find("cannot be bound"), std::string::npos);
    Press("GenericOverlayContinueCB");
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_KEY_BINDINGS);
}

TEST_F(BindingsTest, ResetRestoresOnlyTheEditedDevicesDefaults) {
    OpenBindings(0);
    PBSaveImage* image = CPBSaveData::Image();
    // Both devices get a value that is not their default, so the test can see which one the reset
    // touched. The reset runs from a confirmation menu, not from the first press.
    image->padBindings[0] = 0x1000001;
    image->keyBindings[0] = 0x2000041;
    Press("CCResetControlsCB");
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_CUSTOM_CONTROLS);
    Press("CCResetConfirmCB");
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_KEY_BINDINGS);
    EXPECT_EQ(image->padBindings[0], 0x1000040u);
    EXPECT_EQ(image->keyBindings[0], 0x2000041u);
    EXPECT_STREQ(RowText(1), "Left Flipper:  LT");
}

TEST_F(BindingsTest, BindingsAndOptionsSurviveARestartOnlyWhenCommitted) {
    // Leaving a settings screen untouched writes nothing.
    Start();
    ToMainMenu();
    Go(MENU_TYPE_OPTIONS);
    Go(MENU_TYPE_SETTINGS);
    Press("OMBackButtonCB");
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_OPTIONS);
    // A read that finds no file returns 0, which shows that leaving with the change flags clear
    // did not write one.
    EXPECT_EQ(SaveGame_Read(), 0) << "no save file yet";

    Press("KeyboardMouseMenuCB");
    Step();
    SelectRow(14);
    gHeldKeys = {0x50}; // P
    Step();
    Press("BackFromControlsMenu");
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_OPTIONS);

    // A restart: the block is read back from the save file.
    std::memset(SaveBlock_Data(), 0, kSaveBlockSize);
    ASSERT_EQ(SaveGame_Read(), 1);
    EXPECT_EQ(CPBSaveData::Image()->keyBindings[13], 0x2000050u);

    // A display change: the commit writes the block and asks for the restart notice once.
    CPBSaveData::Image()->keyBindings[13] = 0x2000051;
    // The flag is raised by hand in place of a display option's press. The binding above was
    // written straight into the image without a flag, so this one alone has to cause the commit.
    gGraphicsChangedFlag = 1;
    Go(MENU_TYPE_SETTINGS);
    Press("OMBackButtonCB");
    EXPECT_EQ(gGraphicsChangedFlag, 0);
    EXPECT_EQ(gTableOptionsChangedFlag, 0);
    EXPECT_EQ(CMenuManager::Instance()->mDisplayNoticeRequest, 1);
    std::memset(SaveBlock_Data(), 0, kSaveBlockSize);
    ASSERT_EQ(SaveGame_Read(), 1);
    EXPECT_EQ(CPBSaveData::Image()->keyBindings[13], 0x2000051u);
}

// While the save backup mode is on the options go to the "bac" file: a write that fails is logged
// and told to the player, and the changes stay owed until a later way out writes them.
TEST_F(BindingsTest, AnOptionsBackupThatCannotBeWrittenIsReportedAndStaysOwed) {
    Start();
    ToMainMenu();
    // The save folder has to exist before its file's place can be taken by a folder.
    ASSERT_EQ(SaveDirectory_Create(), 1);
    char path[1024], mapped[1024];
    GetSaveGamePath(path, int(sizeof path));
    SetPathExtension(path, "bac");
    // The log names the unmapped path, while the file system calls here need the host's path, so
    // both are kept.
    ASSERT_EQ(FileIO_MapPath(path, mapped, sizeof mapped), 1);
    // A folder where the file goes: it cannot be replaced.
    std::filesystem::create_directories(mapped);
    ASSERT_EQ(OpenLogFile(mDir.File("Log.txt").c_str()), 1);
    PlayerNotices_Reset();
    gSaveBackupFlag = 1;
    Go(MENU_TYPE_OPTIONS);
    Go(MENU_TYPE_SETTINGS);
    gOptionsChangedFlag = 1; // an option changed on the screen
    Press("OMBackButtonCB");
    Step();
    gSaveBackupFlag = 0;
    // The log is closed before it is read, so that its text is complete on disk.
    CloseLogFile();
    // The failed write does not hold the player on the screen; the menu goes back as usual, and
    // the flags carry the debt.
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_OPTIONS);
    EXPECT_EQ(gOptionsChangedFlag, 1) << "the failed save is not taken for done";
    EXPECT_EQ(gSaveDirty, 1) << "the program's end writes it at the latest";
    EXPECT_NE(mDir.Read("Log.txt").find(std::string("Saving to |") + path + "| failed: Is a directory"),
              std::string::npos)
        << mDir.Read("Log.txt");
    std::string notice;
    ASSERT_TRUE(PlayerNotice_Take(&notice));
    EXPECT_NE(notice.find("Your progress could not be saved in"), std::string::npos) << notice;

    // The folder gone, the next way out writes the backup.
    std::filesystem::remove(mapped);
    gSaveBackupFlag = 1;
    Go(MENU_TYPE_SETTINGS);
    gOptionsChangedFlag = 1;
    Press("OMBackButtonCB");
    Step();
    gSaveBackupFlag = 0;
    EXPECT_EQ(gOptionsChangedFlag, 0);
    // Asking for a regular file tells the written backup from the folder that stood in its place.
    EXPECT_TRUE(std::filesystem::is_regular_file(mapped));
    // Notices and the dirty flag are globals, so they are cleared to keep this test's failure out
    // of the next one.
    PlayerNotices_Reset();
    gSaveDirty = 0;
}

} // namespace options_and_bindings_test
