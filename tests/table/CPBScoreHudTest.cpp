// The score-reel display: points counted reel by reel to the players' scores and the score
// goals, its panels, and its messages (goal, camera).

#include "HudDisplayFixture.h"

#include "engine/SafeArea.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "gui/GUITextLabel.h"
#include "table/CPBSaveData.h"
#include "table/CPBScoreHud.h"
#include "table/GUIDuzerizDotDisplay.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace score_hud_test {

using namespace table_test;

uint64_t gScores[4];
std::vector<std::pair<int, int>> gGoals;
std::vector<uint64_t> gHooked;
int gBlocked = 0;
int gCameraMode = 0, gCameraIndex = -1;

// A table that lays its score display out: two panels of six digits.
class ReelTable : public TestTable {
public:
    using TestTable::TestTable;
    int LayoutScoreDisplay() override {
        PBScoreLayout& l = mScoreHud.mLayout;
        l.panelRsid = 9000;
        l.digitCount = 6;
        l.digitWidth = 10;
        l.digitHeight = 16;
        for (int p = 0; p < kScorePanels; ++p) {
            l.panels[p] = {int16_t(100 + 200 * p), 900, 180, 40, 0, 0, 40, {}, {}};
            for (int k = 0; k < kScorePanelDigits; ++k) l.panels[p].digitX[k] = int16_t(150 - 12 * k);
        }
        l.ballX = 20, l.ballY = 20, l.creditX = 60, l.creditY = 20;
        return 1;
    }
};

class ScoreHudTest : public HudDisplayTest {
protected:
    void SetUp() override {
        HudDisplayTest::SetUp();
        std::memset(gScores, 0, sizeof gScores);
        gGoals.clear();
        gHooked.clear();
        gBlocked = 0;
        gCameraMode = 0, gCameraIndex = -1;
        for (int32_t& g : gRecentGoals) g = -1;
        gRecentGoalClock = 0;
        PBHudLinkHooks hooks{};
        hooks.playerScoreRecord = [](int p) -> uint64_t* { return p >= 0 && p < 4 ? &gScores[p] : nullptr; };
        hooks.playerScore = [](int p) -> uint64_t { return gScores[p & 3]; };
        hooks.playerBallsLeft = [](int) { return 2; };
        hooks.completeGoal = [](int id, int goal) {
            gGoals.emplace_back(id, goal);
            return 1;
        };
        hooks.goalsBlocked = [] { return gBlocked; };
        hooks.scoreHook = [](uint64_t points) { gHooked.push_back(points); };
        hooks.playerCameraMode = [] { return gCameraMode; };
        hooks.playerCameraIndex = [] { return gCameraIndex; };
        hooks.goalText = [](int, int goal) { return goal == 1 ? "Lit the lane" : ""; };
        PBHudLink_SetHooks(&hooks);
        mTable = new ReelTable(20);
    }
    CPBScoreHud& Hud() { return mTable->mScoreHud; }
    // Frames of reel counting; the amounts added, in order.
    std::vector<uint64_t> Count(int frames) {
        std::vector<uint64_t> added;
        for (int i = 0; i < frames; ++i) {
            const uint64_t before = gScores[0];
            Hud().StepReels();
            if (gScores[0] != before) added.push_back(gScores[0] - before);
        }
        return added;
    }
};

