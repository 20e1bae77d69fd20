#pragma once

// Fixtures shared by the tests of the front end's screens: a table class that records what the
// menus ask of it, picture packages made with rezpack, and the recording services of the menus.

#include "MenuTestSupport.h"

#include "gui/GUIButtonBase.h"
#include "gui/GUIControllerInterface.h"
#include "platform/SGUIEvent.h"
#include "gui/GuiPlatformServices.h"
#include "platform/KeyboardMouse.h"

#include "engine/SaveFolder.h"
#include "menus/MenuSave.h"
#include "menus/MenuServices.h"
#include "menus/TableCatalogue.h"
#include "menus/TableClassFactory.h"
#include "menus/screens/ScreenSupport.h"
#include "menus/screens/TableMenuFamily.h"
#include "support/EnvironmentScope.h"
#include "table/HighScores.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace screen_test {

// A table that records the game starts with their player count and answers the menus' questions.
class PlayTable : public CPBTable {
public:
    explicit PlayTable(int id) : CPBTable(id) {}
    int StartNewGame(int start) override {
        starts.push_back(gNumPlayers);
        return start;
    }
    int UpdateMachineRestart() override { return restarting; }
    int UpdateBallVisuals(int texture) override {
        ballTexture = texture;
        return 1;
    }
    int Disable() override {
        ++disables;
        return 1;
    }
    int Enable() override {
        ++enables;
        return 1;
    }
    std::vector<int> starts;
    int restarting = 0;
    int ballTexture = -1;
    int disables = 0, enables = 0;
};

// What the screens asked of the services.
struct ServiceRecorder {
    std::vector<std::string> opened;
    int tournamentMode = 0;
    int headToHeadState = 0, headToHeadMode = 0;
    int32_t timeLimit = 0;
    int cameraStops = 0, cameraResumes = 0;
    int windowMoves = 0;
    int32_t windows[12] = {};
};
inline ServiceRecorder gServices;

inline void InstallRecordingServices() {
    gServices = ServiceRecorder{};
    MenuServices_SetHooks(nullptr);
    MenuServiceHooks h{};
    h.tournamentMode = [] { return gServices.tournamentMode; };
    h.headToHeadState = [] { return gServices.headToHeadState; };
    h.headToHeadMatchMode = [] { return gServices.headToHeadMode; };
    h.headToHeadTimeLimit = []() -> int32_t { return gServices.timeLimit; };
    h.headToHeadSetTimeLimit = [](int32_t ms) { gServices.timeLimit = ms; };
    h.deactivatePlayCamera = [](CPBTable*) {
        ++gServices.cameraStops;
        return 1;
    };
    h.activatePlayCamera = [](CPBTable*) { ++gServices.cameraResumes; };
    h.moveGameWindows = [](const int32_t r[12]) {
        ++gServices.windowMoves;
        for (int i = 0; i < 12; ++i) gServices.windows[i] = r[i];
        return 1;
    };
    h.openExternal = [](const char* target) {
        gServices.opened.emplace_back(target);
        return 1;
    };
    MenuServices_SetHooks(&h);
}

// The manifest lines of a package of count pictures (8 x 8 each).
inline std::string PicturePackage(TempDir& dir, int count) {
    dir.Write("pic.bmp", BitmapBytes(8, 8));
    std::string manifest = "package\n";
    for (int i = 0; i < count; ++i) manifest += " entry 141 0 pic.bmp\n";
    return manifest + "end\n";
}

