/*
 * Keeps a stack of user interfaces and passes input, updates, drawing and messages through it. An
 * update pass offers the queued events from the bottom of the stack up and then updates the UIs in
 * the same order, while messages travel from the top down. A pushed UI belongs to the stack, which
 * deletes it when it is popped or removed. mInUpdate and mStacksChanged together stop a pass once
 * a UI has been deleted, and mStackGeneration ties a pointer's click to the stack it began on. The
 * front-end menus, the halting of the game and the test screens are reached through a table of
 * hooks.
 */
#include "gui/GUIManager.h"

#include "engine/LocalisedStrings.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIUserInterface.h"
#include "gui/GuiPlatformServices.h"
#include "platform/ControllerButtonMask.h"

#include <cstring>
#include <new>

namespace {

// Menu numbers of the front end that the manager knows.
constexpr int kMenuMain = 3;
constexpr int kMenuInstructions = 21;
constexpr int kMenuAfterStartPause = 40;
constexpr int kMenuStartReturns = 129;

// States of the manager.
constexpr int kStateNew = -1;
constexpr int kStateTable = 0;
constexpr int kStateMenus = 1;
constexpr int kStateTestMode = 2;

// -1 equals none of the menu numbers above, so under this default no branch that depends on a menu
// is taken.
int DefaultCurrentMenu() {
    return -1;
}
void DefaultRequestMenu(int) {}
void DefaultReturnToMenus() {}
void DefaultShowInstructionPointer(int) {}
void DefaultHaltGame() {}
void DefaultResumeGame() {}
void DefaultSuspendPlayCamera() {}
GUIUserInterface* DefaultCreateTestModeOverlay() {
    return nullptr;
}
GUIUserInterface* DefaultCreateTestMenu(int, int) {
    return nullptr;
}
int DefaultParticleDomainType(int) {
    return 0;
}

const GUIManagerHooks kDefaultManagerHooks = {
    DefaultCurrentMenu,           DefaultRequestMenu,
    DefaultReturnToMenus,         DefaultShowInstructionPointer,
    DefaultHaltGame,              DefaultResumeGame,
    DefaultSuspendPlayCamera,
    DefaultCreateTestModeOverlay, DefaultCreateTestMenu,
    DefaultParticleDomainType,
};
// No slot is ever null: the table starts as the defaults and GUIManager_SetHooks copies non-null
// members only, which is why the hooks are called without a check.
GUIManagerHooks gManagerHooks = kDefaultManagerHooks;

// Raw static storage: Instance builds the manager in it and Shutdown calls the destructor by hand,
// so no destructor runs by itself at program exit.
alignas(GUIManager) unsigned char gStorage[sizeof(GUIManager)];
bool gConstructed = false;

// The first registration of a name wins: a repeat answers 1 but leaves the stored object and
// function alone. The repeat is looked for before the limit, so a known name still answers 1 when
// the registry is full.
int RegisterOnce(GUIManager::Registry& registry, uint32_t& counter, const char* name, const GUICallback& cb) {
    if (!name) return 0;
    if (registry.find(std::string_view(name)) != registry.end()) return 1;
    if (counter >= GUIManager::kMaxCallbackNames) return 0;
    registry.emplace(name, cb);
    ++counter;
    return 1;
}

// A null or unknown name gives a default GUICallback. The registry's std::less<> lets the
// string_view be compared directly, without building a std::string for the lookup.
GUICallback Find(const GUIManager::Registry& registry, const char* name) {
    if (!name) return {};
    auto it = registry.find(std::string_view(name));
    return it == registry.end() ? GUICallback{} : it->second;
}

// Walks the whole registry, as it is ordered by name and not by callback. The returned text
// belongs to the map's key and is valid only as long as that entry.
const char* FindName(const GUIManager::Registry& registry, void* object, GUICallbackFunction function) {
    for (const auto& entry : registry)
        if (entry.second.mObject == object && entry.second.mFunction == function) return entry.first.c_str();
    return nullptr;
}

const char* const kLanguageNames[] = {"English", "French", "Italian", "German", "Spanish"};

} // namespace