TEST_F(ScoreHudTest, ReelsCountTheHighestPlaceFirstOneStepAnInterval) {
    Hud().QueueScore(1250);
    EXPECT_EQ(Hud().mReels[3].pending, 1);
    EXPECT_EQ(Hud().mReels[2].pending, 2);
    EXPECT_EQ(Hud().mReels[1].pending, 5);
    EXPECT_EQ(Hud().mReels[0].pending, 0);
    std::vector<int> frames;
    for (int f = 1; f <= 60; ++f) {
        const uint64_t before = gScores[0];
        Hud().StepReels();
        if (gScores[0] != before) frames.push_back(f);
    }
    EXPECT_EQ(gScores[0], 1250u);
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(frames[0], 1) << "the thousand at once";
    EXPECT_EQ(frames[1], 5) << "the hundreds once the thousands reel is idle";
    EXPECT_GE(frames[2] - frames[1], 3) << "one interval of 60 ms between steps";
    EXPECT_LE(frames[2] - frames[1], 4);

    // Points for a higher place while a lower one counts: the higher place goes first.
    std::memset(gScores, 0, sizeof gScores);
    Hud().QueueScore(20);
    std::vector<uint64_t> added = Count(1);
    Hud().QueueScore(300);
    const std::vector<uint64_t> rest = Count(60);
    added.insert(added.end(), rest.begin(), rest.end());
    EXPECT_EQ(added, (std::vector<uint64_t>{10, 100, 100, 100, 10}));

    // A step limit counts several steps of a place at once.
    std::memset(gScores, 0, sizeof gScores);
    Hud().mReels[1].stepLimit = 3;
    Hud().QueueScore(70);
    EXPECT_EQ(Count(30), (std::vector<uint64_t>{30, 30, 10}));
}

TEST_F(ScoreHudTest, CountingToTheScoreGoals) {
    NewTable(1);
    gNoScoreThisBall = 1;
    Hud().QueueScore(300000);
    Count(10);
    EXPECT_EQ(gScores[0], 300000u);
    EXPECT_EQ(gNoScoreThisBall, 0);
    EXPECT_EQ(gHooked, (std::vector<uint64_t>{100000, 100000, 100000})) << "table 1's scoring hook";
    ASSERT_EQ(gGoals.size(), 1u);
    EXPECT_EQ(gGoals[0], std::make_pair(1, 4)) << "goal 4 when the score reaches 300,000";

    gBlocked = 1;
    Hud().AddScore(250000);
    EXPECT_EQ(gGoals.size(), 2u) << "goal 9 waits while goals are blocked";
    gBlocked = 0;
    Hud().AddScore(10);
    ASSERT_EQ(gGoals.size(), 4u);
    EXPECT_EQ(gGoals[3], std::make_pair(1, 9));

    // A tilted table adds nothing.
    gTilted = 1;
    Hud().AddScore(5000);
    EXPECT_EQ(gScores[0], 550010u);
    gTilted = 0;

    // Other tables have their own levels.
    uint64_t four = 0, nine = 0;
    ScoreHud_GoalLevels(10, &four, &nine);
    EXPECT_EQ(four, 100000u);
    ScoreHud_GoalLevels(77, &four, &nine);
    EXPECT_EQ(nine, 99999999u);
}

TEST_F(ScoreHudTest, PanelsShowTheScoresAndTheBall) {
    Open("hud.rez", "first 9000\nentry 141 0 panels.bmp lz\nentry 141 0 digits.bmp lz\n",
         {{"panels.bmp", PlainPicture(180, 80, {1, 2, 3, 255})},
          {"digits.bmp", PlainPicture(100, 32, {4, 5, 6, 255})}});
    gNumPlayers = 2;
    mTable->mBallsPerGame = 3;
    mTable->mCurrentPlayer = 1;
    ASSERT_TRUE(Hud().Init());
    EXPECT_EQ(Hud().mPanelRsids[1], 9001);
    gScores[0] = 1234;
    gScores[1] = 90;
    Hud().Draw(0);
    std::vector<BitmapQuad> panels, digits;
    for (const HudRecord::Quad& q : gHud.quads) {
        if (q.quad.bitmap == LoadResource(9000)) panels.push_back(q.quad);
        if (q.quad.bitmap == LoadResource(9001)) digits.push_back(q.quad);
    }
    ASSERT_EQ(panels.size(), 3u) << "two panels and the ball sprite";
    EXPECT_FLOAT_EQ(panels[0].srcV, 0.0f);
    EXPECT_FLOAT_EQ(panels[1].srcV, 40.0f) << "the current player's panel is highlighted";
    EXPECT_FLOAT_EQ(panels[1].dstX, 300.0f);
    EXPECT_FLOAT_EQ(panels[2].srcW, 16.0f);
    ASSERT_EQ(digits.size(), 6u + 6u + 2u) << "six digits a panel, the ball and the credits";
    EXPECT_FLOAT_EQ(digits[0].srcU, 40.0f) << "player 1's units digit: 4";
    EXPECT_FLOAT_EQ(digits[0].dstX, 100.0f + 150.0f);
    EXPECT_FLOAT_EQ(digits[3].srcU, 10.0f) << "its thousands digit: 1";
    EXPECT_FLOAT_EQ(digits[7].srcU, 90.0f) << "player 2's tens digit: 9";
    EXPECT_FLOAT_EQ(digits[12].srcU, 20.0f) << "ball 3 - 2 + 1 = 2";

    // A table that gives no panel resources has no panels.
    NewTable(22);
    EXPECT_FALSE(Hud().Init());
    gHud.quads.clear();
    Hud().Draw(0);
    EXPECT_TRUE(gHud.quads.empty());
}

