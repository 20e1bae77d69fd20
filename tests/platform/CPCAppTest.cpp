/*
 * Checks what the application works out around its start: screen class and layout, default view,
 * state changes, the content version, startup groups, text sizes, resets and head-tracking bars.
 * Most results land in globals, so a test calls one function and then reads them. Those globals
 * and the singletons behind them outlive a test, and several tests end by putting back what they
 * changed. The content version test also needs a private home folder, a heap and the resource
 * tables, set up in that order and taken down again at the end.
 */
#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/ResourceArchive.h"
#include "engine/RezFixture.h"
#include "host/Registry.h"
#include "engine/SaveFolder.h"
#include "platform/CPCApp.h"
#include "platform/CPCFactory.h"
#include "platform/FrameTiming.h"
#include "platform/GameLayers.h"
#include "platform/KeyValueFile.h"
#include "platform/LumenorRenderer.h"
#include "platform/ProgramEntry.h"
#include "platform/RenderFrame.h"
#include "platform/SaveFiles.h"
#include "platform/StartupGroups.h"
#include "support/EnvironmentScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace cpc_app_test {

// The shorter side decides the class whichever way the screen is turned: 1080 gives 2, 720 gives 1
// and 600 gives 0. Portrait means higher than wide, and both landscape flags are its opposite.
TEST(CPCAppTest, DisplayClassFollowsTheShorterSide) {
    const struct {
        int w, h, cls, portrait;
    } cases[] = {{1920, 1080, 2, 0}, {1080, 1920, 2, 1}, {1280, 720, 1, 0}, {1024, 600, 0, 0}};
    for (const auto& c : cases) {
        App_SetDisplayClass(c.w, c.h);
        EXPECT_EQ(gDisplayClass, c.cls) << c.w << "x" << c.h;
        EXPECT_EQ(gPortrait, c.portrait) << c.w << "x" << c.h;
        EXPECT_EQ(gLandscapeLayout, 1 - c.portrait);
        EXPECT_EQ(gLandscapeMenus, 1 - c.portrait);
    }
}

// The shape is judged by the longer side over the shorter: 1920 / 1080 = 1.78 is wide, 1024 / 768
// = 1.33 is not. In these rows the layout is 2, plus 10 when wide, plus 1 when upright, so
// 1080x1920 gives 2 + 10 + 1 = 13.
TEST(CPCAppTest, HudLayoutFollowsTheTargetShape) {
    const struct {
        int w, h, wide, layout;
    } cases[] = {{1920, 1080, 1, 12}, {1024, 768, 0, 2}, {1080, 1920, 1, 13}, {768, 1024, 0, 3}};
    for (const auto& c : cases) {
        App_SetHudLayout(c.w, c.h);
        EXPECT_EQ(gWideScreen, c.wide) << c.w << "x" << c.h;
        EXPECT_EQ(gHudLayout, c.layout) << c.w << "x" << c.h;
    }
}

TEST(CPCAppTest, DefaultViewOfTheScreen) {
    // For 1920x1080 scaleB is 0.5625 * 1.3333 = 0.75, so both extents come to 1440: 1920 * 0.75
    // and 1080 * 1.3333. The call also sets gWideScreen as a side effect.
    const DefaultViewSetup v = App_DefaultView(1920, 1080);
    EXPECT_EQ(gWideScreen, 1);
    EXPECT_FLOAT_EQ(v.scaleA, 1.3333334f);
    EXPECT_FLOAT_EQ(v.scaleB, 0.5625f * 1.3333334f);
    EXPECT_FLOAT_EQ(v.extentX, 1920 * v.scaleB);
    EXPECT_FLOAT_EQ(v.extentY, 1080 * v.scaleA);
    EXPECT_EQ(v.farPlane, 50000.0f);
    const DefaultViewSetup p = App_DefaultView(768, 1024);
    EXPECT_EQ(gWideScreen, 0);
    EXPECT_FLOAT_EQ(p.scaleB, 1.3333334f);
}

