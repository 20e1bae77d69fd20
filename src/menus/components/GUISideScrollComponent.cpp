/*
 * Scrolls a screen's children up and down in steps and lets each step glide out over later
 * updates. Arrow presses, the wheel and OnNavigate only store a state, so the last request before
 * an Update wins. Update turns it into a step, which shifts the content through MoveContent and
 * picks a control to line up with the top where it finds one, then calls GlideFrame until that
 * returns true. Coordinates grow downward: a positive shift brings back what lies above the band.
 */
#include "menus/components/GUISideScrollComponent.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GuiPlatformServices.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"

#include <cmath>

namespace side_scroll {

constexpr int kLeftArrowEntry = 50, kRightArrowEntry = 4;

bool Scrolls(const GUIControlBase* c) {
    return c->mType == kGUIButton || c->mType == kGUITextLabel || c->mType == kGUIComponentScreen;
}

// The package number fills the high 16 bits and the entry the low ones: package 3, entry 50 gives
// 196608 + 50 = 196658. Package 0 gives 0, which lets MakeArrow leave the hover or press look
// unset.
RSID PackageEntry(int32_t package, int entry) {
    return package != 0 ? RSID((uint32_t(package) << 16) + uint32_t(entry)) : 0;
}

GUIButtonGeneric* MakeArrow(int32_t normal, int32_t hover, int32_t press, int entry, float x, float y,
                            float width, float height) {
    auto* arrow = new GUIButtonGeneric(x, y, width, height, PackageEntry(normal, entry), -1, "", 0, nullptr);
    if (RSID h = PackageEntry(hover, entry)) arrow->SetHoverRSID(h, 0);
    if (RSID p = PackageEntry(press, entry)) arrow->SetPressRSID(p);
    return arrow;
}

// The arrow was pressed now or since the last look.
bool Pressed(GUIButtonGeneric* arrow, const SGUIEvent* event) {
    if (!arrow) return false;
    SGUIEvent copy = *event;
    arrow->HandleInput(&copy);
    return arrow->CheckPressed();
}

} // namespace side_scroll

GUISideScrollComponent::~GUISideScrollComponent() {
    delete mLeftArrow;
    delete mRightArrow;
}

int GUISideScrollComponent::Render(GUIComponentScreen*) {
    if (mLeftArrow) mLeftArrow->Render();
    if (mRightArrow) mRightArrow->Render();
    return 1;
}

void GUISideScrollComponent::SetActive(int active) {
    if (mLeftArrow) mLeftArrow->SetActive(active);
    if (mRightArrow) mRightArrow->SetActive(active);
}

void GUISideScrollComponent::OnNavigate(int direction) {
    switch (direction) {
    case 0:
        mState = kRequestUp;
        break;
    case 1:
        mState = kRequestDown;
        break;
    case 2:
        mState = kStepToTop;
        break;
    case 3:
        mState = kStepToEnd;
        break;
    default:
        break;
    }
}

int GUISideScrollComponent::HandleInput(const SGUIEvent* event) {
    if (side_scroll::Pressed(mLeftArrow, event)) {
        mState = kStepToTop;
        return 2;
    }
    if (side_scroll::Pressed(mRightArrow, event)) {
        mState = kStepToEnd;
        return 2;
    }
    const float amount = event->mScrollAmount;
    if (!FloatNearlyEqual(amount, 0.0f, 0.000001f)) {
        // The wheel's amount scales one step: 3 at the default speed of 10 shifts the content by
        // 30 before the glide.
        mStepFactor = std::fabs(amount);
        mState = amount > 0.0f ? kStepToEnd : kStepToTop;
        return 3;
    }
    return 1;
}

int GUISideScrollComponent::Update(GUIComponentScreen* screen) {
    switch (mState) {
    case kGlide:
        // The first update with children also ends a glide here, since the state starts at kGlide
        // with no target set. GUISelectionComponent's OnNavigate takes 4 as the end of a scroll.
        if (GlideFrame(screen)) {
            if (screen) screen->NotifyComponents(4);
            mState = kIdle;
        }
        break;
    case kStepToTop:
        StepToTop(screen);
        mState = kGlide;
        break;
    case kStepToEnd:
        StepToEnd(screen);
        mState = kGlide;
        break;
    default:
        break;
    }
    // The wheel's factor holds for one update; later steps are back at the plain speed.
    mStepFactor = 1.0f;
    return 1;
}

void GUISideScrollComponent::MoveContent(GUIComponentScreen* screen, float dy) {
    const float top = screen->mTop, height = screen->GetHeight();
    for (GUIControlBase* c : screen->mChildren) {
        if (!c || !side_scroll::Scrolls(c)) continue;
        CVector2 at{};
        c->GetPosition(&at);
        if (c->mType == kGUIComponentScreen) {
            auto* nested = static_cast<GUIComponentScreen*>(c);
            nested->MoveTo(CVector2{at.x, at.y + dy});
            for (GUIControlBase* n : nested->mChildren) {
                const float h = n->GetHeight();
                // A nested control takes input while at most three quarters of it lie above the
                // band and at least a quarter lies above the bottom edge: with a band from 0 to
                // 600 and a height of 100, tops from -75 to 575 pass. A direct button, below, must
                // lie wholly inside, so 0 to 500.
                n->SetActive(n->mTop >= top - 0.75f * h && n->mTop <= top + height - 0.25f * h ? 1 : 0);
            }
        } else {
            Component_MoveBy(c, 0.0f, dy);
            if (c->mType == kGUIButton)
                c->SetActive(c->mTop >= top && c->mTop <= top + height - c->GetHeight() ? 1 : 0);
        }
    }
}

