#pragma once

#include "engine/ResourceArchive.h"
#include "menus/CustomBalls.h"
#include "menus/components/GUIComponentSpecification.h"
#include "menus/components/IGUIComponent.h"

class GUIControlBase;

constexpr RSID kBallTextureBase = kCustomBallTextureBase; // + ball number

// Prepares the custom ball screen: loads the textures of the current table's custom ball and of
// its two neighbours (wrapping around), shows them in the graphics "CustomBallTexture",
// "CustomBallTextureLeft" and "CustomBallTextureRight" of the open screens, and hands its two
// controls (the screen's left and right buttons) to the screen. The controls are also drawn and
// offered the input by the component itself.
class GUIBallSelectComponent : public GUINamedComponent {
public:
    ~GUIBallSelectComponent() override;
    int Init(GUIComponentScreen* screen) override;
    int Activate(GUIComponentScreen*) override { return 1; }
    int Update(GUIComponentScreen*) override { return 1; }
    int Render(GUIComponentScreen*) override;
    int HandleInput(const SGUIEvent* event) override;

    // The number of balls, those the strip shows (CustomBall_Count); 0 when the data holds none.
    static int BallCount();
    // The neighbours of ball c among count balls (wrapping).
    static void Neighbours(int c, int count, int* previous, int* next);

    GUIControlBase* mFirst = nullptr;
    GUIControlBase* mSecond = nullptr;
};

class GUIBallSelectComponentSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    const char* GetClassName() const override { return "GUIBallSelectComponentSpecification"; }
    // Null unless the element holds exactly two controls.
    IGUIComponent* CreateComponent() override;
};
