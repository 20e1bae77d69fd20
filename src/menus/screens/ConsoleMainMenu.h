#pragma once

#include "gui/GUIControllerInterface.h"

class GUIButtonGeneric;
class GUIGraphic;
class GUILeftRightScroll;

// The controller-driven frame of the console main menu: an upper part (the scroll list of table
// logos "MainMenuScroll"), a lower part (a scroll list of buttons "LowerUI"), a table button and
// two arrows that pass left and right presses on to the part that has the focus. Up and down move
// the focus between the parts in a move of 25 frames: the arrows slide between their upper and
// lower places, the focused logo grows and fades and the controller graphic jumps from the table
// button to the lower row. The control starts nothing itself: the buttons inside it do.
//
// It works only with all five parts: Setup answers 0 without one of them, and the input, update
// and arrow operations then do nothing but what the base does.
class GUIPinbalConsoleMainMenu : public GUIControllerInterface {
public:
    static constexpr float kMoveStep = 0.04f;
    static constexpr int32_t kFlashMs = 1000;

    GUIPinbalConsoleMainMenu(float x, float y, float width, float height, const ControlList& children,
                             RSID controllerGraphicRSID);
    // The copy's parts are its own copies of the source's parts.
    GUIPinbalConsoleMainMenu(const GUIPinbalConsoleMainMenu& other);

    GUIControlBase* Clone() override;
    int HandleInput(SGUIEvent* event) override;
    int Update() override;
    void SetSelection(GUIControlBase* control) override;

    // 1 when all five parts were found.
    int Setup(float x, float y, float width, float height, const ControlList& children, RSID controllerGraphicRSID);
    int ResetToUpper();
    int StartMoveDown();
    int StartMoveUp();
    void OnLeftArrow();
    void OnRightArrow();
    void PlaceControllerGraphic(float progress);
    // Replaces the arrows' lower places (from the UI file).
    void SetLowerArrowPlaces(float leftX, float leftY, float rightX, float rightY);
    bool HasAllParts() const;

    GUILeftRightScroll* mUpper = nullptr;
    GUILeftRightScroll* mLower = nullptr;
    GUIButtonGeneric* mTableButton = nullptr;
    GUIButtonGeneric* mLeftArrow = nullptr;
    GUIButtonGeneric* mRightArrow = nullptr;
    GUIGraphic* mAnimatedLogo = nullptr;
    uint8_t mMoveState = 0; // 0 none, 1 moving up, 2 moving down
    float mProgress = 0.0f;
    float mStep = 0.0f;
    CVector2 mLeftUpper{}, mLeftLower{};
    CVector2 mRightUpper{}, mRightLower{};
    CVector2 mGraphicAtTable{}, mGraphicAtLower{};
    int32_t mFlashTimer = 0;
    RSID mGraphicNormalRSID = 0;

private:
    // The part's event with only a newly pressed button; the part's answer.
    int SendToFocused(uint32_t pressed);
    void FindParts();
    void SetArrows(const CVector2& left, const CVector2& right);
    void ShowGraphic(int on);
};

// The element GUIPinbalConsoleMainMenu: mWidth, mHeight, mX, mY, mIncButton, mDecButton, the
// arrows' lower places mLowLeftArrowX / Y and mLowRightArrowX / Y, mControllerGraphicRSID and
// mControllerGraphicHltRSID, and the five parts with any other children.
class GUIPBConsoleMainMenuSpec : public GUIControlSpecification {
public:
    explicit GUIPBConsoleMainMenuSpec(const XmlElement* element) : GUIControlSpecification(element) {}
    const char* GetClassName() const override { return "GUIPBConsoleMainMenuSpec"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};

// Installs the element into the GUI framework's container factory (once at start-up).
void ConsoleMainMenu_InstallSpecification();
