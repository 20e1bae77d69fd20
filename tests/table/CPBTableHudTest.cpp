// The table's part of the heads-up display: its draw lists, the stuck-ball request, the resume
// countdown, the tilt meter and the head-to-head indicator, the display controls it finds in the
// HUD, the display rectangles and the third screen, and the Dil instances.

#include "HudDisplayFixture.h"

#include "gui/GUIHeadsUpDisplay.h"
#include "platform/MeshModel.h"
#include "table/GUIDuzerizDotDisplay.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/PBDilData.h"
#include "table/TableHud.h"
#include "table/TableLayers.h"

#include <cmath>
#include <cstring>

namespace table_hud_test {

using namespace table_test;

// A ball whose position the test sets; Activate is logged.
class HudBall : public BallRec {
public:
    CVector3 GetPosition() const override { return position; }
    // Puts the ball in play without touching its position, so a test can rely on the place it set.
    int Activate() override {
        Log("Ball activate");
        mState = kPBBallInPlay;
        return 1;
    }
    void ResetPhysics() override { Log("Ball reset physics"); }
    // Lets a test have a ball that is in play by its state and still does not qualify as stuck.
    int IsHeldByToy() const override { return held; }
    CVector3 position = {};
    int held = 0;
};

// Answer of the menuState hook. It is a global so that a test can change it after the hooks are
// set.
int gMenuState = 0;

class TableHudTest : public HudDisplayTest {
protected:
    void SetUp() override {
        HudDisplayTest::SetUp();
        // These timers are globals and outlive a table, so a count left by an earlier test would
        // run on in the next one.
        gStuckBallCountdown = gStuckBallMessageTimer = gStuckBallMessageKind = 0;
        gMenuState = 0;
        PBHudLinkHooks hooks{};
        hooks.menuState = [] { return gMenuState; };
        PBHudLink_SetHooks(&hooks);
        NewTable(20);
    }
    void TearDown() override {
        // The table may be gone already, as one test deletes it itself. Otherwise the balls of
        // AddBall are freed here and their slots cleared before the base fixture tears down, so no
        // slot is left pointing to a freed ball.
        if (mTable)
            for (CPBBallBase*& b : mTable->mBalls) {
                delete b;
                b = nullptr;
            }
        gGamePaused = 0;
        gStuckBallCountdown = gStuckBallMessageTimer = 0;
        HudDisplayTest::TearDown();
    }
    // Puts the ball in the next free slot of the table; TearDown frees it, so a test must not
    // delete it.
    HudBall* AddBall(int state, CVector3 at) {
        auto* ball = new HudBall;
        ball->mState = state;
        ball->position = at;
        mTable->mBalls[mTable->mBallCount++] = ball;
        return ball;
    }
    // One frame of the HUD pass (the score display counts the stuck-ball timers in it).
    void Frames(int n) {
        // Each call takes 16 ms off the running timer, which is where the frame counts of the
        // tests come from.
        for (int i = 0; i < n; ++i) mTable->DrawHud();
    }
};

CActor* Actor(intptr_t n) {
    return reinterpret_cast<CActor*>(n);
}

TEST_F(TableHudTest, DrawListsKeepPriorityOrder) {
    for (PBDrawList* list : {&mTable->mEnvRenderList, &mTable->mPriorityListB}) {
        for (int32_t& p : list->priorities) p = -1;
        list->count = 0;
    }
    PBDrawList& env = mTable->mEnvRenderList;
    PBDrawList& backglass = mTable->mPriorityListB;
    // Priorities 5, 5, 9, 0 go in as actors 1 to 4 and come out as 3, 2, 1, 4: the highest first,
    // and actor 2 ahead of actor 1 of the same priority.
    mTable->AddToEnvRenderList(Actor(1), 5);
    mTable->AddToEnvRenderList(Actor(2), 5);
    mTable->AddToEnvRenderList(Actor(3), 9);
    mTable->AddToEnvRenderList(Actor(4), 0);
    EXPECT_EQ(env.count, 4);
    EXPECT_EQ(env.actors[0], Actor(3));
    EXPECT_EQ(env.actors[1], Actor(2)) << "the newest of equal priorities first";
    EXPECT_EQ(env.actors[2], Actor(1));
    EXPECT_EQ(env.actors[3], Actor(4));
    mTable->AddToPriorityListB(Actor(1), 5);
    mTable->AddToPriorityListB(Actor(2), 5);
    EXPECT_EQ(backglass.actors[0], Actor(1)) << "equal priorities keep their order";
    EXPECT_EQ(backglass.actors[1], Actor(2));

    // A full list: a new entry below all replaces the last, one above all enters first.
    for (int i = 4; i < kPBDrawListSize; ++i) mTable->AddToEnvRenderList(Actor(100 + i), 3);
    // Four entries were there, so the loop from 4 fills the rest. Priority 3 lies between 5 and 0,
    // which keeps actor 4 in the last place.
    ASSERT_EQ(env.count, kPBDrawListSize);
    CActor* last = env.actors[kPBDrawListSize - 1];
    EXPECT_EQ(last, Actor(4));
    mTable->AddToEnvRenderList(Actor(500), -7);
    EXPECT_EQ(env.count, kPBDrawListSize);
    EXPECT_EQ(env.actors[kPBDrawListSize - 1], Actor(500));
    // Remembered because an entry at the front moves the others down by one: the second to last
    // becomes the last, and actor 500 drops out.
    CActor* second = env.actors[kPBDrawListSize - 2];
    mTable->AddToEnvRenderList(Actor(600), 50);
    EXPECT_EQ(env.count, kPBDrawListSize);
    EXPECT_EQ(env.actors[0], Actor(600));
    EXPECT_EQ(env.actors[kPBDrawListSize - 1], second) << "the last entry fell off";
}

TEST_F(TableHudTest, AStuckBallRequestWithoutABallIsCancelled) {
    // The table has no ball at all, so nothing can be marked: the request turns straight into the
    // 3 s cancel message and pauses the game.
    mTable->StartCallAttendant();
    EXPECT_EQ(gStuckBallMessageTimer, 3000);
    EXPECT_EQ(gGamePaused, 1);
    EXPECT_EQ(gStuckBallMessageKind, 1);
    Frames(1);
    ASSERT_FALSE(gHud.texts.empty());
    EXPECT_EQ(gHud.texts.back(), "960,1000:The ball is not stuck. Cancelling Call Attendant request: 3");
    // The message runs out while paused; the pause ends with it only in the in-game menu.
    Frames(190);
    // 190 frames of 16 ms are 3,040 ms, enough for the 3,000 ms message. The menu state is still
    // 0, so the pause stays.
    EXPECT_EQ(gStuckBallMessageTimer, 0);
    EXPECT_EQ(gGamePaused, 1);
    mTable->StartCallAttendant();
    gMenuState = 129;
    // 187 frames make 2,992 ms and leave 8 ms; the 188th uses up the message and, with menu state
    // 129, ends the pause.
    Frames(188);
    EXPECT_EQ(gStuckBallMessageTimer, 0);
    EXPECT_EQ(gGamePaused, 0);
}

TEST_F(TableHudTest, MarkedBallsAreResetWhenTheCountdownEnds) {
    // Of the three balls this one alone qualifies, being in play and not held by a toy. The held
    // ball carries an old mark, which the request has to clear.
    HudBall* free = AddBall(kPBBallInPlay, {10, 20, 0});
    HudBall* held = AddBall(kPBBallInPlay, {0, 0, 0});
    held->held = 1;
    held->mStuckMark = 1;
    HudBall* idle = AddBall(kPBBallNone, {0, 0, 0});
    mTable->StartCallAttendant();
    EXPECT_EQ(free->mStuckMark, 1);
    EXPECT_FLOAT_EQ(free->mStuckMarkPosition.y, 20.0f);
    EXPECT_EQ(held->mStuckMark, 0);
    EXPECT_EQ(idle->mStuckMark, 0);
    // With a ball marked, the game is not paused: play goes on during the 15 s, so the ball may
    // still come free by itself.
    EXPECT_EQ(gStuckBallCountdown, 15000);
    EXPECT_EQ(gGamePaused, 0);

    Frames(1);
    EXPECT_EQ(gHud.texts.back(), "960,1000:Resetting ball position in 15 seconds.");
    EXPECT_EQ(gStuckBallCountdown, 15000 - 16);
    gGamePaused = 1;
    Frames(10);
    EXPECT_EQ(gStuckBallCountdown, 15000 - 16) << "the countdown stands still while paused";
    gGamePaused = 0;
    gLog.clear();
    // One frame has already run, so 14,984 ms are left. 936 frames would leave 8 ms; the 937th
    // passes zero, and the countdown is held at 0.
    Frames(937); // 15,000 ms
    EXPECT_EQ(gStuckBallCountdown, 0);
    EXPECT_TRUE(Logged("Ball reset physics"));
    EXPECT_TRUE(Logged("Ball activate"));
    EXPECT_EQ(free->mStuckMark, 0);
    EXPECT_EQ(mTable->mCameraMode, 9) << "back to the default camera";

    // A marked ball that leaves its mark by more than 500 units cancels the request.
    mTable->StartCallAttendant();
    // The reset did not move this ball, so the new mark is again at (10, 20). Offsets of 300 and
    // 400 give a distance of exactly 500, which still counts as stuck; 301 and 400 give about
    // 500.6.
    free->position = {10 + 300, 20 + 400, 0};
    EXPECT_EQ(CPBTable::CheckStuckBallMoved(free), 0) << "exactly 500 away";
    free->position = {10 + 301, 20 + 400, 0};
    EXPECT_EQ(CPBTable::CheckStuckBallMoved(free), 1);
    EXPECT_EQ(free->mStuckMark, 0);
    // Cancelling stops the countdown and leads to the same state as a request without a ball: a 3
    // s message with the game paused.
    EXPECT_EQ(gStuckBallCountdown, 0);
    EXPECT_EQ(gStuckBallMessageTimer, 3000);
    EXPECT_EQ(gGamePaused, 1);
}

// The stuck-ball texts come from the link in the interface language: the countdown's seconds stand
// where the language's text puts them, once, and the cancelled call's seconds follow its text.
TEST_F(TableHudTest, TheStuckBallTextsAreTheLinksInItsLanguage) {
    // Starts from the hooks as they stand and replaces one, so the others set before stay in
    // force.
    PBHudLinkHooks hooks = PBHudLink();
    hooks.stuckBallText = [](int message) {
        // The index is the message: 0 for the countdown, 1 for the cancelled call, 2 for the other
        // cancel message. The first has a place for the seconds inside its text; the others get
        // them added after a colon.
        const char* texts[] = {"Noch %d Sekunden bis zum Neustart", "Nicht fest", "In der Bahn"};
        return message >= 0 && message < 3 ? texts[message] : "?";
    };
    PBHudLink_SetHooks(&hooks);
    HudBall* ball = AddBall(kPBBallInPlay, {10, 20, 0});
    mTable->StartCallAttendant();
    Frames(1);
    EXPECT_EQ(gHud.texts.back(), "960,1000:Noch 15 Sekunden bis zum Neustart");
    CPBTable::CancelStuckBallRequest(ball);
    Frames(1);
    EXPECT_EQ(gHud.texts.back(), "960,1000:Nicht fest: 3");
    gStuckBallMessageKind = 2;
    Frames(1);
    EXPECT_EQ(gHud.texts.back(), "960,1000:In der Bahn: 3");
    // The hook would answer "?" for 7, so the bare ": 3" shows that its answer is not used here.
    // The 3 also holds after two earlier frames took 32 ms off the timer, so a part of a second
    // counts as a whole one.
    gStuckBallMessageKind = 7; // no message of its own: the seconds alone
    Frames(1);
    EXPECT_EQ(gHud.texts.back(), "960,1000:: 3");
}

TEST_F(TableHudTest, TheResumeCountdownShowsThreeTwoOne) {
    gGamePaused = 1;
    mTable->StartResumeCountdown(1);
    EXPECT_EQ(mTable->mResumeCountdown, 3001);
    // The text is placed at the middle of a 1920 by 1080 screen.
    EXPECT_EQ(mTable->mResumeTextX, 960);
    EXPECT_EQ(mTable->mResumeTextY, 540);
    std::vector<int> shown;
    int frames = 0;
    // The limit of 400 frames ends the loop should the game never resume; the frame count below
    // would then fail instead of the test hanging.
    while (gGamePaused && frames < 400) {
        gHud.texts.clear();
        mTable->DrawHud();
        ++frames;
        for (const std::string& t : gHud.texts)
            if (t.find("RESUMING GAME IN...") != std::string::npos) {
                // The text ends in a single digit, the seconds left. A value is stored when it
                // differs from the last one, so many frames of the same digit give one entry.
                const int n = t.back() - '0';
                if (shown.empty() || shown.back() != n) shown.push_back(n);
            }
    }
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1}));
    // After 187 frames 3,001 - 2,992 = 9 ms are left; the 188th brings the countdown to -7, and
    // the game resumes.
    EXPECT_EQ(frames, 188) << "the game resumes in the frame the countdown falls below 0";
    EXPECT_EQ(mTable->mResumeCountdown, 0);

    // The plunger cameras, and pointer input, resume at once.
    gGamePaused = 1;
    mTable->mCameraMode = 3;
    mTable->StartResumeCountdown(1);
    EXPECT_EQ(gGamePaused, 0);
    EXPECT_EQ(mTable->mResumeCountdown, 0);
    // Taken off the plunger camera so that the pointer input alone is the cause of the next
    // immediate resume.
    mTable->mCameraMode = 0;
    gGamePaused = 1;
    PBHudLinkHooks hooks{};
    hooks.pointerInput = [] { return 1; };
    PBHudLink_SetHooks(&hooks);
    mTable->StartResumeCountdown(1);
    EXPECT_EQ(gGamePaused, 0);
}

