/*
 * Runs a two-part menu in which one of two scroll lists has the focus. Setup or the copy
 * constructor finds the five named parts among the children, and HasAllParts guards the methods
 * that need them. HandleInput starts a move up or down; Update advances it by one step per call
 * and hands over the focus at its end, and until then input is dropped. The controller graphic is
 * hidden when a move or sideways press starts, and Update shows it again.
 */
#include "menus/screens/ConsoleMainMenu.h"

#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIHighlightButton.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GUIManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/ScreenSupport.h"
#include "platform/FrameTiming.h"

#include <cmath>
#include <cstring>

namespace console_main_menu {

constexpr uint32_t kLeftBit = 0x800, kRightBit = 0x1000;
// The move takes 25 steps of 0.04; its ends are compared with a margin for the float sum.
constexpr float kEndMargin = 1e-4f;

bool Named(const GUIControlBase* control, const char* name) {
    return control && std::strcmp(control->mName, name) == 0;
}

CVector2 PositionOf(GUIControlBase* control) {
    CVector2 at{};
    if (control) control->GetPosition(&at);
    return at;
}

CVector2 GraphicPlaceOf(GUIControlBase* control) {
    CVector2 at{};
    if (auto* button = dynamic_cast<GUIButtonBase*>(control)) button->GetControllerGraphicPosition(&at);
    return at;
}

// Position (0, 0) stands for no pointer, so a touch exactly at the origin is not seen as one.
bool PointerPresent(const SGUIEvent* event) {
    return event->mPointerPos[0].x != 0.0f || event->mPointerPos[0].y != 0.0f;
}

// The callback hands back its context as void*, so the pointer registered must be a
// GUIPinbalConsoleMainMenu* for this cast to be valid.
void LeftArrowPressed(void* menu) {
    if (menu) static_cast<GUIPinbalConsoleMainMenu*>(menu)->OnLeftArrow();
}

void RightArrowPressed(void* menu) {
    if (menu) static_cast<GUIPinbalConsoleMainMenu*>(menu)->OnRightArrow();
}

GUIControlSpecification* MakeSpecification(const XmlElement* element) {
    return new GUIPBConsoleMainMenuSpec(element);
}

} // namespace console_main_menu

GUIPinbalConsoleMainMenu::GUIPinbalConsoleMainMenu(float x, float y, float width, float height,
                                                   const ControlList& children, RSID controllerGraphicRSID)
    : GUIControllerInterface(0) {
    mType = kGUIControllerInterface;
    Setup(x, y, width, height, children, controllerGraphicRSID);
}

// The part pointers and mAnimatedLogo are left out of the list and start as null, because the
// source's pointers lead to controls of the source.
GUIPinbalConsoleMainMenu::GUIPinbalConsoleMainMenu(const GUIPinbalConsoleMainMenu& other)
    : GUIControllerInterface(other), mMoveState(other.mMoveState), mProgress(other.mProgress), mStep(other.mStep),
      mLeftUpper(other.mLeftUpper), mLeftLower(other.mLeftLower), mRightUpper(other.mRightUpper),
      mRightLower(other.mRightLower), mGraphicAtTable(other.mGraphicAtTable), mGraphicAtLower(other.mGraphicAtLower),
      mFlashTimer(other.mFlashTimer), mGraphicNormalRSID(other.mGraphicNormalRSID) {
    // The parts are the copies of the source's parts, found by their names.
    FindParts();
    // The arrows must be bound again to this object; with the source's callbacks, the copy's
    // arrows would drive the source.
    if (mLeftArrow) mLeftArrow->SetPressCallback(GUICallback(this, console_main_menu::LeftArrowPressed));
    if (mRightArrow) mRightArrow->SetPressCallback(GUICallback(this, console_main_menu::RightArrowPressed));
}

GUIControlBase* GUIPinbalConsoleMainMenu::Clone() {
    return new GUIPinbalConsoleMainMenu(*this);
}

// Children are matched by type and name. The cast leaves a part null when the name fits but the
// class does not, which makes HasAllParts false. If two children share a name, the later one
// decides.
void GUIPinbalConsoleMainMenu::FindParts() {
    using console_main_menu::Named;
    mUpper = mLower = nullptr;
    mTableButton = mLeftArrow = mRightArrow = nullptr;
    for (GUIControlBase* child : mChildren) {
        if (!child) continue;
        if (child->mType == kGUIButton) {
            auto* button = dynamic_cast<GUIButtonGeneric*>(child);
            if (Named(child, "LeftArrow")) mLeftArrow = button;
            else if (Named(child, "RightArrow")) mRightArrow = button;
            else if (Named(child, "TableButton")) mTableButton = button;
        } else if (Named(child, "MainMenuScroll")) {
            mUpper = dynamic_cast<GUILeftRightScroll*>(child);
        } else if (Named(child, "LowerUI")) {
            mLower = dynamic_cast<GUILeftRightScroll*>(child);
        }
    }
}

