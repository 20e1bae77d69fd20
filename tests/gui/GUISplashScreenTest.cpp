/*
 * Drives a splash screen through its sequence of backgrounds with a simulated clock and checks
 * fading, skipping, the end of the sequence and cloning. Build writes an XML file with the wanted
 * times and loads it; after that every Update advances the time by gFrameMs, so a test reaches a
 * given moment by counting updates. gReleases counts calls of the skip button's release callback,
 * and the recorded quads show what Render drew.
 */
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIOverlay.h"
#include "gui/GUISplashScreen.h"

#include "GuiTestSupport.h"

#include <memory>

namespace gui_splash_screen_test {

constexpr RSID kBig = 100;   // 64 x 32
constexpr RSID kSmall = 101; // 16 x 8

// Milliseconds that one Update adds. It lives outside the fixture because the hook is a lambda
// without captures.
int gFrameMs = 100;
int gReleases = 0;

class GUISplashScreenTest : public GuiArchiveTest {
protected:
    void SetUp() override {
        GuiArchiveTest::SetUp();
        // Written before any splash screen is built, so that BIG_BITMAP in the file can be
        // resolved to 100. The other entries in the file give their number directly.
        WriteEnumTables(mDir, "BIG_BITMAP, 100\nSMALL_BITMAP, 101\n");
        gFrameMs = 100;
        gReleases = 0;
        GuiPlatformHooks h{};
        h.frameTimeMs = [] { return gFrameMs; };
        GuiPlatform_SetHooks(&h);
        // The name has to be registered before Build loads the file, whose skip button refers to
        // it.
        GUIManager::Instance()->RegisterPressCallback("SplashDone", nullptr, [](void*) { ++gReleases; });
    }

    // A splash screen of three backgrounds (the second entry missing) with a skip button.
    std::unique_ptr<GUISplashScreen> Build(int fadeIn, int show, int fadeOut, int ignore) {
        // mBackgroundRSID fills entry 0 and mBg[2] entry 2, which leaves entry 1 at 0 and still
        // makes a sequence of three.
        mDir.Write("splash.xml",
                   "<GUISplashScreen>"
                   "<mBackgroundRSID>BIG_BITMAP</mBackgroundRSID>"
                   "<mBg[2]>101</mBg[2]>"
                   "<mTimeToShow>" +
                       std::to_string(show) + "</mTimeToShow><mFadeInTime>" + std::to_string(fadeIn) +
                       "</mFadeInTime><mFadeOutTime>" + std::to_string(fadeOut) +
                       "</mFadeOutTime><mIgnoreSkipTime>" + std::to_string(ignore) +
                       "</mIgnoreSkipTime>"
                       "<mSkipButton>START</mSkipButton>"
                       "<GUIOverlay>"
                       "<GUIButtonGeneric><mName>SkipButton</mName><mRSID>101</mRSID>"
                       "<mX>500</mX><mY>500</mY><mReleaseCallback>SplashDone</mReleaseCallback>"
                       "</GUIButtonGeneric>"
                       "<GUIGraphic><mName>Logo</mName><mRSID>101</mRSID><mX>5</mX></GUIGraphic>"
                       "</GUIOverlay>"
                       "</GUISplashScreen>");
        auto splash = std::make_unique<GUISplashScreen>();
        EXPECT_EQ(splash->BuildFromSpecification("splash.xml", 0), 1);
        return splash;
    }
};

TEST_F(GUISplashScreenTest, TheSequenceIsReadWithAHoleForAMissingEntry) {
    auto splash = Build(0, 1000, 0, 0);
    EXPECT_EQ(splash->mBgCount, 3);
    EXPECT_EQ(splash->mBgList[0], kBig);
    EXPECT_EQ(splash->mBgList[1], 0);
    EXPECT_EQ(splash->mBgList[2], kSmall);
    EXPECT_EQ(splash->mSkipButtonMask, 0x0100);
    // Without a fade-in the first background starts at full strength; with one, as in the next
    // test, it starts at 0.
    EXPECT_EQ(splash->mFadeValue, 255);
    ASSERT_NE(splash->mOverlay, nullptr);
    EXPECT_EQ(splash->GetChildCount(), 2);
}

TEST_F(GUISplashScreenTest, EachBackgroundFadesInHoldsAndFadesOut) {
    auto splash = Build(500, 3000, 500, 0);
    EXPECT_EQ(splash->mFadeValue, 0);
    // The steps build on one another, so frames counts from the previous check and not from the
    // start. The show time of 3000 includes both fades: fading out begins at 2500, and at 2600
    // there are 400 of 500 ms left, so alpha is 255 * 400 / 500 = 204.
    struct Step {
        int frames; // updates of 100 ms before the check
        int alpha;
        int bgIndex;
    } steps[] = {
        {1, 51, 0},   // 100 ms: a fifth of the fade-in
        {3, 204, 0},  // 400 ms
        {1, 255, 0},  // 500 ms: steady
        {20, 255, 0}, // 2500 ms: still steady
        {1, 204, 0},  // 2600 ms: fading out
        {3, 51, 0},   // 2900 ms
        {1, 0, 1},    // 3000 ms: the next background starts at elapsed 0
        {1, 51, 1},
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.frames; ++i) EXPECT_EQ(splash->Update(), 1);
        EXPECT_EQ(splash->mBackgroundAlpha, s.alpha) << "elapsed " << splash->mElapsed;
        EXPECT_EQ(splash->mFadeValue, s.alpha);
        EXPECT_EQ(splash->mBgIndex, s.bgIndex);
    }

