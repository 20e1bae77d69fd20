// The videos area: the main videos screen and the page of one video, built in code, and the
// chapter menu of the tutorial video. No clip is ever played: the tiles' actions are those the
// screens have without a player.

#include "ScreenTestSupport.h"

#include "engine/SafeArea.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUISelectableList.h"
#include "host/DebugOutput.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/VideoScreens.h"

namespace video_screens_test {

using namespace menu_test;
using namespace screen_test;

// The hooks below are lambdas without captures, so they can't reach the fixture's members and
// record into these globals instead. SetUp empties both, which is why a test may compare the whole
// list of sounds or count from zero.
std::vector<RSID> gSounds;
std::string gTrace;
// The layout hook hands out a pointer to this array, so it has to outlive the call that installs
// the hook.
uint16_t gLayoutSize[2] = {1920, 1080};

class VideoScreensTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        gSounds.clear();
        gTrace.clear();
        MenuPlatformHooks h{};
        h.playSoundResource = [](RSID rsid, uint32_t) {
            gSounds.push_back(rsid);
            return 1;
        };
        MenuPlatform_SetHooks(&h);
        Host_SetDebugOutputSink([](const char* text, void*) { gTrace += text; }, nullptr);
        Screen(1920, 1080);
        gVideoChapters = VideoChapterState{};
    }
    // The sink and the layout hook go before the base teardown, so nothing that teardown writes
    // still lands in gTrace.
    void TearDown() override {
        Host_SetDebugOutputSink(nullptr, nullptr);
        Layout_SetHooks(nullptr);
        ScreenTest::TearDown();
    }
    // Sets the size in both places it is read from, the base fixture's screen and the layout hook,
    // which must agree. Call it before building a screen whose positions are checked.
    void Screen(uint16_t w, uint16_t h) {
        SetScreen(w, h);
        gLayoutSize[0] = w;
        gLayoutSize[1] = h;
        LayoutHooks layout{};
        layout.screenSize = []() -> const uint16_t* { return gLayoutSize; };
        Layout_SetHooks(&layout);
    }
    // Gives null when the menu that came up is not a T, so callers assert on it. Fetch the pointer
    // again after another menu has been opened.
    template <class T> T* Open(int menu) {
        Go(menu);
        return dynamic_cast<T*>(CMenuManager::Instance()->mCurrentUI);
    }
    // Hands one event straight to the screen, past the input hub. The tests read 2 as an event the
    // screen took, even if the selection did not move, and 1 as one it left alone.
    static int Send(GUIVideosScreenBase* s, uint32_t pressed, uint32_t released, uint8_t swipe = 0) {
        SGUIEvent e{};
        e.mButtonsPressed = pressed;
        e.mButtonsReleased = released;
        e.mSwipeDir = swipe;
        return s->HandleInput(&e);
    }
};

TEST_F(VideoScreensTest, TheMainScreenSelectsOnlyItsEnabledTile) {
    Start();
    auto* screen = Open<GUIMainVideosScreen>(MENU_TYPE_VIDEOS);
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(screen->mTiles[0]->GetText(), "History\nOf Duzeriz");
    EXPECT_EQ(Send(screen, 0x1000, 0), 2);
    EXPECT_EQ(screen->mCurrentIndex, 0) << "tile 1 is disabled";
    EXPECT_EQ(Send(screen, 0x800, 0), 2);
    EXPECT_EQ(Send(screen, 0x2000, 0), 2);
    EXPECT_EQ(Send(screen, 0x4000, 0), 2);
    EXPECT_EQ(screen->mCurrentIndex, 0);
    // The same bit returned 2 without a swipe, so the swipe direction alone makes the difference
    // here.
    EXPECT_EQ(Send(screen, 0x1000, 0, 3), 1) << "a horizontal swipe is not taken";
    EXPECT_EQ(Send(screen, 0, 0), 1);

    // Selecting acts on the release of 0x4, not on its press.
    EXPECT_EQ(Send(screen, 0, 0x4), 2);
    EXPECT_EQ(Next(), MENU_TYPE_VIDEOS_SUB_A);
    // Comparing the whole list also shows that none of the moves above played a sound.
    EXPECT_EQ(gSounds, std::vector<RSID>{0x20D7});
    // A pointer click still reaches the disabled tile.
    screen->mTiles[1]->mReleasedCallbackWithPtr.CallWithPointer(screen->mTiles[1]);
    // No step has run since the selection, so the click replaces the move to the first page that
    // was still pending.
    EXPECT_EQ(Next(), MENU_TYPE_VIDEOS_SUB_B);

    // Hidden, the screen takes no input.
    screen->SetVisible(0);
    EXPECT_EQ(Send(screen, 0x1000, 0), 1);
}

