#include "gui/GUIHighlightButton.h"

#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"

#include "GUITextLabelTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace gui_highlight_button_test {

std::string gLog;

void LogPress(void*) {
    gLog += "P";
}
void LogRelease(void*) {
    gLog += "R";
}

class GUIHighlightButtonTest : public GuiTextTest {
protected:
    void SetUp() override {
        GuiTextTest::SetUp();
        gLog.clear();
    }

    // A 100 x 40 button at (100, 100) whose frames run from first to last.
    std::unique_ptr<GUIHighlightButton> Make(RSID first, RSID last) {
        auto b = std::make_unique<GUIHighlightButton>(100, 100, 100, 40, first, last, -1, "", 0, nullptr);
        b->SetPressCallback(GUICallback(nullptr, LogPress));
        b->SetReleaseCallback(GUICallback(nullptr, LogRelease));
        return b;
    }

    // The frame after each of n update passes that stepped the image.
    std::vector<int> Steps(GUIHighlightButton& b, int n) {
        std::vector<int> frames;
        for (int pass = 0; pass < 4 * n; ++pass) {
            const int before = b.mRSID;
            b.Update();
            if (pass % 4 == 3)
                frames.push_back(b.mRSID);
            else
                EXPECT_EQ(b.mRSID, before) << "stepped early at pass " << pass;
        }
        return frames;
    }
};

