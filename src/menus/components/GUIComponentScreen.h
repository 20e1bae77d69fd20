#pragma once

#include "gui/GUIUserInterface.h"
#include "menus/components/IGUIComponent.h"

#include <vector>

// What the directional navigation asks of a screen's selection component: take the focus coming
// from a direction, on the target button (or none). The selection component implements it.
class IGUINavigationTarget {
public:
    virtual void SetCurrentFromNavigation(int direction, GUIControlBase* target, int fromNavigation) = 0;

protected:
    ~IGUINavigationTarget() = default;
};

// A front-end screen built from a UI file: ordinary controls plus components that give them
// behaviour, an optional background control drawn first, and a selection component that the
// directional navigation moves the focus between (nested screens each have their own).
//
// Per frame: input goes to the components first (one that consumes it ends the handling), then
// to the controls; the update runs the controls, then the components (not in a frame in which
// the GUI manager's stacks changed); drawing is the background control, the children clipped to
// the screen's rectangle (unless do-not-clip), then the components.
class GUIComponentScreen : public GUIUserInterface {
public:
    using ComponentList = std::vector<IGUIComponent*>;

    GUIComponentScreen();
    explicit GUIComponentScreen(RSID backgroundRSID);
    // The children are copied (as every container copies them), the background control cloned,
    // the cloneable components cloned; the navigation focus is not copied.
    GUIComponentScreen(const GUIComponentScreen& other);
    ~GUIComponentScreen() override;

    GUIControlBase* Clone() override;
    // The menu manager's path: reads the UI file (rsid non-zero, else the file) into the screen.
    // It honours neither "mControllerAction" nor "mDoNotClip". 0 when the GUI enum tables cannot
    // be opened (nothing changes then).
    int BuildFromSpecification(const char* fileName, RSID rsid) override;
    int LoadResources() override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int Update() override;
    int RenderChildren() override;
    int Activate() override;
    GUIControlBase* FindControlByName(const char* name) override;
    GUIControlBase* FindControl(int type, const char* name) override;

    void SetActiveAll(int active);
    // The cloneable components of the other screen, appended; the new component count.
    int CloneComponentsFrom(const GUIComponentScreen& other);
    // Moves the screen's top-left corner to the position, its children by the same offset.
    void MoveTo(const CVector2& position);
    void NotifyComponents(int direction);
    // The first component of that exact name here, else in the nested screens (child order).
    IGUIComponent* FindComponent(const char* name);
    // The directional navigation from this (nested) screen: 0 when the focus moved to another
    // screen, 1 otherwise.
    int NavigateFrom(int direction, GUIControlBase* from);

    ComponentList mComponents;            // owned
    GUIControlBase* mBackground = nullptr; // owned; drawn first, not a child
    IGUIComponent* mSelectionComponent = nullptr;
    int32_t mControllerAction = 0; // 0 press, 1 release, 2 nothing (the select callback)
    int32_t mIsOverlay = 0;
    int32_t mScreenGroup = 0; // the children are category sub-screens
    int32_t mDoNotClip = 0;
    int32_t mShiftable = 0;
};

// The component screen that holds the focus of the directional navigation (null at start).
extern GUIComponentScreen* gFocusedComponentScreen;

// The edge of a control in a direction (0 up: top, 1 down: bottom, 2 left: left, 3 right: right)
// and the span across it; 0 and an empty span for another direction.
void GUIComponentScreen_GetEdge(GUIControlBase* control, int direction, float* edge, float* low, float* high);
// The nearest component screen with a selection component in the direction below the container
// (see NavigateFrom): 0 when one was found (gFocusedComponentScreen is then that screen), else 1.
int GUIComponentScreen_FindNearestScreen(GUIControlBase* container, int direction, float low, float high,
                                        float edge, float best);
// Focuses the focused screen's button nearest to the control's centre through its selection
// component; 0 when that screen has no selection component.
int GUIComponentScreen_FocusNearestButton(int direction, GUIControlBase* from);