TEST_F(VideoScreensTest, TheBackButtonsGoBackOrToTheirFallbackMenu) {
    Start();
    auto back = [](GUIVideosScreenBase* s) { s->mBackButton->mReleaseCallback.CallPress(); };
    auto* screen = Open<GUIMainVideosScreen>(MENU_TYPE_VIDEOS);
    back(screen);
    EXPECT_EQ(Next(), MENU_TYPE_MAIN_MENU) << "an empty history";
    Go(MENU_TYPE_EXTRAS);
    screen = Open<GUIMainVideosScreen>(MENU_TYPE_VIDEOS);
    back(screen);
    EXPECT_EQ(Next(), MENU_TYPE_MAIN_MENU) << "a history ending in another menu";
    // Zero tells that the main menu was set as a plain next state and not reached by walking back.
    EXPECT_EQ(CMenuManager::Instance()->mGoingBack, 0);
    // Naming the current menu as the next one drops the pending move to the main menu, so the page
    // opens from the videos menu and finds it last in the history.
    CMenuManager::Instance()->SetNextState(Current());

    auto* page = Open<GUIMainVideosSub1>(MENU_TYPE_VIDEOS_SUB_A);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(CMenuManager::Instance()->LastHistoryEntry(), MENU_TYPE_VIDEOS);
    Send(page, 0x2, 0); // the back key presses the back button
    Send(page, 0, 0x2);
    EXPECT_EQ(Next(), MENU_TYPE_VIDEOS);
    EXPECT_EQ(CMenuManager::Instance()->mGoingBack, 1) << "back through the history";
    Step();

    // A history ending in the options or the main menu is gone back through.
    for (int from : {MENU_TYPE_OPTIONS, MENU_TYPE_MAIN_MENU}) {
        Go(from);
        screen = Open<GUIMainVideosScreen>(MENU_TYPE_VIDEOS);
        ASSERT_NE(screen, nullptr) << from;
        ASSERT_EQ(CMenuManager::Instance()->LastHistoryEntry(), from);
        back(screen);
        EXPECT_EQ(Next(), from);
        // For the main menu the target alone proves nothing, since the fallback leads there too.
        // Only this flag shows that the history was used.
        EXPECT_EQ(CMenuManager::Instance()->mGoingBack, 1) << from;
        Step();
        EXPECT_EQ(Current(), from);
    }
}

TEST_F(VideoScreensTest, ThePageAnnouncesTheTrailerAndWatchesNothing) {
    Start();
    // A mode out of range falls back to 0 and takes that mode's header.
    GUIMainVideosSub1 odd(5);
    EXPECT_EQ(odd.mMode, 0);
    EXPECT_EQ(odd.mHeaderRsid, RSID(0x21400001));
    GUIMainVideosSub1 tutorial(1);
    EXPECT_EQ(tutorial.mHeaderRsid, RSID(0x21400002));
    EXPECT_STREQ(tutorial.mTiles[1]->GetText(), "Watch");

    EXPECT_EQ(Send(&tutorial, 0x1000, 0), 2);
    // The first press moves from tile 0 to tile 1. The second is taken as well but has no tile to
    // go to.
    EXPECT_EQ(Send(&tutorial, 0x1000, 0), 2);
    EXPECT_EQ(tutorial.mCurrentIndex, 1) << "slot 2 is empty";
    Send(&tutorial, 0, 0x4);
    EXPECT_EQ(gTrace.find("StartWatchTrailer"), std::string::npos);
    // One sound with no trace line means the tile's action ran but started no trailer. Moving back
    // to tile 0 and releasing again adds the second sound and the trace.
    EXPECT_EQ(gSounds.size(), 1u);
    Send(&tutorial, 0x800, 0);
    Send(&tutorial, 0, 0x4);
    EXPECT_NE(gTrace.find("StartWatchTrailer\n"), std::string::npos);
    EXPECT_EQ(gSounds.size(), 2u);
}

