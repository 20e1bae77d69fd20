/*
 * Pays queued points out into the score step by step and draws what stands over a table: score
 * panels, tilt and status pictures, stuck-ball messages, goal notices and the camera notice.
 * Points pass from QueueScore into one reel per decimal place; Update steps the reels, and
 * AddScore books each step for the current player and checks two score goals. Init readies reels
 * and pictures for the current table before panels can be drawn. Drawing also advances the message
 * clocks by gFrameTimeMs, and the end of some messages resumes play or resets stuck balls, so Draw
 * belongs in each frame exactly once.
 */
#include "table/CPBScoreHud.h"

#include "engine/CResourceManager.h"
#include "engine/SafeArea.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"
#include "platform/CPCApp.h"
#include "platform/FrameTiming.h"
#include "table/CPBTable.h"
#include "table/GUIDuzerizDotDisplay.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/HudPictures.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"
#include "table/TableLinks.h"

#include <algorithm>
#include <iterator>

// Milliseconds that the goal at the front of gRecentGoals has been on show. It stands still while
// no notice is drawn and goes back to 0 when the queue moves up.
int32_t gRecentGoalClock = 0;

namespace score_hud {

constexpr RSID kHudButtonsFirst = 8464, kHudButtonsLast = 8476;
constexpr RSID kTiltPicture = 0x20FB, kStatusPicture = 0x20FC;
// First of the camera pictures, which lie in pairs: two per camera index, the odd one for modes 1
// and 5.
constexpr RSID kCameraPictures = 0x2111;
constexpr RSID kGoalBanner = 8476;
constexpr int kMessageStyle = 79;
constexpr int kGoalTitleStyle = 87;
// Times within one goal notice: the button is rendered for all 2880 ms, its two labels are visible
// from 960 up to 2480 ms.
constexpr int kLabelsShownMs = 960, kLabelsHiddenMs = 2480, kGoalDoneMs = 2880;
constexpr int kCameraShowMs = 3000, kCameraFadeMs = 500;
constexpr float kCameraGrowth = 0.5f; // the notice over the camera button: half as large again
// The highlight that runs over the current player's digits: with 7 digits it starts at 2000, moves
// on every 300 ms and ends at 4100, where the clock falls back to 1500, leaving 500 ms of rest
// before the next run.
constexpr int kSweepStartMs = 2000, kSweepStepMs = 300, kSweepWrapMs = 2600;
constexpr int kInGameMenu = 129;

// k may be 0 (giving 1) up to 19; 10 to the 20th no longer fits in 64 bits.
uint64_t Power10(int k) {
    uint64_t v = 1;
    for (int i = 0; i < k; ++i) v *= 10;
    return v;
}

// Rounds up, so a countdown shows 1 until its time is really over: 1 and 1000 ms give 1, 1001 ms
// gives 2, 0 gives 0.
int Seconds(int ms) {
    return (ms + 999) / 1000;
}

} // namespace score_hud

// The scores at which AddScore completes goals 4 and 9 of a table. An id without a row, such as 9,
// gets the defaults 9,999,999 and 99,999,999.
void ScoreHud_GoalLevels(int tableId, uint64_t* level4, uint64_t* level9) {
    struct Row {
        int id;
        uint64_t four, nine;
    };
    static const Row kRows[] = {{1, 300000, 550000},    {2, 1400000, 3000000}, {3, 1000000, 2500000},
                                {4, 7200000, 15000000}, {5, 1200000, 4500000}, {6, 2200000, 4500000},
                                {7, 4600000, 7000000},  {8, 550000, 750000},   {10, 100000, 150000}};
    *level4 = 9999999;
    *level9 = 99999999;
    for (const Row& r : kRows)
        if (r.id == tableId) {
            *level4 = r.four;
            *level9 = r.nine;
        }
}

CPBScoreHud::CPBScoreHud() {
    for (int k = 0; k < kScoreReelPlaces; ++k) {
        mReels[k].digitValue = score_hud::Power10(k);
        mReels[k].interval = 60;
        mReels[k].stepLimit = 1;
    }
}

CPBScoreHud::~CPBScoreHud() {
    Release();
}