bool GUIPinbalConsoleMainMenu::HasAllParts() const {
    return mUpper && mLower && mTableButton && mLeftArrow && mRightArrow;
}

int GUIPinbalConsoleMainMenu::Setup(float x, float y, float width, float height, const ControlList& children,
                                    RSID controllerGraphicRSID) {
    using namespace console_main_menu;
    mLeft = mRight = x;
    mTop = mBottom = y;
    // With width and height both 0 the rectangle grows to its children: from x = 0, right edges of
    // 300 and 500 give mRight = 500. One non-zero value switches this off, so width 200 with
    // height 0 keeps mBottom at y.
    const bool sized = width != 0.0f || height != 0.0f;
    if (sized) {
        mRight = x + width;
        mBottom = y + height;
    }
    for (GUIControlBase* child : children) {
        if (!child) continue;
        AddChild(child);
        if (!sized) {
            if (child->mRight > mRight) mRight = child->mRight;
            if (child->mBottom > mBottom) mBottom = child->mBottom;
        }
    }
    FindParts();
    if (!HasAllParts()) return 0;
    mLeftArrow->SetPressCallback(GUICallback(this, LeftArrowPressed));
    mRightArrow->SetPressCallback(GUICallback(this, RightArrowPressed));
    SetSelection(mUpper);
    mLower->SetHighlighted(0);
    mLower->SetActive(0);
    // Both places start out equal, so the arrows do not slide until SetLowerArrowPlaces gives
    // other lower ones.
    mLeftUpper = mLeftLower = PositionOf(mLeftArrow);
    mRightUpper = mRightLower = PositionOf(mRightArrow);
    mGraphicAtTable = GraphicPlaceOf(mTableButton);
    mGraphicAtLower = GraphicPlaceOf(mLower->mItems.empty() ? mLower->GetChild(0) : mLower->mItems[0]);
    delete mControllerGraphic;
    mControllerGraphic = nullptr;
    if (controllerGraphicRSID != 0)
        mControllerGraphic = new GUIGraphic(controllerGraphicRSID, this, mGraphicAtTable.x, mGraphicAtTable.y);
    return 1;
}

void GUIPinbalConsoleMainMenu::SetLowerArrowPlaces(float leftX, float leftY, float rightX, float rightY) {
    mLeftLower = CVector2{leftX, leftY};
    mRightLower = CVector2{rightX, rightY};
}

// Focus can only go to one of the two lists, so the other methods read it by comparing mSelected
// with them. Null is ignored and does not clear the focus.
void GUIPinbalConsoleMainMenu::SetSelection(GUIControlBase* control) {
    if (!control || (control != mUpper && control != mLower)) return;
    GUIUserInterface::SetSelection(control);
}

void GUIPinbalConsoleMainMenu::ShowGraphic(int on) {
    if (mControllerGraphic) mControllerGraphic->SetVisible(on);
}

void GUIPinbalConsoleMainMenu::SetArrows(const CVector2& left, const CVector2& right) {
    mLeftArrow->SetPosition(left);
    mRightArrow->SetPosition(right);
}

