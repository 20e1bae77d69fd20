// Component screens: building from UI files, the component and creational factories, the
// per-frame order, clipping and the directional navigation between nested screens.

#include "MenuTestSupport.h"

#include "gui/GUIButtonGeneric.h"
#include "menus/components/GUIComponentScreen.h"

#include <array>
#include <memory>

namespace component_screen_test {

using namespace menu_test;

// A test component: records what its screen calls, answers input as told, and takes the first
// created control when it is a button (a description without one makes no component).
struct ProbeLog {
    std::vector<std::string> calls;
};
ProbeLog gProbe;

class ProbeComponent : public GUINamedComponent, public IGUINavigationTarget {
public:
    int Init(GUIComponentScreen* screen) override {
        Record("Init");
        if (mButton) screen->AddChild(mButton);
        return 1;
    }
    int Activate(GUIComponentScreen*) override { return Record("Activate"); }
    int Update(GUIComponentScreen*) override { return Record("Update"); }
    int Render(GUIComponentScreen*) override { return Record("Render"); }
    int HandleInput(const SGUIEvent*) override {
        Record("Input");
        return mInputAnswer;
    }
    void SetCurrentFromNavigation(int direction, GUIControlBase* target, int) override {
        Record("Focus " + std::to_string(direction) + " " + (target ? target->mName : "-"));
    }
    int Record(const std::string& what) {
        gProbe.calls.push_back(std::string(mName) + " " + what);
        return 1;
    }

    GUIControlBase* mButton = nullptr;
    int mInputAnswer = 1;
};

class ProbeSpecification : public GUIComponentSpecification {
public:
    using GUIComponentSpecification::GUIComponentSpecification;
    IGUIComponent* CreateComponent() override {
        GUIControlBase* button = TakeControl(0, kGUIButton);
        if (!button) return nullptr;
        auto* c = new ProbeComponent();
        char name[64];
        GetString("mName", name, sizeof name);
        c->SetComponentName(name);
        c->mButton = button;
        int answer = 0;
        if (ReadInt("mInputAnswer", &answer)) c->mInputAnswer = answer;
        return c;
    }
};

GUIComponentSpecification* MakeProbe(const XmlElement* e) {
    return new ProbeSpecification(e);
}

std::string Probe(const std::string& element, const std::string& name, const std::string& extra = "") {
    return "<" + element + "><mName>" + name + "</mName>" + extra + Button(name + "Button") + "</" + element + ">";
}

class ComponentScreenTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        gProbe.calls.clear();
        MenuLayers_InstallGuiHooks();
        GUIComponentFactory_Install("GUIGridComponent", MakeProbe);
        GUIComponentFactory_Install("GUISelectionComponent", MakeProbe);
        ASSERT_TRUE(GUIEnums_Open());
    }
    void TearDown() override {
        GUIEnums_Close();
        MenuTest::TearDown();
    }

    // A screen built through its control records from a file (the nested-screen path).
    std::unique_ptr<GUIComponentScreen> Build(const std::string& xml) {
        mDir.Write("screen.xml", xml);
        GUIComponentScreenSpecification spec("screen.xml", 0);
        return std::unique_ptr<GUIComponentScreen>(static_cast<GUIComponentScreen*>(spec.CreateControl(nullptr)));
    }
};

TEST_F(ComponentScreenTest, KeysComponentsAndControlsInElementOrder) {
    auto screen = Build("<GUIComponentScreen><mName>Outer</mName><mX>100</mX><mY>50</mY><mWidth>800</mWidth>"
                        "<mHeight>600</mHeight><mControllerAction>2</mControllerAction><mDoNotClip>TRUE</mDoNotClip>" +
                        Label("First") + Probe("GUIGridComponent", "Grid") + Label("Second") +
                        "<GUIUnknownThing><mName>x</mName></GUIUnknownThing>" +
                        Probe("GUISelectionComponent", "SelA") + Probe("GUISelectionComponent", "SelB") +
                        "</GUIComponentScreen>");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mType, kGUIComponentScreen);
    EXPECT_STREQ(screen->mName, "Outer");
    EXPECT_FLOAT_EQ(screen->mLeft, 100.0f);
    EXPECT_FLOAT_EQ(screen->mBottom, 650.0f);
    EXPECT_EQ(screen->mControllerAction, 2);
    EXPECT_EQ(screen->mDoNotClip, 1);
    // Two selection components: both are kept, the second is the screen's.
    ASSERT_EQ(screen->mComponents.size(), 3u);
    EXPECT_STREQ(screen->mSelectionComponent->GetName(), "SelB");
    ASSERT_EQ(screen->GetChildCount(), 2);
    EXPECT_STREQ(screen->GetChild(0)->mName, "First");
    EXPECT_STREQ(screen->GetChild(1)->mName, "Second");

    // Loading hands each component's button to the screen, in component order.
    screen->LoadResources();
    EXPECT_EQ(screen->GetChildCount(), 5);
    EXPECT_STREQ(screen->GetChild(2)->mName, "GridButton");
    EXPECT_EQ(screen->FindComponent("SelA"), screen->mComponents[1]);
}