// Drops everything tied to one table. With mPanelsReady at 0 Draw leaves the panels out, and
// mGoalShown at -1 makes the next goal notice fill the labels of its newly built button.
void CPBScoreHud::Release() {
    for (PBHudSprite& s : mPanelSprites) s = {};
    mBallSprite = {};
    mPanelsReady = 0;
    delete mGoalButton;
    mGoalButton = nullptr;
    mGoalShown = -1;
}

// Can be called again for the same table: the reels are then cleared and the layout is redone, but
// the panel pictures are kept. Returns false when the panel pictures are missing or do not load.
bool CPBScoreHud::Init() {
    using namespace score_hud;
    CPBTable* table = gCurrentTable;
    const int id = gCurrentTableId;
    const bool newTable = id != mTableId;
    if (newTable) Release();
    CResourceManager::Instance()->LoadResourceRange(kHudButtonsFirst, kHudButtonsLast, "HUDButtonResources");
    // Points still waiting in the reels are discarded here, not booked.
    for (int k = 0; k < kScoreReelPlaces; ++k) {
        Reel& r = mReels[k];
        r.pending = 0;
        r.timer = 0;
        r.digitValue = Power10(k);
        r.interval = 60;
        r.stepLimit = 1;
    }
    if (table) table->LayoutScoreDisplay();
    // StepReels uses digitCount as the number of reels, so a larger count would index past the end
    // of mReels.
    if (mLayout.digitCount > kScoreReelPlaces) mLayout.digitCount = kScoreReelPlaces;
    const RSID first = mLayout.panelRsid;
    if (!mOwnPanels && newTable) {
        CResourceManager* manager = CResourceManager::Instance();
        // Two consecutive pictures are needed: the first holds the panels and the ball, the second
        // the digits. A table that draws its own panels (mOwnPanels) skips this and leaves
        // mPanelsReady at 0.
        if (first == 0 || !manager->LoadResource(first) || !manager->LoadResource(first + 1)) return false;
        for (int p = 0; p < kScorePanels; ++p) {
            const PBScorePanelLayout& l = mLayout.panels[p];
            mPanelSprites[p] = {first, float(l.srcX), float(l.srcY), float(l.w), float(l.h)};
        }
        mBallSprite = {first, 0, 0, 16, 16};
        mPanelsReady = 1;
    }
    mPanelRsids[0] = first;
    mPanelRsids[1] = first + 1;
    // Set last on purpose of order: after a failed load the old id stays, so the next Init still
    // sees a new table and tries the pictures again.
    mTableId = id;
    return true;
}

// Splits the points into decimal digits, one per reel: 1250 adds 5 to reel 1, 2 to reel 2 and 1 to
// reel 3. The score itself does not change until StepReels pays the digits out.
void CPBScoreHud::QueueScore(uint64_t points) {
    for (int k = 0; k < kScoreReelPlaces && points > 0; ++k) {
        const int d = int(points % 10);
        if (d > 0) {
            Reel& r = mReels[k];
            r.pending += d;
            // An idle reel becomes due at the next step, while a running one keeps the time it has
            // left.
            r.timer = std::max(r.timer, 1);
            r.currentInterval = r.interval;
            r.currentStepLimit = r.stepLimit;
        }
        points /= 10;
    }
}

// Works on one reel per call, the highest active place first; each path past the idle check
// returns. For 1250 the score therefore grows by 1000, then twice by 100, then five times by 10,
// and a lower reel waits until the higher ones are idle.
void CPBScoreHud::StepReels() {
    const int inUse = mLayout.digitCount > 0 ? mLayout.digitCount : kScoreReelPlaces;
    for (int k = inUse - 1; k >= 0; --k) {
        Reel& r = mReels[k];
        if (r.timer <= 0) continue;
        r.timer -= gFrameTimeMs;
        if (r.timer > 0) return;
        // The interval after the last step has run out. Only now does the reel go idle, so the
        // next lower reel starts a full interval after that step.
        if (r.pending == 0) {
            r.timer = 0; // idle
            return;
        }
        // Takes at least one unit even with a step limit of 0; otherwise the reel would stay
        // pending forever and block the lower ones.
        const int n = std::min(r.pending, std::max(r.currentStepLimit, 1));
        r.pending -= n;
        r.timer += r.currentInterval;
        // After a long frame the timer can still be negative: 1 - 100 + 60 = -39. Since 0 or less
        // means idle, the remaining points would be stuck without this.
        if (r.timer <= 0 && r.pending > 0) r.timer = 1;
        AddScore(r.digitValue * uint64_t(n));
        return;
    }
}