int GUIPinbalConsoleMainMenu::HandleInput(SGUIEvent* event) {
    using namespace console_main_menu;
    if (!event || !mActive || mMoveState != 0 || !HasAllParts()) return 3;
    // Moves start on release. The trip through uint16_t stops sign extension: a button 0x8000 held
    // in an int16_t would widen to 0xFFFF8000 and match any of the upper sixteen bits as well.
    if ((event->mButtonsReleased & uint32_t(uint16_t(mIncButton))) || event->mSwipeDir == 2) {
        StartMoveDown();
        return 3;
    }
    if ((event->mButtonsReleased & uint32_t(uint16_t(mDecButton))) || event->mSwipeDir == 1) {
        StartMoveUp();
        return 3;
    }
    const bool pointer = PointerPresent(event);
    GUIControlBase* item = nullptr;
    bool pressed = false;
    if (mSelected == mLower) {
        item = mLower->mSelected;
        if (pointer) mTableButton->HandleInput(event);
    } else {
        item = mTableButton;
        if (pointer) {
            // The lower list is switched on just for this call, so that a pointer can reach it
            // while the upper part has the focus.
            mLower->SetActive(1);
            mLower->HandleInput(event);
            mLower->SetActive(0);
        }
        // Comparing the state before and after finds a press that begins with this event; a button
        // already held does not count again.
        const bool before = mTableButton->CheckPressed();
        mTableButton->HandleInput(event);
        pressed = !before && mTableButton->mPressLatch != 0;
    }
    if (mSelected) mSelected->HandleInput(event);

    // The press flash of the controller graphic.
    auto* button = dynamic_cast<GUIButtonBase*>(item);
    const bool ownButton =
        button && (event->mButtonsPressed & uint32_t(int32_t(button->mControllerButtons))) != 0;
    // The table button qualifies at once, other items only as highlight buttons with the highlight
    // enabled. The kind test makes the static_cast valid.
    bool flashes = item == mTableButton;
    if (!flashes && button && button->mHighlightKind == GUIButtonBase::kHighlightKind)
        flashes = static_cast<GUIHighlightButton*>(button)->mHighlightEnabled != 0;
    if ((pressed || ownButton) && flashes && mControllerGraphicHltRSID != 0 && mControllerGraphic) {
        // The normal image is saved only while the highlight is not showing. Otherwise a second
        // press during a flash would save the highlight as normal; as it is, that press just
        // restarts the timer.
        if (mControllerGraphic->GetRSID() != mControllerGraphicHltRSID) {
            mGraphicNormalRSID = mControllerGraphic->GetRSID();
            mControllerGraphic->SetRSID(mControllerGraphicHltRSID);
        }
        mFlashTimer = kFlashMs;
    }
    if ((event->mButtonsPressed & (kLeftBit | kRightBit)) || event->mSwipeDir == 3 || event->mSwipeDir == 4)
        ShowGraphic(0);
    mLeftArrow->HandleInput(event);
    mRightArrow->HandleInput(event);
    return 3;
}

// Progress runs from 0 to 1. The logo is remembered here and kept until the next move up has
// ended, so the same logo is animated back.
int GUIPinbalConsoleMainMenu::StartMoveDown() {
    if (!HasAllParts() || mSelected == mLower) return 0;
    mProgress = 0.0f;
    mStep = kMoveStep;
    mMoveState = 2;
    mAnimatedLogo = dynamic_cast<GUIGraphic*>(mUpper->mSelected);
    ShowGraphic(0);
    return 1;
}

int GUIPinbalConsoleMainMenu::StartMoveUp() {
    if (!HasAllParts() || mSelected == mUpper) return 0;
    mProgress = 1.0f;
    mStep = -kMoveStep;
    mMoveState = 1;
    ShowGraphic(0);
    return 1;
}

int GUIPinbalConsoleMainMenu::Update() {
    using namespace console_main_menu;
    if (!HasAllParts()) return UpdateChildren();
    if (mMoveState == 1 || mMoveState == 2) {
        mProgress += mStep;
        CVector2 left{}, right{};
        if (mMoveState == 2 && mProgress >= 1.0f - kEndMargin) {
            SetSelection(mLower);
            mUpper->SetActive(0);
            mLower->SetActive(1);
            mMoveState = 0;
            left = mLeftLower, right = mRightLower;
            // The exact 1 is passed because mProgress may have stopped just short of it, and
            // PlaceControllerGraphic acts only at the ends.
            PlaceControllerGraphic(1.0f);
            if (mAnimatedLogo) mAnimatedLogo->AnimateScaleFade(1.0f);
        } else if (mMoveState == 1 && mProgress <= kEndMargin) {
            SetSelection(mUpper);
            mUpper->SetActive(1);
            mLower->SetActive(0);
            mMoveState = 0;
            left = mLeftUpper, right = mRightUpper;
            PlaceControllerGraphic(0.0f);
            if (mAnimatedLogo) mAnimatedLogo->AnimateScaleFade(0.0f);
            mAnimatedLogo = nullptr;
        } else {
            // The square root makes the arrows start fast on the way down: after one step,
            // progress 0.04 gives t = 0.2, so an arrow going from 100 to 228 stands at 100 + 25 =
            // 125. Offsets are cut to whole units; the end branches set the exact places.
            const float t = std::sqrt(mProgress > 0.0f ? mProgress : 0.0f);
            auto along = [t](float from, float to) { return from + float(int32_t((to - from) * t)); };
            left = CVector2{along(mLeftUpper.x, mLeftLower.x), along(mLeftUpper.y, mLeftLower.y)};
            right = CVector2{along(mRightUpper.x, mRightLower.x), along(mRightUpper.y, mRightLower.y)};
            if (mAnimatedLogo) mAnimatedLogo->AnimateScaleFade(mProgress);
            PlaceControllerGraphic(mProgress);
        }
        SetArrows(left, right);
    } else if (mControllerGraphic && !mControllerGraphic->mVisible) {
        // A hidden graphic comes back only when the focused list has stopped. In the lower part it
        // first moves to the button now selected; in the upper part its position is kept.
        auto* focused = dynamic_cast<GUILeftRightScroll*>(mSelected);
        if (focused && !focused->IsMoving()) {
            if (focused == mLower) mControllerGraphic->SetPosition(GraphicPlaceOf(mLower->mSelected));
            ShowGraphic(1);
        }
    }
    if (mFlashTimer != 0) {
        mFlashTimer -= gFrameTimeMs;
        if (mFlashTimer <= 0) {
            mFlashTimer = 0;
            if (mControllerGraphic) mControllerGraphic->SetRSID(mGraphicNormalRSID);
        }
    }
    return UpdateChildren();
}

