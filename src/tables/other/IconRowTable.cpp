/*
 * Watches a row of machine lamps and shows one of them as the highlighted icon of a strip on the
 * heads-up display. Each frame OnFrame samples the lamps through FollowLamps, which leaves its
 * choice in mHighlight and mHighlightBlinks, and DrawHud turns these into pictures placed by the
 * derived class's IconLayout. The same object keeps a multiball flag, set once two balls are
 * active and cleared as balls drain, which decides whether the camera delay may change. OnInit
 * must find the two traps before CanResetCamera can wait for them.
 */
#include "tables/other/IconRowTable.h"

#include "engine/ResourceArchive.h"
#include "objects/CPBTrap.h"
#include "platform/BitmapHeader.h"
#include "platform/FrameTiming.h"
#include "platform/RendererApi.h"
#include "table/CPBPlayerInfo.h"
#include "table/TableLinks.h"

#include <algorithm>

namespace icon_row_table {

constexpr int32_t kBlinkPhaseMs = 250, kBlinkMs = 500;

// A missing trap counts as holding its ball (the camera reset does not wait for it).
int HeldIn(CPBTableObject* object) {
    auto* trap = dynamic_cast<CPBTrap*>(object);
    return trap ? trap->IsHoldingBall() : 1;
}

} // namespace icon_row_table

CPBIconRowTable::CPBIconRowTable(const OtherBoardTableProfile& profile, const IconRowProfile& row)
    : CPBOtherBoardTable(profile), mRow(row) {
    // The per-lamp arrays have kIconRowMax entries, so a larger count would write past them.
    mRow.count = std::clamp(mRow.count, 0, kIconRowMax);
}

int CPBIconRowTable::Update() {
    const int answer = CPBOtherBoardTable::Update();
    if (!answer) mHighlight = -1;
    return answer;
}

int CPBIconRowTable::OnInit() {
    mTroughTrap = FindObject("Trap_Trough");
    mBackTrap = FindObject("Trap_Back");
    return 1;
}

void CPBIconRowTable::OnNewGame() {
    mMultiball = 0;
}

void CPBIconRowTable::FollowLamps() {
    int blinking = 0;
    for (int i = 0; i < mRow.count; ++i) {
        mLampStates[i] = IsLampOn(mRow.firstLamp + i) ? 1 : 0;
        if (mLampStates[i] != mPreviousStates[i]) {
            ++mChangeCounts[i];
            mQuietUpdates[i] = 0;
            mChanging[i] = 1;
        }
        ++mQuietUpdates[i];
        mPreviousStates[i] = mLampStates[i];
        // The count is dropped after 60 updates without a change, so slow, separate switchings
        // never add up to blinking.
        if (mQuietUpdates[i] > kQuietUpdates) mChanging[i] = mChangeCounts[i] = 0;
        if (mChangeCounts[i] > kBlinkingChanges) ++blinking;
    }
    // A lamp needs eight changes to take the highlight, and of several the last in the row wins.
    // Until then the former highlight stays.
    for (int i = 0; i < mRow.count; ++i)
        if (mChangeCounts[i] > kShownChanges) {
            mHighlight = i;
            mHighlightBlinks = 1;
        }
    // The whole row blinking at once singles out no lamp, so the strip is hidden.
    if (blinking == mRow.count) {
        // With an empty row both counts are 0, so this branch is taken too.
        mHighlight = -1;
    } else if (blinking == 0) {
        for (int i = 0; i < mRow.count; ++i)
            if (IsLampOn(mRow.firstLitLamp + i)) {
                mHighlight = i;
                mHighlightBlinks = 0;
            }
    }
}

void CPBIconRowTable::OnFrame() {
    FollowLamps();
    if (CountActiveBalls() > 1) mMultiball = 1;
}

void CPBIconRowTable::ResetOwnGoals() {
    mHighlight = -1;
    mHighlightBlinks = 0;
    for (int i = 0; i < kIconRowMax; ++i)
        mLampStates[i] = mPreviousStates[i] = mQuietUpdates[i] = mChanging[i] = mChangeCounts[i] = 0;
}

int CPBIconRowTable::OnBallDrained(CPBBallBase*) {
    if (CountBallsInPlay() <= 2) mMultiball = 0;
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

int CPBIconRowTable::SetMultiballCameraDelay(int negative) {
    // During multiball the base class is not called, so the delay keeps its present length.
    if (!mMultiball) CPBOtherBoardTable::SetMultiballCameraDelay(negative);
    return mMultiballCameraDelayLength;
}

int CPBIconRowTable::GetTrackedBall() {
    return TrackBall([this](int slot) { return BallKindByState(slot); }, 1, false, &mTrackedBall);
}

int CPBIconRowTable::CanResetCamera() {
    using namespace icon_row_table;
    if (CountActiveBalls() != 0) return 0;
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
    PBPlayerRecord& record = CPBPlayerInfo::Instance()->Record(player);
    if (record.multiballCamera != 1) return 1;
    // After a multiball camera the reset waits until both traps hold a ball.
    if (HeldIn(mTroughTrap) + HeldIn(mBackTrap) < 2) return 0;
    record.multiballCamera = 0;
    SelectDefaultCamera(CPBPlayerInfo::Instance()->GetCameraMode(player), 0);
    if (mMultiballCameraDelay != 0) mMultiballCameraDelay = 0;
    TableMenu_UpdateCameraButton(0);
    return 1;
}

int CPBIconRowTable::DrawHud() {
    using namespace icon_row_table;
    CPBOtherBoardTable::DrawHud();
    if ((!TableMenu_HudDisplayVisible() && !mEnabled) || mHighlight < 0) return 1;
    mBlinkMs += gFrameTimeMs;
    // A blinking icon is unlit for the first 250 ms and lit up to 500; at 16 ms a frame it lights
    // on the 16th frame, at 256. A steady one is lit throughout.
    const bool lit = mBlinkMs > kBlinkPhaseMs || !mHighlightBlinks;
    if (mBlinkMs >= kBlinkMs) mBlinkMs = 0;
    auto picture = [this](int icon, bool on) {
        // Icon 3 lit is resource icons + 7, and unlit icons + 6.
        return static_cast<BitmapHeader*>(LoadResource(mRow.icons + RSID(2 * icon + (on ? 1 : 0))));
    };
    // The layout needs the highlighted picture's size, so without that picture no strip is drawn.
    const BitmapHeader* shown = picture(mHighlight, lit);
    if (!shown) return 1;
    const float w = float(Renderer_GetTargetWidth()), h = float(Renderer_GetTargetHeight());
    float left = 0.0f, top = 0.0f;
    GetLayoutOffset(&left, &top);
    for (const IconQuad& q :
         IconLayout(w, h, left, left + w, top, float(shown->width), float(shown->height), lit)) {
        BitmapHeader* bitmap = picture(q.icon, q.lit);
        if (!bitmap) continue;
        BitmapQuad quad = {bitmap, 0, 0, float(bitmap->width), float(bitmap->height), q.x, q.y, q.w, q.h, 0};
        DrawBitmapQuad(&quad);
    }
    return 1;
}
