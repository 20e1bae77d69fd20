/*
 * Slides a panel screen between a closed and an open position and decides which controls react
 * meanwhile. The button and the catchers only change the state; Update does the moving through
 * Step and switches controls on or off when a move ends. The catchers are invisible-to-the-screen
 * buttons around the panel that close it on release: they are not among its children, so this
 * component must update, render, feed and delete them itself. Init has to run first, as it finds
 * the other screen and builds them.
 */
#include "menus/components/GUIOpenCloseComponent.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"

#include <cmath>

namespace open_close {

// Starts inactive; Update turns the catchers on when an opening finishes and off again when a
// closing finishes.
GUIButtonGeneric* MakeCatcher(void* component, float x, float y, float width, float height) {
    auto* catcher = new GUIButtonGeneric(x, y, width, height, 0, -1, "", 0, nullptr);
    catcher->SetAlignX(-1);
    catcher->SetAlignY(-1);
    catcher->SetReleaseCallback(GUICallback(component, GUIOpenCloseComponent::Close));
    catcher->mActive = 0;
    return catcher;
}

// Edges count as overlapping: a panel ending at 300 covers a control that starts at 300.
bool Overlaps(const GUIControlBase* p, const GUIControlBase* c) {
    return p->mLeft <= c->mRight && c->mLeft <= p->mRight && p->mTop <= c->mBottom && c->mTop <= p->mBottom;
}

} // namespace open_close

GUIOpenCloseComponent::~GUIOpenCloseComponent() {
    for (GUIButtonGeneric* c : mCatchers) delete c;
}

// A toggle in mid-move just reverses the state. Step works from the distance already moved, so the
// panel turns back from where it stands without a jump.
void GUIOpenCloseComponent::Toggle(void* component) {
    auto* self = static_cast<GUIOpenCloseComponent*>(component);
    if (self->mState == kOpen || self->mState == kOpening)
        self->mState = kClosing;
    else if (self->mState == kClosed || self->mState == kClosing)
        self->mState = kOpening;
}

void GUIOpenCloseComponent::Close(void* component) {
    static_cast<GUIOpenCloseComponent*>(component)->mState = kClosing;
}

int GUIOpenCloseComponent::Init(GUIComponentScreen* screen) {
    GUIManager* gui = GUIManager::Instance();
    if (GUIButtonGeneric* button = Component_AsButton(gui->FindControlByName(mButtonName)))
        button->SetReleaseCallback(GUICallback(this, Toggle));
    GUIControlBase* other = gui->FindControlByName(mScreenName);
    mOtherScreen =
        other && other->mType == kGUIComponentScreen ? static_cast<GUIComponentScreen*>(other) : nullptr;
    if (!screen) return 1;
    if (mOtherScreen) {
        // Init may run again, so the old catchers are deleted before new ones are made. Those on a
        // side where the panel reaches the other screen's edge stay null, and every loop over them
        // tests for that.
        for (GUIButtonGeneric*& c : mCatchers) {
            delete c;
            c = nullptr;
        }
        const GUIControlBase* p = screen;
        const GUIControlBase* o = mOtherScreen;
        const float panelHeight = p->mBottom - p->mTop;
        // The strips tile the area around the panel without overlapping: left and right are as
        // high as the panel, top and bottom as wide as the other screen. For a screen of 800 by
        // 600 and a panel from 200,100 to 600,500, the left strip is 200 by 400 at 0,100 and the
        // top one 800 by 100 at 0,0.
        if (p->mLeft > o->mLeft)
            mCatchers[kLeft] =
                open_close::MakeCatcher(this, o->mLeft, p->mTop, p->mLeft - o->mLeft, panelHeight);
        if (o->mRight > p->mRight)
            mCatchers[kRight] =
                open_close::MakeCatcher(this, p->mRight, p->mTop, o->mRight - p->mRight, panelHeight);
        if (p->mTop > o->mTop)
            mCatchers[kTop] =
                open_close::MakeCatcher(this, o->mLeft, o->mTop, o->mRight - o->mLeft, p->mTop - o->mTop);
        if (o->mBottom > p->mBottom)
            mCatchers[kBottom] = open_close::MakeCatcher(this, o->mLeft, p->mBottom, o->mRight - o->mLeft,
                                                         o->mBottom - p->mBottom);
    }
    screen->SetActiveAll(0);
    return 1;
}

int GUIOpenCloseComponent::Activate(GUIComponentScreen* screen) {
    if (screen) screen->SetActiveAll(0);
    return 1;
}