TEST(CPCAppTest, ApplicationObjectAndItsStates) {
    CPCApp* app = new CPCApp();
    EXPECT_STREQ(app->GetClassName(), "IGameApp");
    EXPECT_EQ(app->GetClassId(), 36);
    EXPECT_EQ(app->mCurrentState, -1);
    EXPECT_EQ(app->mNextState, 0);
    EXPECT_EQ(gDebugTextStyle, 76);
    EXPECT_EQ(app->Reserved12(), 0);
    // Replaces the waiting state 0 before any update ran, so the machine goes from -1 straight to
    // 1 and state 0 is never entered.
    app->SetNextState(1);
    // The qualified name bypasses virtual dispatch: the base class's state change runs, not an
    // override in the application.
    EXPECT_EQ(app->IFiniteStateMachine::Update(), 1);
    EXPECT_EQ(app->mCurrentState, 1);
    EXPECT_EQ(app->mPreviousState, -1);
    app->mHeapManager->PopHeap();
    // The services the application made go with it (the leak checker sees one left behind).
    app->mFactory = new CPCFactory();
    delete app;
}

TEST(CPCAppTest, ContentVersionIsComparedWithTheLastOneSeen) {
    TempDir dir;
    dir.Enter();
    EnvironmentScope environment({"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"});
    setenv("HOME", dir.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
    // Closes a key that an earlier test may have left open, so that the next open happens under
    // the temporary home.
    Registry_CloseAppKey();
    ASSERT_EQ(Registry_OpenAppKey(), 1);
    KeyValueFile_SetDirectoryFn(GetSaveDirectory);
    // The player's data as a start reads it from the new save folder: none.
    LumenorRenderer::Instance()->PlayerStore().Load();
    ASSERT_TRUE(CPCHeapManager::GetInstance()->PushHeap(kHeapResource));
    ASSERT_EQ(InitResourceTables(), 1);
    // Builds an archive whose single entry has the resource number 8609 and the version as its
    // text, then opens it. The path is the same each time, so the previous archive is closed
    // before the next pack.
    auto pack = [&](const char* version) {
        dir.Write("v.txt", version);
        ASSERT_TRUE(PackArchive(dir, "v.rez", "first 8609\nentry 0 0 v.txt\n"));
        ASSERT_NE(CResourceManager::Instance()->OpenRezFile(dir.File("v.rez").c_str()), nullptr);
    };
    SaveDirectory_Create();
    pack("5");
    EXPECT_EQ(App_CheckContentVersion(), 1);
    EXPECT_EQ(gNewContentAvailable, 1) << "no version seen before";
    // The check stores the version it saw under "update", and the next call compares with that.
    // This is why the second call with 5 finds nothing new and 7 does.
    EXPECT_EQ(PlayerData_GetValue("update"), 5);
    EXPECT_EQ(App_CheckContentVersion(), 1);
    EXPECT_EQ(gNewContentAvailable, 0) << "the same version again";
    CResourceManager::Instance()->CloseRezFile(dir.File("v.rez").c_str());
    pack("7");
    EXPECT_EQ(App_CheckContentVersion(), 1);
    EXPECT_EQ(gNewContentAvailable, 1);
    CResourceManager::Instance()->CloseRezFile(dir.File("v.rez").c_str());
    pack("none");
    EXPECT_EQ(App_CheckContentVersion(), 0) << "no number";
    CResourceManager::Instance()->CloseRezFile(dir.File("v.rez").c_str());
    // Undone in reverse order: the tables go before the heap that was pushed for them.
    FreeResourceTables();
    CPCHeapManager::GetInstance()->PopHeap();
    Registry_CloseAppKey();
    KeyValueFile_SetDirectoryFn(nullptr);
    // The store belongs to a singleton, so its entries would stay visible to later tests.
    LumenorRenderer::Instance()->PlayerStore().Entries().clear();
}

TEST(StartupGroupsTest, GroupsAndTextStyles) {
    ASSERT_EQ(kStartupGroupCount, 6);
    EXPECT_STREQ(kStartupGroups[3].name, "Unnamed");
    EXPECT_EQ(kStartupGroups[3].first, -1);
    // This group is a single resource, and it lies inside the range 8420 to 8439 of the next
    // group; the ranges may overlap.
    EXPECT_EQ(kStartupGroups[4].first, 8435);
    EXPECT_EQ(kStartupGroups[4].last, 8435);
    EXPECT_EQ(kStartupGroups[5].first, 8420);
    EXPECT_EQ(kStartupGroups[5].last, 8439);

    // Gives the size a style has on the current screen: a fixed size as it stands, another one
    // times the scale. An unknown id answers -1, which no expected size equals.
    auto size = [](int id) {
        for (const TextStyleDef& d : kTextStyleDefs)
            if (d.id == id) return d.fixedSize ? d.size : d.size * TextStyleScale();
        return -1.0f;
    };
    gScreenSize[0] = 1920, gScreenSize[1] = 1080;
    EXPECT_FLOAT_EQ(size(82), 48.0f);
    EXPECT_FLOAT_EQ(size(77), 16.8f);
    EXPECT_FLOAT_EQ(size(76), 35.0f);
    EXPECT_EQ(size(83), -1.0f) << "there is no style 83";
    // The scale follows gScreenSize at the time of the call: style 82 shrinks from 48 to 48 * 720
    // / 1080 = 32.
    gScreenSize[0] = 1280, gScreenSize[1] = 720;
    EXPECT_FLOAT_EQ(size(82), 32.0f);
    gScreenSize[0] = gScreenSize[1] = 0;
}

TEST(StartupGroupsTest, ResetsOfTheGameState) {
    // Counts the calls of the two resets and marks the save block with 0x5A, so the last check
    // shows that the block handed to SaveReset is the one SaveBlock_Data returns.
    struct Layers : IGameLayers {
        int options = 0, state = 0;
        void ResetGameOptionVariables() override { ++options; }
        void ResetAppStateVariables() override { ++state; }
        void SaveReset(uint8_t* block) override { block[0] = 0x5A; }
    } layers;
    GameLayers_Set(&layers);
    gShowFps = 1;
    EXPECT_EQ(ResetGameOptions(), 0);
    EXPECT_EQ(gShowFps, 0);
    EXPECT_EQ(layers.options, 1);
    // "fps" on the command line shows the frame rate although the reset cleared it.
    ReadCommandLine("fps");
    EXPECT_EQ(gShowFps, 1);
    EXPECT_EQ(ResetAppState(), 1);
    EXPECT_EQ(layers.state, 1);
    EXPECT_EQ(SaveBlock_Data()[0], 0x5A);
    // The object is local, so the global pointer to it must be gone before the test returns.
    GameLayers_Set(nullptr);
    gShowFps = 0;
}

TEST(RenderFrameTest, HeadTrackingBarsScaleWithTheTarget) {
    RenderFrame_ResetState();
    float bars[3][4];
    EXPECT_EQ(HeadTrackBars(1080, 1920, bars), 0) << "a table without a record draws no bars";
    gHeadTrackSideBar = 54.0f;
    // A bar is x, y, width, height. The side bars come first, the right one starting at 1080 - 54
    // = 1026 and reaching 2 beyond the target's height; a top bar across the full width is added
    // as the third when it has a size.
    ASSERT_EQ(HeadTrackBars(1080, 1920, bars), 2);
    EXPECT_FLOAT_EQ(bars[0][2], 54.0f);
    EXPECT_FLOAT_EQ(bars[1][0], 1080.0f - 54.0f);
    EXPECT_FLOAT_EQ(bars[1][3], 1922.0f);
    // Bar sizes are meant for a 1080x1920 target, so one twice as large doubles them: 54 * 2160 /
    // 1080 = 108.
    ASSERT_EQ(HeadTrackBars(2160, 3840, bars), 2);
    EXPECT_FLOAT_EQ(bars[0][2], 108.0f);
    gHeadTrackTopBar = 96.0f;
    ASSERT_EQ(HeadTrackBars(1080, 1920, bars), 3);
    EXPECT_FLOAT_EQ(bars[2][2], 1080.0f);
    EXPECT_FLOAT_EQ(bars[2][3], 96.0f);
    RenderFrame_ResetState();
}

} // namespace cpc_app_test
