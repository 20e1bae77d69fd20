/*
 * Exercises the GUI manager by pushing small UIs with probe controls on its stack, running single
 * updates or renders, and reading the counters that the probes and the global recorder gRec keep.
 * Input arrives through a fake publisher subscribed in set-up, or straight through QueueEvent. The
 * state and test-mode tests install hooks that write to the global gMode, so the calls the manager
 * makes to the game can be counted. The last tests write UI files to a directory and build UIs
 * from them. A UI created with new and accepted by the manager belongs to it from then on, and
 * popping it or shutting the manager down deletes it.
 */
#include "engine/LocalisedStrings.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"

#include "GuiTestSupport.h"

namespace gui_manager_test {

// A publisher standing in for the input hub.
struct FakeHub : IPublisher<SGUIEvent> {
    // The event is emptied first, so nothing from an earlier call carries over. Pressed buttons
    // also count as held, while released ones do not. mPending stays at 1 until the caller clears
    // it, which a test must do before it can run an update without input.
    void Send(uint32_t pressed, uint32_t released = 0) {
        mPending = 1;
        mEvent = {};
        mEvent.mButtonsPressed = pressed;
        mEvent.mButtonsReleased = released;
        mEvent.mButtonsHeld = pressed;
    }
};

class GUIManagerTest : public GuiTest {
protected:
    // Looks the instance up at each call instead of keeping a pointer, because Shutdown ends one
    // manager and the next call gets another.
    GUIManager* M() { return GUIManager::Instance(); }

    // A UI holding one probe that answers the given input answer.
    TestUI* PushProbeUI(int inputAnswer, ProbeControl** probe = nullptr) {
        // The probe's answer decides how far input travels: 3 lets it go on to the next control or
        // UI, 2 consumes it. The returned pointer and the probe are borrowed, and are good only
        // until the manager deletes the UI.
        auto* ui = new TestUI();
        auto* p = static_cast<ProbeControl*>(ui->AddChild(new ProbeControl(inputAnswer)));
        if (probe) *probe = p;
        EXPECT_EQ(M()->PushUI(ui), 1);
        return ui;
    }

    // Runs one update with one event from the hub.
    int Frame(uint32_t pressed, uint32_t released = 0) {
        mHub.Send(pressed, released);
        const int r = M()->Update();
        // Without this, a later bare call to Update would find the same event pending again.
        mHub.mPending = 0;
        return r;
    }

    void SetUp() override {
        GuiTest::SetUp();
        M()->Subscribe(&mHub);
    }