TEST_F(VideoScreensTest, PortraitStacksThePageTilesAndClipsTilesToTheScreen) {
    Screen(1080, 1920);
    Start();
    GUIMainVideosSub1 page(0);
    // The scale is 1080 / 1536 = 0.703125, so 252 layout units are about 177.2 pixels. The page's
    // two tiles share a left edge and lie 478 - 60 = 418 units apart, about 293.9 pixels.
    const float s = 1080.0f / 1536.0f;
    const float cx = float(gSafeArea.centreX), cy = float(gSafeArea.centreY);
    EXPECT_FLOAT_EQ(page.mScale, s);
    EXPECT_FLOAT_EQ(page.mTiles[0]->mLeft, cx - 252 * s);
    EXPECT_FLOAT_EQ(page.mTiles[1]->mLeft, cx - 252 * s);
    EXPECT_FLOAT_EQ(page.mTiles[0]->mTop, cy - 478 * s);
    EXPECT_FLOAT_EQ(page.mTiles[1]->mTop, cy - 60 * s) << "the tile gap above the centre";
    GUIMainVideosScreen main;
    EXPECT_FLOAT_EQ(main.mTiles[0]->mLeft, cx - 555 * s);
    // The main screen keeps its tiles side by side even in portrait: 555 + 57 = 612 units between
    // left edges, about 430.3 pixels, with equal tops.
    EXPECT_FLOAT_EQ(main.mTiles[1]->mLeft, cx + 57 * s);
    EXPECT_FLOAT_EQ(main.mTiles[0]->mTop, cy - 478 * s);
    EXPECT_FLOAT_EQ(main.mTiles[1]->mTop, cy - 478 * s);

    // Square screens take the landscape layout and the portrait background.
    Screen(1000, 1000);
    GUIMainVideosScreen square;
    EXPECT_FLOAT_EQ(square.mScale, 1000.0f / 1536.0f);
    // 1.1 * 1000 / 0.66 is about 1666.67, wider than the screen itself.
    EXPECT_NEAR(square.mBackgroundPicture->GetWidth(), 1.1f * 1000.0f / 0.66f, 0.01f);

    GUIButtonGeneric* tile = square.mTiles[0];
    const float x = tile->mLeft, y = tile->mTop;
    square.DrawTileClipped(tile, x + 1000, 0, x + 2000, 1000);
    EXPECT_EQ(tile->mVisible, 0) << "wholly outside: hidden, not drawn";
    // This cuts 10 pixels off the left edge. The tile was hidden by the call before, so drawing
    // has to make it visible again as well as restore its position.
    square.DrawTileClipped(tile, x + 10, 0, 1000, 1000);
    EXPECT_EQ(tile->mVisible, 1);
    EXPECT_FLOAT_EQ(tile->mLeft, x) << "the tile is put back after its cut drawing";
    EXPECT_FLOAT_EQ(tile->mTop, y);
}

// ---------------------------------------------------------------------------------------------
// The chapter menu
// ---------------------------------------------------------------------------------------------