// Calls add up: a null member leaves the hook now in place, which may come from an earlier call,
// and only a null table brings the defaults back.
void GUIManager_SetHooks(const GUIManagerHooks* hooks) {
    if (!hooks) {
        gManagerHooks = kDefaultManagerHooks;
        return;
    }
    if (hooks->currentMenu) gManagerHooks.currentMenu = hooks->currentMenu;
    if (hooks->requestMenu) gManagerHooks.requestMenu = hooks->requestMenu;
    if (hooks->returnToMenus) gManagerHooks.returnToMenus = hooks->returnToMenus;
    if (hooks->showInstructionPointer) gManagerHooks.showInstructionPointer = hooks->showInstructionPointer;
    if (hooks->haltGame) gManagerHooks.haltGame = hooks->haltGame;
    if (hooks->resumeGame) gManagerHooks.resumeGame = hooks->resumeGame;
    if (hooks->suspendPlayCamera) gManagerHooks.suspendPlayCamera = hooks->suspendPlayCamera;
    if (hooks->createTestModeOverlay) gManagerHooks.createTestModeOverlay = hooks->createTestModeOverlay;
    if (hooks->createTestMenu) gManagerHooks.createTestMenu = hooks->createTestMenu;
    if (hooks->particleDomainType) gManagerHooks.particleDomainType = hooks->particleDomainType;
}

GUIManager* GUIManager::Instance() {
    if (!gConstructed) {
        new (gStorage) GUIManager();
        // Set only after the constructor returns, so the constructor must not call Instance: that
        // would start another construction in the same storage.
        gConstructed = true;
    }
    return std::launder(reinterpret_cast<GUIManager*>(gStorage));
}

void GUIManager::Shutdown() {
    if (!gConstructed) return;
    std::launder(reinterpret_cast<GUIManager*>(gStorage))->~GUIManager();
    // Cleared after the destructor, so a UI deleted during it that calls Instance gets this
    // manager and does not build a new one.
    gConstructed = false;
}

GUIManager::GUIManager()
    : mUIStack{}, mUICount(0), mPressCallbackCount(0), mPointerCallbackCount(0), mScrollCallbackCount(0),
      mButtonMask(0xFFFF), mQuitRequested(0), mInUpdate(0), mStacksChanged(0), mTestModeOverlay(nullptr) {
    mCurrentState = kStateNew;
    mPreviousState = kStateNew;
    // The table state is asked for from the start; ChangeState accepts this step from kStateNew
    // without requesting a menu.
    mNextState = kStateTable;
}

GUIManager::~GUIManager() {
    // (A destructor that asks the manager sees no deleted UI.)
    RemoveAllUIs();
}

bool GUIManager::IsOnStack(const GUIUserInterface* ui) const {
    for (int i = 0; i < mUICount; ++i)
        if (mUIStack[i] == ui) return true;
    return false;
}

// The UI is on the stack before its resources load, so code run by LoadResources can already find
// it there. The new generation makes any click still held stale. mStacksChanged is not raised, as
// nothing is deleted, so the update loop of a running pass can go on to the new UI.
int GUIManager::PushUI(GUIUserInterface* ui) {
    if (!ui || mUICount >= kMaxUIs) return 0;
    mUIStack[mUICount++] = ui;
    ++mStackGeneration;
    ui->LoadResources();
    return 1;
}

int GUIManager::PushUIHidingPrevious(GUIUserInterface* ui, int hidePrevious) {
    if (hidePrevious && mUICount > 0) mUIStack[mUICount - 1]->SetVisible(0);
    return PushUI(ui);
}

// The slot is emptied and the count lowered before the delete, so a destructor that searches the
// stack does not meet the dying UI. Within a pass mStacksChanged is raised as well, because the
// loops above this call may still stand inside the deleted UI. The overlay pointer is cleared so
// that it never refers to freed memory.
int GUIManager::PopUI() {
    if (mUICount <= 0) return 0;
    GUIUserInterface* ui = mUIStack[--mUICount];
    mUIStack[mUICount] = nullptr;
    ++mStackGeneration;
    if (ui == mTestModeOverlay) mTestModeOverlay = nullptr;
    if (mInUpdate) mStacksChanged = 1;
    delete ui;
    return 1;
}

int GUIManager::PopUIAndShowPrevious() {
    const int r = PopUI();
    if (mUICount > 0) mUIStack[mUICount - 1]->SetVisible(1);
    return r;
}