    // The manager is handed the address of this member, so it has to live as long as the fixture
    // and not just for one call of Frame.
    FakeHub mHub;
};

TEST_F(GUIManagerTest, InputGoesUpTheStackUntilAControlConsumesIt) {
    ProbeControl *bottom, *middle, *top;
    // The first UI pushed is the lowest and is asked first. With answers 3, 2 and 3 the event
    // passes the bottom probe, stops at the middle one and never gets to the top.
    PushProbeUI(3, &bottom);
    PushProbeUI(2, &middle);
    PushProbeUI(3, &top);
    // 0x10004 has bits 16 and 2 set. Cut to its low 16 bits it becomes 0x0004, the value the probe
    // must see.
    EXPECT_EQ(Frame(0x10004), 1);
    EXPECT_EQ(bottom->mInputs, 1);
    EXPECT_EQ(middle->mInputs, 1);
    EXPECT_EQ(top->mInputs, 0);
    EXPECT_EQ(bottom->mLastPressed, 0x0004u); // bits above 16 never reach a control
    // Every UI is updated, from the bottom up.
    EXPECT_EQ(static_cast<TestUI*>(M()->mUIStack[2])->mUpdates, 1);
    EXPECT_EQ(M()->mStacksChanged, 1u);
    EXPECT_EQ(M()->mInUpdate, 0u);

    // A frame without input queues nothing.
    EXPECT_EQ(M()->Update(), 1);
    EXPECT_EQ(bottom->mInputs, 1);
    EXPECT_TRUE(M()->mEventQueue.empty());
}

TEST_F(GUIManagerTest, AUIThatPopsItselfInItsInputHandlerEndsThePass) {
    ProbeControl *bottom, *popper, *top;
    int deleted = 0;
    TestUI* b = PushProbeUI(3, &bottom);
    TestUI* p = PushProbeUI(3, &popper);
    TestUI* t = PushProbeUI(3, &top);
    // Only the middle UI reports its deletion, so the count below is 1 although two UIs are
    // popped.
    p->mDeleted = &deleted;
    // The middle UI pops the top one and then itself.
    popper->mOnInput = [](ProbeControl*) {
        GUIManager::Instance()->PopUI();
        GUIManager::Instance()->PopUI();
    };
    // The hub's event and the queued one are alike, so a single input counted at the bottom shows
    // that one of them was dropped with the rest of the pass.
    mHub.Send(BUTTON_A);
    M()->QueueEvent(&mHub.mEvent); // a second event in the same frame
    EXPECT_EQ(M()->Update(), 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(M()->mUICount, 1);
    EXPECT_EQ(bottom->mInputs, 1); // the second event is not offered
    EXPECT_EQ(b->mUpdates, 0);     // and no UI is updated in that pass
    (void)t;
    (void)top;
    // With the hub quiet, the next pass has an unchanged stack and updates the remaining UI again.
    mHub.mPending = 0;
    EXPECT_EQ(M()->Update(), 1);
    EXPECT_EQ(b->mUpdates, 1);
}

TEST_F(GUIManagerTest, AnUpdateThatChangesTheStackMakesTheNextPassFlush) {
    ProbeControl* probe;
    TestUI* ui = PushProbeUI(3, &probe);
    // A UI's update answers 1 to go on, 2 to say that the stack changed, and 0 to fail. After a 2
    // the manager leaves mInUpdate at 1, and the next pass reads that as an order to flush.
    ui->mUpdateAnswer = 2;
    EXPECT_EQ(Frame(BUTTON_A), 1);
    EXPECT_EQ(M()->mInUpdate, 1u);
    ui->mUpdateAnswer = 1;
    EXPECT_EQ(Frame(BUTTON_B), 1); // flushes: no input, no update
    EXPECT_EQ(probe->mInputs, 1);
    EXPECT_EQ(ui->mUpdates, 1);
    EXPECT_EQ(gRec.clearInputCalls, 1);
    // The flush costs exactly one frame: the first press of B is lost, and this second one reaches
    // the probe as its input number 2.
    EXPECT_EQ(Frame(BUTTON_B), 1);
    EXPECT_EQ(probe->mInputs, 2);

    // A failing update is passed on as the result of the manager's own Update.
    ui->mUpdateAnswer = 0;
    EXPECT_EQ(M()->Update(), 0);
}

TEST_F(GUIManagerTest, StackLimitsAndLookups) {
    for (int i = 0; i < GUIManager::kMaxUIs; ++i) PushProbeUI(3);
    // This UI lives on the test's own stack. That works because both pushes are refused, so the
    // manager never comes to own it or delete it.
    TestUI extra;
    EXPECT_EQ(M()->PushUI(&extra), 0);
    // The previous UI is hidden before the push is tried, and a refused push does not show it
    // again. A caller that gets 0 here is left with a hidden top UI.
    EXPECT_EQ(M()->PushUIHidingPrevious(&extra, 1), 0);
    EXPECT_EQ(M()->GetTopUI()->mVisible, 0); // hidden all the same
    EXPECT_EQ(M()->RemoveAllUIs(), 1);
    EXPECT_EQ(M()->PopUI(), 0);
    EXPECT_EQ(M()->GetTopUI(), nullptr);

    // Both UIs and both controls share their names, so the results show the search order: controls
    // are looked for from the bottom of the stack, UIs from the top.
    TestUI* lower = PushProbeUI(3);
    TestUI* upper = PushProbeUI(3);
    lower->SetName("menu");
    upper->SetName("menu");
    lower->GetChild(0)->SetName("ok");
    upper->GetChild(0)->SetName("ok");
    EXPECT_EQ(M()->FindControl(kGUITextLabel, "ok"), lower->GetChild(0));
    EXPECT_EQ(M()->FindControlByName("ok"), lower->GetChild(0));
    EXPECT_EQ(M()->FindUIByName("menu"), upper);
    // The type has to match as well as the name. The probes are found as text labels, so asking
    // for a graphic called "ok" finds nothing.
    EXPECT_EQ(M()->FindControl(kGUIGraphic, "ok"), nullptr);

    EXPECT_EQ(M()->PushUIHidingPrevious(new TestUI(), 1), 1);
    EXPECT_EQ(upper->mVisible, 0);
    EXPECT_EQ(M()->PopUIAndShowPrevious(), 1);
    EXPECT_EQ(upper->mVisible, 1);
}

TEST_F(GUIManagerTest, StartOnTheMenuThatWaitsForItReachesNoUI) {
    // The hook lambdas capture nothing, so what they share with the test has to be static. Both
    // values are set again on each run.
    static int sMenu, sRequested;
    sMenu = 129;
    sRequested = -1;
    GUIManagerHooks h{};
    h.currentMenu = [] { return sMenu; };
    h.requestMenu = [](int m) { sRequested = m; };
    GUIManager_SetHooks(&h);
    ProbeControl* probe;
    PushProbeUI(3, &probe);
    // With menu 129 current, releasing Start makes the manager ask for menu 40 and keep the event
    // to itself. With menu 5 the same release goes to the UIs like other input.
    Frame(0, BUTTON_START);
    EXPECT_EQ(sRequested, 40);
    EXPECT_EQ(probe->mInputs, 0);
    sMenu = 5;
    Frame(0, BUTTON_START);
    EXPECT_EQ(probe->mInputs, 1);
}

TEST_F(GUIManagerTest, RenderDrawsEveryUIWithTheDepthTestOff) {
    // A member function of a local struct cannot use the test's automatic variables, hence the
    // static.
    static int sDepthDuringRender;
    struct DepthProbe : ProbeControl {
        int Render() override {
            sDepthDuringRender = gRec.depthTest;
            return mRenderAnswer;
        }
    };
    EXPECT_EQ(M()->Render(), 1); // empty: nothing happens
    EXPECT_EQ(gRec.depthChanges, 0);

    auto* failing = new TestUI();
    failing->AddChild(new DepthProbe())->mVisible = 1;
    // Makes the lower UI fail to draw. The manager must still draw the one above it, turn the
    // depth test back on, and report the failure through its result.
    static_cast<ProbeControl*>(failing->GetChild(0))->mRenderAnswer = 0;
    M()->PushUI(failing);
    ProbeControl* above;
    PushProbeUI(3, &above);

    // A value the depth test does not take here, so the 0 expected below can only come from a
    // Render that really ran.
    sDepthDuringRender = -1;
    EXPECT_EQ(M()->Render(), 0);
    EXPECT_EQ(sDepthDuringRender, 0);
    EXPECT_EQ(above->mRenders, 1); // one failed UI does not keep the others from drawing
    EXPECT_EQ(gRec.depthTest, 1);

    static_cast<ProbeControl*>(failing->GetChild(0))->mRenderAnswer = 1;
    // With debug text on, the name of the current language is drawn: index 1 gives French at
    // 50,25. The recorder keeps texts across renders, so a size still at 1 after index 5 means
    // that nothing was drawn for that index.
    gRec.debugText = 1;
    gLanguageIndex = 1;
    EXPECT_EQ(M()->Render(), 1);
    ASSERT_EQ(gRec.texts.size(), 1u);
    EXPECT_EQ(gRec.texts[0], "50,25:French");
    EXPECT_EQ(gRec.styleSelected, 76);
    gLanguageIndex = 5;
    EXPECT_EQ(M()->Render(), 1);
    EXPECT_EQ(gRec.texts.size(), 1u);
    // The language index is a global and would otherwise carry over into later tests.
    gLanguageIndex = 0;
}

TEST_F(GUIManagerTest, ShutdownReleasesTheUIs) {
    int deleted = 0;
    TestUI* a = PushProbeUI(3);
    TestUI* b = PushProbeUI(3);
    // Both UIs count into the same variable, so 2 means that each was deleted once.
    a->mDeleted = b->mDeleted = &deleted;
    M()->RegisterPressCallback("Kept", nullptr, [](void*) {});
    GUIManager::Shutdown();
    EXPECT_EQ(deleted, 2);
    // These calls already reach the next manager, which starts with no UIs and no callbacks, in
    // state -1 with state 0 waiting.
    EXPECT_EQ(M()->mUICount, 0);
    EXPECT_FALSE(M()->FindPressCallback("Kept").IsSet()); // a new manager
    EXPECT_EQ(M()->mCurrentState, -1);
    EXPECT_EQ(M()->mNextState, 0);
}

// ---------------------------------------------------------------------------------------------
// State machine and test mode
// ---------------------------------------------------------------------------------------------

struct ModeLog {
    int menu = 0;
    std::vector<int> requested;
    // paused goes up on a halt and down on a resume, so 0 means that the two are balanced and a
    // missing resume would leave 1. A pointer of -1 means that the hook was never called.
    int returns = 0, paused = 0, suspends = 0, pointer = -1;
    int overlaysMade = 0;
    std::vector<std::pair<int, int>> menusMade;
    int deleted = 0;
    // What the particle hook answers. A test sets it to 3 to have menu 2 refused.
    int domain = 5;
};
// Global because the hooks capture nothing and have no other place to record their calls.
ModeLog gMode;

void InstallModeHooks() {
    // Starts from an empty log, as the global would otherwise still hold the counts of the test
    // before.
    gMode = ModeLog{};
    GUIManagerHooks h{};
    h.currentMenu = [] { return gMode.menu; };
    h.requestMenu = [](int m) { gMode.requested.push_back(m); };
    h.returnToMenus = [] { ++gMode.returns; };
    h.showInstructionPointer = [](int on) { gMode.pointer = on; };
    h.haltGame = [] { ++gMode.paused; };
    h.resumeGame = [] { --gMode.paused; };
    h.suspendPlayCamera = [] { ++gMode.suspends; };
    h.createTestModeOverlay = []() -> GUIUserInterface* {
        ++gMode.overlaysMade;
        auto* ui = new TestUI();
        // Overlays and test menus count their deletions together, so a test that opens one of each
        // expects 2.
        ui->mDeleted = &gMode.deleted;
        return ui;
    };
    h.createTestMenu = [](int id, int arg) -> GUIUserInterface* {
        gMode.menusMade.push_back({id, arg});
        auto* ui = new TestUI();
        ui->mDeleted = &gMode.deleted;
        return ui;
    };
    h.particleDomainType = [](int) { return gMode.domain; };
    GUIManager_SetHooks(&h);
}

TEST_F(GUIManagerTest, StartUpStates) {
    InstallModeHooks();
    // State 2 can be entered from 0 or 1, but not from -1. The request changes nothing until
    // another one replaces it, and going to state 1 then asks for menu 3.
    M()->SetNextState(2); // refused from the first state, and tried again every frame
    M()->Update();
    M()->Update();
    EXPECT_EQ(M()->mCurrentState, -1);
    EXPECT_EQ(gMode.overlaysMade, 0);
    M()->SetNextState(1);
    M()->Update();
    EXPECT_EQ(M()->mCurrentState, 1);
    EXPECT_EQ(gMode.requested, std::vector<int>{3});
}

// The test mode is drawn apart from the screens under it, so that the frame draws it last (over
// the table's own panels, which it draws after the screens), its texts on their shaded panels to
// read over whatever lies under them.
TEST_F(GUIManagerTest, TheTestModeIsDrawnApartFromTheScreensUnderItWithItsTextsOnPanels) {
    struct LineProbe : ProbeControl {
        int Render() override {
            // Reads the flag at the moment of drawing, since the manager has set it back by the
            // time the test can look.
            backed = GUITextLabel::sBackingOverScene;
            return ProbeControl::Render();
        }
        int backed = -1;
    };
    InstallModeHooks();
    // The first update moves from state -1 to 0. State 2 would be refused without it and no
    // overlay would be made.
    M()->Update(); // a table is played
    ProbeControl* screen = nullptr;
    PushProbeUI(3, &screen);
    M()->SetNextState(2);
    M()->Update();
    ASSERT_NE(M()->mTestModeOverlay, nullptr);
    auto* line = static_cast<LineProbe*>(M()->mTestModeOverlay->AddChild(new LineProbe()));
    // Starts at 0, so the 1 seen by the probe must come from RenderTestMode, and the 0 checked
    // afterwards shows that the old value was put back.
    GUITextLabel::sBackingOverScene = 0;

    // The overlay is on the stack, but Render leaves it out. Only RenderTestMode draws it, and
    // that call in turn leaves the screens alone.
    EXPECT_EQ(M()->Render(), 1);
    EXPECT_EQ(screen->mRenders, 1);
    EXPECT_EQ(line->mRenders, 0) << "the test mode was drawn with the screens";
    EXPECT_EQ(M()->RenderTestMode(), 1);
    EXPECT_EQ(screen->mRenders, 1);
    EXPECT_EQ(line->mRenders, 1);
    EXPECT_EQ(line->backed, 1) << "the test mode's texts were drawn without their panels";
    EXPECT_EQ(GUITextLabel::sBackingOverScene, 0);

    // The three numbers are id, kind and flag. Id 0 with kind 4 goes one step back, which here
    // closes the overlay, as no test menu lies over it.
    EXPECT_TRUE(M()->SendGUIEvent({0, 4, 1})); // closes the test mode
    // With no overlay open this has nothing to draw and still answers 1, so a frame can call it
    // without asking first.
    EXPECT_EQ(M()->RenderTestMode(), 1);
    EXPECT_EQ(M()->Render(), 1);
    EXPECT_EQ(screen->mRenders, 2);
}

TEST_F(GUIManagerTest, TestModeOpenedFromATableClosesBackToIt) {
    InstallModeHooks();
    M()->Update(); // -1 -> 0
    ASSERT_EQ(M()->mCurrentState, 0);
    ProbeControl* probe = nullptr;
    TestUI* hud = PushProbeUI(3, &probe);
    M()->SetNextState(2);
    M()->Update();
    EXPECT_EQ(M()->mCurrentState, 2);
    // One layer over what shows: the heads-up display stays as it is under it, and takes no input.
    EXPECT_EQ(hud->mVisible, 1);
    EXPECT_EQ(hud->mActive, 1);
    EXPECT_TRUE(M()->TestModeOpen());
    // Taken after the overlay has opened, so that only input sent from here on could change the
    // count.
    const int seen = probe->mInputs;
    SGUIEvent press{};
    press.mButtonsPressed = press.mButtonsHeld = 0x4000;
    M()->QueueEvent(&press);
    M()->Update();
    EXPECT_EQ(probe->mInputs, seen) << "a key reached the display under the test mode";
    EXPECT_EQ(gMode.suspends, 1);
    EXPECT_EQ(gMode.paused, 1) << "the game halts while the test mode is open";
    ASSERT_NE(M()->mTestModeOverlay, nullptr);
    EXPECT_EQ(M()->GetTopUI(), M()->mTestModeOverlay);

    // Menus by id: 7 is an axis menu, 14 nothing, 2 needs a domain type it can show.
    EXPECT_TRUE(M()->SendGUIEvent({7, 4, 1}));
    // A message for a menu that is not opened still counts as handled. Of the three ids sent, just
    // 7 gets as far as the hook that makes a menu.
    EXPECT_TRUE(M()->SendGUIEvent({14, 4, 1}));
    gMode.domain = 3;
    EXPECT_TRUE(M()->SendGUIEvent({2, 4, 1}));
    ASSERT_EQ(gMode.menusMade.size(), 1u);
    EXPECT_EQ(gMode.menusMade[0], std::make_pair(7, 0));
    // The display, the overlay and menu 7. The overlay is hidden for as long as a test menu lies
    // over it.
    EXPECT_EQ(M()->mUICount, 3);
    EXPECT_EQ(M()->mTestModeOverlay->mVisible, 0);

    EXPECT_TRUE(M()->SendGUIEvent({0, 4, 1})); // closes the menu
    EXPECT_EQ(M()->mTestModeOverlay->mVisible, 1);
    // The same message takes two steps back: the first removed the menu and showed the overlay,
    // and this one removes the overlay. The state is back at 0 at once, without another Update.
    EXPECT_TRUE(M()->SendGUIEvent({0, 4, 1})); // closes the test mode
    EXPECT_EQ(M()->mTestModeOverlay, nullptr);
    EXPECT_EQ(M()->mCurrentState, 0);
    EXPECT_EQ(M()->mNextState, 0);
    EXPECT_EQ(gMode.paused, 0);
    EXPECT_EQ(hud->mVisible, 1);
    EXPECT_EQ(hud->mActive, 1);
    // The menu and the overlay. The display is not wired to this counter and is still on the
    // stack.
    EXPECT_EQ(gMode.deleted, 2);
}

TEST_F(GUIManagerTest, TestModeFromTheMenus) {
    InstallModeHooks();
    M()->SetNextState(1);
    M()->Update();
    TestUI* menu = PushProbeUI(3);
    TestUI* question = PushProbeUI(3);
    M()->SetNextState(2);
    M()->Update();
    // The overlay goes over the menu and the question over it, which stay.
    EXPECT_EQ(M()->mUICount, 3);
    EXPECT_EQ(gMode.paused, 0) << "no game to halt";
    EXPECT_EQ(M()->GetTopUI(), M()->mTestModeOverlay);
    EXPECT_EQ(question->mVisible, 1);
    // Its back closes it alone: the question is on top again, and nothing was made anew.
    EXPECT_TRUE(M()->SendGUIEvent({0, 4, 1}));
    // One more pass shows that the state settles at 1 and that the menus are not asked for again.
    M()->Update();
    EXPECT_EQ(M()->mUICount, 2);
    EXPECT_EQ(M()->GetTopUI(), question);
    EXPECT_EQ(M()->mUIStack[0], menu);
    EXPECT_EQ(M()->mCurrentState, 1);
    EXPECT_EQ(gMode.returns, 0);
    EXPECT_EQ(gMode.deleted, 1);
    M()->PopUI();
    M()->PopUI();
    // The closed overlay has been counted, so the count starts afresh for the second half, which
    // begins with an empty stack.
    gMode.deleted = 0;

    // From the instructions menu the screen stays and only its pointer hides.
    gMode.menu = 21;
    PushProbeUI(3);
    M()->SetNextState(2);
    M()->Update();
    EXPECT_EQ(gMode.pointer, 0);
    EXPECT_EQ(M()->mUICount, 2);
    EXPECT_TRUE(M()->SendGUIEvent({0, 4, 1}));
    EXPECT_EQ(gMode.pointer, 1);
    EXPECT_EQ(M()->mNextState, 1);
}

TEST_F(GUIManagerTest, TestMenusTheFullStackCannotTakeAreNotKept) {
    InstallModeHooks();
    for (int i = 0; i < GUIManager::kMaxUIs; ++i) PushProbeUI(3);
    // The menu is made before the push is tried. When the full stack refuses it, the manager has
    // to delete it itself, or it would leak. The message counts as handled all the same.
    EXPECT_TRUE(M()->SendGUIEvent({5, 4, 1}));
    EXPECT_EQ(gMode.menusMade.size(), 1u);
    EXPECT_EQ(gMode.deleted, 1);
}

TEST_F(GUIManagerTest, MessagesGoToTheUIsFromTheTopDown) {
    struct Answering : TestUI {
        int HandleGUIEvent(const GUIMessage* m, const void* data) override {
            ++mSeen;
            mData = data;
            // Only id 9 gets the chosen answer. Other messages get 3, which passes them on
            // unhandled.
            return m->mId == 9 ? mAnswer : 3;
        }
        int mAnswer = 3, mSeen = 0;
        const void* mData = nullptr;
    };
    auto* lower = new Answering();
    auto* upper = new Answering();
    M()->PushUI(lower);
    M()->PushUI(upper);
    int extra = 42;
    // An answer of 2 stops the message and makes the result true, and 0 stops it with false. After
    // 1 the message goes on to the next UI down, but it already counts as handled.
    upper->mAnswer = 2;
    EXPECT_TRUE(M()->SendGUIEvent({9, 1, 0}, &extra));
    EXPECT_EQ(lower->mSeen, 0);
    EXPECT_EQ(upper->mData, &extra);
    upper->mAnswer = 0;
    EXPECT_FALSE(M()->SendGUIEvent({9, 1, 0}));
    upper->mAnswer = 1;
    lower->mAnswer = 3;
    EXPECT_TRUE(M()->SendGUIEvent({9, 1, 0}));
    // A count of 1 after three messages also shows that the answer 0 above kept its message from
    // the lower UI.
    EXPECT_EQ(lower->mSeen, 1);
    // Test-menu kinds with flag 1: kind 3 is handled, another kind with id 0 too.
    EXPECT_EQ(M()->HandleTestMenuEvent({5, 3, 1}), 1);
    EXPECT_EQ(M()->HandleTestMenuEvent({0, 7, 1}), 2);
    EXPECT_EQ(M()->HandleTestMenuEvent({35, 4, 1}), 1);
}

// ---------------------------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------------------------

int gCalls;
void First(void*) {
    gCalls += 1;
}
void Second(void*) {
    gCalls += 10;
}
void WithPointer(void* object, GUIControlBase* control) {
    gCalls += (object ? 100 : 0) + (control ? 1000 : 0);
}
void Scroll(void*, int index) {
    gCalls += index;
}

TEST_F(GUIManagerTest, CallbacksAreFoundByNameInTheirRegistry) {
    gCalls = 0;
    int object = 0;
    EXPECT_EQ(M()->RegisterPressCallback("ListUp", &object, First), 1);
    // A name already taken is no error: the call answers 1 but stores nothing. The first object
    // and function stay, and the count does not move.
    EXPECT_EQ(M()->RegisterPressCallback("ListUp", nullptr, Second), 1); // the first stays
    EXPECT_EQ(M()->mPressCallbackCount, 1u);
    GUICallback cb = M()->FindPressCallback("ListUp");
    EXPECT_EQ(cb.mObject, &object);
    cb.CallPress();
    EXPECT_EQ(gCalls, 1);
    EXPECT_FALSE(M()->FindPressCallback("listup").IsSet()); // names differ by case
    // Each kind of callback has its own registry, so a press callback cannot be found as a scroll
    // callback.
    EXPECT_FALSE(M()->FindScrollCallback("ListUp").IsSet());

    ProbeControl control;
    EXPECT_EQ(M()->RegisterCallbackWithPtr("SelectButtonCB", &object, WithPointer), 1);
    M()->FindCallbackWithPtr("SelectButtonCB").CallWithPointer(&control);
    // 1 from the press callback, 100 for the object and 1000 for the control. The scroll callback
    // then adds its index, 5, which makes 1106.
    EXPECT_EQ(gCalls, 1101);
    EXPECT_EQ(M()->RegisterScrollCallback("ScrollCB", nullptr, Scroll), 1);
    M()->FindScrollCallback("ScrollCB").CallScroll(5);
    EXPECT_EQ(gCalls, 1106);

    GUICallback none = M()->FindPressCallback("Unknown");
    EXPECT_EQ(none.mObject, nullptr);
    EXPECT_EQ(none.mFunction, nullptr);
    none.CallPress(); // does nothing

    // Reverse lookups answer the name that sorts first.
    M()->RegisterPressCallback("Zeta", &object, Second);
    M()->RegisterPressCallback("Alpha", &object, Second);
    EXPECT_STREQ(M()->FindPressCallbackName(&object, Second), "Alpha");
    // Object and function must both match. Second was offered without an object once, under the
    // taken name ListUp, and was not stored.
    EXPECT_EQ(M()->FindPressCallbackName(nullptr, Second), nullptr);
    EXPECT_STREQ(M()->FindScrollCallbackName(nullptr, Scroll), "ScrollCB");
}

TEST_F(GUIManagerTest, RegistriesHaveLimits) {
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(M()->RegisterPressCallback(("n" + std::to_string(i)).c_str(), nullptr, First), 1);
    EXPECT_EQ(M()->RegisterPressCallback("one more", nullptr, First), 0);
    // The name is looked up before the limit is checked, so a full registry still answers 1 for a
    // name it holds.
    EXPECT_EQ(M()->RegisterPressCallback("n7", nullptr, Second), 1);

    // This registry counts calls, not names: 512 registrations of one name leave a single entry,
    // yet they use up the limit, and a new name is then refused.
    for (int i = 0; i < 512; ++i) ASSERT_EQ(M()->RegisterCallbackWithPtr("same", nullptr, WithPointer), 1);
    EXPECT_EQ(M()->mPointerCallbacks.size(), 1u);
    EXPECT_EQ(M()->RegisterCallbackWithPtr("new", nullptr, WithPointer), 0);
}

// ---------------------------------------------------------------------------------------------
// A UI from a file, through its whole life
// ---------------------------------------------------------------------------------------------

class GUIManagerFileTest : public GuiArchiveTest {
protected:
    void SetUp() override {
        GuiArchiveTest::SetUp();
        // The UI file below uses these names in place of numbers. BIG_BITMAP and SMALL_BITMAP
        // stand for 100 and 101, CLICK_SOUND for 55.
        WriteEnumTables(mDir, "BIG_BITMAP, 100\nSMALL_BITMAP, 101\n", "", "CLICK_SOUND, 55\n");
    }
};

TEST_F(GUIManagerFileTest, AUIBuiltFromAFileIsPushedUpdatedDrawnAndPopped) {
    // At this screen size positions from the file are doubled, so the picture at 100,50 is
    // expected at 200,100.
    SetScreen(3840, 2160);
    // The text opens with a UTF-8 byte order mark and holds a declaration and a comment, all of
    // which the reader has to get past.
    mDir.Write(
        "Dev/Menus/GUI/Test_GUIScreen.xml",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
        "<GUIScreen>\n"
        "  <mName>TestScreen</mName>\n"
        "  <mFocusChangeSoundRSID>CLICK_SOUND</mFocusChangeSoundRSID>\n"
        "  <!-- two pictures -->\n"
        "  <GUIGraphic>\n"
        "    <mName>Logo</mName><mRSID>BIG_BITMAP</mRSID><mX>100</mX><mY>50</mY>\n"
        "  </GUIGraphic>\n"
        "  <GUIGraphic V+XB=\"TRUE\"><mName>ConsoleOnly</mName><mRSID>SMALL_BITMAP</mRSID></GUIGraphic>\n"
        "  <GUIGraphic>\n"
        "    <mName>Icon</mName><mRSID>SMALL_BITMAP</mRSID><mX>0</mX><mY>0</mY>\n"
        "    <mWidth>32</mWidth><mHeight>16</mHeight><mVisible>FALSE</mVisible>\n"
        "  </GUIGraphic>\n"
        "</GUIScreen>\n");
    auto* ui = new TestUI();
    int deleted = 0;
    ui->mDeleted = &deleted;
    // The file was written with forward slashes and is asked for with backslashes, so the build
    // has to treat both as the same path.
    ASSERT_EQ(ui->BuildFromSpecification("Dev\\Menus\\GUI\\Test_GUIScreen.xml", 0), 1);
    EXPECT_EQ(GUIEnums_GetSlot(kGUIEnumVendor), -1); // closed again after the build
    EXPECT_STREQ(ui->mName, "TestScreen");
    EXPECT_EQ(ui->mFocusChangeSoundRSID, 55);
    // Three graphics stand in the file. The one with the attribute is left out, which leaves Logo
    // at index 0 and Icon at index 1.
    ASSERT_EQ(ui->GetChildCount(), 2);

    // A control offered the input first consumes it; the graphics never do.
    auto* button = static_cast<ProbeControl*>(ui->AddChild(new ProbeControl(2)));
    auto* after = static_cast<ProbeControl*>(ui->AddChild(new ProbeControl(3)));
    // Moving the selection plays the UI's focus sound, whose name in the file was resolved to 55.
    ui->SetSelection(ui->GetChild(1));
    EXPECT_EQ(gRec.sounds, std::vector<int>{55});

    ASSERT_EQ(GUIManager::Instance()->PushUI(ui), 1);
    FakeHub hub;
    GUIManager::Instance()->Subscribe(&hub);
    hub.Send(BUTTON_A);
    // 230 lies within the drawn width of the logo, from 200 to 264, but outside 100 to 164, so the
    // hit test must use the scaled place.
    hub.mEvent.mPointerPos[0] = {230, 120};
    EXPECT_EQ(GUIManager::Instance()->Update(), 1);
    EXPECT_EQ(button->mInputs, 1);
    EXPECT_EQ(after->mInputs, 0);
    auto* logo = static_cast<GUIGraphic*>(GUIManager::Instance()->FindControlByName("Logo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->mPointerOver, 1);

    // Drawn: the visible graphic at its scaled place, the hidden one not at all.
    EXPECT_EQ(GUIManager::Instance()->Render(), 1);
    ASSERT_EQ(gRec.quads.size(), 1u);
    const BitmapQuad& q = gRec.quads[0].quad;
    EXPECT_FLOAT_EQ(q.dstX, 200);
    EXPECT_FLOAT_EQ(q.dstY, 100);
    EXPECT_FLOAT_EQ(q.dstW, 64);
    EXPECT_FLOAT_EQ(q.srcW, 64);

    EXPECT_EQ(GUIManager::Instance()->PopUI(), 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(GUIManager::Instance()->Render(), 1);
    // The recorder keeps earlier quads, so a count still at 1 means that this render added none.
    EXPECT_EQ(gRec.quads.size(), 1u);
}

TEST_F(GUIManagerFileTest, MalformedUIFilesAreRefusedWithALogLine) {
    struct Case {
        const char* name;
        const char* text; // null: the file does not exist
        const char* logged;
        // What the build must answer. Files cut short or over a limit are still built from what
        // could be read, with a line in the log. Files without an element or with the wrong ending
        // are refused.
        int built;
    } cases[] = {
        {"missing.xml", nullptr, "fileName = missing.xml", 0},
        {"garbage.xml", "this is no markup at all", "holds no element", 0},
        {"empty.xml", "", "holds no element", 0},
        {"wrong.txt", "<GUIScreen></GUIScreen>", "is not a UI file", 0},
        {"truncated.xml", "<GUIScreen><GUIGraphic><mRSID>BIG_BITMAP</mRSID><mX>1", "not closed", 1},
        {"unclosed.xml", "<GUIScreen><GUIGraphic><mRSID>100</mRSID></GUIGraphic>", "not closed", 1},
        {"longtext.xml", nullptr, "longer than 255", 1},
        {"deep.xml", nullptr, "nested too deeply", 1},
        {"attrs.xml", nullptr, "", 1}, // reported on standard output
    };
    for (const Case& c : cases) {
        std::string text = c.text ? c.text : "";
        // Cases too long to write out in the table are made here: a name of 400 characters against
        // the limit of 255, graphics nested 150 deep, and a tag with 12 attributes.
        if (std::string(c.name) == "longtext.xml")
            text = "<GUIScreen><mName>" + std::string(400, 'x') + "</mName></GUIScreen>";
        if (std::string(c.name) == "deep.xml") {
            for (int i = 0; i < 150; ++i) text += "<GUIGraphic>";
            text += "<mX>1</mX>";
            for (int i = 0; i < 150; ++i) text += "</GUIGraphic>";
        }
        if (std::string(c.name) == "attrs.xml") {
            text = "<GUIScreen><GUIGraphic";
            for (int i = 0; i < 12; ++i) text += " a" + std::to_string(i) + "=\"1\"";
            text += "><mX>1</mX></GUIGraphic></GUIScreen>";
        }
        // Tells an empty file from one that is not there: empty.xml has a text of no characters
        // and is written, while missing.xml has none and is not.
        if (c.text || !text.empty()) mDir.Write(c.name, text);
        // A new capture for each case, so a line logged for an earlier file cannot satisfy this
        // one.
        LogCapture log;
        TestUI ui;
        EXPECT_EQ(ui.BuildFromSpecification(c.name, 0), c.built) << c.name;
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << c.name << ": " << log.Text();
        // The enum tables opened for a build must be closed again after a refused file too, not
        // just after a good one.
        EXPECT_EQ(GUIEnums_GetSlot(kGUIEnumDLC), -1);
    }
    TestUI ui;
    EXPECT_EQ(ui.BuildFromSpecification(nullptr, 0), 0);
    EXPECT_EQ(ui.BuildFromSpecification(nullptr, 4321), 0); // no such resource
}

} // namespace gui_manager_test