// The base of the screens' tests: the menu manager with recording services.
class ScreenTest : public menu_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        InstallRecordingServices();
        gNumPlayers = 1;
        gGameRunning = 0;
        // The progress record is saved inside the test's folder.
        setenv("HOME", mDir.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", mDir.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", mDir.File("data").c_str(), 1);
        Registry_CloseAppKey();
        Registry_OpenAppKey();
        Save_BindHighScores(); // as the program does when it makes the menus
    }
    void TearDown() override {
        HighScores_BindStore(nullptr, nullptr);
        Registry_CloseAppKey();
        MenuServices_SetHooks(nullptr);
        MenuTest::TearDown();
    }

    // The progress record as saved in the save folder (empty when never written).
    std::string SavedProgress() {
        char name[600];
        HexEncodeName("save.dat", name);
        FILE* f = std::fopen((mDir.Path() + "/data/Silverdrome/" + name + ".dat").c_str(), "rb");
        if (!f) return "";
        std::string bytes;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
        return bytes;
    }

    // Makes a table playable: its class is built and its package is there.
    void Offer(int id) {
        TableFactory_RegisterClass(GetTableClassName(id), [](int t) -> CPBTable* { return new PlayTable(t); });
        OpenGameArchives(); // the check loads it
        ASSERT_TRUE(PackBareTablePackage(mDir, id));
    }
    PlayTable* LoadTable(int id) {
        auto* table = new PlayTable(id);
        gCurrentTable = table;
        gCurrentTableId = id;
        return table;
    }
    // A control of the screen on show (the current screen first).
    GUIControlBase* Named(const char* name) { return FindOnScreen(0, name); }
    std::string TextOf(const char* name) {
        GUIControlBase* c = Named(name);
        const char* t = c ? c->GetText() : nullptr;
        return t ? t : "<none>";
    }
    bool Shown(const char* name) {
        GUIControlBase* c = Named(name);
        return c && c->mVisible;
    }
    int Current() { return CMenuManager::Instance()->mCurrentState; }
    int Next() { return CMenuManager::Instance()->mNextState; }

    EnvironmentScope mEnvironment{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}; // set by SetUp
};

// A file of the demo data as the build leaves it.
inline std::string DemoFile(const std::string& relative) {
    std::ifstream in(std::string(PB_BINARY_DIR) + "/data/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The menus over the UI files of the demo data, as the build packs them.
class DemoScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        WriteEnumTables(mDir, DemoFile("PC11/Resource/Tables/GUI2_Vantor_Enums.csv"), "", "",
                        DemoFile("PC11/Resource/Tables/Font_UTF8_Enums.csv"));
        const std::string archive = std::string(PB_BINARY_DIR) + "/data/PC11/Resource/GUI2MenuDefinesVantor2.rez";
        ASSERT_NE(CResourceManager::Instance()->OpenRezFile(archive.c_str()), nullptr)
            << "build the demo data first (target demo_data)";
        mOpened.push_back(archive);
        CResourceManager::Instance()->LoadResourceRange(8000, 8272, "GUIMenus");
        MenuLayers_InstallGuiHooks();
        // The demo screens name their keys as the program reads them (XBOX360_A is Enter's A).
        GuiPlatformHooks names{};
        names.padButtonParseName = [](char* name, uint16_t* mask) { PadButton_ParseName(name, mask); };
        GuiPlatform_SetHooks(&names);
        CMenuManager::Instance()->RegisterMenuCallbacks();
        menu_test::gMenuRec.effectStarts = 0; // no play-table sound to wait for
        EnterName_Reset();
    }
    void TearDown() override {
        MenuLayers_RemoveTableLinks();
        EnterName_Reset();
        ScreenTest::TearDown();
    }

    // From the main menu to the table menu of a table of ours (the play-table sound takes a pass).
    PlayTable* OpenTableMenu(int id) {
        Go(MENU_TYPE_MAIN_MENU);
        PlayTable* table = LoadTable(id);
        Go(MENU_TYPE_TABLE_MENU);
        Step();
        return table;
    }

    // Presses and releases a button of the screen on show, then runs one pass.
    void Click(const char* name) {
        auto* button = dynamic_cast<GUIButtonBase*>(Named(name));
        ASSERT_NE(button, nullptr) << name << " on menu " << Current();
        button->ReleaseNow();
        Step();
    }
};

// The keys a player presses, as the input hub hands them to the screen on show: a press, then its
// release one pass later.
inline void PressKey(uint32_t button) {
    for (int phase = 0; phase < 2; ++phase) {
        SGUIEvent e{};
        (phase == 0 ? e.mButtonsPressed : e.mButtonsReleased) = button;
        e.mButtonsHeld = phase == 0 ? button : 0;
        GUIManager::Instance()->QueueEvent(&e);
        GUIManager::Instance()->Update();
        CMenuManager::Instance()->Update();
    }
}

// The focused button of a controller menu of the screen on show, or null.
inline GUIControlBase* Focused(const char* menu) {
    auto* ui = dynamic_cast<GUIControllerInterface*>(GUIManager::Instance()->FindControlByName(menu));
    return ui ? ui->mSelected : nullptr;
}

inline std::string NameOf(GUIControlBase* c) {
    return c ? c->mName : "<none>";
}

} // namespace screen_test
