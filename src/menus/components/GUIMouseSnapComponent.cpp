/*
 * Finds a control by name and centres the system cursor on it once, at the first update after the
 * pending flag is set. Waiting for Update lets Init or Activate choose the target first. The flag
 * is cleared even when no target was found, so each request gets one attempt.
 */
#include "menus/components/GUIMouseSnapComponent.h"

#include "engine/Str.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"

namespace mouse_snap {
constexpr const char* kFallback = "BackButton";
} // namespace mouse_snap

int GUIMouseSnapComponent::Init(GUIComponentScreen* screen) {
    mTarget = screen ? screen->FindControlByName(mButtonName) : nullptr;
    return 1;
}

int GUIMouseSnapComponent::Activate(GUIComponentScreen* screen) {
    if (!mMoveOnReactivate) return 1;
    Init(screen);
    mPending = 1;
    return 1;
}

int GUIMouseSnapComponent::Update(GUIComponentScreen* screen) {
    if (!mPending) return 1;
    SnapCursor(screen);
    mPending = 0;
    return 1;
}

void GUIMouseSnapComponent::SnapCursor(GUIComponentScreen* screen) {
    if (!mTarget || !mTarget->mVisible || !mTarget->mActive) {
        mTarget = screen ? screen->FindControlByName(mouse_snap::kFallback) : nullptr;
        if (!mTarget) return;
        // Overwriting the name makes the fallback last: a later Activate runs Init again, which
        // now looks up the fallback.
        StrPrintf(mButtonName, int(sizeof mButtonName), "%s", mouse_snap::kFallback);
    }
    if (!mTarget->mVisible) return;
    // The sum is truncated before halving: edges 101.5 and 200 give 301, then 150.
    const int32_t cx = int32_t(mTarget->mLeft + mTarget->mRight) / 2;
    const int32_t cy = int32_t(mTarget->mTop + mTarget->mBottom) / 2;
    Component_SnapCursor(cx, cy);
}

IGUIComponent* GUIMouseSnapComponentSpecification::CreateComponent() {
    auto* c = new GUIMouseSnapComponent();
    Component_ReadName(this, c);
    Component_ReadString(this, "mButtonName", c->mButtonName, int(sizeof c->mButtonName));
    c->mMoveOnReactivate = Component_ReadInt(this, "mMoveOnReactivate", 0);
    return c;
}