TEST_F(TableHudTest, TheTiltMeterAndTheHeadToHeadIndicator) {
    // The sizes are chosen by the test, and the positions expected below follow from them: the
    // scale is 40 by 300, the bar 20 wide, a warning 16 high and the pointer 8 high.
    gHud.Picture(0x2123, 40, 300);
    gHud.Picture(0x2124, 20, 10);
    gHud.Picture(0x2125, 16, 16);
    gHud.Picture(0x2126, 12, 8);
    gTiltMeterDisplay = 1;
    gTiltMeter = 7; // beyond 5: the bar is full
    gTiltWarnings = 0;
    mTable->mGameState = kPBGameBallInPlay;
    mTable->DrawHud();
    const std::vector<BitmapQuad> scale = gHud.Drawn(0x2123), bar = gHud.Drawn(0x2124),
                                  warnings = gHud.Drawn(0x2125), pointer = gHud.Drawn(0x2126);
    ASSERT_EQ(scale.size(), 1u);
    EXPECT_FLOAT_EQ(scale[0].dstX, 192.0f);
    // The foot of the scale is at 390 + 300 = 690, the line from which the warnings and the
    // pointer are measured upwards.
    EXPECT_FLOAT_EQ(scale[0].dstY, 390.0f);
    ASSERT_EQ(bar.size(), 1u);
    // A meter of 7 is held at 5, which gives the full height of 400, standing on 740.
    EXPECT_FLOAT_EQ(bar[0].dstH, 400.0f);
    EXPECT_FLOAT_EQ(bar[0].dstY, 740.0f - 400.0f);
    // The bar is centred on the scale: (40 - 20) / 2 = 10.
    EXPECT_FLOAT_EQ(bar[0].dstX, 192.0f + 10.0f);
    ASSERT_EQ(warnings.size(), 2u) << "two warnings left on a table without a machine";
    // The warnings stack upwards, so the second one has its top two heights of 16 above the foot.
    EXPECT_FLOAT_EQ(warnings[1].dstY, 690.0f - 32.0f);
    ASSERT_EQ(pointer.size(), 1u);
    // 232 is the right edge of the scale, 192 + 40. The pointer's middle is at half the scale's
    // height: 150 up from the foot, and 4 more for half its own height.
    EXPECT_FLOAT_EQ(pointer[0].dstX, 232.0f);
    EXPECT_FLOAT_EQ(pointer[0].dstY, 690.0f - 150.0f - 4.0f);
    gTiltMeterDisplay = 0;
    gTiltMeter = 0;

    // The head-to-head indicator of a running match: ahead, frame 0, then the frames move on.
    static uint64_t opponent;
    // The player's score is 1,000, so 500 puts the player ahead and 5,000 later puts the player
    // behind. The variable is static so that the hook can read it without a capture.
    opponent = 500;
    PBHudLinkHooks hooks{};
    hooks.headToHeadState = [] { return 8; };
    hooks.headToHeadIndicator = [] { return 1; };
    hooks.playerScore = [](int) -> uint64_t { return 1000; };
    hooks.headToHeadOpponentScore = [] { return opponent; };
    PBHudLink_SetHooks(&hooks);
    // The upper half of an id picks the animation, 0x2139 ahead and 0x213A behind, and the lower
    // half is the frame number.
    gHud.Picture(RSID(0x2139 << 16), 128, 128);
    gHud.Picture(RSID(0x2139 << 16 | 1), 128, 128);
    gHud.Picture(RSID(0x213A << 16 | 1), 128, 128);
    gHud.quads.clear();
    mTable->DrawHud();
    ASSERT_EQ(gHud.Drawn(RSID(0x2139 << 16)).size(), 1u);
    EXPECT_FLOAT_EQ(gHud.Drawn(RSID(0x2139 << 16))[0].dstY, 1026.0f - 137.0f);
    // The picture is drawn before the frame number moves on, so frame 0 was shown although the
    // counter now reads 1.
    EXPECT_EQ(mTable->mH2HFrame, 1);
    opponent = 5000;
    gHud.quads.clear();
    for (int i = 0; i < 5; ++i) mTable->DrawHud();
    // Four frames make 64 ms and the fifth passes 70, so frame 1 is drawn all five times and the
    // counter moves to 2 afterwards. The frame number carries over when the lead changes.
    EXPECT_EQ(gHud.Drawn(RSID(0x213A << 16 | 1)).size(), 5u) << "behind: the other animation, 70 ms a frame";
    EXPECT_EQ(mTable->mH2HFrame, 2);
    // Frame 22 is the turning point: with the timer run out the direction changes to -1 and the
    // frame stays where it is, instead of going on to 23.
    mTable->mH2HFrame = 22;
    mTable->mH2HFrameTimer = 0;
    mTable->DrawHeadToHeadIndicator();
    EXPECT_EQ(mTable->mH2HFrame, 22);
    EXPECT_EQ(mTable->mH2HFrameStep, -1);
}

