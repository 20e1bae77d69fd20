#pragma once

// Shared fixtures of the front-end tests: the GUI's recording platform, a recording set of the
// menus' platform services (console lines, sounds, clipping), and UI files packed with rezpack
// at the menus' screen resources, so that the menu manager opens real screens headless.

#include "engine/CResourceManager.h"
#include "engine/KeyedFile.h"
#include "engine/RezFixture.h"
#include "gui/GUIManager.h"
#include "gui/GuiTestSupport.h"
#include "menus/CMenuManager.h"
#include "menus/MenuLayers.h"
#include "menus/MenuPlatform.h"
#include "menus/TableCatalogue.h"
#include "menus/TableClassFactory.h"
#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/GUISelectionComponent.h"
#include "platform/FrameTiming.h"
#include "platform/ProgramEntry.h"
#include "platform/SaveFiles.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include <cstring>
#include <map>
#include <string>
#include <vector>

// A table's package (under the catalogue's file name) that holds its definition alone, item 1
// of its own package: all the catalogue asks of a table whose class needs nothing more.
inline bool PackBareTablePackage(const TempDir& dir, int id) {
    std::string file = std::string("PC11/") + GetTablePackageFile(id);
    std::replace(file.begin(), file.end(), '\\', '/');
    dir.Write("PC11/Resource/bare_definition.txt", "// a table definition\n");
    return PackArchive(dir, file,
                       "first " + std::to_string(GetTablePackageNumber(id)) +
                           "\npackage\n entry 1 0 -\n entry 1 0 bare_definition.txt\nend\n");
}

namespace menu_test {

// What the menus asked of the platform.
struct MenuRecorder {
    std::vector<std::string> console;
    std::vector<RSID> effects; // the effect voice's sounds
    std::vector<RSID> ambient;
    int stopAll = 0;
    int emptyFrames = 0;
    int scissors = 0, scissorClears = 0;
    int effectStarts = 1; // what the effect voice answers
    RSID effectPlaying = 0; // the sound the effect voice plays, as the mixer has it (0: none)
    int ambientPlaying = 0;
    AudioCallback effectDone = nullptr;

