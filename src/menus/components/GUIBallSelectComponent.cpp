/*
 * Shows the saved custom ball between its two neighbours and passes two controls from the UI
 * description to the screen. CreateComponent takes both controls, and Init picks the textures and
 * adds the controls to the screen. A null mParent marks a control as still the component's own,
 * which decides both whether Init adds it and whether the destructor frees it.
 */
#include "menus/components/GUIBallSelectComponent.h"

#include "engine/CResourceManager.h"
#include "gui/GUIControlBase.h"
#include "gui/GUIManager.h"
#include "menus/MenuSave.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"
#include "table/TableGlobals.h"

#include <vector>

// The controls are read here, so they must still be alive: a GUIComponentScreen deletes its
// components before its base class is destroyed.
GUIBallSelectComponent::~GUIBallSelectComponent() {
    // Controls that never reached their screen are still the component's.
    if (mFirst && !mFirst->mParent) delete mFirst;
    if (mSecond && !mSecond->mParent) delete mSecond;
}

int GUIBallSelectComponent::BallCount() {
    return CustomBall_Count();
}

// With 5 balls, ball 0 gives 4 and 1, and ball 4 gives 3 and 0. The count must be above 0, which
// Init checks first.
void GUIBallSelectComponent::Neighbours(int c, int count, int* previous, int* next) {
    const int last = count - 1;
    *previous = c == 0 ? last : c - 1;
    *next = c + 1 > last ? 0 : c + 1;
}

int GUIBallSelectComponent::Init(GUIComponentScreen* screen) {
    const int count = BallCount();
    if (count > 0) {
        const int c = Save_GetCustomBall(gCurrentTableId);
        int previous = 0, next = 0;
        Neighbours(c, count, &previous, &next);
        const RSID current = kBallTextureBase + c, left = kBallTextureBase + previous,
                   right = kBallTextureBase + next;
        CResourceManager* rm = CResourceManager::Instance();
        rm->LoadResource(current, "BallRender");
        rm->LoadResource(left, "LeftBallRender");
        rm->LoadResource(right, "LeftBallRender");
        GUIManager* gui = GUIManager::Instance();
        const struct {
            const char* name;
            RSID rsid;
        } kShown[] = {{"CustomBallTexture", current},
                      {"CustomBallTextureLeft", left},
                      {"CustomBallTextureRight", right}};
        for (const auto& s : kShown)
            if (GUIControlBase* g = gui->FindControl(kGUIGraphic, s.name)) g->SetRSID(s.rsid);
    }
    if (screen) {
        // Init runs at every LoadResources of the screen; the parent test keeps a control from
        // being added twice.
        if (mFirst && !mFirst->mParent) screen->AddChild(mFirst);
        if (mSecond && !mSecond->mParent) screen->AddChild(mSecond);
    }
    return 1;
}

int GUIBallSelectComponent::Render(GUIComponentScreen*) {
    if (mFirst) mFirst->Render();
    if (mSecond) mSecond->Render();
    return 1;
}

int GUIBallSelectComponent::HandleInput(const SGUIEvent* event) {
    // Each control gets a fresh copy, so what the first changes in the event reaches neither the
    // second nor the screen. The answer 3 is not the 2 that ends the screen's handling.
    SGUIEvent copy = *event;
    if (mFirst) mFirst->HandleInput(&copy);
    copy = *event;
    if (mSecond) mSecond->HandleInput(&copy);
    return 3;
}

IGUIComponent* GUIBallSelectComponentSpecification::CreateComponent() {
    std::vector<size_t> at;
    for (size_t i = 0; i < mCreatedControls.size(); ++i)
        if (mCreatedControls[i]) at.push_back(i);
    if (at.size() != 2) return nullptr;
    auto* c = new GUIBallSelectComponent();
    Component_ReadName(this, c);
    c->mFirst = TakeControl(at[0]);
    c->mSecond = TakeControl(at[1]);
    return c;
}
