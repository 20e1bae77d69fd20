#pragma once

#include "engine/ResourceArchive.h"
#include "gui/GUICallback.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUIComponentSpecification.h"

#include <cstdint>
#include <vector>

class GUIControlBase;

// The highlight that moves over the buttons of a component screen, above all over the table
// icons of the grid. It keeps the current control (under the highlight, moved by the pad or
// keyboard directions and by the mouse) apart from the selected one (the chosen table, shown with
// the selected look). Its neighbours are found on screen by row and column; when the current
// control leaves the visible area the screen is asked to scroll, and a direction without a
// neighbour hands the focus to the nearest nested screen that way. Confirming activates the
// control: the click callback the buttons were built with, or, without one, choosing the table
// the control carries.
//
// Looks: with "mHoverRSID" set, the normal, hover and selected looks are the pictures "mRSID",
// "mHoverRSID" and "mPressRSID" (each the first of four resources loaded together); without it
// the buttons show their own highlight. Two modes alternate: controller mode (directions and
// select drive the current control, the system cursor follows it) and pointer mode (the current
// control follows the mouse; select is ignored).
class GUISelectionComponent : public GUINamedComponent, public IGUINavigationTarget {
public:
    ~GUISelectionComponent() override;
    int Init(GUIComponentScreen* screen) override;
    int Activate(GUIComponentScreen* screen) override;
    int Update(GUIComponentScreen* screen) override;
    void SetActive(int active) override { mActive = active; }
    void Reset() override { mCurrent = mSelected = nullptr; }
    int CanClone() override { return 1; }
    IGUIComponent* Clone() override;
    int HandleInput(const SGUIEvent* event) override;
    void OnNavigate(int direction) override {
        if (direction == 4) mScrollFinished = 1;
    }

    // The focus arrives from a neighbouring screen, travelling in the direction.
    void SetCurrentFromNavigation(int direction, GUIControlBase* control, int active) override;
    // Inactive until pointer motion or the navigation wakes it.
    void Suspend();
    // The click callback the component installs on the buttons.
    static void OnButtonClicked(void* component, GUIControlBase* button);
    void Press(GUIControlBase* control);
    void ChooseTable(GUIControlBase* control);
    // Puts the system cursor on the centre of the current control.
    void SnapCursor();

    void ShowNormal(GUIControlBase* control);
    void ShowHover(GUIControlBase* control);
    void ShowSelected(GUIControlBase* control);
    // Where the keys take the focus: the hover look, or the selected look on the chosen control.
    void ShowKeysFocus(GUIControlBase* control);

    GUICallback mTakenOver;
    GUIControlBase* mSelected = nullptr;
    GUIControlBase* mUp = nullptr;
    GUIControlBase* mDown = nullptr;
    GUIControlBase* mLeft = nullptr;
    GUIControlBase* mRight = nullptr;
    GUIControlBase* mCurrent = nullptr;
    float mLastPointerX = 0.0f, mLastPointerY = 0.0f; // layout pixels
    // The cursor was snapped on from these places (where it read before the first snap, then each
    // snap's place but the last, oldest first) and the pointer has not yet been read back at its
    // last place: a busy window system reports the jumps late, one after the other, and the pointer
    // may still read at any of them.
    static constexpr int kSnapsInFlight = 8;
    int32_t mSnapPending = 0; // how many places are kept
    float mSnapFromX[kSnapsInFlight] = {}, mSnapFromY[kSnapsInFlight] = {};
    // Where a highlight last put the cursor (one cursor for all of them): the pointer read there is
    // no motion of the player's for any, a grid's highlight beside the buttons' that put it there.
    static inline int32_t sSnapped = 0;
    static inline float sSnapToX = 0.0f, sSnapToY = 0.0f;
    // Forgets where a highlight last put the cursor, so that a pointer read there later counts as
    // the player's motion again (the menu tests start each test so). A highlight's own places in
    // flight (mSnapFrom) are its own and go with it.
    static void ForgetSnaps() { sSnapped = 0; }
    bool SnappedFrom(float x, float y) const;
    int32_t mPendingEdge = 4; // 0 up, 1 down, 2 left, 3 right, 4 none
    RSID mRSID = 0;
    RSID mHoverRSID = 0;
    RSID mPressRSID = 0;
    int32_t mNeighboursDirty = 0;
    int32_t mScrollFinished = 0;
    int32_t mControllerMode = 0;
    int32_t mRevealing = 0;     // the screen scrolls until the current control, chosen at the start, shows
    int32_t mOpenedOnTable = 0; // the highlight stands where the screen opened, on the current table
    int32_t mOnChoice = 0;      // the highlight stands on the chosen table: it goes where the choice goes
    int32_t mSelectHeld = 0;    // select was held at the last input
    int32_t mPointerMoved = 0;
    int32_t mActive = 1;
    int32_t mHoverOnly = 0;
    int32_t mOwnsResources = 0;
    // The look pictures this component loaded (not those already loaded for other screens): the
    // ones it unloads when it owns its resources.
    std::vector<RSID> mLoadedLooks;

    // The keys lead the highlight (the pointer has not moved since).
    bool InControllerMode() const { return mPointerMoved == 0 && mControllerMode == 1; }

private:
    void TakeOverButtonCallbacks(GUIComponentScreen* screen);
    void FollowHoveredButton(GUIComponentScreen* screen);
    void HoverUnderCursor(GUIComponentScreen* screen);
    // The current table's button becomes the chosen one; the highlight goes with the choice when
    // it stood on the old one.
    void SelectCurrentTable(GUIComponentScreen* screen);
    void FindNeighbours(GUIComponentScreen* screen);
};

// The table under the focused selection's highlight (a grid button's table id), 0 when the
// highlight stands on no table: the table information follows it before the player chooses.
extern int32_t gHighlightedTableId;

class GUISelectionComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUISelectionComponentSpecification"; }
    IGUIComponent* CreateComponent() override;
};