// Books points for the current player. Points that come due during a tilt are lost, including
// those queued before it.
void CPBScoreHud::AddScore(uint64_t points) {
    if (gTilted) return;
    if (points > 0) gNoScoreThisBall = 0;
    const int id = gCurrentTableId;
    const PBHudLinkHooks& link = PBHudLink();
    if (id == 1) link.scoreHook(points);
    CPBTable* table = gCurrentTable;
    uint64_t* score = link.playerScoreRecord(table ? table->mCurrentPlayer : 0);
    if (!score) return;
    *score += points;
    // Update holds mAnimationClock at 0 while this flag is set, so the first booked points start
    // the digit highlight's clock.
    mResetFlag = 0;
    uint64_t level4 = 0, level9 = 0;
    ScoreHud_GoalLevels(id, &level4, &level9);
    // This is a comparison with the total, so completeGoal is called again at every later addition
    // once the level is reached.
    if (*score >= level4) link.completeGoal(id, 4);
    if (*score >= level9 && !link.goalsBlocked()) link.completeGoal(id, 9);
}

void CPBScoreHud::Update() {
    StepReels();
    // On table 10 this clock is left untouched here.
    if (gCurrentTableId != 10) mAnimationClock = mResetFlag ? 0 : mAnimationClock + gFrameTimeMs;
    if (mAnimFrame > 0 && !gGamePaused) {
        mAnimTimer += gFrameTimeMs;
        // The last frame stays longer by mAnimHold. The timer keeps the remainder when a frame
        // ends, and at most one frame is advanced per call; after the last one both frame numbers
        // return to 0, which means no animation.
        const int duration = mAnimFrame == mAnimLast ? mAnimDuration + mAnimHold : mAnimDuration;
        if (mAnimTimer >= duration) {
            mAnimTimer -= duration;
            if (++mAnimFrame > mAnimLast) mAnimFrame = mAnimLast = 0;
        }
    }
}