int GUIManager::UpdateBeforeDrawing(GUIUserInterface* ui) {
    // Compares pointers only, so a UI that has already left the stack is turned away without being
    // touched.
    if (!IsOnStack(ui)) return 0;
    // As in a pass: the UI's containers stop at a change of the stacks it makes. A change stays
    // reported, so a pass that opened the UI stops as it did.
    const uint32_t inUpdate = mInUpdate;
    mInUpdate = 1;
    mStacksChanged = 0;
    ui->Update();
    mInUpdate = inUpdate;
    mStacksChanged = 1;
    return 1;
}

GUIUserInterface* GUIManager::GetTopUI() {
    return mUICount > 0 ? mUIStack[mUICount - 1] : nullptr;
}

int GUIManager::RemoveAllUIs() {
    // Empty the stack first, so a destructor that asks the manager sees no deleted UI.
    GUIUserInterface* uis[kMaxUIs];
    const int count = mUICount;
    for (int i = 0; i < count; ++i) {
        uis[i] = mUIStack[i];
        mUIStack[i] = nullptr;
    }
    mUICount = 0;
    ++mStackGeneration;
    mTestModeOverlay = nullptr;
    if (mInUpdate) mStacksChanged = 1;
    for (int i = 0; i < count; ++i) delete uis[i];
    return 1;
}

GUIControlBase* GUIManager::FindControl(int type, const char* name) {
    for (int i = 0; i < mUICount; ++i)
        if (GUIControlBase* c = mUIStack[i]->FindControl(type, name)) return c;
    return nullptr;
}

GUIControlBase* GUIManager::FindControlByName(const char* name) {
    for (int i = 0; i < mUICount; ++i)
        if (GUIControlBase* c = mUIStack[i]->FindControlByName(name)) return c;
    return nullptr;
}

// Searches from the top down, unlike FindControlByName: when two UIs hold the same name, this one
// answers from the upper UI.
GUIControlBase* GUIManager::FindUIByName(const char* name) {
    for (int i = mUICount - 1; i >= 0; --i)
        if (GUIControlBase* c = mUIStack[i]->FindControlByName(name)) return c;
    return nullptr;
}

void GUIManager::ReceiveEvent(void* manager, const SGUIEvent* event) {
    static_cast<GUIManager*>(manager)->QueueEvent(event);
}

void GUIManager::QueueEvent(const SGUIEvent* event) {
    if (!event) return;
    SGUIEvent copy = *event;
    copy.mButtonsHeld &= mButtonMask;
    copy.mButtonsPressed &= mButtonMask;
    copy.mButtonsReleased &= mButtonMask;
    // A repeat counts only for a button pressed in the same event: pressed 0x5 with repeated 0x6
    // leaves 0x4. The pressed bits are already masked here, so mButtonMask applies to the repeats
    // too.
    copy.mButtonsRepeated &= copy.mButtonsPressed;
    mEventQueue.push_back(copy);
}

// A press records the stack generation and later events compare it with the current one. Example:
// a press at generation 7 opens a screen, which makes it 8; the held events that follow then show
// the pointer as up, and the release loses its bit.
void GUIManager::FollowPointers(SGUIEvent& event, bool offered) {
    bool liveRelease = false, staleRelease = false;
    for (int i = 0; i < 4; ++i) {
        const bool down = event.mPointerState[i] != 0;
        if (down && !mPointerDown[i]) {
            mPointerDown[i] = 1;
            // kNoClick is negative and a widened generation never is, so a press that was not
            // offered stays stale until its release.
            mPointerClick[i] = offered ? int64_t(mStackGeneration) : kNoClick;
            event.mButtonsPressed |= BUTTON_RSTICK;
            continue;
        }
        if (!mPointerDown[i]) continue;
        const bool live = mPointerClick[i] == int64_t(mStackGeneration);
        if (!down) {
            mPointerDown[i] = 0;
            (live ? liveRelease : staleRelease) = true;
        } else if (!live) {
            // Only the event is changed; mPointerDown stays 1, so the coming release is still
            // recognised as the end of this click.
            event.mPointerState[i] = 0;
        }
    }
    // The four pointers share one release bit, so it is kept when at least one live click ended in
    // this event.
    if (staleRelease && !liveRelease) event.mButtonsReleased &= ~uint32_t(BUTTON_RSTICK);
}

