// The table's part of the heads-up display and of the extra screens: the HUD pass, the display
// controls of the HUD, the display rectangles, the third screen's picture, the draw lists, the
// stuck-ball request and the helpers table modules use.

#include "engine/Log.h"
#include "engine/ResourceArchive.h"
#include "engine/SafeArea.h"
#include "engine/Str.h"
#include "gui/GUIContainer.h"
#include "gui/GuiPlatformServices.h"
#include "platform/BitmapHeader.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "scene/CActor.h"
#include "table/CPBTable.h"
#include "table/GUIDuzerizDotDisplay.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/HudPictures.h"
#include "table/PBDilData.h"
#include "table/TableGlobals.h"
#include "table/TableHud.h"
#include "table/TableHudLink.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace table_hud {

constexpr RSID kTiltScale = 0x2123, kTiltBar = 0x2124, kTiltWarning = 0x2125, kTiltPointer = 0x2126,
               kTiltPointerBlink = 0x2127;
constexpr RSID kH2HPanelLandscape = 0x2137, kH2HPanelPortrait = 0x2138;
// These two are package numbers, not complete picture ids. DrawHeadToHeadIndicator shifts the
// chosen one into the upper 16 bits and puts the animation frame in the lower 16.
constexpr RSID kH2HAhead = 0x2139, kH2HBehind = 0x213A;
constexpr int kResumeStyle = 80, kH2HStyle = 87;
constexpr int kStuckBallCountdownMs = 15000, kStuckBallMessageMs = 3000;
// A squared distance, so the check needs no square root: 500 * 500 = 250000, which lets a marked
// ball drift up to 500 units from its marked position.
constexpr float kStuckBallDistanceSq = 250000.0f;
// DrawHud subtracts the frame time before it prints the number as milliseconds / 1000 + 1. With a
// 16 ms frame the first value is 2985, shown as 3, and 999 shows as 1.
constexpr int kResumeCountdownMs = 3001;
constexpr int kChallengeMessageMs = 10000;
constexpr int kGameModeChallenge = 5;

// Returns the size as floats because the callers use it in fractional layout arithmetic. The
// platform call fills 16-bit integers, which start at zero.
void Screen(float* w, float* h) {
    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    *w = sw;
    *h = sh;
}

// The tilt meter: its scale, the bar of the meter, the warnings left and the tilt threshold.
void DrawTiltMeter(const CPBTable& table) {
    // All three pictures must load before anything is drawn, so the meter never appears in part.
    // The warning picture is loaded separately further down and only its own marks depend on it.
    BitmapHeader* scale = GuiPlatform::LoadBitmap(kTiltScale);
    BitmapHeader* bar = GuiPlatform::LoadBitmap(kTiltBar);
    const RSID pointerRsid = gTiltBlinkVisible ? kTiltPointerBlink : kTiltPointer;
    BitmapHeader* pointer = GuiPlatform::LoadBitmap(pointerRsid);
    if (!scale || !bar || !pointer) return;
    float W = 0, H = 0, ox = 0, oy = 0;
    Screen(&W, &H);
    GuiPlatform::GetLayoutOffset(&ox, &oy);
    const float sw = scale->width, sh = scale->height;
    // Shrinks the meter's height when the scale picture would leave less than 200 units of the
    // screen free. With H = 720 and a picture 650 high, s = 520 / 650 = 0.8. Only vertical sizes
    // and offsets use s; widths stay as they are in the pictures.
    const float s = sh > H - 200.0f ? (H - 200.0f) / sh : 1.0f;
    // The layout offset is subtracted from both coordinates so that the position, worked out from
    // the full screen size, fits the drawing origin.
    const float x0 = 0.1f * W - ox;
    const float top = H / 2.0f - sh * s / 2.0f - oy;
    HudPictures_DrawWhole(kTiltScale, x0, top, sw, sh * s);
    // The bar's track is 400 units long at full scale and centred on the scale picture, so its
    // lower end lies 200 * s below the middle. The bar grows upwards from there.
    const float base = top + (sh + 400.0f) * s / 2.0f;
    // The sign of the meter is ignored and a reading of 5 or more fills the track. A reading of
    // 2.5 gives half of it, 200 * s units.
    const float fill = std::min(std::fabs(float(gTiltMeter)) / 5.0f, 1.0f) * 400.0f * s;
    HudPictures_DrawWhole(kTiltBar, x0 + (sw - bar->width) / 2.0f, base - fill, bar->width, fill);
    // Stacks one picture for each warning left, from the bottom of the scale upwards: two at
    // gTiltWarnings = 0, one at 1, none from 2 on. Emulated tables show none.
    if (!table.mEmulated)
        if (BitmapHeader* warning = GuiPlatform::LoadBitmap(kTiltWarning))
            for (int k = 0; k < 2 - gTiltWarnings; ++k)
                HudPictures_DrawWhole(kTiltWarning, x0 - warning->width,
                                      top + sh * s - (k + 1) * warning->height, warning->width,
                                      warning->height);
    // The threshold uses the same 0 to 5 range as the bar but is capped at the top of the scale.
    // Half the pointer's height is subtracted below so that its middle, not its top edge, marks
    // the level.
    const float level = std::min(gTiltThreshold / 5.0f, 1.0f);
    HudPictures_DrawWhole(pointerRsid, x0 + sw, top + sh * s - level * sh * s - pointer->height / 2.0f,
                          pointer->width, pointer->height);
}

} // namespace table_hud