// Speeds are fractions of the whole travel per update, not per second. With a travel of 200 and a
// speed of 0.25 the panel moves 50 each time and finishes on the fourth update, since 150 + 50
// reaches 200. Both axes must arrive; one without travel always counts as arrived.
bool GUIOpenCloseComponent::Step(GUIComponentScreen* screen, bool opening) {
    bool finished = false;
    float dx = 0.0f, dy = 0.0f;
    if (opening) {
        dx = mTravelX * mOpenSpeed;
        dy = mTravelY * mOpenSpeed;
        if (std::fabs(mMovedX + dx) >= std::fabs(mTravelX) &&
            std::fabs(mMovedY + dy) >= std::fabs(mTravelY)) {
            // The last step is exactly what remains, so overshoot and rounding never build up over
            // many openings.
            dx = mTravelX - mMovedX;
            dy = mTravelY - mMovedY;
            mState = kOpen;
            finished = true;
        }
    } else {
        dx = mTravelX * mCloseSpeed;
        dy = mTravelY * mCloseSpeed;
        if (std::fabs(dx) >= std::fabs(mMovedX) && std::fabs(dy) >= std::fabs(mMovedY)) {
            // Undoes precisely what was moved, bringing the total back to zero; from 30 with a
            // step of -50 it moves -30.
            dx = -mMovedX;
            dy = -mMovedY;
            mState = kClosed;
            finished = true;
        }
    }
    mMovedX += dx;
    mMovedY += dy;
    // Only the children and the background are moved here, not the screen's own rectangle, which
    // the catchers and the overlap test are based on.
    for (GUIControlBase* c : screen->mChildren) Component_MoveBy(c, dx, dy);
    if (screen->mBackground) Component_MoveBy(screen->mBackground, dx, dy);
    return finished;
}

int GUIOpenCloseComponent::Update(GUIComponentScreen* screen) {
    if (!screen) return 1;
    if (mState == kOpening || mState == kClosing) {
        if (Step(screen, mState == kOpening)) {
            const int open = mState == kOpen ? 1 : 0;
            screen->SetActiveAll(open);
            for (GUIButtonGeneric* c : mCatchers)
                if (c) c->SetActive(open);
            if (open) {
                DeactivateCovered(mOtherScreen, screen);
                screen->SetActiveAll(1);
            } else if (mOtherScreen) {
                // Nothing records which controls the open panel switched off, so the whole other
                // screen is made active and then activated afresh.
                mOtherScreen->SetActiveAll(1);
                mOtherScreen->Activate();
            }
        }
    } else if (mState == kOpen) {
        // Repeated at every update while open, so a covered control that was made active again in
        // the meantime is switched off once more.
        DeactivateCovered(mOtherScreen, screen);
    }
    for (GUIButtonGeneric* c : mCatchers)
        if (c) c->Update();
    return 1;
}

int GUIOpenCloseComponent::Render(GUIComponentScreen*) {
    for (GUIButtonGeneric* c : mCatchers)
        if (c) c->Render();
    return 1;
}

int GUIOpenCloseComponent::HandleInput(const SGUIEvent* event) {
    for (GUIButtonGeneric* c : mCatchers) {
        if (!c) continue;
        // Each catcher gets a fresh copy, so a change one makes to the event does not reach the
        // next.
        SGUIEvent copy = *event;
        c->HandleInput(&copy);
    }
    return 3;
}

// Nested screens are searched rather than switched off as a whole, so their uncovered controls
// keep working. The panel itself is skipped because it may be a child of the screen being
// searched.
void GUIOpenCloseComponent::DeactivateCovered(GUIControlBase* screen, GUIControlBase* panel) {
    auto* container = dynamic_cast<GUIComponentScreen*>(screen);
    if (!container || !panel) return;
    for (GUIControlBase* c : container->mChildren) {
        if (!c || c == panel) continue;
        if (c->mType == kGUIComponentScreen)
            DeactivateCovered(c, panel);
        else if (open_close::Overlaps(panel, c))
            c->SetActive(0);
    }
}

IGUIComponent* GUIOpenCloseComponentSpecification::CreateComponent() {
    auto* c = new GUIOpenCloseComponent();
    Component_ReadName(this, c);
    Component_ReadString(this, "mButtonName", c->mButtonName, int(sizeof c->mButtonName));
    Component_ReadString(this, "mScreenName", c->mScreenName, int(sizeof c->mScreenName));
    // The positions are already in screen pixels (the UI reader scales them from the layout).
    c->mTravelX =
        Component_ReadFloat(this, "mOpenPosX", 0.0f) - Component_ReadFloat(this, "mClosePosX", 0.0f);
    c->mTravelY =
        Component_ReadFloat(this, "mOpenPosY", 0.0f) - Component_ReadFloat(this, "mClosePosY", 0.0f);
    c->mOpenSpeed = Component_ReadFloat(this, "mOpenSpeed", 0.0f);
    // Negated so that Step can multiply the same travel in both directions: 0.25 in the element
    // becomes -0.25, and a travel of 200 gives -50 per update.
    c->mCloseSpeed = -Component_ReadFloat(this, "mCloseSpeed", 0.0f);
    return c;
}