void CPBScoreHud::ScaleLayout() {
    const float s = gDisplayClass == 1 ? 1.5f : gDisplayClass == 2 ? 2.0f : 1.0f;
    if (s == 1.0f) return;
    auto scale = [s](auto& v) { v = static_cast<std::remove_reference_t<decltype(v)>>(v * s); };
    scale(mLayout.digitWidth);
    scale(mLayout.digitHeight);
    for (PBScorePanelLayout& p : mLayout.panels) {
        scale(p.x), scale(p.y), scale(p.w), scale(p.h);
        for (int i = 0; i < kScorePanelDigits; ++i) scale(p.digitX[i]), scale(p.digitY[i]);
    }
    scale(mLayout.ballX), scale(mLayout.ballY), scale(mLayout.creditX), scale(mLayout.creditY);
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

void CPBScoreHud::Draw(int goalFirst) {
    using namespace score_hud;
    // A tilt hides the status picture; the two are not shown together.
    if (gTilted)
        HudPictures_DrawCentred(kTiltPicture);
    else if (gHudStatusFlag2)
        HudPictures_DrawCentred(kStatusPicture);
    const bool messages = gStuckBallMessageTimer > 0 || gStuckBallCountdown > 0;
    // With goalFirst the goal notice and the stuck-ball messages can both appear, and no panels
    // are drawn. Otherwise a message displaces the goal notice, whose clock then waits, so the
    // goal is shown in full later.
    if (goalFirst) {
        if (gRecentGoals[0] >= 0) DrawGoalNotification();
        if (messages) DrawStuckBallMessages();
    } else {
        if (mPanelsReady && !mOwnPanels) DrawPanels();
        if (messages)
            DrawStuckBallMessages();
        else if (gRecentGoals[0] >= 0)
            DrawGoalNotification();
    }
    DrawCameraIndicator();
}

// The digit picture is a grid with one column per digit, the normal row above the highlighted one.
// With cells 16 wide, digit 7 is cut from x = 112.
void CPBScoreHud::DrawDigit(int digit, int highlighted, float x, float y) {
    const float w = mLayout.digitWidth, h = mLayout.digitHeight;
    HudPictures_Draw(mPanelRsids[1], float(digit) * w, highlighted ? h : 0.0f, w, h, x, y, w, h);
}

void CPBScoreHud::DrawPanels() {
    using namespace score_hud;
    CPBTable* table = gCurrentTable;
    if (!table) return;
    const PBHudLinkHooks& link = PBHudLink();
    // Table 2 shows all four panels whatever the number of players.
    const int players = gCurrentTableId == 2 ? 4 : std::clamp(gNumPlayers, 1, 4);
    const int current = table->mCurrentPlayer;
    const int digits = std::min<int>(mLayout.digitCount, kScorePanelDigits);
    for (int32_t& drawn : mPanelDrawn) drawn = 0;
    int sweep = -1;
    if (mAnimationClock >= kSweepStartMs + kSweepStepMs * digits) mAnimationClock -= kSweepWrapMs;
    // sweep counts from the leftmost digit; -1 means no highlight, because the compared place then
    // equals digits, which the loop does not reach.
    if (mAnimationClock >= kSweepStartMs) sweep = (mAnimationClock - kSweepStartMs) / kSweepStepMs;
    int credits = 0;
    for (int p = 0; p < players; ++p) {
        const PBScorePanelLayout& l = mLayout.panels[p];
        const PBHudSprite& s = mPanelSprites[p];
        const float srcY = p == current ? float(l.highlightSrcY) : s.srcY;
        HudPictures_Draw(s.texture, s.srcX, srcY, s.srcW, s.srcH, l.x, l.y, l.w, l.h);
        const uint64_t score = link.playerScore(p);
        uint64_t rest = score;
        // Place 0 is the units digit, so digitX[0] is the rightmost position in reading order.
        // Higher digits than the panel has room for are dropped: 1234567 on six places shows
        // 234567.
        for (int k = 0; k < digits; ++k, rest /= 10)
            DrawDigit(int(rest % 10), p == current && k == digits - 1 - sweep, float(l.x + l.digitX[k]),
                      float(l.y + l.digitY[k]));
        mPanelDrawn[p < 4 ? p : 3] = 1;
        credits += link.playerCounter(p);
    }
    const int perGame = std::max<int>(table->mBallsPerGame, 1);
    // Turns balls left into the ball in play: with 3 per game, 3 left gives 1 and 1 left gives 3.
    // With 0 left the result would be 4, which the clamp holds at 3.
    const int ball = std::clamp(perGame - link.playerBallsLeft(current) + 1, 0, perGame);
    const PBHudSprite& b = mBallSprite;
    HudPictures_Draw(b.texture, b.srcX, b.srcY, b.srcW, b.srcH, mLayout.ballX, mLayout.ballY, b.srcW, b.srcH);
    DrawDigit(ball % 10, 0, float(mLayout.ballX) + b.srcW, mLayout.ballY);
    // Shows the last digit of the players' summed counters; the added 10 keeps a negative sum from
    // selecting a column left of the picture.
    DrawDigit(((credits % 10) + 10) % 10, 0, mLayout.creditX, mLayout.creditY);
}

// Draws one of two texts and runs its clock. The message takes precedence over the countdown and
// cancels it, so the countdown does not resume afterwards.
void CPBScoreHud::DrawStuckBallMessages() {
    using namespace score_hud;
    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    const int x = sw / 2, y = sh - 80;
    GuiPlatform::Font_SetStyle(kMessageStyle);
    GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignCentre);
    if (gStuckBallMessageTimer > 0) {
        // The message's time, whose end lets the game go on, waits while the test mode (the GUI
        // manager's state 2) holds the play.
        if (TableMenu_GuiState() != 2) gStuckBallMessageTimer -= gFrameTimeMs;
        if (gStuckBallMessageTimer <= 0) {
            gStuckBallMessageTimer = 0;
            // The pause is lifted only in the in-game state; in any other menu state it remains in
            // force.
            if (PBHudLink().menuState() == kInGameMenu) gGamePaused = 0;
        }
        gStuckBallCountdown = 0;
        const int kind = gStuckBallMessageKind;
        const char* text = kind == 1 || kind == 2 ? PBHudLink().stuckBallText(kind) : "";
        GuiPlatform::Font_Printf(x, y, "%s: %d", text, Seconds(gStuckBallMessageTimer));
    } else if (gStuckBallCountdown > 0) {
        // The language's text puts the seconds where its "%d" stands.
        GuiPlatform::Font_Printf(x, y, PBHudLink().stuckBallText(0), Seconds(gStuckBallCountdown));
        // The countdown waits during a pause. When it reaches 0 the table resets its stuck balls.
        if (!gGamePaused) {
            gStuckBallCountdown -= gFrameTimeMs;
            if (gStuckBallCountdown <= 0) {
                gStuckBallCountdown = 0;
                if (gCurrentTable) gCurrentTable->ResetStuckBalls();
            }
        }
    }
    GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignLeft);
}