// ---------------------------------------------------------------------------------------------
// The HUD pass
// ---------------------------------------------------------------------------------------------

int CPBTable::DrawHud() {
    using namespace table_hud;
    const PBHudLinkHooks& link = PBHudLink();
    float W = 0, H = 0;
    Screen(&W, &H);
    // The score is drawn first, so the countdown, tilt meter and match panels that follow land on
    // top of it.
    mScoreHud.Draw(mEmulated);

    // A countdown of zero means none is running. The step that reaches zero also unpauses the game
    // and turns the sound back on, so a resume started by StartResumeCountdown finishes only if
    // this pass keeps running while the game is paused.
    if (mResumeCountdown != 0) {
        mResumeCountdown -= gFrameTimeMs;
        if (mResumeCountdown <= 0) {
            mResumeCountdown = 0;
            gGamePaused = 0;
            SetSoundActive(1);
        } else if (gStuckBallCountdown < 1) {
            // This branch is skipped while a stuck-ball countdown runs. That hides the text but
            // does not stop the resume countdown, which has already been reduced above.
            SetDrawColour(128, 128, 128);
            GuiPlatform::Font_SetStyle(kResumeStyle);
            GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignCentre);
            GuiPlatform::Font_Printf(mResumeTextX, mResumeTextY, "%s\n%d", "RESUMING GAME IN...",
                                     mResumeCountdown / 1000 + 1);
            if (gGameMode == kGameModeChallenge) {
                char number[64];
                StrFormatThousands(number, sizeof number - 1, link.challengeTargetScore());
                GuiPlatform::Font_Printf(mResumeTextX, int(H / 4), "Target Score: %s", number);
                StrFormatThousandsFloat(number, sizeof number - 1, link.challengePoints(link.playerScore(0)));
                GuiPlatform::Font_Printf(mResumeTextX, int(H / 3), "Challenge Points: %s", number);
            }
            GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignLeft);
        }
    }

    if (gTiltMeterDisplay && mGameState != kPBGameNone) DrawTiltMeter(*this);
    if (link.tournamentActive() && link.tournamentState() == 1) link.drawTournamentTime();

    if (gGameMode == kGameModeChallenge) {
        // The timer is set again on each frame in which the maximum is reported, so the message
        // stays up for ten seconds after the last such report.
        if (link.challengeMaxReached()) mChallengeMessageTimer = kChallengeMessageMs;
        if (mChallengeMessageTimer > 0) {
            mChallengeMessageTimer -= gFrameTimeMs;
            GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignCentre);
            GuiPlatform::Font_Printf(int(W / 2), int(H / 3), "%s",
                                     "CONGRATULATIONS!\nMaximum number of challenge points earned.");
            GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignLeft);
        }
    }

    const int h2h = link.headToHeadState();
    // Any state from 1 up shows the panel, but only state 8 adds the opponent's name, score and
    // match time.
    if (h2h >= 1) {
        const bool landscape = GuiPlatform::ScreenIsLandscape() != 0;
        const float left = float(gSafeArea.left), bottom = float(gSafeArea.bottom);
        HudPictures_DrawWhole(landscape ? kH2HPanelLandscape : kH2HPanelPortrait, left, bottom - 140.0f, 480,
                              130);
        float wf = 1.0f, hf = 1.0f;
        // Text offsets are adjusted only on tall portrait screens. At 720 x 1280 wf is 0.667 +
        // 0.35 = 1.017 and hf is 0.667 + 0.25 = 0.917. A width of 1080 or a height of 1920 keeps
        // its factor at exactly 1, since the formula would give 1.35 or 1.25 there.
        if (!landscape && H > 1.34f * W) {
            if (W != 1080.0f) wf = W / 1080.0f + 0.35f;
            if (H != 1920.0f) hf = H / 1920.0f + 0.25f;
        }
        const uint64_t own = link.playerScore(0);
        if (own != 0 && link.headToHeadIndicator()) DrawHeadToHeadIndicator();
        if (h2h == 8) {
            const int kind = link.headToHeadMatchKind();
            int32_t* timer = link.headToHeadMatchTimer();
            // Fills the match timer with 300000 for kind 1 and 600000 for kind 2. It happens only
            // while the player's score and the timer are both zero, so a timer that reaches zero
            // after the player has scored is not refilled here.
            if ((kind == 1 || kind == 2) && own == 0 && timer && *timer == 0) *timer = kind * 300000;
            // The opponent's score reads 0 until the player has scored, whatever the link reports.
            char score[64] = "0";
            if (own != 0) StrFormatThousands(score, sizeof score - 1, link.headToHeadOpponentScore());
            const char* name = link.headToHeadOpponentName();
            char text[256] = "";
            if (H < 1080.0f)
                StrPrintf(text, sizeof text, "%s \n\n %s", name, score);
            else if (landscape)
                StrPrintf(text, sizeof text, "%s \n %s", name, score);
            GuiPlatform::Font_SetStyle(kH2HStyle);
            GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignLeft);
            GuiPlatform::Font_Printf(int(left + 140.0f), int(bottom - 136.0f), "%s ", text);
            if (!landscape) {
                text[0] = '\0';
                if (W == 1080.0f)
                    StrPrintf(text, sizeof text, "%s \n %s", name, score);
                else if (W < 1080.0f)
                    StrPrintf(text, sizeof text, "%s \n\n %s", name, score);
            }
            GuiPlatform::Font_Printf(int(left + 140.0f * wf), int(bottom - 136.0f * hf), "%s ", text);
            if (kind != 0) link.headToHeadDrawMatchTime();
        }
    }
    return 1;
}