int GUIManager::OnEvent(SGUIEvent* event) {
    if (event && (event->mButtonsReleased & BUTTON_START) &&
        gManagerHooks.currentMenu() == kMenuStartReturns) {
        gManagerHooks.requestMenu(kMenuAfterStartPause);
        // 2 keeps the event from the UIs, so none of them also acts on the Start release that
        // changes the menu.
        return 2;
    }
    return 1;
}

int GUIManager::Update() {
    if (mInUpdate) {
        // The last pass ended early: this one only throws the frame's input away.
        for (SGUIEvent& event : mEventQueue) FollowPointers(event, false);
        mEventQueue.clear();
        GuiPlatform::ClearInputFrameState();
        mInUpdate = 0;
        mStacksChanged = 1;
        return 1;
    }
    mInUpdate = 1;
    mStacksChanged = 0;

    // mInUpdate is already set, so if UIs are removed during this step, mStacksChanged goes up and
    // the rest of the pass offers no input and updates no UI.
    IFiniteStateMachine::Update();
    PullEvents(this, &GUIManager::ReceiveEvent);

    // Input: each queued event to the manager, then to the UIs from the bottom up until one
    // consumes it. UIs pushed during the pass see this pass's events no more. While the test mode
    // is open, its menus alone take the input: the screens under it stay as they are.
    const size_t eventCount = mEventQueue.size();
    const int uiCount = mUICount;
    for (size_t e = 0; e < eventCount; ++e) {
        // Copied by index because a handler may queue an event and make the vector reallocate;
        // FollowPointers also alters the copy.
        SGUIEvent event = mEventQueue[e];
        // Runs for events that are about to be skipped too, so mPointerDown keeps in step with the
        // real pointers; a press first seen then is marked as not offered.
        FollowPointers(event, !mStacksChanged);
        if (mStacksChanged) continue;
        // Looked up anew for each event, since an earlier one may have opened or closed the test
        // mode.
        const int first = TestModeIndex();
        if (first < 0 && OnEvent(&event) == 2) continue;
        for (int i = first < 0 ? 0 : first; i < uiCount && i < mUICount; ++i) {
            if (mStacksChanged) break;
            if (mUIStack[i]->HandleInput(&event) == 2) break;
        }
    }
    mEventQueue.clear();

    for (int i = 0; i < mUICount && !mStacksChanged; ++i) {
        const int r = mUIStack[i]->Update();
        // Both of these returns leave mInUpdate set, so the next Update takes the branch at its
        // top and drops that frame's input. The caller sees 0 for a UI's 0, but 1 for a UI's 2.
        if (r == 0) return 0;
        if (r == 2) return 1;
    }

    mInUpdate = 0;
    mStacksChanged = 1;
    return 1;
}

int GUIManager::Render() {
    if (mUICount <= 0) return 1;
    if (GuiPlatform::DepthTestEnabled()) GuiPlatform::ApplyDepthState(0);

    // One UI that fails to draw does not keep the others from drawing or leave the depth test off.
    int answer = 1;
    const int testMode = TestModeIndex();
    // With the overlay at index 2 of four UIs, this draws 0 and 1 and RenderTestMode draws 2 and
    // 3.
    const int end = testMode >= 0 ? testMode : mUICount;
    for (int i = 0; i < end; ++i)
        if (mUIStack[i]->Render() == 0) answer = 0;

    if (GuiPlatform::DebugTextOption()) {
        if (!GuiPlatform::Font_SetStyle(GuiPlatform::DefaultTextStyle())) {
            answer = 0;
        } else {
            GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignLeft);
            const int language = gLanguageIndex;
            // An index outside the name table prints nothing and is no failure.
            if (language >= 0 && language < int(sizeof kLanguageNames / sizeof kLanguageNames[0]) &&
                !GuiPlatform::Font_Printf(50, 25, "%s", kLanguageNames[language]))
                answer = 0;
        }
    }

    // The depth test is on after drawing, whatever it was on entry.
    if (!GuiPlatform::DepthTestEnabled()) GuiPlatform::ApplyDepthState(1);
    return answer;
}