TEST_F(ComponentScreenTest, AComponentWhoseControlIsMissingIsLeftOut) {
    auto screen = Build("<GUIComponentScreen><mWidth>800</mWidth><mHeight>600</mHeight>"
                        "<GUIGridComponent><mName>Grid</mName>" + Label("NotAButton") + "</GUIGridComponent>" +
                        Probe("GUISelectionComponent", "Sel") + Label("Own") + "</GUIComponentScreen>");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->mComponents.size(), 1u);
    EXPECT_STREQ(screen->mComponents[0]->GetName(), "Sel");
    EXPECT_EQ(screen->GetChildCount(), 1);
    // A component element whose control record refuses it is consumed and adds nothing (the ball
    // select component needs two controls).
    auto unbuilt = Build("<GUIComponentScreen><GUIBallSelectComponent><mName>Balls</mName>" + Button("B") +
                         "</GUIBallSelectComponent></GUIComponentScreen>");
    ASSERT_NE(unbuilt, nullptr);
    EXPECT_TRUE(unbuilt->mComponents.empty());
    EXPECT_EQ(unbuilt->GetChildCount(), 0);
}

TEST_F(ComponentScreenTest, ControllerActionMapping) {
    const struct {
        const char* value;
        int action;
    } kCases[] = {{"0", 1}, {"1", 0}, {"2", 2}, {"3", 0}, {nullptr, 1}};
    for (const auto& c : kCases) {
        const std::string key = c.value ? std::string("<mControllerAction>") + c.value + "</mControllerAction>" : "";
        auto screen = Build("<GUIComponentScreen>" + key + "</GUIComponentScreen>");
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->mControllerAction, c.action) << (c.value ? c.value : "missing");
    }
}

TEST_F(ComponentScreenTest, TheMenuManagersPathIgnoresTheNestedOnlyKeys) {
    mDir.Write("menu.xml", "<GUIComponentScreen><mName>Menu</mName><mBackgroundRSID>500</mBackgroundRSID>"
                           "<mControllerAction>0</mControllerAction><mDoNotClip>TRUE</mDoNotClip>"
                           "<mIsOverlay>TRUE</mIsOverlay><mWidth>1920</mWidth><mHeight>1080</mHeight>" +
                               Probe("GUISelectionComponent", "Sel") + "</GUIComponentScreen>");
    GUIEnums_Close();
    GUIComponentScreen screen;
    ASSERT_EQ(screen.BuildFromSpecification("menu.xml", 0), 1);
    EXPECT_EQ(screen.GetRSID(), 0u);
    EXPECT_EQ(screen.mControllerAction, 0);
    EXPECT_EQ(screen.mDoNotClip, 0);
    EXPECT_EQ(screen.mIsOverlay, 1);
    EXPECT_STREQ(screen.mName, "Menu");
    EXPECT_STREQ(screen.mSelectionComponent->GetName(), "Sel");
    // A description that cannot be read leaves an empty screen.
    GUIComponentScreen empty;
    EXPECT_EQ(empty.BuildFromSpecification("menu.txt", 0), 1);
    EXPECT_EQ(empty.GetChildCount(), 0);
    EXPECT_FLOAT_EQ(empty.GetWidth(), 0.0f);
    ASSERT_TRUE(GUIEnums_Open());
}

TEST_F(ComponentScreenTest, InputUpdateAndDrawingOrder) {
    auto screen = Build("<GUIComponentScreen><mWidth>800</mWidth><mHeight>600</mHeight>" +
                        Probe("GUIGridComponent", "A", "<mInputAnswer>2</mInputAnswer>") +
                        Probe("GUIGridComponent", "B") + "</GUIComponentScreen>");
    ASSERT_NE(screen, nullptr);
    auto* probe = new ProbeControl(3);
    screen->AddChild(probe);
    gProbe.calls.clear();
    SGUIEvent event{};
    // A consumes the event: B and every control of the screen never see it.
    EXPECT_EQ(screen->HandleInput(&event), 2);
    EXPECT_EQ(gProbe.calls, std::vector<std::string>({"A Input"}));
    EXPECT_EQ(probe->mInputs, 0);

    gProbe.calls.clear();
    screen->Update();
    EXPECT_EQ(gProbe.calls, std::vector<std::string>({"A Update", "B Update"}));
    EXPECT_EQ(probe->mUpdates, 1);
    // A frame in which the UI stacks changed updates no component.
    gProbe.calls.clear();
    probe->mUpdateAnswer = 2;
    EXPECT_EQ(screen->Update(), 2);
    EXPECT_TRUE(gProbe.calls.empty());

    // Drawing clips the children to the screen, then draws the components.
    gProbe.calls.clear();
    screen->Render();
    EXPECT_EQ(gMenuRec.scissors, 1);
    EXPECT_EQ(gMenuRec.scissorClears, 1);
    EXPECT_EQ(probe->mRenders, 1);
    EXPECT_EQ(gProbe.calls, std::vector<std::string>({"A Render", "B Render"}));
    screen->mDoNotClip = 1;
    screen->Render();
    EXPECT_EQ(gMenuRec.scissors, 1);
    // A hidden or inactive screen takes no input.
    screen->SetVisible(0);
    EXPECT_EQ(screen->HandleInput(&event), 1);
}