int CPBTable::DrawHeadToHeadIndicator() {
    using namespace table_hud;
    const PBHudLinkHooks& link = PBHudLink();
    const uint64_t own = link.playerScore(0);
    // Repeats the state and score checks, so a direct call outside state 8 or before the first
    // points draws nothing and leaves the animation where it was.
    if (link.headToHeadState() != 8 || own == 0) return 1;
    // A tie counts as behind, because the opponent must be strictly lower for the other picture.
    const RSID package = link.headToHeadOpponentScore() < own ? kH2HAhead : kH2HBehind;
    // Package 0x2139 with frame 5 gives 0x21390005. The id is built before the frame advances, so
    // a new frame is first seen on the next call.
    const RSID picture = RSID((uint32_t(package) << 16) | uint32_t(mH2HFrame));
    mH2HFrameTimer -= gFrameTimeMs;
    if (mH2HFrameTimer <= 0) {
        // The timer restarts at 70 instead of carrying the remainder over, so a long frame
        // advances the animation by one step at most.
        mH2HFrameTimer = 70;
        mH2HFrame += mH2HFrameStep;
        // The frames run back and forth between 0 and 22. Stepping past an end clamps the frame
        // and turns the direction, so each end frame is held for two intervals: 21, 22, 22, 21.
        if (mH2HFrame < 0) {
            mH2HFrame = 0;
            mH2HFrameStep = 1;
        } else if (mH2HFrame > 22) {
            mH2HFrame = 22;
            mH2HFrameStep = -1;
        }
    }
    HudPictures_DrawWhole(picture, float(gSafeArea.left) + 2.0f, float(gSafeArea.bottom) - 137.0f, 128, 128);
    return 1;
}

void CPBTable::StartResumeCountdown(int show) {
    using namespace table_hud;
    // With pointer input the game resumes at once: nothing would end a countdown started there.
    if (mCameraMode != 3 && mCameraMode != 4 && show && !PBHudLink().pointerInput()) {
        // Only arms the countdown: pause and sound stay as they are until DrawHud has counted it
        // down. The path without a countdown makes the same two changes at once.
        mResumeCountdown = kResumeCountdownMs;
        float W = 0, H = 0, ox = 0, oy = 0;
        Screen(&W, &H);
        GuiPlatform::GetLayoutOffset(&ox, &oy);
        // The text position is fixed here for the whole countdown and is not recalculated if the
        // screen size changes meanwhile.
        mResumeTextX = int(W / 2 - ox);
        mResumeTextY = int(H / 2 - oy);
        return;
    }
    SetSoundActive(1);
    gGamePaused = 0;
}

