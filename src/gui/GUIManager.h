#pragma once

#include "engine/CPCHeapManager.h"
#include "engine/IFiniteStateMachine.h"
#include "gui/GUICallback.h"
#include "gui/GUIControlBase.h"
#include "platform/IPublisher.h"
#include "platform/SGUIEvent.h"

#include <map>
#include <string>
#include <vector>

class GUIUserInterface;

// The one owner of the user interfaces on screen: a stack of at most ten UIs, drawn once per
// frame in the render phase, fed the queued input events and updated once per frame in the
// update phase. It is also a small state machine (-1 just made, 0 a table is played, 1 the
// front-end menus, 2 the test mode), holds the quit flag and the three registries of named
// callbacks.
//
// While an update pass runs, popping or removing UIs raises mStacksChanged; every container and
// the manager then stop their loops at once, so no deleted control is touched.
//
// A pointer's click belongs to the UIs on show at its press. Once the stack changes (the press
// opened another screen, or a screen went away), the rest of that click reaches the UIs as a plain
// pointer move: its held frames carry no press and its release no release bit, so a press on one
// screen never completes a click on the next.
//
// The manager is created on first use and lives until GUIManager::Shutdown, which the
// application calls at exit while its heaps still exist.
class GUIManager : public ISubscriber<SGUIEvent>, public IFiniteStateMachine {
public:
    using Registry = std::map<std::string, GUICallback, std::less<>,
                              StlHeapAllocator<std::pair<const std::string, GUICallback>>>;

    static constexpr int kMaxUIs = 10;
    static constexpr uint32_t kMaxCallbackNames = 512;

    static GUIManager* Instance();
    // Deletes every UI and the manager itself; the next Instance makes a new one.
    static void Shutdown();

    GUIManager();
    ~GUIManager() override;
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // The event offered before the UIs; 2 when it was consumed here.
    virtual int OnEvent(SGUIEvent* event);
    int ChangeState() override;

    // 0 when the stack is full (the caller keeps the UI); else takes the UI, loads its resources
    // and answers 1.
    int PushUI(GUIUserInterface* ui);
    int PushUIHidingPrevious(GUIUserInterface* ui, int hidePrevious);
    // Deletes the top UI; 0 when the stack is empty.
    int PopUI();
    int PopUIAndShowPrevious();
    GUIUserInterface* GetTopUI();
    int RemoveAllUIs();
    GUIControlBase* FindControl(int type, const char* name);
    GUIControlBase* FindControlByName(const char* name);
    GUIControlBase* FindUIByName(const char* name);
    // Whether the test mode is open (its overlay on the stack, over the screens it was opened on).
    bool TestModeOpen() const { return TestModeIndex() >= 0; }

    int Update() override;
    // Draws the UIs from the bottom up; the test mode, while open, is not among them: the frame
    // draws it last (RenderTestMode), over everything else it shows.
    int Render();
    // Draws the test mode (its overlay and the test menus over it), its texts on their shaded
    // panels so that they read over whatever lies under them; 1 when it is not open.
    int RenderTestMode();
    void QueueEvent(const SGUIEvent* event);
    // Offers a message to the test menus (flag bit 0) or to the UIs from the top down.
    int SendGUIEvent(GUIMessage message, const void* extra = nullptr);
    int HandleTestMenuEvent(const GUIMessage& message);

    int RegisterPressCallback(const char* name, void* object, GUIPressFunction function);
    int RegisterCallbackWithPtr(const char* name, void* object, GUIPointerFunction function);
    int RegisterScrollCallback(const char* name, void* object, GUIScrollFunction function);
    GUICallback FindPressCallback(const char* name) const;
    GUICallback FindCallbackWithPtr(const char* name) const;
    GUICallback FindScrollCallback(const char* name) const;
    // The first name (in name order) registered with exactly this object and function; null.
    const char* FindPressCallbackName(void* object, GUIPressFunction function) const;
    const char* FindScrollCallbackName(void* object, GUIScrollFunction function) const;

    GUIUserInterface* mUIStack[kMaxUIs];
    int32_t mUICount;
    Registry mPressCallbacks;
    uint32_t mPressCallbackCount;
    Registry mPointerCallbacks;
    uint32_t mPointerCallbackCount;
    Registry mScrollCallbacks;
    uint32_t mScrollCallbackCount;
    uint32_t mButtonMask;
    std::vector<SGUIEvent, StlHeapAllocator<SGUIEvent>> mEventQueue;
    uint32_t mQuitRequested;
    uint32_t mInUpdate;
    uint32_t mStacksChanged;
    GUIUserInterface* mTestModeOverlay;
    // Counts the pushes, pops and removals of UIs.
    uint32_t mStackGeneration = 0;
    // Per pointer: down as the last event showed it, and the stack generation its press came in
    // (kNoClick: a press no UI was offered).
    static constexpr int64_t kNoClick = -1;
    uint8_t mPointerDown[4] = {};
    int64_t mPointerClick[4] = {kNoClick, kNoClick, kNoClick, kNoClick};

private:
    // Follows the pointers through one queued event (offered: it goes to the UIs) and turns the
    // held frames and the release of a click begun on another stack into plain moves. A pointer
    // that goes down carries the pointer press bit.
    void FollowPointers(SGUIEvent& event, bool offered);
    static void ReceiveEvent(void* manager, const SGUIEvent* event);
    void OpenTestModeOverlay();
    // Pops the test mode's overlay and its menus over it, leaving the screens under it.
    void CloseTestMode();
    // The stack index of the test mode's overlay; -1 while the test mode is not open.
    int TestModeIndex() const;
    bool IsOnStack(const GUIUserInterface* ui) const;
};

// What the manager uses of the front-end menus, the test mode and the scene. Every member has a
// default that does nothing (no menu manager: current menu -1; no test menus are made).
struct GUIManagerHooks {
    int (*currentMenu)();          // the menu manager's current menu
    void (*requestMenu)(int menu); // the menu manager's next state
    void (*returnToMenus)();       // brings the front end back after a table or the test mode
    void (*showInstructionPointer)(int on);
    // The test mode opened over a played table halts the game (no table step, ball or machine
    // moves) until it closes, when the game goes on as it was before.
    void (*haltGame)();
    void (*resumeGame)();
    void (*suspendPlayCamera)(); // stops the first camera controller of the multi-view camera
    GUIUserInterface* (*createTestModeOverlay)();
    // The test menu of an id with its argument (a domain type or an axis); null when none.
    GUIUserInterface* (*createTestMenu)(int id, int argument);
    int (*particleDomainType)(int container); // 0: the generator's, 1: the container's
};
// Installs hooks; null members keep their defaults. A null table restores every default.
void GUIManager_SetHooks(const GUIManagerHooks* hooks);