TEST_F(ScoreHudTest, GoalNotificationAndCameraIndicator) {
    // The goals as the table's goal step records them.
    *CPBSaveData::Goals(20) = 0;
    mTable->CompleteGoal(20, 1);
    mTable->CompleteGoal(20, 2);
    Hud().Draw(1);
    GUIButtonGeneric* button = Hud().mGoalButton;
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->mNumAttachedLabels, 2);
    EXPECT_STREQ(button->mAttachedLabels[0]->GetText(), "Goal 2 Complete");
    EXPECT_STREQ(button->mAttachedLabels[1]->GetText(), "Lit the lane");
    EXPECT_EQ(button->mAttachedLabels[0]->mVisible, 0) << "the labels wait 960 ms";
    for (int f = 0; f < 60; ++f) Hud().Draw(1); // 976 ms
    EXPECT_EQ(button->mAttachedLabels[0]->mVisible, 1);
    for (int f = 0; f < 95; ++f) Hud().Draw(1); // 2,496 ms
    EXPECT_EQ(button->mAttachedLabels[0]->mVisible, 0);
    for (int f = 0; f < 25; ++f) Hud().Draw(1); // 2,896 ms: the next goal
    EXPECT_EQ(gRecentGoals[0], 2);
    EXPECT_EQ(gRecentGoals[1], -1);
    Hud().Draw(1);
    EXPECT_STREQ(button->mAttachedLabels[0]->GetText(), "Goal 3 Complete");

    // The camera indicator fades in over 500 ms, shows, and fades out over the last 500 ms.
    for (int32_t& g : gRecentGoals) g = -1;
    gHud.Picture(0x2111 + 4, 64, 64);
    gHud.Picture(0x2112 + 2, 64, 64);
    gCameraIndex = 2;
    std::vector<int> alphas;
    for (int f = 0; f < 200; ++f) {
        gHud.quads.clear();
        Hud().Draw(1);
        const auto drawn = gHud.Drawn(0x2111 + 4);
        alphas.push_back(drawn.empty() ? -1 : gHud.quads.back().alpha);
    }
    EXPECT_EQ(alphas[0], 0);
    EXPECT_EQ(alphas[16], 255 * 256 / 500);
    EXPECT_EQ(alphas[100], 255);
    EXPECT_LT(alphas[185], 255);
    EXPECT_EQ(alphas[199], -1) << "gone after 3,000 ms";
    // Modes 1 and 5 show the other picture of the index.
    gCameraMode = 1;
    gCameraIndex = 1;
    gHud.quads.clear();
    Hud().Draw(1);
    EXPECT_EQ(gHud.Drawn(0x2112 + 2).size(), 1u);
}