int GUIManager::RenderTestMode() {
    const int at = TestModeIndex();
    if (at < 0) return 1;
    if (GuiPlatform::DepthTestEnabled()) GuiPlatform::ApplyDepthState(0);
    // The backing mode is static and so shared by all text labels; it is put back after the loop,
    // or the screens under the test mode would be drawn with panels as well.
    const int backing = GUITextLabel::sBackingOverScene;
    GUITextLabel::sBackingOverScene = GUITextLabel::kBackingPanel;
    int answer = 1;
    for (int i = at; i < mUICount; ++i)
        if (mUIStack[i]->Render() == 0) answer = 0;
    GUITextLabel::sBackingOverScene = backing;
    if (!GuiPlatform::DepthTestEnabled()) GuiPlatform::ApplyDepthState(1);
    return answer;
}

// -1 covers both a null overlay and one that is not on the stack, so callers need not tell the two
// apart.
int GUIManager::TestModeIndex() const {
    for (int i = 0; mTestModeOverlay && i < mUICount; ++i)
        if (mUIStack[i] == mTestModeOverlay) return i;
    return -1;
}

void GUIManager::CloseTestMode() {
    // Example: with the overlay at 2 among five UIs, indices 4, 3 and 2 are popped and 0 and 1
    // remain.
    const int at = TestModeIndex();
    if (at < 0) return;
    // The overlay and the test menus over it go; the screens under it stay as they were.
    while (mUICount > at) PopUI();
    mTestModeOverlay = nullptr;
    // Undoes the hiding that ChangeState did when the test mode opened over this menu.
    if (gManagerHooks.currentMenu() == kMenuInstructions) gManagerHooks.showInstructionPointer(1);
}

void GUIManager::OpenTestModeOverlay() {
    if (mTestModeOverlay && IsOnStack(mTestModeOverlay)) return;
    if (!mTestModeOverlay) mTestModeOverlay = gManagerHooks.createTestModeOverlay();
    if (!mTestModeOverlay) return;
    // A full stack does not take the overlay, so it is deleted here; with the pointer cleared, the
    // next opening asks the hook for a new one.
    if (!PushUI(mTestModeOverlay)) {
        delete mTestModeOverlay;
        mTestModeOverlay = nullptr;
    }
}

// Answering 0 leaves mCurrentState as it was; this happens only for a step from kStateNew to
// something other than the table or the menus. Pairs without a branch, such as menus to table,
// change the state and do nothing else.
int GUIManager::ChangeState() {
    const int from = mCurrentState;
    const int to = mNextState;
    const int menu = gManagerHooks.currentMenu();
    if (from == kStateNew) {
        if (to == kStateMenus)
            gManagerHooks.requestMenu(kMenuMain);
        else if (to != kStateTable)
            return 0;
    } else if (from == kStateTable && to == kStateMenus) {
        // The stack is emptied before the hook runs; the other way round, any UI the hook pushed
        // would be deleted too.
        RemoveAllUIs();
        gManagerHooks.returnToMenus();
    } else if ((from == kStateTable || from == kStateMenus) && to == kStateTestMode) {
        // The test mode opens as one layer over whatever shows (a table's play and its heads-up
        // display, a menu, a question over it), which stays as it is under it: it takes no input
        // (Update) and the menus change no screen while the test mode is open.
        if (menu == kMenuInstructions) gManagerHooks.showInstructionPointer(0);
        OpenTestModeOverlay();
        // Only a table has play to stop. HandleTestMenuEvent resumes the game on closing unless
        // the previous state was the menus.
        if (from == kStateTable) {
            gManagerHooks.suspendPlayCamera();
            gManagerHooks.haltGame();
        }
    } else if (from == kStateTestMode && to == kStateMenus) {
        CloseTestMode();
    }
    mCurrentState = to;
    return 1;
}

int GUIManager::SendGUIEvent(GUIMessage message, const void* extra) {
    if (message.mFlags & 1u) {
        const int r = HandleTestMenuEvent(message);
        if (r != 3) return r != 0;
    }
    for (int i = mUICount - 1; i >= 0; --i) {
        // A handler may pop UIs, its own included, so the index is checked against the present
        // count. If the handler at 3 leaves only two UIs, index 2 is skipped and the walk goes on
        // at 1.
        if (i >= mUICount) continue;
        const int r = mUIStack[i]->HandleGUIEvent(&message, extra);
        // 2 means consumed and ends the walk with 1, 0 ends it as a failure, and other answers
        // pass the message to the next UI down.
        if (r == 2) return 1;
        if (r == 0) return 0;
    }
    return 1;
}