TEST_F(GUIHighlightButtonTest, PulseSteps) {
    struct Case {
        const char* name;
        RSID first, last, firstPulse, lastPulse;
        std::vector<int> frames;
    } cases[] = {
        {"back and forth, each end once", 10, 13, 0, 0, {11, 12, 13, 12, 11, 10, 11, 12}},
        {"an opening pass, then the pulse range", 10, 12, 20, 22, {11, 12, 13, 20, 21, 22, 21, 20, 21}},
        {"a separate last pulse frame", 10, 12, 0, 14, {11, 12, 13, 14, 13, 12, 11, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = Make(c.first, c.last);
        if (c.firstPulse) b->mFirstPulseRSID = c.firstPulse;
        if (c.lastPulse) b->mLastPulseRSID = c.lastPulse;
        b->SetHighlighted(1);
        EXPECT_EQ(b->mState, 2);
        EXPECT_EQ(b->mRSID, int(c.first));
        // 16 ms passes, 60 ms per step: a step every fourth pass, never two in one pass.
        EXPECT_EQ(Steps(*b, int(c.frames.size())), c.frames);
    }
}

TEST_F(GUIHighlightButtonTest, ShortRangesAreHighlightedStatically) {
    auto b = Make(10, 11);
    b->SetHighlighted(1);
    EXPECT_EQ(b->mPulsing, 0);
    EXPECT_EQ(b->mRSID, 11); // the last pulse frame
    EXPECT_EQ(b->mState, 2);
    b->SetHighlighted(0);
    EXPECT_EQ(b->mRSID, 10);
    EXPECT_EQ(b->mState, 0);

    // Inactive: the flag is set but nothing pulses; always highlighted: un-highlighting is ignored.
    auto inactive = Make(10, 13);
    inactive->SetActive(0);
    inactive->SetHighlighted(1);
    EXPECT_EQ(inactive->mHighlighted, 1);
    EXPECT_EQ(inactive->mPulsing, 0);
    auto always = Make(10, 13);
    always->mAlwaysHighlighted = 1;
    always->SetHighlighted(1);
    always->SetHighlighted(0);
    EXPECT_EQ(always->mHighlighted, 0);
    EXPECT_EQ(always->mPulsing, 1);

    // Disabled for good.
    auto disabled = Make(10, 13);
    disabled->DisableHighlight();
    disabled->SetHighlighted(1);
    EXPECT_EQ(disabled->mPulsing, 0);
    EXPECT_EQ(disabled->mState, 0);
}

TEST_F(GUIHighlightButtonTest, TheReleaseWaitsForTheFlash) {
    auto b = Make(10, 13);
    b->SetHighlighted(1);
    SGUIEvent press = PointerEvent(150, 120, 1, 0x8000);
    EXPECT_EQ(b->HandleInput(&press), 2);
    EXPECT_EQ(gLog, "P"); // the press at once, the release after the flash
    EXPECT_EQ(b->mReleaseFlash, 1);
    std::vector<int> frames = Steps(*b, 3);
    EXPECT_EQ(frames, (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(gLog, "P");
    Steps(*b, 1); // one step after the last frame is shown
    EXPECT_EQ(gLog, "PR");
    EXPECT_EQ(b->mReleaseFlash, 0);
    EXPECT_EQ(b->mPulsing, 1);
    EXPECT_EQ(b->mState, 2);
}

TEST_F(GUIHighlightButtonTest, ReleasesThatActAtOnce) {
    // Idle with equal last frames: at once.
    auto same = Make(10, 13);
    same->Press();
    same->Release();
    EXPECT_EQ(gLog, "PR");

    // Idle with a later last pulse frame: it pulses for the flash.
    gLog.clear();
    auto later = Make(10, 13);
    later->mLastPulseRSID = 15;
    later->Press();
    later->Release();
    EXPECT_EQ(gLog, "P");
    EXPECT_EQ(later->mPulsing, 1);
    EXPECT_TRUE(later->CheckPressed()); // the latch tells a poller at once

    // Ignoring the pulse on release: at once.
    gLog.clear();
    auto ignoring = Make(10, 13);
    ignoring->mIgnorePulseOnRelease = 1;
    ignoring->SetHighlighted(1);
    ignoring->Release();
    EXPECT_EQ(gLog, "R");

    // Ignoring the release on a press: the pointer must be lifted over the button.
    gLog.clear();
    auto waiting = Make(10, 13);
    waiting->mIgnoreReleaseOnPress = 1;
    SGUIEvent e = PointerEvent(150, 120, 1, 0x8000);
    EXPECT_EQ(waiting->HandleInput(&e), 2);
    EXPECT_EQ(waiting->mState, 1);
    e = PointerEvent(150, 120, 0, 0, 0x8000);
    EXPECT_EQ(waiting->HandleInput(&e), 2);
    EXPECT_EQ(gLog, "PR");
}

TEST_F(GUIHighlightButtonTest, AFlashCutShortStillReleases) {
    // Un-highlighted during the flash: the release runs then.
    auto b = Make(10, 13);
    b->SetHighlighted(1);
    b->Release();
    Steps(*b, 1);
    EXPECT_EQ(gLog, "");
    b->SetHighlighted(0);
    EXPECT_EQ(gLog, "R");
    EXPECT_EQ(b->mReleaseFlash, 0);
    EXPECT_EQ(b->mPulsing, 0);

    // Disabled during the flash.
    gLog.clear();
    auto disabled = Make(10, 13);
    disabled->SetHighlighted(1);
    disabled->Release();
    disabled->DisableHighlight();
    EXPECT_EQ(gLog, "R");

    // A model button steps no frames: its flash ends at the next step.
    gLog.clear();
    auto model = Make(10, 13);
    model->mModelPulseTextureRSID = 500;
    model->SetHighlighted(1);
    Steps(*model, 2);
    EXPECT_GT(model->mModelPulseColor[3], 0);
    model->Release();
    Steps(*model, 1);
    EXPECT_EQ(gLog, "R");
}

TEST_F(GUIHighlightButtonTest, ModelPulseRampsTheAlpha) {
    auto b = Make(10, 13);
    b->mModelPulseTextureRSID = 500;
    b->SetModelPulseColor(10, 20, 30, 0);
    b->SetHighlighted(1);
    std::vector<int> alphas;
    for (int step = 0; step < 10; ++step) {
        Steps(*b, 1);
        alphas.push_back(b->mModelPulseColor[3]);
    }
    // Up in eight steps to 127, then down again; the colour bytes stay.
    EXPECT_EQ(alphas, (std::vector<int>{2, 13, 34, 63, 92, 113, 124, 127, 124, 113}));
    EXPECT_EQ(b->mModelPulseColor[0], 10);
    EXPECT_EQ(b->mModelPulseColor[5], 20);
    EXPECT_EQ(b->mModelPulseColor[10], 30);
    EXPECT_EQ(b->mRSID, 10); // no frames step
    b->SetHighlighted(0);
    EXPECT_EQ(b->mModelPulseColor[3], 0);
}

TEST_F(GUIHighlightButtonTest, OneShotAnimationHidesAfterItsPass) {
    auto b = Make(10, 12);
    b->mHideAfterPass = 1;
    b->mChangeTime = 80;
    b->SetHighlight(1);
    for (int pass = 0; pass < 10; ++pass) b->Update(); // 160 ms: two steps
    EXPECT_EQ(b->mRSID, 10);
    EXPECT_EQ(b->mPulsing, 0);
    EXPECT_EQ(b->mVisible, 0);
    EXPECT_EQ(b->mActive, 0);
}

TEST_F(GUIHighlightButtonTest, ControllerPressKeepsTheHighlight) {
    auto b = Make(10, 13);
    b->mControllerButtons = 0x0004;
    b->SetHighlighted(1);
    SGUIEvent e = ButtonEvent(4, 4, 0);
    b->HandleInput(&e);
    EXPECT_EQ(b->mState, 2);
    EXPECT_EQ(gLog, "P");
    e = ButtonEvent(0, 0, 4);
    b->HandleInput(&e);
    EXPECT_EQ(b->mReleaseFlash, 1);
}

// A key that went down on the screen before (whose press opened this one) must not act here with
// its release: only a release after the button's own press does.
TEST_F(GUIHighlightButtonTest, AReleaseWithoutItsPressDoesNothing) {
    auto b = Make(10, 11);
    b->mControllerButtons = 0x0004;
    b->mIgnorePulseOnRelease = 1;
    b->SetHighlighted(1);
    SGUIEvent release = ButtonEvent(0, 0, 4);
    b->HandleInput(&release);
    EXPECT_EQ(gLog, "") << "no release callback";
    SGUIEvent press = ButtonEvent(4, 4, 0);
    b->HandleInput(&press);
    b->HandleInput(&release);
    EXPECT_EQ(gLog, "PR");
}

// A pointer pressed elsewhere and held over the button (idle or highlighted) does not act on it:
// only the event of the pointer's press does.
TEST_F(GUIHighlightButtonTest, APointerHeldOverTheButtonWithoutItsPressDoesNothing) {
    for (int highlighted : {0, 1}) {
        SCOPED_TRACE(highlighted);
        gLog.clear();
        auto b = Make(10, 10);
        b->SetHighlighted(highlighted);
        SGUIEvent held = PointerEvent(150, 120, 1);
        EXPECT_EQ(b->HandleInput(&held), 3);
        SGUIEvent release = PointerEvent(150, 120, 0, 0, 0x8000);
        b->HandleInput(&release);
        EXPECT_EQ(gLog, "");
        SGUIEvent press = PointerEvent(150, 120, 1, 0x8000);
        EXPECT_EQ(b->HandleInput(&press), 2);
        EXPECT_EQ(gLog, "PR");
    }
}

// The screen that a press opens, and what its button under the pointer did.
GUIUserInterface* gNextScreen = nullptr;
void OpenNextScreen(void*) {
    gLog += "a";
    GUIManager::Instance()->PushUIHidingPrevious(gNextScreen, 1);
}

// Every pointer press and release bit that reached a control.
class PointerProbe : public ProbeControl {
public:
    int HandleInput(SGUIEvent* event) override {
        for (int i = 0; i < 4; ++i) mDown += event->mPointerState[i] != 0 ? 1 : 0;
        mReleases += (event->mButtonsReleased & 0x8000) ? 1 : 0;
        return ProbeControl::HandleInput(event);
    }
    int mDown = 0, mReleases = 0;
};

// A button that acts on its press opens the next screen while the pointer is still down (the
// table overlay's Play over the table menu): the held frames and the release of that click reach
// every control of the next screen as a plain move, so its button under the pointer takes no
// click, for the mouse (pointer 0) and a touch (pointer 1) alike. A click of its own on the next
// screen works.
TEST_F(GUIHighlightButtonTest, APressOnOneScreenNeverCompletesAClickOnTheNext) {
    struct Hub : IPublisher<SGUIEvent> {
        void Send(int pointer, uint8_t state, uint32_t pressed, uint32_t released) {
            mPending = 1;
            mEvent = {};
            mEvent.mPointerPos[pointer] = {150, 120};
            mEvent.mPointerState[pointer] = state;
            mEvent.mButtonsPressed = pressed;
            mEvent.mButtonsReleased = released;
            GUIManager::Instance()->Update();
            mPending = 0;
        }
    };
    for (int pointer : {0, 1}) {
        SCOPED_TRACE(pointer);
        GUIManager::Shutdown();
        GUIManager* gui = GUIManager::Instance();
        Hub hub;
        gui->Subscribe(&hub);
        gLog.clear();
        auto* first = new TestUI;
        auto* play = new GUIHighlightButton(100, 100, 100, 40, 10, 10, -1, "", 0, nullptr);
        play->SetReleaseCallback(GUICallback(nullptr, OpenNextScreen));
        first->AddChild(play);
        ASSERT_EQ(gui->PushUI(first), 1);
        auto* next = new TestUI;
        auto* button = new GUIButtonGeneric(100, 100, 100, 40, 0, -1, "", 0, nullptr);
        button->SetPressCallback(GUICallback(nullptr, LogPress));
        button->SetReleaseCallback(GUICallback(nullptr, LogRelease));
        auto* probe = static_cast<PointerProbe*>(next->AddChild(new PointerProbe));
        next->AddChild(button);
        gNextScreen = next;

        hub.Send(pointer, 1, 0x8000, 0); // the press opens the next screen
        ASSERT_EQ(gui->GetTopUI(), next);
        hub.Send(pointer, 1, 0, 0); // held over the next screen's button
        hub.Send(pointer, 1, 0, 0);
        hub.Send(pointer, 0, 0, 0x8000);
        EXPECT_EQ(gLog, "a") << "the next screen's button took the click";
        EXPECT_NE(button->mState, int32_t(GUIButtonBase::kPressed));
        EXPECT_EQ(probe->mInputs, 3);
        EXPECT_EQ(probe->mDown, 0) << "the next screen saw the pointer down";
        EXPECT_EQ(probe->mReleases, 0);

        hub.Send(pointer, 1, 0x8000, 0);
        hub.Send(pointer, 0, 0, 0x8000);
        EXPECT_EQ(gLog, "aPR");
        EXPECT_EQ(probe->mDown, 1);
        EXPECT_EQ(probe->mReleases, 1);
        gNextScreen = nullptr;
    }
}

TEST_F(GUIHighlightButtonTest, DescriptionMatchTimeCloneAndSearch) {
    auto* ui = new TestUI;
    auto* description = new GUITextLabel("", 0, nullptr, 0, 0);
    description->SetName("ButtonDescriptionLabel");
    ui->AddChild(description);
    ASSERT_EQ(GUIManager::Instance()->PushUI(ui), 1);

    auto b = Make(10, 13);
    b->SetDescription("Plays the table");
    b->SetHighlighted(1);
    EXPECT_STREQ(description->GetText(), "Plays the table");

    b->Render();
    EXPECT_EQ(gText.matchTimeDraws, 1);
    b->SetVisible(0);
    b->Render();
    EXPECT_EQ(gText.matchTimeDraws, 1);

    std::unique_ptr<GUIControlBase> clone(b->Clone());
    EXPECT_EQ(dynamic_cast<GUIHighlightButton*>(clone.get()), nullptr);
    EXPECT_NE(dynamic_cast<GUIButtonGeneric*>(clone.get()), nullptr);
    EXPECT_EQ(static_cast<GUIButtonGeneric*>(clone.get())->mHighlightKind, 2);

    // The search skips the attached buttons.
    auto* attached = new GUIButtonGeneric(0, 0, 10, 10, 0, -1, "", 0, nullptr);
    attached->SetName("Inner");
    b->AddAttachedButton(attached);
    EXPECT_EQ(b->FindControl(19, "Inner"), nullptr);
    b->SetName("Outer");
    EXPECT_EQ(b->FindControl(19, "Outer"), b.get());
}

class GUIHighlightButtonFileTest : public GUIHighlightButtonTest {
protected:
    void SetUp() override {
        GUIHighlightButtonTest::SetUp();
        mDir.Enter();
        WriteEnumTables(mDir);
        ASSERT_EQ(GUIEnums_Open(), 1);
        GUIManager::Instance()->RegisterPressCallback("Go", nullptr, LogPress);
    }

    GUIHighlightButton* Load(const std::string& body) {
        mDir.Write("ui.xml", "<GUIScreen><GUIHighlightButton>" + body + "</GUIHighlightButton></GUIScreen>");
        mSpec = std::make_unique<TestUISpecification>("ui.xml", 0);
        if (mSpec->mCreatedControls.size() != 1) return nullptr;
        return dynamic_cast<GUIHighlightButton*>(mSpec->mCreatedControls[0]);
    }

    TempDir mDir;
    std::unique_ptr<TestUISpecification> mSpec;
};

TEST_F(GUIHighlightButtonFileTest, KeysOfTheElement) {
    GUIHighlightButton* b =
        Load("<mRSID>10</mRSID><mLastRSID>14</mLastRSID><mFirstPulseRSID>12</mFirstPulseRSID>"
             "<mPulsing>TRUE</mPulsing><mChangeTime>0</mChangeTime><mWidth>100</mWidth>"
             "<mHeight>40</mHeight><mIgnoreMouse>1</mIgnoreMouse><mIntData>3</mIntData>"
             "<mPressCallback>Go</mPressCallback><mDescription>Hi</mDescription>"
             "<GUITextLabel><mText>one</mText></GUITextLabel>"
             "<GUITextLabel><mText>two</mText></GUITextLabel>");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mHighlightKind, 2);
    EXPECT_EQ(b->mFrameFirstRSID, 10);
    EXPECT_EQ(b->mFrameLastRSID, 14);
    EXPECT_EQ(b->mLastPulseRSID, 14);
    EXPECT_EQ(b->mFirstPulseRSID, 12);
    EXPECT_EQ(b->mChangeTime, 60);
    EXPECT_EQ(b->mPulsing, 1);
    EXPECT_EQ(b->mIgnoreMouse, 1);
    EXPECT_EQ(b->mIntData, 3);
    EXPECT_STREQ(b->mDescription, "Hi");
    EXPECT_STREQ(b->GetText(), "one");
    EXPECT_EQ(b->mNumAttachedLabels, 0); // further labels are not attached
    EXPECT_FLOAT_EQ(b->mLeft, -50);      // centred on (0, 0) without mAlignX
    b->Press();
    EXPECT_EQ(gLog, "P");

    // It dumps as a generic button.
    FILE* f = std::fopen(mDir.File("dump.xml").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(b->WriteXML(f, 0), 1);
    std::fclose(f);
    EXPECT_EQ(ReadWholeFile(mDir.File("dump.xml")).rfind("\n<GUIButtonGeneric>", 0), 0u);
}

} // namespace gui_highlight_button_test