// The goal notification's lines stand centred on the screen, whatever its size and when the window
// changes its size while they show, and over the playfield on a dark halo around their letters.
TEST_F(ScoreHudTest, GoalNotificationStandsCentredOnAHalo) {
    struct Line {
        int left, right, y;
        std::string text;
        bool halo;
    };
    static std::vector<Line> lines;
    static int halo;
    lines.clear();
    halo = 0;
    GuiPlatformHooks text{};
    text.fontLineHeight = [] { return 20; };
    text.fontMeasureLine = [](const char* t, void*, GuiInlineCodeHook) { return 10 * int(std::strcspn(t, "\n")); };
    text.textHalo = [](int on) { halo = on; };
    text.fontDrawString = [](int x, int y, const char* t, int align, void*, GuiInlineCodeHook) {
        const int w = 10 * int(std::strlen(t));
        const int left = align == GuiPlatform::kTextAlignCentre  ? x - w / 2
                         : align == GuiPlatform::kTextAlignRight ? x - w
                                                                 : x;
        lines.push_back({left, left + w, y, t, halo != 0});
        return 1;
    };
    GuiPlatform_SetHooks(&text);

    *CPBSaveData::Goals(20) = 0;
    mTable->CompleteGoal(20, 1);
    for (int f = 0; f < 60; ++f) Hud().Draw(1); // 960 ms: the lines come up
    const struct {
        uint16_t w, h;
    } screens[] = {{1920, 1080}, {1280, 720}, {720, 1280}};
    for (const auto& screen : screens) {
        gHud.width = screen.w, gHud.height = screen.h;
        lines.clear();
        Hud().Draw(1);
        ASSERT_EQ(lines.size(), 2u) << screen.w << "x" << screen.h;
        EXPECT_EQ(lines[0].text, "Goal 2 Complete");
        EXPECT_EQ(lines[1].text, "Lit the lane");
        EXPECT_LT(lines[0].y, lines[1].y) << "the title over the goal";
        for (const Line& l : lines) {
            EXPECT_NEAR((l.left + l.right) / 2.0, screen.w / 2.0, 1.0)
                << l.text << " at " << screen.w << "x" << screen.h;
            EXPECT_TRUE(l.halo) << l.text;
        }
    }
    EXPECT_EQ(halo, 0) << "the halo ends with the notification";
}

// The camera notice keeps its share of the screen, centred at the top, whatever the screen's size
// and shape: a picture made 176 x 56 for 1920 x 1080 stays a small plate on a smaller window.
TEST_F(ScoreHudTest, CameraNoticeIsASmallPlateAtTheTopCentre) {
    const struct {
        uint16_t w, h;
        int landscape;
        float scale;
    } screens[] = {{1920, 1080, 1, 1.0f}, {1280, 720, 1, 2.0f / 3.0f}, {720, 1280, 0, 2.0f / 3.0f}};
    for (const auto& screen : screens) {
        gHud.width = screen.w, gHud.height = screen.h, gHud.landscape = screen.landscape;
        gHud.Picture(0x2111, 176, 56);
        gCameraMode = 9;
        gCameraIndex = -1;
        Hud().Draw(1); // no view yet: nothing to tell
        gCameraIndex = 0;
        gHud.quads.clear();
        for (int f = 0; f < 60; ++f) Hud().Draw(1);
        const auto drawn = gHud.Drawn(0x2111);
        ASSERT_FALSE(drawn.empty()) << screen.w << "x" << screen.h;
        const BitmapQuad& q = drawn.back();
        EXPECT_FLOAT_EQ(q.dstW, 176.0f * screen.scale) << screen.w << "x" << screen.h;
        EXPECT_FLOAT_EQ(q.dstH, 56.0f * screen.scale);
        EXPECT_FLOAT_EQ(q.dstX + q.dstW / 2, screen.w / 2.0f) << "centred";
        EXPECT_FLOAT_EQ(q.dstY, float(gSafeArea.top)) << "at the top of the safe area";
        EXPECT_LT(q.dstH, screen.h * 0.06f) << "a plate, not a picture over the playfield";
    }
    // The standing screen's dot-matrix display at the top centre: the notice goes below it.
    const SafeAreaRect safe = gSafeArea;
    gSafeArea.centreX = gHud.width / 2;
    GUIDuzerizDotDisplay display(0);
    gSafeArea = safe;
    ASSERT_GT(display.mBottom, 0.0f);
    display.mVisible = 1;
    mTable->mHudDmdDisplay = &display;
    gHud.Picture(0x2111 + 2, 176, 56);
    gCameraIndex = 1;
    gHud.quads.clear();
    for (int f = 0; f < 60; ++f) Hud().Draw(1);
    const auto drawn = gHud.Drawn(0x2111 + 2);
    mTable->mHudDmdDisplay = nullptr;
    ASSERT_FALSE(drawn.empty());
    EXPECT_FLOAT_EQ(drawn.back().dstY, display.mBottom);
}