int GUIManager::HandleTestMenuEvent(const GUIMessage& message) {
    if (message.mKind == 3) return 1;
    if (message.mKind != 4) return message.mId == 0 ? 2 : 1;
    if (message.mId < 0 || message.mId > 34) return 1;

    // Id 0 goes back one level: from the overlay it leaves the test mode, from a menu above it
    // only that menu closes.
    if (message.mId == 0) {
        GUIUserInterface* top = GetTopUI();
        if (!top) return 1;
        if (top == mTestModeOverlay) {
            // The test mode closes alone: what it was opened over shows and takes the keys again.
            CloseTestMode();
            // Both states are set directly, without a pass through ChangeState. A previous state
            // other than the menus counts as the table, and only then is the game resumed.
            mCurrentState = mNextState = mPreviousState == kStateMenus ? kStateMenus : kStateTable;
            if (mPreviousState != kStateMenus) gManagerHooks.resumeGame();
        } else {
            PopUI();
            // The menu underneath was hidden when the popped one was opened, so it has to be shown
            // again.
            if (GUIUserInterface* now = GetTopUI()) now->SetVisible(1);
        }
        return 1;
    }

    const int id = message.mId;
    if (id == 14 || id == 20 || id == 23 || id == 33) return 1;
    int argument = 0;
    // For these two ids the argument is the domain type reported by the hook; a type outside the
    // accepted set opens no menu and leaves the current one showing.
    if (id == 2 || id == 3) {
        argument = gManagerHooks.particleDomainType(id == 2 ? 0 : 1);
        if (argument != 0 && argument != 1 && argument != 2 && argument != 5 && argument != 6) return 1;
    } else if (id >= 6 && id <= 9) {
        // The axes are swapped within each pair: ids 6, 7, 8 and 9 give 1, 0, 3 and 2.
        static const int kAxes[4] = {1, 0, 3, 2};
        argument = kAxes[id - 6];
    }
    if (GUIUserInterface* top = GetTopUI()) top->SetVisible(0);
    GUIUserInterface* menu = gManagerHooks.createTestMenu(id, argument);
    // A menu the full stack does not take is not kept anywhere else.
    if (menu && !PushUI(menu)) delete menu;
    return 1;
}

int GUIManager::RegisterPressCallback(const char* name, void* object, GUIPressFunction function) {
    return RegisterOnce(mPressCallbacks, mPressCallbackCount, name, GUICallback(object, function));
}

int GUIManager::RegisterScrollCallback(const char* name, void* object, GUIScrollFunction function) {
    return RegisterOnce(mScrollCallbacks, mScrollCallbackCount, name, GUICallback(object, function));
}

int GUIManager::RegisterCallbackWithPtr(const char* name, void* object, GUIPointerFunction function) {
    if (!name || mPointerCallbackCount >= kMaxCallbackNames) return 0;
    if (mPointerCallbacks.find(std::string_view(name)) == mPointerCallbacks.end())
        mPointerCallbacks.emplace(name, GUICallback(object, function));
    ++mPointerCallbackCount;
    return 1;
}

GUICallback GUIManager::FindPressCallback(const char* name) const {
    return Find(mPressCallbacks, name);
}

GUICallback GUIManager::FindCallbackWithPtr(const char* name) const {
    return Find(mPointerCallbacks, name);
}

GUICallback GUIManager::FindScrollCallback(const char* name) const {
    return Find(mScrollCallbacks, name);
}

// The function is cast to the common GUICallbackFunction type so that it can be compared with the
// stored one; object and function must both match.
const char* GUIManager::FindPressCallbackName(void* object, GUIPressFunction function) const {
    return FindName(mPressCallbacks, object, reinterpret_cast<GUICallbackFunction>(function));
}

const char* GUIManager::FindScrollCallbackName(void* object, GUIScrollFunction function) const {
    return FindName(mScrollCallbacks, object, reinterpret_cast<GUICallbackFunction>(function));
}
