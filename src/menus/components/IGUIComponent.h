#pragma once

#include "platform/SGUIEvent.h"

#include <cstring>

class GUIComponentScreen;
class GUIContainer;

// A component of a component screen: a small object that owns a few controls of its screen and
// gives them behaviour (the table grid, the selection cursor, sorting, lists...). Components come
// from the general-purpose allocator, are made by their element record while the screen is built
// and are deleted by the screen that holds them.
//
// The answers of Init, Activate, Update and Render are ignored. HandleInput answers 2 when it
// consumed the event (no later component and no control of the screen sees it); any other
// answer lets the event go on. Navigation directions: 0 up, 1 down, 2 left, 3 right (4 is used
// by the selection component).
class IGUIComponent {
public:
    virtual int Init(GUIComponentScreen* screen) = 0;
    virtual int Activate(GUIComponentScreen* screen) = 0;
    virtual int Update(GUIComponentScreen* screen) = 0;
    virtual int Render(GUIComponentScreen*) { return 1; }
    virtual void SetActive(int) {}
    virtual void SetVisible(int) {}
    virtual void SetActiveAndVisible(int) {}
    virtual void Reset() {}
    virtual int CanClone() { return 0; }
    virtual IGUIComponent* Clone() { return nullptr; }
    virtual int HandleInput(const SGUIEvent* event) = 0;
    virtual const char* GetName() = 0;
    virtual ~IGUIComponent() = default;
    virtual void OnNavigate(int) {}
};

// A creational element of a component screen: builds controls or whole nested screens into the
// screen once, while it is built; used once and deleted.
class IGUICreational {
public:
    virtual int Create(GUIContainer* parent) = 0;
    virtual ~IGUICreational() = default;
};

// The name every component keeps: the "mName" key, at most 31 characters.
constexpr int kGUIComponentNameSize = 32;

// The shared part of the components: the name buffer and GetName.
class GUINamedComponent : public IGUIComponent {
public:
    const char* GetName() override { return mName; }
    void SetComponentName(const char* name) {
        // At most 31 characters: a longer name is cut.
        size_t n = 0;
        for (const char* s = name ? name : ""; n < sizeof mName - 1 && s[n]; ++n) mName[n] = s[n];
        mName[n] = '\0';
    }

    char mName[kGUIComponentNameSize] = {};
};

// What the menu manager's list callbacks ask of a list component (the in-order selection
// component): move its selection one step.
class IGUIScrollableComponent {
public:
    virtual void ScrollUp(GUIComponentScreen* screen) = 0;
    virtual void ScrollDown(GUIComponentScreen* screen) = 0;

protected:
    ~IGUIScrollableComponent() = default;
};