// Shows the goal at the front of the queue. The button and its labels are built on first use and
// kept until Release.
void CPBScoreHud::DrawGoalNotification() {
    using namespace score_hud;
    const int goal = gRecentGoals[0];
    if (!mGoalButton) {
        mGoalButton = new GUIButtonGeneric(nullptr);
        if (mGoalButton) {
            if (HudPictures_Bitmap(kGoalBanner)) mGoalButton->SetRSID(kGoalBanner);
            // The order counts: the labels are read back below as 0 for the title and 1 for the
            // text.
            for (int style : {kGoalTitleStyle, kMessageStyle}) {
                auto* label = new GUITextLabel("", style, mGoalButton, 0.0f, 0.0f);
                if (label) label->SetAlignX(0);
                mGoalButton->AddAttachedLabel(label);
            }
        }
    }
    if (!mGoalButton) return;
    GUITextLabel* title = mGoalButton->mAttachedLabels[0];
    GUITextLabel* text = mGoalButton->mAttachedLabels[1];
    if (mGoalShown != goal) {
        // Titles repeat after five goals: goal 7 gets title 3, and goals 4 and 9 both get title 5.
        if (title) title->SetText(PBHudLink().goalTitle(goal % 5 + 1));
        if (text) text->SetText(PBHudLink().goalText(gCurrentTableId, goal));
        for (GUITextLabel* label : {title, text})
            if (label) label->MeasureText();
        mGoalShown = goal;
    }
    // Centred on the screen as it is now (the window may have changed its size since the last goal).
    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    const float x = float(sw) / 2.0f, y = float(gSafeArea.top) + 100.0f;
    mGoalButton->SetPosition({x - (mGoalButton->mRight - mGoalButton->mLeft) / 2.0f, y});
    const float rows[] = {y - 20.0f, y + 20.0f};
    for (int i = 0; i < 2; ++i) {
        if (GUITextLabel* label = mGoalButton->mAttachedLabels[i]) {
            label->SetX(x - label->GetWidth() / 2.0f);
            label->SetY(rows[i]);
        }
    }
    const int clock = gRecentGoalClock;
    const int shown = clock >= kLabelsShownMs && clock < kLabelsHiddenMs;
    if (title) title->SetVisible(shown);
    if (text) text->SetVisible(shown);
    // The lines stand over the playfield, not on a plate: a dark halo around their letters keeps
    // them readable, as the texts of the screens over a table are.
    GuiPlatform::SetTextHalo(1);
    mGoalButton->Render();
    GuiPlatform::SetTextHalo(0);
    gRecentGoalClock += gFrameTimeMs;
    if (gRecentGoalClock >= kGoalDoneMs) {
        // Moves the queue up by one and marks the freed last place as empty with -1. Resetting
        // mGoalShown as well makes the next entry set its texts even if it has the same number.
        std::copy(std::begin(gRecentGoals) + 1, std::end(gRecentGoals), std::begin(gRecentGoals));
        std::end(gRecentGoals)[-1] = -1;
        gRecentGoalClock = 0;
        mGoalShown = -1;
    }
}