TEST_F(TableHudTest, DisplayControlsRectanglesAndTheThirdScreen) {
    auto* hud = new GUIHeadsUpDisplay();
    auto* dots = new GUIDuzerizDotDisplay(0);
    const int32_t x[1] = {0}, y[1] = {0}, kinds[1] = {0};
    auto* lcd = new GUIDuzerizLCDDisplay(0, 1, x, y, kinds, 0);
    hud->AddChild(dots);
    hud->AddChild(lcd);
    static GUIControlBase* container;
    // The hook hands out this container for the rest of the test, so hud may be deleted only after
    // the last FindHudDisplays.
    container = hud;
    PBHudLinkHooks hooks{};
    hooks.hudContainer = [] { return container; };
    PBHudLink_SetHooks(&hooks);

    mTable->mDisplayType = kPBDisplayDot;
    EXPECT_EQ(mTable->FindHudDisplays(), 1);
    EXPECT_EQ(mTable->mHudDmdDisplay, dots);
    // On a dot-matrix table one control serves both the heads-up display and the third screen.
    EXPECT_EQ(mTable->mThirdScreenDmd, dots);
    EXPECT_EQ(mTable->mHudLcdDisplay, lcd);
    int32_t rx = -1, ry = -1, rw = -1, rh = -1;
    mTable->GetDisplayRect(&rx, &ry, &rw, &rh);
    EXPECT_EQ(rx, 117);
    EXPECT_EQ(rh, 85);
    // Four different values, so that a rectangle left alone can be told from one that was written.
    float fx = 5, fy = 6, fw = 7, fh = 8;
    mTable->GetThirdScreenDisplayRect(&fx, &fy, &fw, &fh);
    EXPECT_EQ(fx, 5.0f) << "a dot-matrix table leaves the third screen's rectangle";
    EXPECT_EQ(fw, 7.0f);
    EXPECT_EQ(mTable->GetThirdScreenImage(), dots->CurrentFrame());

    // LCD tables: per-table widths of the display rectangle and sizes of the third screen.
    NewTable(57);
    mTable->mDisplayType = kPBDisplayLcd;
    mTable->FindHudDisplays();
    mTable->mDmdMaterial = mTable; // any material
    mTable->GetDisplayRect(&rx, &ry, &rw, &rh);
    EXPECT_EQ(rw, 540);
    EXPECT_EQ(rh, 144);
    mTable->GetThirdScreenDisplayRect(&fx, &fy, &fw, &fh);
    EXPECT_EQ(fx, 0.0f);
    // The third screen has a size of its own, 548 by 140, and does not take the 540 by 144 of the
    // display rectangle.
    EXPECT_EQ(fw, 548.0f);
    EXPECT_EQ(fh, 140.0f);
    EXPECT_EQ(mTable->GetThirdScreenImage(), nullptr) << "the empty control has no panel";

    // The tables without HUD displays find none.
    NewTable(8);
    // The container still holds both controls, so the null pointers come from the table id and not
    // from an empty display.
    mTable->mDisplayType = kPBDisplayDot;
    mTable->FindHudDisplays();
    EXPECT_EQ(mTable->mHudDmdDisplay, nullptr);
    EXPECT_EQ(mTable->mHudLcdDisplay, nullptr);
    delete hud;
}