int CPBTable::Disable() {
    // The old visibility is returned so that a caller can tell whether the HUD was showing before.
    // Enable does the same.
    const int previous = mScoreHud.mVisible;
    mEnabled = 0;
    mScoreHud.mVisible = 0;
    return previous;
}

int CPBTable::Enable() {
    const int previous = mScoreHud.mVisible;
    mEnabled = 1;
    mScoreHud.mVisible = 1;
    mScoreHud.mResetFlag = 0;
    return previous;
}

// ---------------------------------------------------------------------------------------------
// Display controls and rectangles
// ---------------------------------------------------------------------------------------------

int CPBTable::FindHudDisplays() {
    using namespace table_hud;
    // These tables get their display pointers cleared, so the lookups that test them find no
    // display. The early returns below leave earlier pointers untouched instead.
    if (TableIdIn(mTableId, {1, 8, 10, 17, 24, 26, 30, 35, 38, 43})) {
        mHudDmdDisplay = nullptr;
        mHudLcdDisplay = nullptr;
        mThirdScreenDmd = nullptr;
        return 1;
    }
    if (mDisplayType != kPBDisplayLcd && mDisplayType != kPBDisplayDot) return 1;
    GUIControlBase* hud = PBHudLink().hudContainer();
    if (!hud || !hud->IsContainer()) return 1;
    // The type tag is what makes the static_cast valid, so it must be checked first. If several
    // children share a type, the last one is kept.
    for (GUIControlBase* child : static_cast<GUIContainer*>(hud)->mChildren) {
        if (!child) continue;
        if (child->mType == kGUIDotDisplay) {
            mHudDmdDisplay = static_cast<GUIDuzerizDotDisplay*>(child);
            mThirdScreenDmd = mHudDmdDisplay;
        } else if (child->mType == kGUILCDDisplay) {
            mHudLcdDisplay = static_cast<GUIDuzerizLCDDisplay*>(child);
        }
    }
    return 1;
}

int CPBTable::GetDisplayRect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    using namespace table_hud;
    if (mDisplayType == kPBDisplayDot) {
        const bool big = mTableId == 64;
        *x = big ? 304 : 117;
        *y = big ? 54 : 22;
        *w = big ? 410 : 278;
        *h = big ? 146 : 85;
        return 1;
    }
    // Returns 1 without writing the rectangle, so the result does not tell success from failure
    // and callers must set their values beforehand.
    if (mDisplayType != kPBDisplayLcd || !mHudLcdDisplay || !mDmdMaterial) return 1;
    // The display supplies the whole rectangle first; the table-specific widths, and two heights,
    // then overwrite parts of it. This order has to stay.
    mHudLcdDisplay->GetSourceRect(x, y, w, h, mTableId == 6 ? 0 : 1, mTableId == 28 ? 1 : 0);
    const int id = mTableId;
    if (id == 57) {
        *w = 540, *h = 144;
    } else if (id == 41) {
        *w = 600, *h = 156;
    } else if (TableIdIn(id, {65, 70, 101})) {
        *w = 540;
    } else if (id == 7 || id == 60) {
        *w = 598;
    } else if (TableIdIn(id, {33, 47, 56, 74, 94, 100})) {
        *w = 684;
    }
    return 1;
}

BitmapHeader* CPBTable::GetThirdScreenImage() {
    using namespace table_hud;
    // A dot display gives its current frame on any table, while an LCD display gives its main
    // picture only on the listed ones. Null means there is no picture to show.
    if (mDisplayType == kPBDisplayDot && mThirdScreenDmd) return mThirdScreenDmd->CurrentFrame();
    if (mDisplayType == kPBDisplayLcd && mHudLcdDisplay &&
        TableIdIn(mTableId, {51, 14, 57, 60, 4, 74, 6, 33, 7, 94, 101, 65, 70}))
        return mHudLcdDisplay->mQuadMain.bitmap;
    return nullptr;
}