TEST_F(ComponentScreenTest, CreationalScreensComeFirstAndNestedComponentsAreFound) {
    mDir.Write("inner.xml", "<GUIComponentScreen><mName>Inner</mName><mWidth>100</mWidth><mHeight>100</mHeight>" +
                                Probe("GUIGridComponent", "InnerGrid") + "</GUIComponentScreen>");
    auto screen = Build("<GUIComponentScreen><mName>Outer</mName>" + Label("Own") +
                        "<GUICreateComponentScreenFromFile><mFileName>inner.xml</mFileName>"
                        "</GUICreateComponentScreenFromFile>"
                        "<GUIButtonGeneric background=\"TRUE\"><mName>Back</mName><mWidth>10</mWidth>"
                        "<mHeight>10</mHeight><mX>0</mX><mY>0</mY></GUIButtonGeneric>"
                        "</GUIComponentScreen>");
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->GetChildCount(), 2);
    EXPECT_STREQ(screen->GetChild(0)->mName, "Inner");
    EXPECT_STREQ(screen->GetChild(1)->mName, "Own");
    ASSERT_NE(screen->mBackground, nullptr);
    EXPECT_STREQ(screen->mBackground->mName, "Back");
    EXPECT_EQ(screen->FindComponent("InnerGrid"), static_cast<GUIComponentScreen*>(screen->GetChild(0))->mComponents[0]);
    EXPECT_EQ(screen->FindComponent("Missing"), nullptr);
    EXPECT_EQ(screen->FindControl(kGUIComponentScreen, "Outer"), screen.get());
    // Activation runs the nested screens' components first.
    gProbe.calls.clear();
    screen->Activate();
    EXPECT_EQ(gProbe.calls, std::vector<std::string>({"InnerGrid Activate"}));
}

// ---- Directional navigation ----

class NavigationTest : public ComponentScreenTest {
protected:
    // An outer screen holding nested screens with selection components at the given rectangles.
    void Make(const std::vector<std::array<float, 4>>& rects) {
        mOuter = std::make_unique<GUIComponentScreen>();
        int n = 0;
        for (const auto& r : rects) {
            auto* nested = new GUIComponentScreen();
            const std::string name = "N" + std::to_string(n++);
            nested->SetName(name.c_str());
            nested->SetRect(GUIRect{r[0], r[2], r[1], r[3]});
            auto* selection = new ProbeComponent();
            selection->SetComponentName(name.c_str());
            nested->mComponents.push_back(selection);
            nested->mSelectionComponent = selection;
            auto* button = new GUIButtonGeneric(r[0] + 1, r[1] + 1, 10, 10, 0, -1, "", 0, nullptr);
            button->SetName((name + "Button").c_str());
            nested->AddChild(button);
            mOuter->AddChild(nested);
        }
        gFocusedComponentScreen = nullptr;
        gProbe.calls.clear();
    }
    GUIComponentScreen* Nested(int i) { return static_cast<GUIComponentScreen*>(mOuter->GetChild(i)); }
    // A screen group in the outer screen (its first child, or its last) holding one screen with a
    // selection component; answers that screen.
    GUIComponentScreen* AddGroupedScreen(const GUIRect& groupRect, const GUIRect& rect, bool first) {
        auto* group = new GUIComponentScreen();
        group->SetRect(groupRect);
        group->mScreenGroup = 1;
        auto* inGroup = new GUIComponentScreen();
        inGroup->SetRect(rect);
        inGroup->mSelectionComponent = new ProbeComponent();
        inGroup->mComponents.push_back(inGroup->mSelectionComponent);
        inGroup->AddChild(new ProbeControl());
        group->AddChild(inGroup);
        if (first) {
            mOuter->mChildren.insert(mOuter->mChildren.begin(), group);
            group->SetParent(mOuter.get());
        } else {
            mOuter->AddChild(group);
        }
        return inGroup;
    }

    std::unique_ptr<GUIComponentScreen> mOuter;
};