TEST_F(TableHudTest, DilInstancesByName) {
    // One name has a single instance and the other has none, so a name without instances can be
    // told from an unknown name.
    const std::string bytes = DilBytes({{"Post", {{30, 40, 5, 1.0f, 0.5f, 0.25f, 0, 0, 0}}}, {"Empty", {}}});
    std::vector<uint8_t> dil(bytes.begin(), bytes.end());
    // The bytes are finalized in place before the table gets them. The table keeps a bare pointer
    // into this local vector, which is why it is cleared at the end of the test.
    ASSERT_EQ(FinalizeResource(dil.data(), uint32_t(dil.size()), 42, 0), 1);
    mTable->mDilData = dil.data();
    mTable->mDilSize = uint32_t(dil.size());
    // The data says "Post", so the search ignores upper and lower case.
    const float* post = mTable->FindDilInstance("post");
    ASSERT_NE(post, nullptr);
    EXPECT_FLOAT_EQ(mTable->mDilInstancePos.y, 40.0f);
    // The file holds radians and the table gives degrees: 1 becomes 57.29578. The last two angles
    // change places, so 0.25 ends up in y as about 14.32 and 0.5 in z as about 28.65.
    EXPECT_NEAR(mTable->mDilInstanceRot.x, 57.29578f, 1e-4);
    EXPECT_NEAR(mTable->mDilInstanceRot.y, 0.25f * 57.29578f, 1e-4) << "the third value second";
    EXPECT_NEAR(mTable->mDilInstanceRot.z, 0.5f * 57.29578f, 1e-4);
    // The last three values of the instance are 0, yet the scale reads 1.
    EXPECT_FLOAT_EQ(mTable->mDilInstanceScale.z, 1.0f);
    EXPECT_EQ(mTable->FindDilInstance("Empty"), nullptr);
    EXPECT_NE(mTrace.Text().find("Instance number is greater then"), std::string::npos);
    EXPECT_EQ(mTable->FindDilInstance("Nowhere"), nullptr);
    mTable->mDilData = nullptr;
    mTable->mDilSize = 0;
}

