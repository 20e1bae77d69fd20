/*
 * Scrolls by moving the labels themselves. The arrow callbacks and HandleInput only record a step
 * in mPendingStep; Update applies and clears it, so several requests before one update move a
 * single line. Init finds the end labels and the visible range, which the callbacks and
 * HandleInput compare to stop at either end.
 */
#include "menus/components/GUITextListComponent.h"

#include "gui/GUIButtonGeneric.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUIInOrderComponents.h"

GUITextListComponent::~GUITextListComponent() {
    delete mUpArrow;
    delete mDownArrow;
}

void GUITextListComponent::OnUpArrow(void* component) {
    auto* self = static_cast<GUITextListComponent*>(component);
    if (self->mFirstVisible != self->mFirst) self->mPendingStep = -1;
}

void GUITextListComponent::OnDownArrow(void* component) {
    auto* self = static_cast<GUITextListComponent*>(component);
    if (self->mLastVisible != self->mLast) self->mPendingStep = 1;
}

int GUITextListComponent::Init(GUIComponentScreen* screen) {
    if (!screen || screen->mChildren.size() < 2) return 1;
    if (mUpArrow) mUpArrow->SetReleaseCallback(GUICallback(this, OnUpArrow));
    if (mDownArrow) mDownArrow->SetReleaseCallback(GUICallback(this, OnDownArrow));
    // Any child that is not a label ends Init before the four label pointers are set. While they
    // are null, both end tests find equal pointers and no step is requested.
    for (GUIControlBase* c : screen->mChildren)
        if (!c || c->mType != kGUITextLabel) return 1;
    mFirstVisible = mFirst = screen->mChildren.front();
    mLast = screen->mChildren.back();
    mLastVisible = mFirst;
    for (GUIControlBase* c : screen->mChildren)
        if (c->mBottom <= screen->mBottom) mLastVisible = c;
    return 1;
}

int GUITextListComponent::HandleInput(const SGUIEvent* event) {
    // The arrows get a copy, so the caller's event stays unchanged.
    SGUIEvent copy = *event;
    if (mUpArrow) mUpArrow->HandleInput(&copy);
    if (mDownArrow) mDownArrow->HandleInput(&copy);
    // A step at a direction's press or repeat (the input's own, by the events' times).
    const int32_t b = int32_t(event->mButtonsPressed & (kListUpBit | kListDownBit));
    if (b == 0) return 3;
    // Up wins when both directions are pressed. The press is consumed even at an end of the list,
    // where no step is recorded.
    if (b & kListUpBit) {
        if (mFirstVisible != mFirst) mPendingStep = -1;
    } else if ((b & kListDownBit) && mLastVisible != mLast) {
        mPendingStep = 1;
    }
    return 2;
}

int GUITextListComponent::Update(GUIComponentScreen* screen) {
    if (mPendingStep == 0 || !screen || screen->mChildren.empty()) return 1;
    const int step = mPendingStep;
    mPendingStep = 0;
    const float h = screen->mChildren.front()->GetHeight();
    // With a first label 20 high, a step of 1 takes a top of 100 to 80, bringing the text below
    // into view. One height serves all labels, so their spacing stays the same.
    for (GUIControlBase* c : screen->mChildren) c->SetY(c->mTop - float(step) * h);
    const int count = int(screen->mChildren.size());
    // The visible range moves with the labels; an index outside the list leaves its old pointer in
    // place.
    const int first = Component_ChildIndex(screen, mFirstVisible) + step;
    const int last = Component_ChildIndex(screen, mLastVisible) + step;
    if (first >= 0 && first < count) mFirstVisible = screen->mChildren[size_t(first)];
    if (last >= 0 && last < count) mLastVisible = screen->mChildren[size_t(last)];
    return 1;
}

int GUITextListComponent::Render(GUIComponentScreen*) {
    if (mUpArrow) mUpArrow->Render();
    if (mDownArrow) mDownArrow->Render();
    return 1;
}

IGUIComponent* GUITextListComponentSpecification::CreateComponent() {
    GUIButtonGeneric* up = Component_AsButton(FindControl("UpArrow"));
    GUIButtonGeneric* down = Component_AsButton(FindControl("DownArrow"));
    if (!up || !down) return nullptr;
    auto* list = new GUITextListComponent();
    Component_ReadName(this, list);
    // Clearing these entries leaves the component to own the arrows, which its destructor deletes.
    for (GUIControlBase*& c : mCreatedControls)
        if (c == up || c == down) c = nullptr;
    list->mUpArrow = up;
    list->mDownArrow = down;
    return list;
}
