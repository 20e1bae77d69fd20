/*
 * Keeps at most one child selected and paints the background ahead of the children. A selection
 * change first takes the highlight off the old child and then accepts the new control only if it
 * is in mChildren, so mSelected and mHasSelection change together. Rendering stops with 0 when the
 * background draw is refused.
 */
#include "gui/GUIUserInterface.h"

GUIUserInterface::GUIUserInterface(GUIControlBase* parent)
    : GUIContainer(parent, kGUIUserInterface), mBackgroundAlpha(255), mBackgroundRSID(0),
      mBackgroundBitmap(nullptr), mOverlayFlags(0), mFocusChangeSoundRSID(0) {}

GUIUserInterface::GUIUserInterface(const GUIUserInterface& other)
    : GUIContainer(other), mBackgroundAlpha(other.mBackgroundAlpha), mBackgroundRSID(other.mBackgroundRSID),
      mBackgroundBitmap(other.mBackgroundBitmap), mOverlayFlags(other.mOverlayFlags),
      mFocusChangeSoundRSID(other.mFocusChangeSoundRSID) {
    mType = kGUIUserInterface;
}

RSID GUIUserInterface::GetRSID() {
    return mBackgroundRSID;
}

int GUIUserInterface::SetRSID(RSID) {
    return 0;
}

void GUIUserInterface::ClearSelection() {
    if (mSelected) mSelected->SetHighlighted(0);
    mSelected = nullptr;
    mHasSelection = 0;
}

void GUIUserInterface::SetSelection(GUIControlBase* control) {
    // Selecting the current child again ends here, so its highlight is left alone and no sound
    // plays.
    if (control && control == mSelected) return;
    if (!control) {
        ClearSelection();
        return;
    }
    if (mSelected) mSelected->SetHighlighted(0);
    mSelected = nullptr;
    mHasSelection = 0;
    bool isChild = false;
    for (GUIControlBase* child : mChildren)
        if (child == control) isChild = true;
    // A control that is not a direct child leaves the UI without a selection, because the old one
    // is already dropped.
    if (!isChild) return;
    mSelected = control;
    control->SetHighlighted(1);
    mHasSelection = 1;
    if (mFocusChangeSoundRSID != 0)
        GuiPlatform::PlaySoundResource(mFocusChangeSoundRSID, GuiPlatform::EffectVolume());
}

int GUIUserInterface::DrawBackground() {
    // A missing background counts as success; with 0 the children would not be drawn.
    if (mBackgroundRSID == 0 || !mBackgroundBitmap) return 1;
    BitmapQuad quad{};
    if (!BitmapQuad_InitFromRSID(&quad, mBackgroundRSID)) return 1;
    if (!BitmapQuad_SetDestination(&quad, mLeft, mTop, GetWidth(), GetHeight())) return 1;
    return GuiPlatform::DrawBitmapQuad(&quad) ? 1 : 0;
}

int GUIUserInterface::ReloadOnActivate() {
    return LoadResources();
}

int GUIUserInterface::RenderBackgroundAndChildren() {
    if (!mVisible) return 1;
    if (!DrawBackground()) return 0;
    return RenderChildren() != 0 ? 1 : 0;
}
