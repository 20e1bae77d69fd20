#pragma once

#include "engine/ResourceArchive.h"
#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

#include <cstdint>

class GUIButtonGeneric;
class GUIGraphic;

constexpr RSID kGoalStarEmpty = 0x20EE0007;
constexpr RSID kGoalStarReached = 0x20EE0001;
constexpr RSID kGoalStarSecondLevel = 0x20EE000D;

// The way into the goals screen: a copy of the element's "GoalsButton" with five copies of its
// "StarGraphic" along the button's bottom edge ("mStarSpacing" apart and from the left edge),
// showing how many of the ten goals of the table the facts show are done: goals one to five fill
// the stars, six to ten turn them into second-level stars.
class GUITableGoalsButtonComponent : public GUINamedComponent {
public:
    static constexpr int kStars = 5;

    ~GUITableGoalsButtonComponent() override;
    int Init(GUIComponentScreen* screen) override;
    int Activate(GUIComponentScreen*) override { return 1; }
    int Update(GUIComponentScreen* screen) override;
    void SetActive(int active) override;
    void SetVisible(int visible) override { SetActive(visible); }
    void SetActiveAndVisible(int value) override { SetActive(value); }
    int HandleInput(const SGUIEvent*) override { return 3; }

    // The picture of star i (0 to 4) when n goals are done.
    static RSID StarPicture(int star, int goalsDone);

    GUIGraphic* mStars[kStars] = {};
    GUIButtonGeneric* mButton = nullptr;
    int32_t mShownTable = 0;
    int32_t mShownGoals = 0;
    int32_t mStarSpacing = 0;
    int32_t mHandedOver = 0; // the button and the stars belong to the screen

private:
    // The stars of the table the facts show, as its goals stand now.
    void ShowStars();
};

class GUITableGoalsButtonComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUITableGoalsButtonComponentSpecification"; }
    // Null without a "GoalsButton" button and a "StarGraphic" graphic.
    IGUIComponent* CreateComponent() override;
};