TEST_F(TableHudTest, ObjectTexturesByName) {
    Open("tex.rez", "first 9100\nentry 141 0 tex.bmp lz\n",
         {{"tex.bmp", PlainPicture(8, 8, {9, 9, 9, 255})}});
    std::string model = MaterialModel({1, 2});
    // Object and model are locals of the test that the table merely points to, so the slot has to
    // be emptied again before the test returns.
    FloorRec object;
    std::strcpy(object.mName, "Backboard");
    object.mModel = model.data();
    mTable->mObjects[0] = &object;
    mTable->mObjectCount = 1;
    EXPECT_EQ(mTable->SetObjectTexture("Backboard", 1, 9100), 1);
    auto* node = reinterpret_cast<MeshHeader*>(model.data());
    EXPECT_EQ(MeshHeader_MaterialTexture(node, 1, 0), LoadResource(9100));
    EXPECT_EQ(MeshHeader_MaterialTextureId(node, 1, 0), 9100u);
    // Material 0 stays without a texture: the call changes just the material whose index it was
    // given.
    EXPECT_EQ(MeshHeader_MaterialTexture(node, 0, 0), nullptr);
    EXPECT_EQ(mTable->SetObjectTexture("Nothing", 1, 9100), 0);
    // The name is found this time, but without a model there is no material to set, and the answer
    // is 0 as for an unknown name.
    object.mModel = nullptr;
    EXPECT_EQ(mTable->SetObjectTexture("Backboard", 1, 9100), 0);
    MeshHeader_SetMaterialTexture(node, 1, 0, 0, nullptr);
    mTable->mObjects[0] = nullptr;
    mTable->mObjectCount = 0;
}