TEST_F(NavigationTest, MovesToTheNearestScreenInTheDirection) {
    // N0 on top; N1 and N2 below it at the same distance; N3 below but beside (no overlap).
    Make({{0, 0, 100, 100}, {0, 200, 100, 300}, {50, 200, 150, 300}, {300, 200, 400, 300}});
    EXPECT_EQ(Nested(0)->NavigateFrom(1, Nested(0)->GetChild(0)), 0);
    EXPECT_EQ(gFocusedComponentScreen, Nested(1)) << "the first of equal distances wins";
    EXPECT_EQ(gProbe.calls.back(), "N1 Focus 1 N1Button");

    // Upwards from N1: N0; nothing lies to the left of N0.
    Make({{0, 0, 100, 100}, {0, 200, 100, 300}});
    EXPECT_EQ(Nested(1)->NavigateFrom(0, nullptr), 0);
    EXPECT_EQ(gFocusedComponentScreen, Nested(0));
    EXPECT_EQ(gProbe.calls.back(), "N0 Focus 0 -");
    gFocusedComponentScreen = nullptr;
    EXPECT_EQ(Nested(0)->NavigateFrom(2, nullptr), 1);
    EXPECT_EQ(gFocusedComponentScreen, nullptr);
}

TEST_F(NavigationTest, CandidatesMustLieBeyondTheEdgeAndOverlapTheSpan) {
    // Just 0.00005 beyond the bottom edge: not a candidate. A span touching at a corner is.
    Make({{0, 0, 100, 100}, {0, 50, 100, 100.00005f}, {100, 300, 200, 400}});
    EXPECT_EQ(Nested(0)->NavigateFrom(1, nullptr), 0);
    EXPECT_EQ(gFocusedComponentScreen, Nested(2));
    // A screen group holding a candidate ends the search with its own nearest candidate.
    Make({{0, 0, 100, 100}, {0, 500, 100, 600}});
    GUIComponentScreen* inGroup = AddGroupedScreen(GUIRect{}, GUIRect{0, 100, 700, 800}, true);
    EXPECT_EQ(Nested(1)->NavigateFrom(1, nullptr), 0);
    EXPECT_EQ(gFocusedComponentScreen, inGroup);
}

// A category of the table grid reaches far below the grid's rectangle (its rows scroll in it): a
// direction out of its side finds the screens beside the part the grid shows, not a screen beside
// the hidden rows whose edge lies further out (the sort buttons below the grid, for Left); and a
// direction into the grid from beside the hidden rows does not find them.
TEST_F(NavigationTest, AGroupsScreenLooksOnlyBesideThePartTheGroupShows) {
    // Below the grid, reaching further left than its rows; and beside the grid's shown part.
    Make({{100, 400, 400, 500}, {0, 100, 150, 200}});
    GUIComponentScreen* rows = AddGroupedScreen(GUIRect{200, 400, 0, 300}, GUIRect{220, 400, 0, 2000}, false);
    EXPECT_EQ(rows->NavigateFrom(2, nullptr), 0);
    EXPECT_EQ(gFocusedComponentScreen, Nested(1)) << "Left leads beside the shown rows";
    // Without a screen beside the shown rows, Left leads nowhere.
    mOuter->RemoveChild(Nested(1));
    gFocusedComponentScreen = nullptr;
    EXPECT_EQ(rows->NavigateFrom(2, nullptr), 1);
    EXPECT_EQ(gFocusedComponentScreen, nullptr);
    // And the other way: from a screen beside the hidden rows (Back, right of the sort buttons),
    // Left leads to the screen beside it, not into the rows.
    Make({{100, 400, 400, 500}, {450, 400, 600, 500}});
    AddGroupedScreen(GUIRect{200, 400, 0, 300}, GUIRect{220, 400, 0, 2000}, true);
    EXPECT_EQ(Nested(2)->NavigateFrom(2, nullptr), 0);
    EXPECT_EQ(gFocusedComponentScreen, Nested(1)) << "Left from beside the hidden rows led into them";
}

TEST_F(NavigationTest, AScreenOutsideAComponentScreenDoesNotNavigate) {
    GUIComponentScreen alone;
    EXPECT_EQ(alone.NavigateFrom(1, nullptr), 1);
    TestUI ui;
    auto* nested = new GUIComponentScreen();
    ui.AddChild(nested);
    EXPECT_EQ(nested->NavigateFrom(1, nullptr), 1);
    EXPECT_EQ(gFocusedComponentScreen, nullptr);
}

TEST_F(NavigationTest, DestroyingTheFocusedScreenClearsTheFocus) {
    Make({{0, 0, 100, 100}, {0, 200, 100, 300}});
    Nested(0)->NavigateFrom(1, nullptr);
    ASSERT_EQ(gFocusedComponentScreen, Nested(1));
    mOuter.reset();
    EXPECT_EQ(gFocusedComponentScreen, nullptr);
}

} // namespace component_screen_test
