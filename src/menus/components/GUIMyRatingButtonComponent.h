#pragma once

#include "engine/ResourceArchive.h"
#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

#include <cstdint>

class GUIButtonGeneric;
class GUIControlBase;

constexpr RSID kRatingStarFull = 0x20EE0009;
constexpr RSID kRatingStarEmpty = 0x20EE0015;
constexpr RSID kRatingStarExtra = 0x20EE0012; // loaded with the two stars
// The ring over the star while the keys' focus stands on it (the picture loaded with the stars).
constexpr RSID kRatingStarFocus = kRatingStarExtra;

// The player's own rating of the table the facts show: a star button (a copy of the element's
// "StarButton", "mStarSpacing" from the screen's left edge) drawn full when the table is rated
// and empty when it is not. Pressing it toggles the rating and writes the progress at once.
class GUIMyRatingButtonComponent : public GUINamedComponent {
public:
    ~GUIMyRatingButtonComponent() override;
    int Init(GUIComponentScreen* screen) override;
    int Activate(GUIComponentScreen* screen) override {
        Refresh(screen);
        return 1;
    }
    int Update(GUIComponentScreen* screen) override;
    int HandleInput(const SGUIEvent*) override { return 3; }

    static void ToggleRating(void* component, GUIControlBase* button);
    void Refresh(GUIComponentScreen* screen);

    GUIButtonGeneric* mStar = nullptr;
    uint32_t mShownTable = 0;
    uint32_t mShownRating = 0;
    int32_t mStarSpacing = 0;
};

class GUIMyRatingButtonComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUIMyRatingButtonComponentSpecification"; }
    // Null without a "StarButton" button among the element's controls.
    IGUIComponent* CreateComponent() override;
};