    // The console lines that name a screen, in order ("8007" for "ScreenRSID: 8007").
    std::vector<std::string> Screens() const {
        std::vector<std::string> out;
        for (const std::string& line : console)
            if (line.rfind("ScreenRSID: ", 0) == 0) out.push_back(line.substr(12, line.size() - 13));
        return out;
    }
};

inline MenuRecorder gMenuRec;

inline void InstallRecordingMenuPlatform() {
    gMenuRec = MenuRecorder{};
    MenuPlatform_SetHooks(nullptr);
    MenuPlatformHooks h{};
    h.setScissorRect = [](int32_t, int32_t, int32_t, int32_t) { ++gMenuRec.scissors; };
    h.clearScissorRect = [] { ++gMenuRec.scissorClears; };
    h.drawEmptyFrame = [] { ++gMenuRec.emptyFrames; };
    h.renderThirdScreen = [](int32_t) {};
    h.fadeWhite = [](const BitmapHeader*, float) {};
    h.resetSceneColours = [] {};
    h.printConsole = [](const char* text) { gMenuRec.console.emplace_back(text); };
    h.playAmbient = [](RSID rsid, int32_t, AudioCallback) {
        gMenuRec.ambient.push_back(rsid);
        return 1;
    };
    h.isAmbientPlaying = [] { return gMenuRec.ambientPlaying; };
    h.playMusic = [](RSID) { return 1; };
    h.isMusicPlaying = [] { return 0; };
    h.playEffectVoice = [](RSID rsid, int32_t, AudioCallback done) {
        gMenuRec.effects.push_back(rsid);
        gMenuRec.effectDone = done;
        gMenuRec.effectPlaying = gMenuRec.effectStarts ? rsid : 0;
        return gMenuRec.effectStarts;
    };
    h.effectVoiceSound = [] { return gMenuRec.effectPlaying; };
    h.stopAllSounds = [] { ++gMenuRec.stopAll; };
    h.pauseAllVoices = [] {};
    h.playSoundResource = [](RSID, uint32_t) { return 1; };
    h.effectsVolume = [] { return 50; };
    h.storedUserId = []() -> int64_t { return 0; };
    MenuPlatform_SetHooks(&h);
}

// A component screen's UI file: full screen, with the given elements.
inline std::string Screen(const std::string& name, const std::string& elements = "") {
    return "<GUIComponentScreen><mName>" + name + "</mName><mX>0</mX><mY>0</mY><mWidth>1920</mWidth>"
           "<mHeight>1080</mHeight>" + elements + "</GUIComponentScreen>";
}

inline std::string Button(const std::string& name, const std::string& extra = "") {
    return "<GUIButtonGeneric><mName>" + name + "</mName><mAlignX>LEFT</mAlignX><mX>100</mX><mY>100</mY>"
           "<mWidth>200</mWidth><mHeight>50</mHeight>" + extra + "</GUIButtonGeneric>";
}

inline std::string Label(const std::string& name, const std::string& text = "") {
    return "<GUITextLabel><mName>" + name + "</mName><mText>" + text + "</mText><mX>10</mX><mY>10</mY>"
           "<mWidth>400</mWidth><mHeight>40</mHeight></GUITextLabel>";
}

// The title: a splash screen of 100 ms whose skip button leaves the title.
inline std::string TitleScreen() {
    return "<GUISplashScreen><mTimeToShow>100</mTimeToShow><GUIOverlay><mWidth>1920</mWidth><mHeight>1080</mHeight>" +
           Button("SkipButton", "<mReleaseCallback>TitleScreenCB</mReleaseCallback>") +
           "</GUIOverlay></GUISplashScreen>";
}

// The menu manager over UI files packed at the screen resources 8000 to 8272 (each menu not
// given gets a screen named after its resource).
class MenuTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        mDir.Enter();
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
        ASSERT_EQ(InitResourceTables(), 1);
        WriteEnumTables(mDir);
        InstallRecordingMenuPlatform();
        CMenuManager::Shutdown();
        TableFactory_ClearClasses();
        GUIComponentFactory_Reset();
        std::memset(SaveBlock_Data(), 0, kSaveBlockSize);
        gCurrentTable = nullptr;
        gCurrentTableId = 0;
        gHighlightedTableId = 0; // a grid's highlight that no choice ended
        GUISelectionComponent::ForgetSnaps(); // nor a cursor a highlight of a test before put
        mGameSettings = GameSettings;         // (the screens' buttons change them: put back after)
        gGameMode = 0;
        gSkipWhatsNew = 1;
        gFrameTimeMs = 16;
        gControllerHighlightMode = 0;
        mScreens[8007] = TitleScreen();
        mScreens[kHudButtonsScreenRsid] = "<GUIHeadsUpDisplay><mName>CurrTableHUD</mName></GUIHeadsUpDisplay>";
    }

    void TearDown() override {
        GameSettings = mGameSettings;
        CMenuManager::Shutdown();
        GUIManager::Shutdown();
        delete gCurrentTable;
        gCurrentTable = nullptr;
        CResourceManager* rm = CResourceManager::Instance();
        while (!rm->Ranges().empty()) rm->UnloadResourceRange(rm->Ranges().front().first, rm->Ranges().front().last);
        while (!rm->Singles().empty()) {
            const size_t before = rm->Singles().size();
            rm->UnloadResource(rm->Singles().front().rsid);
            if (rm->Singles().size() == before) break;
        }
        for (const std::string& path : mOpened) rm->CloseRezFile(path.c_str());
        rm->SetCurrentGroup("Unnamed");
        FreeResourceTables();
        CPCHeapManager::GetInstance()->PopHeap();
        TableFactory_ClearClasses();
        GUIComponentFactory_Reset();
        MenuPlatform_SetHooks(nullptr);
        GuiTest::TearDown();
    }

    // Packs and opens an archive of the folder.
    void Open(const std::string& name, const std::string& manifest) {
        ASSERT_TRUE(PackArchive(mDir, name, manifest));
        const std::string path = mDir.File(name);
        ASSERT_NE(CResourceManager::Instance()->OpenRezFile(path.c_str()), nullptr);
        mOpened.push_back(path);
    }

    // The resources of the game's own archives that every table load reads (its table sounds, the
    // generic environment, the tables' high-score defaults), opened as the game opens its archives:
    // a table's load (and so the table check) runs.
    void OpenGameArchives() {
        if (mGameArchivesOpen) return;
        mGameArchivesOpen = true;
        mDir.Write("one", "1");
        Open("gen.rez", "first 150\nentry 1 0 one\npackage\n entry 1 0 one\n entry 1 0 one\nend\n"
                        "entry 1 0 one\nentry 1 0 one\n");
        Open("gen2.rez", "first 8505\nentry 1 0 one\nentry 1 0 one\n");
        Open("env.rez", "first 1500\nentry 1 0 one\nentry 1 0 one\npackage\n entry 1 0 one\nend\n"
                        "package\n entry 1 0 one\nend\n");
        mDir.Write("hs.txt", "Table = HighScoreTable:T11\nTableNum, 11, GC, 5000, AB, 4000, CDE, 3000, FGH, "
                             "2000, IJK, 1000\nTableEnd = HighScoreTable:T11\n");
        Open("hs.rez", "first 1601\nentry 1 0 hs.txt\n");
    }

    // Packs the UI files (mScreens, else a screen named "S<rsid>"), loads them as the start-up
    // group does, and makes the menu manager with its callbacks.
    CMenuManager* Start() {
        std::string manifest = "first 8000\n";
        for (int rsid = 8000; rsid <= 8272; ++rsid) {
            const std::string file = "ui" + std::to_string(rsid) + ".xml";
            auto it = mScreens.find(rsid);
            mDir.Write(file, it != mScreens.end() ? it->second : Screen("S" + std::to_string(rsid)));
            manifest += "entry 0 0 " + file + "\n";
        }
        Open("menus.rez", manifest);
        CResourceManager::Instance()->LoadResourceRange(8000, 8272, "GUIMenus");
        CMenuManager* menus = CMenuManager::Instance();
        MenuLayers_InstallGuiHooks();
        menus->RegisterMenuCallbacks();
        return menus;
    }

    // One pass of the application's GUI phase: the GUI manager, then the menu manager.
    void Step(int passes = 1) {
        for (int i = 0; i < passes; ++i) {
            GUIManager::Instance()->Update();
            CMenuManager::Instance()->Update();
        }
    }

    // Requests a menu and carries the change out.
    void Go(int menu) {
        CMenuManager::Instance()->SetNextState(menu);
        Step();
    }

    // From start-up to the main menu: the GUI manager's first change opens the title, whose end
    // leaves for the main menu.
    void ToMainMenu() {
        GUIManager::Instance()->SetNextState(1);
        Step(20);
    }

    void Press(const char* callback) { GUIManager::Instance()->FindPressCallback(callback).CallPress(); }

    std::vector<int> History() {
        CMenuManager* m = CMenuManager::Instance();
        return std::vector<int>(m->mHistory, m->mHistory + m->mHistoryCount);
    }

    TempDir mDir;
    GameSettingsBlock mGameSettings{};
    std::map<int, std::string> mScreens;
    std::vector<std::string> mOpened;
    bool mGameArchivesOpen = false;
};

} // namespace menu_test