void CPBScoreHud::DrawCameraIndicator() {
    using namespace score_hud;
    CPBTable* table = gCurrentTable;
    const PBHudLinkHooks& link = PBHudLink();
    // Camera modes 3 and 5 of the table override the player's own mode; other values are ignored
    // here.
    const int forced = table ? table->mCameraMode : 0;
    const int mode = forced == 3 || forced == 5 ? forced : link.playerCameraMode();
    const int index = link.playerCameraIndex();
    // A new mode or index starts the notice. During the fade-out the clock is mirrored: 2800
    // becomes 200, and both give alpha 102. In the steady part it returns to 500, so the full
    // display time starts again without a new fade-in. During the fade-in just the picture
    // changes.
    if ((mode != mCameraMode || index != mCameraIndex) && index >= 0) {
        // A change while the picture fades out fades it in again from the same brightness.
        if (mCameraPicture && mCameraClock >= kCameraShowMs - kCameraFadeMs)
            mCameraClock = kCameraShowMs - mCameraClock;
        else if (mCameraPicture && mCameraClock > kCameraFadeMs)
            mCameraClock = kCameraFadeMs;
        else if (!mCameraPicture)
            mCameraClock = 0;
        mCameraPicture =
            int32_t((mode == 1 || mode == 5 ? kCameraPictures + 1 : kCameraPictures) + 2 * index);
    }
    mCameraMode = mode;
    mCameraIndex = index;
    if (!mCameraPicture) return;
    const int t = mCameraClock;
    int alpha = 255;
    if (t < kCameraFadeMs)
        alpha = 255 * t / kCameraFadeMs;
    else if (t > kCameraShowMs - kCameraFadeMs)
        alpha = 255 * (kCameraShowMs - t) / kCameraFadeMs;
    if (BitmapHeader* b = GuiPlatform::LoadBitmap(mCameraPicture)) {
        const float pw = b->width, ph = b->height;
        // The heads-up display's camera button shows the view in use with the same picture: the
        // notice stands on the button, grown over it (so that the view shows once, not twice): it
        // swells over the fade-in, stays and shrinks back onto the button over the fade-out.
        GUIControlBase* hud = link.hudContainer();
        const GUIControlBase* button = hud ? hud->FindControl(kGUIButton, "CameraButton") : nullptr;
        uint16_t sw = 0, sh = 0;
        GuiPlatform::ScreenSize(&sw, &sh);
        if (button && button->mVisible && button->mRight > button->mLeft && button->mBottom > button->mTop) {
            // On the button alpha drives the size instead of the opacity: 0 gives the button's own
            // size, 102 gives 1.2 times and 255 gives 1.5 times.
            const float grow = 1.0f + kCameraGrowth * float(alpha) / 255.0f;
            const float w = (button->mRight - button->mLeft) * grow, h = (button->mBottom - button->mTop) * grow;
            // Whole on the screen where the button stands at its edge.
            const float x = std::clamp((button->mLeft + button->mRight - w) / 2, 0.0f, std::max(0.0f, sw - w));
            // The inner max keeps the upper bound from falling below 0 when the notice is larger
            // than the screen; std::clamp requires ordered bounds.
            const float y = std::clamp((button->mTop + button->mBottom - h) / 2, 0.0f, std::max(0.0f, sh - h));
            HudPictures_Draw(mCameraPicture, 0, 0, pw, ph, x, y, w, h);
            AdvanceCameraClock();
            return;
        }
        // Without the button: a notice at the top of the screen, centred, as large on any screen
        // as on the one its picture is made for; below the score display when that stands at the
        // top over the centre (as on a standing screen).
        const float s = HudPictures_ScreenScale();
        const float w = pw * s, h = ph * s, centre = float(sw) / 2;
        float top = float(gSafeArea.top);
        GUIControlBase* displays[2] = {table ? table->mHudDmdDisplay : nullptr,
                                       table ? table->mHudLcdDisplay : nullptr};
        for (GUIControlBase* d : displays)
            if (d && d->mVisible && d->mLeft < centre && d->mRight > centre && d->mTop < float(sh) / 4)
                top = std::max(top, d->mBottom);
        HudPictures_Draw(mCameraPicture, 0, 0, pw, ph, centre - w / 2, top, w, h, alpha);
    }
    // Also reached when the picture does not load, so the notice still runs out.
    AdvanceCameraClock();
}

// After 3000 ms the picture is cleared. The remembered mode and index stay, so the notice does not
// return until one of them changes.
void CPBScoreHud::AdvanceCameraClock() {
    mCameraClock += gFrameTimeMs;
    if (mCameraClock >= score_hud::kCameraShowMs) {
        mCameraClock = 0;
        mCameraPicture = 0;
    }
}