// The heads-up display's camera button shows the view in use with the notice's own picture: the
// notice stands on the button instead of at the top centre, so that the view shows once. It grows
// the button's plate by half over the fade-in, holds it and shrinks back onto the button, whole on
// the screen.
TEST_F(ScoreHudTest, CameraNoticeStandsOnTheHudsCameraButton) {
    auto hud = std::make_unique<GUIHeadsUpDisplay>();
    auto* button = new GUIButtonGeneric(nullptr);
    button->SetName("CameraButton");
    button->SetRect({1744, 1920, 250, 306}); // at the screen's right edge
    button->mVisible = 1;
    hud->AddChild(button);
    static GUIControlBase* container;
    container = hud.get();
    PBHudLinkHooks hooks = PBHudLink();
    hooks.hudContainer = [] { return container; };
    PBHudLink_SetHooks(&hooks);

    gHud.Picture(0x2111 + 2, 176, 56);
    gCameraMode = 9;
    gCameraIndex = 1;
    std::vector<BitmapQuad> shown;
    for (int f = 0; f < 200; ++f) {
        gHud.quads.clear();
        Hud().Draw(1);
        const auto drawn = gHud.Drawn(0x2111 + 2);
        ASSERT_LE(drawn.size(), 1u) << "one notice";
        if (drawn.empty()) continue;
        shown.push_back(drawn[0]);
        EXPECT_EQ(gHud.quads.back().alpha, 255) << "whole over the button, frame " << f;
    }
    ASSERT_GT(shown.size(), 150u);
    EXPECT_LT(shown.size(), 200u) << "gone after 3,000 ms";
    for (const BitmapQuad& q : shown) {
        EXPECT_LE(q.dstX, 1744.0f) << "over the button";
        EXPECT_FLOAT_EQ(q.dstX + q.dstW, 1920.0f) << "whole on the screen";
        EXPECT_FLOAT_EQ(q.dstY + q.dstH / 2, 278.0f);
        EXPECT_GE(q.dstW, 176.0f) << "covering the button";
        EXPECT_GE(q.dstH, 56.0f);
    }
    EXPECT_FLOAT_EQ(shown[100].dstW, 264.0f) << "half as large again once shown";
    EXPECT_FLOAT_EQ(shown[100].dstH, 84.0f);
    EXPECT_LT(shown[5].dstW, shown[20].dstW) << "it grows over the fade-in";
    EXPECT_LT(shown.back().dstW, shown[150].dstW) << "and shrinks back over the fade-out";

    // A hidden button: the notice at the top centre again.
    button->mVisible = 0;
    gCameraIndex = 0;
    gHud.Picture(0x2111, 176, 56);
    gHud.quads.clear();
    for (int f = 0; f < 60; ++f) Hud().Draw(1);
    const auto drawn = gHud.Drawn(0x2111);
    ASSERT_FALSE(drawn.empty());
    EXPECT_FLOAT_EQ(drawn.back().dstX + drawn.back().dstW / 2, gHud.width / 2.0f);
    container = nullptr;
}

} // namespace score_hud_test