TEST_F(TableHudTest, TheApplicationsPassesReachTheTable) {
    // The calls in this test take no table; they find the current one themselves, as the
    // application's drawing passes need.
    gTilted = 1;
    gHud.Picture(0x20FB, 64, 32);
    TableLayer_DrawHud();
    ASSERT_EQ(gHud.Drawn(0x20FB).size(), 1u) << "the score display's tilt picture, centred";
    EXPECT_FLOAT_EQ(gHud.Drawn(0x20FB)[0].dstX, (1920.0f - 64.0f) / 2);
    gTilted = 0;
    BitmapQuad quad{};
    // A mark value: this table has no third-screen display, so the rectangle must come back
    // unchanged and the image is null.
    quad.srcW = 264;
    TableHud_ThirdScreenRect(&quad);
    EXPECT_EQ(quad.srcW, 264.0f);
    EXPECT_EQ(TableHud_ThirdScreenImage(), nullptr);
    EXPECT_EQ(TableHud_Lighting(), 1);
    delete mTable;
    // Cleared so that TearDown does not go through the balls of a deleted table.
    mTable = nullptr;
    TableLayer_DrawHud(); // nothing without a table
    EXPECT_EQ(TableHud_ThirdScreenImage(), nullptr);
}

} // namespace table_hud_test