    // The background is drawn with the fade as alpha and grey level.
    gRec.quads.clear();
    // The sequence now stands at entry 1, the one without a bitmap, and a background across the
    // full 1920 is still drawn.
    EXPECT_EQ(splash->Render(), 1);
    ASSERT_FALSE(gRec.quads.empty());
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstW, 1920);
    EXPECT_EQ(gRec.quads[0].fill, 51);
}

TEST_F(GUISplashScreenTest, ANewBackgroundWithoutFadeInIsShownAtFullStrength) {
    auto splash = Build(0, 1000, 500, 0);
    for (int i = 0; i < 9; ++i) splash->Update();
    // At 900 ms, 100 of the 500 ms of fade-out are left, so alpha is far below 255. The switch
    // itself has to restore it, because no fade-in follows to raise it again.
    EXPECT_LT(splash->mBackgroundAlpha, 255);
    splash->Update(); // 1000 ms: the next background
    EXPECT_EQ(splash->mBgIndex, 1);
    EXPECT_EQ(splash->mBackgroundAlpha, 255);
    EXPECT_EQ(splash->mFadeValue, 255);
}

TEST_F(GUISplashScreenTest, SkippingWorksOnlyAfterTheIgnoreTime) {
    auto splash = Build(0, 5000, 0, 1000);
    SGUIEvent start{};
    start.mButtonsPressed = 0x0100;
    for (int i = 0; i < 5; ++i) splash->Update(); // 500 ms
    // 1 means that the press did not skip. The update after it confirms that the press was not
    // kept for later either.
    EXPECT_EQ(splash->HandleInput(&start), 1);
    splash->Update();
    EXPECT_EQ(splash->mBgIndex, 0);

    // The skip button is not drawn during the ignore time.
    gRec.quads.clear();
    splash->Render();
    EXPECT_EQ(gRec.quads.size(), 2u); // the background and the logo

    // Together with the six updates before, this reaches exactly 1000 ms, and the ignore time
    // already counts as over at that value.
    for (int i = 0; i < 4; ++i) splash->Update(); // 1000 ms
    gRec.quads.clear();
    splash->Render();
    EXPECT_EQ(gRec.quads.size(), 3u);
    EXPECT_EQ(splash->HandleInput(&start), 2);
    // Skipping does not change the background itself. It sets the elapsed time one past the show
    // time of 5000, and the next Update then moves on as if the time had run out.
    EXPECT_EQ(splash->mElapsed, 5001);
    splash->Update();
    EXPECT_EQ(splash->mBgIndex, 1);
    EXPECT_EQ(splash->mElapsed, 0);
}

TEST_F(GUISplashScreenTest, AnyInputAfterTheIgnoreTimeHidesAFadingBackground) {
    auto splash = Build(0, 5000, 500, 0);
    splash->Update();
    ASSERT_EQ(splash->mBackgroundAlpha, 255);
    // No button is pressed; a pointer position alone is enough to hide the background.
    SGUIEvent move{};
    move.mPointerPos[0] = {1, 1};
    EXPECT_EQ(splash->HandleInput(&move), 1);
    EXPECT_EQ(splash->mBackgroundAlpha, 0);
}

TEST_F(GUISplashScreenTest, TheEndOfTheSequenceReleasesTheSkipButtonOnce) {
    auto splash = Build(0, 300, 0, 0);
    int frames = 0;
    // The limit of 20 frames keeps a sequence that never finishes from hanging the test.
    while (!splash->mFinished && frames < 20) {
        splash->Update();
        ++frames;
    }
    // The entry without a bitmap takes its full 300 ms like the others.
    EXPECT_EQ(frames, 9); // three backgrounds of 300 ms
    EXPECT_EQ(gReleases, 1);
    // Updates after the end still return 1 but must not release the button again.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(splash->Update(), 1);
    EXPECT_EQ(gReleases, 1);

    // Without a skip button the sequence stays at its end.
    GUISplashScreen bare(kBig, 100, 0, 0, 0, 0);
    // 300 ms is three times the show time of this single background, yet mFinished stays 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bare.Update(), 1);
    EXPECT_EQ(bare.mFinished, 0);
}

TEST_F(GUISplashScreenTest, AClonedSplashScreenKeepsItsSequenceAndTimes) {
    auto splash = Build(200, 3000, 100, 50);
    splash->Update();
    // Set by hand so that the clone has a position other than the starting one to copy. The times
    // passed to Build all differ, so a mix-up between the checked ones would show.
    splash->mBgIndex = 1;
    std::unique_ptr<GUISplashScreen> clone(static_cast<GUISplashScreen*>(splash->Clone()));
    EXPECT_EQ(clone->mType, kGUIScreen);
    EXPECT_EQ(clone->mBgCount, 3);
    EXPECT_EQ(clone->mBgList[2], kSmall);
    EXPECT_EQ(clone->mBgIndex, 1);
    EXPECT_EQ(clone->mTimeToShow, 3000);
    EXPECT_EQ(clone->mFadeInTime, 200);
    EXPECT_EQ(clone->mIgnoreSkipTime, 50);
    EXPECT_EQ(clone->mElapsed, 100);
    ASSERT_NE(clone->mOverlay, nullptr);
    // The clone needs an overlay of its own, since the two screens are destroyed separately.
    EXPECT_NE(clone->mOverlay, splash->mOverlay);
}

} // namespace gui_splash_screen_test