void GUIPinbalConsoleMainMenu::PlaceControllerGraphic(float progress) {
    if (!mControllerGraphic) return;
    if (progress >= 1.0f) {
        mControllerGraphic->SetPosition(mGraphicAtLower);
        ShowGraphic(1);
    } else if (progress <= 0.0f) {
        mControllerGraphic->SetPosition(mGraphicAtTable);
        ShowGraphic(1);
    }
}

int GUIPinbalConsoleMainMenu::SendToFocused(uint32_t pressed) {
    if (!mSelected) return 3;
    SGUIEvent event{};
    event.mButtonsPressed = pressed;
    return mSelected->HandleInput(&event);
}

void GUIPinbalConsoleMainMenu::OnLeftArrow() {
    if (!HasAllParts()) return;
    const bool lower = mSelected == mLower;
    const int answer = SendToFocused(console_main_menu::kLeftBit);
    if (lower || answer == 2) ShowGraphic(0);
}

void GUIPinbalConsoleMainMenu::OnRightArrow() {
    if (!HasAllParts()) return;
    if (SendToFocused(console_main_menu::kRightBit) == 2) ShowGraphic(0);
}

// Puts focus, arrows, graphic and logo straight into the upper state without the 25-frame move.
// Answers 1 even when parts are missing.
int GUIPinbalConsoleMainMenu::ResetToUpper() {
    if (!HasAllParts()) return 1;
    SetSelection(mUpper);
    mUpper->SetActive(1);
    mLower->SetActive(0);
    SetArrows(mLeftUpper, mRightUpper);
    if (mControllerGraphic) {
        mControllerGraphic->SetPosition(mGraphicAtTable);
        ShowGraphic(1);
    }
    if (auto* logo = dynamic_cast<GUIGraphic*>(mUpper->mSelected)) logo->AnimateScaleFade(0.0f);
    mAnimatedLogo = nullptr;
    if (auto* button = dynamic_cast<GUIHighlightButton*>(mLower->mSelected)) button->SetHighlight(0);
    return 1;
}

GUIControlBase* GUIPBConsoleMainMenuSpec::CreateControl(GUIControlBase*) {
    const float width = GetFloat("mWidth");
    const float height = GetFloat("mHeight");
    const float x = GetFloat("mX");
    const float y = GetFloat("mY");
    const int inc = GetInt("mIncButton");
    const int dec = GetInt("mDecButton");
    const float leftX = GetFloat("mLowLeftArrowX");
    const float rightX = GetFloat("mLowRightArrowX");
    const float leftY = GetFloat("mLowLeftArrowY");
    const float rightY = GetFloat("mLowRightArrowY");
    const RSID graphic = RSID(GetInt("mControllerGraphicRSID"));
    const RSID highlight = RSID(GetInt("mControllerGraphicHltRSID"));
    auto* menu = new GUIPinbalConsoleMainMenu(x, y, width, height, mCreatedControls, graphic);
    if (!menu) return nullptr;
    // The children now belong to the menu, and this flag records that the specification has given
    // them away.
    mControlsHandedOver = 1;
    if (highlight != 0) menu->mControllerGraphicHltRSID = highlight;
    // Both buttons must be given; with just one of them the menu keeps both its existing settings.
    if (inc != 0 && dec != 0) {
        menu->mIncButton = int16_t(inc);
        menu->mDecButton = int16_t(dec);
    }
    // Has to follow the constructor, whose Setup call makes the lower places equal to the upper
    // ones.
    menu->SetLowerArrowPlaces(leftX, leftY, rightX, rightY);
    ApplyBaseSettings(menu);
    return menu;
}

void ConsoleMainMenu_InstallSpecification() {
    GUISpecFactory_InstallCreator("GUIPinbalConsoleMainMenu", console_main_menu::MakeSpecification);
}

// Answers 0 when the menu is not on screen or the control of that name has another class.
int ConsoleMainMenu_Refresh() {
    auto* menu = dynamic_cast<GUIPinbalConsoleMainMenu*>(FindOnScreen(0, "PBConsoleMainMenu"));
    return menu ? menu->ResetToUpper() : 0;
}