class VideoChapterMenuTest : public VideoScreensTest {
protected:
    void SetUp() override {
        VideoScreensTest::SetUp();
        // The layout must be registered before the menu is opened. Its list holds a single
        // template label, and the chapters are added after it.
        mScreens[MenuScreenRsid(MENU_TYPE_VIDEO_CHAPTERS, 1)] = menu_test::Screen(
            "Chapters", "<GUISelectableList><mName>ChapterList</mName><mX>100</mX><mY>100</mY><mWidth>800</mWidth>"
                        "<mHeight>800</mHeight><mScrollCallback>VideoChapMenuScrollCB</mScrollCallback><mList>" +
                            Label("ChapterTemplate", "Chapters") + "</mList></GUISelectableList>");
    }
    GUISelectableList* List() { return dynamic_cast<GUISelectableList*>(Named("ChapterList")); }
};

TEST_F(VideoChapterMenuTest, TheTutorialListsItsChaptersAndRemembersThePick) {
    Start();
    Go(MENU_TYPE_VIDEOS_SUB_B);
    Go(MENU_TYPE_VIDEO_CHAPTERS);
    ASSERT_NE(List(), nullptr);
    // The template plus 56 chapters. As the template keeps index 0, chapter n sits at index n.
    ASSERT_EQ(List()->mItems.size(), 57u);
    EXPECT_STREQ(List()->mItems[1]->GetText(), "Chapter 1: Opening Logo");
    EXPECT_STREQ(List()->mItems[56]->GetText(), "Chapter 56: End Credits");
    EXPECT_EQ(List()->mSelected, List()->mItems[0]) << "the template the first time";

    // The callback is called directly with an index, as if the list had scrolled there, and stores
    // it in gVideoChapters. That state outlives the menu, so reopening it selects item 12 again.
    GUIManager::Instance()->FindScrollCallback("VideoChapMenuScrollCB").CallScroll(12);
    EXPECT_EQ(gVideoChapters.chapterIndex, 12);
    CMenuManager::Instance()->BackToPrevMenu();
    Step();
    Go(MENU_TYPE_VIDEO_CHAPTERS);
    EXPECT_EQ(List()->mSelected, List()->mItems[12]);
    EXPECT_STREQ(List()->mSelected->GetText(), "Chapter 12: Orvin Ukulele");
    GUIManager::Instance()->FindPressCallback("VideoChapMenuPlayCB").CallPress();
    EXPECT_EQ(gVideoChapters.chapterIndex, List()->mSelectedIndex);

    // Listed again from the menu itself: the video and the chapter stay.
    EXPECT_EQ(StartVideoChapterMenu(kVideoListedLast), 1);
    EXPECT_EQ(gVideoChapters.videoNumber, 1);
    EXPECT_EQ(gVideoChapters.chapterIndex, 12);
}

TEST_F(VideoChapterMenuTest, OnlyTheTutorialHasChapters) {
    Start();
    // The extras menu is opened first to give the history an entry to return to: the step back
    // lands there, not on the page the chapter menu was opened from.
    Go(MENU_TYPE_EXTRAS);
    Go(MENU_TYPE_VIDEOS_SUB_A);
    Go(MENU_TYPE_VIDEO_CHAPTERS);
    EXPECT_NE(gTrace.find("StartVideoChapterMenu: incorrect video number.\n"), std::string::npos);
    // The one item is the template.
    EXPECT_EQ(List()->mItems.size(), 1u) << "nothing listed";
    EXPECT_EQ(Next(), MENU_TYPE_EXTRAS) << "a step back through the history";

    // A change of video starts at the first entry again.
    gVideoChapters.videoNumber = 0;
    gVideoChapters.chapterIndex = 9;
    // The number goes from 0 to 1, so the index drops from 9 to 0.
    StartVideoChapterMenu(1);
    EXPECT_EQ(gVideoChapters.chapterIndex, 0);
    // Without a list on screen the pick is kept.
    CMenuManager::Instance()->CloseAllMenus();
    gVideoChapters.chapterIndex = 4;
    GUIManager::Instance()->FindPressCallback("VideoChapMenuPlayCB").CallPress();
    EXPECT_EQ(gVideoChapters.chapterIndex, 4);
}

} // namespace video_screens_test
