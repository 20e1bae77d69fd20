#pragma once

#include "engine/ResourceArchive.h"

#include <cstdint>

class GUIButtonGeneric;
class GUITextLabel;

constexpr int kScoreReelPlaces = 11; // units to tens of billions
constexpr int kScorePanels = 5;
constexpr int kScorePanelDigits = 10;

// Where the score display draws, in screen pixels (LayoutScoreDisplay of the table fills it).
// The first panel resource holds the panels (the current player's panel at the highlighted
// source row); the second holds the digits 0 to 9 side by side (digit d at (d x digitWidth, 0),
// the highlighted digits one digitHeight lower).
struct PBScorePanelLayout {
    int16_t x, y, w, h;                // the panel on screen
    int16_t srcX, srcY;                // the panel in the first panel resource
    int16_t highlightSrcY;             // the current player's panel
    int16_t digitX[kScorePanelDigits]; // each digit place (units first), relative to the panel
    int16_t digitY[kScorePanelDigits];
};
struct PBScoreLayout {
    RSID panelRsid;      // the first panel resource; the digits are the next resource; 0: no panels
    uint16_t digitCount; // digit places in use (at most 11)
    uint16_t digitWidth, digitHeight;
    PBScorePanelLayout panels[kScorePanels];
    int16_t ballX, ballY;     // the ball-number sprite; the ball digit follows it
    int16_t creditX, creditY; // the credit digit
};

// One picture region of the score display.
struct PBHudSprite {
    RSID texture;
    float srcX, srcY, srcW, srcH;
};

// The score display of every table: the players' scores as digit panels, points counted into the
// score the way score reels do (one reel step after another, highest place first, each step
// waiting its interval), and the messages over the playfield: a completed goal, a stuck ball
// being reset or its request cancelled, and the camera choice.
class CPBScoreHud {
public:
    struct Reel {
        int32_t pending;     // reel steps still to count
        int32_t timer;       // ms to the next step; 0 idle
        uint64_t digitValue; // 10^k
        uint16_t interval;   // ms (60)
        uint16_t currentInterval;
        int32_t stepLimit; // most steps counted at once (1)
        int32_t currentStepLimit;
    };

    CPBScoreHud();
    ~CPBScoreHud();
    CPBScoreHud(const CPBScoreHud&) = delete;
    CPBScoreHud& operator=(const CPBScoreHud&) = delete;

    // (Re)initialises for the current table; false when a panel resource cannot be loaded.
    bool Init();
    void Release();
    // Counts points in reel style.
    void QueueScore(uint64_t points);
    // One frame of reel counting: only the highest place whose timer runs acts.
    void StepReels();
    // Adds at once to the current player's score and checks the score goals.
    void AddScore(uint64_t points);
    void Update();
    // goalFirst: the goal notification leads (tables with a machine of their own), else the
    // player panels.
    void Draw(int goalFirst);
    // The layout times the HUD scale (1.5 on screen class 1, 2.0 on class 2).
    void ScaleLayout();

    // ---- State ----
    RSID mPanelRsids[2] = {};
    PBScoreLayout mLayout = {};
    Reel mReels[kScoreReelPlaces] = {};
    PBHudSprite mPanelSprites[kScorePanels] = {};
    PBHudSprite mBallSprite = {};
    int32_t mPanelsReady = 0;
    int32_t mOwnPanels = 0; // the table draws its panels itself
    int32_t mTableId = -1;
    int32_t mAnimationClock = 0;
    // The current player's panel animation: frames run from 1 to mAnimLast (0 stopped).
    int32_t mAnimFrame = 0;
    int32_t mAnimLast = 0;
    int32_t mAnimDuration = 0;
    int32_t mAnimHold = 0;
    int32_t mAnimTimer = 0;
    int32_t mPanelDrawn[4] = {};
    int32_t mVisible = 0;   // the table's enabled flag
    int32_t mResetFlag = 1; // set until points arrive; holds the animation clock
    // The camera indicator.
    int32_t mCameraMode = -1;
    int32_t mCameraIndex = -1;
    int32_t mCameraClock = 0;
    int32_t mCameraPicture = 0;
    // The goal notification.
    GUIButtonGeneric* mGoalButton = nullptr;
    int32_t mGoalShown = -1;

private:
    void DrawPanels();
    void DrawDigit(int digit, int highlighted, float x, float y);
    void DrawStuckBallMessages();
    void DrawGoalNotification();
    void DrawCameraIndicator();
    void AdvanceCameraClock();
};

// The score levels of a table id that complete goals 4 and 9.
void ScoreHud_GoalLevels(int tableId, uint64_t* level4, uint64_t* level9);

// The clock of the first of the recent goals that the goal notification shows (gRecentGoals, which
// the goal step fills).
extern int32_t gRecentGoalClock;