void GUISideScrollComponent::StepToTop(GUIComponentScreen* screen) {
    if (!screen || screen->mChildren.empty()) return;
    auto& children = screen->mChildren;
    if (children.front()->mTop > screen->mTop) {
        GlideTo(screen->mScreenGroup ? children.back()->mTop : children.front()->mTop);
        return;
    }
    // The old target was measured before this shift, so it is dropped. A list without direct
    // buttons gets no new one, and the glide ends on the next update.
    mGliding = 0;
    MoveContent(screen, mStepFactor * mScrollSpeed);
    for (GUIControlBase* c : children)
        if (c->mType == kGUIButton && c->mBottom > screen->mTop) {
            GlideTo(c->mTop);
            break;
        }
}

void GUISideScrollComponent::StepToEnd(GUIComponentScreen* screen) {
    if (!screen || screen->mChildren.empty()) return;
    auto& children = screen->mChildren;
    if (children.back()->mBottom < screen->mBottom) {
        if (children.front()->mTop > screen->mTop) return;
        // The end is in view and the start is at or above the top edge: search from the back for
        // the last child that begins there too.
        GUIControlBase* last = nullptr;
        for (size_t i = children.size(); i-- > 0;)
            if (children[i]->mTop <= screen->mTop) {
                last = children[i];
                break;
            }
        if (last && last->mType == kGUIComponentScreen) {
            GUIControlBase* reference = nullptr;
            for (GUIControlBase* n : static_cast<GUIComponentScreen*>(last)->mChildren)
                if (n->mTop > screen->mTop && (!reference || n->mTop < reference->mTop)) reference = n;
            if (reference) GlideTo(reference->mTop);
            return;
        }
        if (last && last->mBottom < screen->mTop) {
            for (size_t i = 0; i + 1 < children.size(); ++i)
                if (children[i] == last) {
                    GlideTo(children[i + 1]->mTop);
                    break;
                }
            return;
        }
    }
    // A row at rest sits mScrollSpeed below the top edge (see GlideFrame). A plain shift puts it
    // on the edge, where the strict comparison below passes over it and takes the next one.
    mGliding = 0;
    MoveContent(screen, -mStepFactor * mScrollSpeed);
    for (GUIControlBase* c : children)
        if (c->mType == kGUIButton && c->mTop > screen->mTop) {
            GlideTo(c->mTop);
            break;
        }
}

bool GUISideScrollComponent::GlideFrame(GUIComponentScreen* screen) {
    if (!screen || screen->mChildren.empty()) return false;
    if (!mGliding) return true;
    // The target comes to rest one mScrollSpeed below the top edge. Top 100, speed 10, target 145:
    // d is -35, so content and target move by -10 to 135, 125 and 115; then d is -5 and the last
    // short move ends at 110.
    float d = screen->mTop + mScrollSpeed - mGlideTarget;
    if (FloatNearlyEqual(d, 0.0f, 0.000001f)) {
        mGliding = 0;
        return true;
    }
    if (std::fabs(d) < mScrollSpeed) {
        MoveContent(screen, d);
        mGliding = 0;
        return false;
    }
    d = d > 0.0f ? mScrollSpeed : -mScrollSpeed;
    // The target is a place in the moving content, so it must shift along or d would never shrink.
    mGlideTarget += d;
    MoveContent(screen, d);
    return false;
}

IGUIComponent* GUISideScrollComponentSpecification::CreateComponent() {
    auto* c = new GUISideScrollComponent();
    Component_ReadName(this, c);
    const float speed = Component_ReadFloat(this, "mScrollSpeed", 0.0f);
    if (speed != 0.0f) c->mScrollSpeed = speed;
    const int32_t normal = Component_ReadInt(this, "mRSID", 0);
    if (normal != 0) {
        const int32_t hover = Component_ReadInt(this, "mHoverRSID", 0);
        const int32_t press = Component_ReadInt(this, "mPressRSID", 0);
        uint16_t sw = 0, sh = 0;
        GuiPlatform::ScreenSize(&sw, &sh);
        const bool landscape = sw >= sh;
        const float layoutW = landscape ? 1920.0f : 1080.0f, layoutH = landscape ? 1080.0f : 1920.0f;
        auto scaleX = [&](const char* key) {
            // Positions are given in layout pixels, 1920 wide in landscape: 960 on a screen 1280
            // wide becomes 640.
            return float(sw) * Component_ReadFloat(this, key, 0.0f) / layoutW;
        };
        auto scaleY = [&](const char* key) {
            return float(sh) * Component_ReadFloat(this, key, 0.0f) / layoutH;
        };
        const float width = Component_ReadFloat(this, "mWidth", 0.0f);
        const float height = Component_ReadFloat(this, "mHeight", 0.0f);
        c->mLeftArrow =
            side_scroll::MakeArrow(normal, hover, press, side_scroll::kLeftArrowEntry,
                                   scaleX("mLeftButtonPosX"), scaleY("mLeftButtonPosY"), width, height);
        c->mRightArrow =
            side_scroll::MakeArrow(normal, hover, press, side_scroll::kRightArrowEntry,
                                   scaleX("mRightButtonPosX"), scaleY("mRightButtonPosY"), width, height);
    }
    return c;
}