int CPBTable::GetThirdScreenDisplayRect(float* x, float* y, float* w, float* h) {
    using namespace table_hud;
    // For other display types the caller's rectangle stays unchanged, including its origin.
    if (mDisplayType != kPBDisplayLcd) return 1;
    *x = 0;
    *y = 0;
    struct Size {
        std::initializer_list<int> ids;
        float w, h;
    };
    // Fixed sizes take precedence over the picture's own size. The first row that holds the
    // table's id wins, so an id should appear in one row only.
    static const Size kSizes[] = {
        {{2, 36, 37, 46, 54, 88, 106}, 1280, 156},
        {{4, 7, 51, 60}, 608, 156},
        {{5}, 1168, 112},
        {{6, 14}, 600, 156},
        {{28, 29}, 970, 140},
        {{33, 94}, 694, 150},
        {{39}, 1136, 156},
        {{41}, 1080, 156},
        {{47}, 1240, 150},
        {{56, 100}, 1240, 140},
        {{57}, 548, 140},
        {{65, 70, 101}, 548, 156},
        {{67}, 1280, 150},
        {{74}, 700, 156},
    };
    for (const Size& s : kSizes)
        if (TableIdIn(mTableId, s.ids)) {
            *w = s.w;
            *h = s.h;
            return 1;
        }
    // For these tables the origin has been set to zero but width and height keep the caller's
    // values.
    if (TableIdIn(mTableId, {1, 3, 8, 17})) return 1;
    if (mHudLcdDisplay && mHudLcdDisplay->mQuadMain.bitmap) {
        *w = mHudLcdDisplay->mQuadMain.bitmap->width;
        *h = mHudLcdDisplay->mQuadMain.bitmap->height;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Draw lists
// ---------------------------------------------------------------------------------------------

int CPBTable::DrawEnvRenderList() {
    // Draws in list order. The second bound keeps the loop inside the array even if count is
    // larger, and empty slots are skipped.
    for (int i = 0; i < mEnvRenderList.count && i < kPBDrawListSize; ++i)
        if (mEnvRenderList.actors[i]) mEnvRenderList.actors[i]->Render();
    return 1;
}

int CPBTable::DrawPriorityListB() {
    for (int i = 0; i < mPriorityListB.count && i < kPBDrawListSize; ++i)
        if (mPriorityListB.actors[i]) mPriorityListB.actors[i]->Render();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The stuck-ball request
// ---------------------------------------------------------------------------------------------

void CPBTable::CancelStuckBallRequest(CPBBallBase* ball) {
    // Null is allowed and means that no ball's mark is to be cleared; the countdown, message and
    // pause are handled the same way.
    if (ball) ball->mStuckMark = 0;
    gStuckBallCountdown = 0;
    gStuckBallMessageTimer = table_hud::kStuckBallMessageMs;
    gGamePaused = 1;
    gStuckBallMessageKind = 1;
}

int CPBTable::CheckStuckBallMoved(CPBBallBase* ball) {
    if (!ball || !ball->mStuckMark || gStuckBallCountdown <= 0) return 0;
    const CVector3 d = ball->GetPosition() - ball->mStuckMarkPosition;
    // The limit itself still counts as not moved: an offset of (300, 400, 0) gives exactly 250000
    // and keeps the request, while (301, 400, 0) cancels it.
    if (d.LengthSquared() <= table_hud::kStuckBallDistanceSq) return 0;
    CancelStuckBallRequest(ball);
    return 1;
}

void CPBTable::StartCallAttendant() {
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        CPBBallBase* ball = mBalls[i];
        if (!ball) continue;
        // Only balls in play and not held by a toy are marked, each with its present position for
        // CheckStuckBallMoved to compare against. The others lose an older mark.
        if (ball->mState == kPBBallInPlay && !ball->IsHeldByToy()) {
            ball->mStuckMark = 1;
            ball->mStuckMarkPosition = ball->GetPosition();
            gStuckBallCountdown = table_hud::kStuckBallCountdownMs;
        } else {
            ball->mStuckMark = 0;
        }
    }
    // With no ball to mark and no countdown already running, the request ends at once through the
    // cancel path, which also pauses the game and sets the message.
    if (gStuckBallCountdown == 0) CancelStuckBallRequest(nullptr);
}

int CPBTable::ResetStuckBalls() {
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        CPBBallBase* ball = mBalls[i];
        // Only marked balls are reset, so balls that StartCallAttendant passed over stay as they
        // are.
        if (!ball || !ball->mStuckMark) continue;
        ball->ResetPhysics();
        ball->Activate();
        ball->mStuckMark = 0;
    }
    gStuckBallCountdown = 0;
    SelectDefaultCamera(3, 0);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Helpers of the table modules
// ---------------------------------------------------------------------------------------------

int CPBTable::SetObjectTexture(const char* objectName, int material, RSID texture) {
    CPBTableObject* object = FindObject(objectName);
    // A missing object or model returns 0 before the texture is loaded.
    if (!object || !object->mModel) return 0;
    auto* bitmap = static_cast<BitmapHeader*>(LoadResource(texture));
    MeshHeader_SetMaterialTexture(static_cast<MeshHeader*>(object->mModel), uint32_t(material), 0, uint32_t(texture),
                                  bitmap);
    return 1;
}

const float* CPBTable::FindDilInstance(const char* name) {
    const void* sets[2] = {mDilData, mDil2Data};
    const uint32_t sizes[2] = {mDilSize, mDil2Size};
    for (int s = 0; s < 2; ++s) {
        // Starts at -1 to tell two failures apart: a lookup that leaves it negative moves on to
        // the second data set, while a count of 0 ends the search with a trace.
        int count = -1;
        const float* v = PBDil_FindInstance(sets[s], sizes[s], name, 0, &count);
        if (v) {
            constexpr float kDegrees = 57.29578f;
            mDilInstancePos = {v[0], v[1], v[2]};
            // Converts radians to degrees and swaps the last two angles: a stored v[4] of 1.5708
            // becomes 90 in the third component. The returned pointer still gives the unconverted
            // values, and a failed search leaves the three members unchanged.
            mDilInstanceRot = {v[3] * kDegrees, v[5] * kDegrees, v[4] * kDegrees};
            mDilInstanceScale = {1.0f, 1.0f, 1.0f};
            return v;
        }
        if (count == 0) {
            DebugTrace("Instance number is greater then the number of instances in Dil file!");
            return nullptr;
        }
    }
    return nullptr;
}

int CPBTable::ResetCameraIfIdle() {
    // The flag is raised only for the duration of the check and the camera change, then put back,
    // so the rest of the game does not see the temporary value.
    const int32_t kept = mOneBallHeld;
    mOneBallHeld = 1;
    if (CanResetCamera()) SelectDefaultCamera(3, 0);
    mOneBallHeld = kept;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// What the application's passes call of the current table
// ---------------------------------------------------------------------------------------------

int TableHud_Lighting() {
    if (gCurrentTable) gCurrentTable->UpdateTableLighting();
    return 1;
}

BitmapHeader* TableHud_ThirdScreenImage() {
    return gCurrentTable ? gCurrentTable->GetThirdScreenImage() : nullptr;
}

void TableHud_ThirdScreenRect(BitmapQuad* quad) {
    // The rectangle goes straight into the quad's source fields, so whatever
    // GetThirdScreenDisplayRect leaves unwritten keeps the quad's earlier value.
    if (gCurrentTable && quad)
        gCurrentTable->GetThirdScreenDisplayRect(&quad->srcU, &quad->srcV, &quad->srcW, &quad->srcH);
}

void TableHud_DrawPriorityListB() {
    if (gCurrentTable) gCurrentTable->DrawPriorityListB();
}

RSID TableHud_SegmentPackage(int tableId) {
    switch (tableId) {
    case 39:
        return 3817;
    case 33:
        return 3191;
    case 47:
        return 3841;
    case 37:
        return 3866;
    case 56:
        return 4117;
    case 74:
        return 4640;
    case 94:
        return 5146;
    case 100:
        return 5391;
    default:
        return GUIDuzerizLCDDisplay::kPackageDefault;
    }
}

RSID TableHud_DotPackage(int tableId) {
    if (tableId == 71) return GUIDuzerizDotDisplay::kPackageTable71;
    if (tableId == 64) return GUIDuzerizDotDisplay::kPackageTable64;
    return GUIDuzerizDotDisplay::kPackageDefault;
}

// Returns a newly allocated control that the caller takes over, or null when there is no table or
// the kind is neither dot nor LCD.
GUIControlBase* TableHud_CreateDisplay(CPBTable* table, int kind, RSID package) {
    if (!table) return nullptr;
    if (kind == kPBDisplayDot) return new GUIDuzerizDotDisplay(package);
    if (kind != kPBDisplayLcd) return nullptr;
    // Limits the count before it reaches the constructor together with the table's arrays: -1
    // becomes 0 and anything above kPBDisplays becomes kPBDisplays.
    const int count = std::clamp(table->mDisplayCount, 0, kPBDisplays);
    return new GUIDuzerizLCDDisplay(package, uint32_t(count), table->mDisplayX, table->mDisplayY,
                                    table->mDisplayKinds, table->mDisplayFont);
}
