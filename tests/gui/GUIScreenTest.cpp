/*
 * Checks screens, overlays, frames and the heads-up display, with most attention to who owns a
 * background bitmap and who receives children, drawing and input. A screen passes its added
 * children to its overlay, while children added through the container base stay its own. Objects
 * are built from XML files in a temporary directory or directly in code. Bitmap ownership is
 * observed in the resource manager and drawing order in the recorded quads of gRec, which is why
 * tests clear those quads just before rendering.
 */
#include "gui/GUIFrame.h"
#include "gui/GUIGraphic.h"
#include "gui/GUIHeadsUpDisplay.h"
#include "gui/GUIOverlay.h"
#include "gui/GUIScreen.h"
#include "gui/GUIStickyButton.h"
#include "gui/GUITextLabel.h"
#include "gui/StickyPointer.h"

#include "engine/SafeArea.h"

#include "GuiTestSupport.h"

#include <cstdio>
#include <memory>
#include <string>

namespace gui_screen_test {

constexpr RSID kBig = 100;   // 64 x 32
constexpr RSID kSmall = 101; // 16 x 8

class GUIScreenTest : public GuiArchiveTest {
protected:
    void SetUp() override {
        GuiArchiveTest::SetUp();
        // Gives the two RSIDs the names by which the XML files refer to them.
        WriteEnumTables(mDir, "BIG_BITMAP, 100\nSMALL_BITMAP, 101\n");
    }

    // Looks through the resource manager's entries without loading anything, so asking does not
    // change the answer.
    bool Held(RSID rsid) {
        for (const auto& e : CResourceManager::Instance()->Singles())
            if (e.rsid == rsid) return true;
        return false;
    }

    // What a dump writes into a file.
    template <class F> std::string Dump(F write, int* answer) {
        // The same file is overwritten by each dump, so a result holds only the text of its own
        // call.
        const std::string path = mDir.File("dump.txt");
        FILE* f = std::fopen(path.c_str(), "wb");
        *answer = write(f);
        // The file has to be closed before it is read back, or buffered text could still be
        // missing from it.
        std::fclose(f);
        std::string text;
        if (FILE* in = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
            std::fclose(in);
        }
        return text;
    }
};

const char kScreenFile[] =
    "<GUIScreen>"
    "<mName>MainScreen</mName>"
    "<mBackgroundRSID>BIG_BITMAP</mBackgroundRSID>"
    "<GUIOverlay>"
    "<mControllerButton>START</mControllerButton>"
    "<GUIGraphic><mName>Logo</mName><mRSID>SMALL_BITMAP</mRSID><mX>10</mX><mY>20</mY></GUIGraphic>"
    "<GUITextLabel><mName>Title</mName><mText>Hello</mText></GUITextLabel>"
    "</GUIOverlay>"
    "</GUIScreen>";

int gActivations = 0;
void* gActivatedWith = nullptr;

TEST_F(GUIScreenTest, ScreenFromFileKeepsItsControlsInTheOverlayAndRunsItsActivationCallback) {
    mDir.Write("main.xml", kScreenFile);
    // Made with new and not deleted here: after the push the manager holds it, and PopUI at the
    // end disposes of it.
    auto* screen = new GUIScreen();
    ASSERT_EQ(screen->BuildFromSpecification("main.xml", 0), 1);
    EXPECT_EQ(screen->mType, kGUIScreen);
    EXPECT_STREQ(screen->mName, "MainScreen");
    ASSERT_NE(screen->mOverlay, nullptr);
    EXPECT_EQ(screen->mOverlay->mType, kGUIOverlay);
    EXPECT_EQ(screen->mOverlay->mParent, screen);
    // START in the file's mControllerButton element turns into the flag 0x0100.
    EXPECT_EQ(screen->mOverlay->GetOverlayFlags(), 0x0100);

    // The overlay stands for the screen's child list.
    EXPECT_EQ(screen->GetChildCount(), 2);
    EXPECT_STREQ(screen->GetChild(0)->mName, "Logo");
    // The search includes the screen itself as well as the controls in its overlay, and takes a
    // type together with a name.
    EXPECT_EQ(screen->FindControl(kGUIScreen, "MainScreen"), screen);
    EXPECT_NE(screen->FindControl(kGUIGraphic, "Logo"), nullptr);
    EXPECT_NE(screen->FindControlByName("Title"), nullptr);
    auto* probe = new ProbeControl();
    EXPECT_EQ(screen->AddChild(probe), probe);
    // Two controls from the file and the probe make three, all in the overlay; the screen's own
    // child list stays empty.
    EXPECT_EQ(screen->mOverlay->GetChildCount(), 3);
    EXPECT_TRUE(screen->mChildren.empty());

    // The background is the screen's own load, stretched over the screen.
    EXPECT_EQ(screen->mBackgroundLoaded, 1);
    EXPECT_TRUE(Held(kBig));
    EXPECT_FLOAT_EQ(screen->mBackgroundQuad.mQuad.dstW, 1920);

    // The callback pairs an object pointer with a function. The counter's address serves as that
    // object, so the test can see that it is handed back unchanged.
    screen->SetActivationCallback(GUICallback(&gActivations, [](void* object) {
        ++gActivations;
        gActivatedWith = object;
    }));
    // Reset before the push, so the count of 1 covers PushUI and Activate together.
    gActivations = 0;
    ASSERT_EQ(GUIManager::Instance()->PushUI(screen), 1);
    EXPECT_EQ(screen->Activate(), 1);
    EXPECT_EQ(gActivations, 1);
    EXPECT_EQ(gActivatedWith, &gActivations);

    // The background lies under the controls: it is drawn first.
    gRec.quads.clear();
    EXPECT_EQ(screen->Render(), 1);
    // Two quads are the background and the logo. The text label adds none, and the probe only
    // counts its calls.
    ASSERT_EQ(gRec.quads.size(), 2u);
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstW, 1920);
    EXPECT_FLOAT_EQ(gRec.quads[1].quad.dstW, 16);
    EXPECT_EQ(probe->mRenders, 1);

    // A failed draw makes Render answer 0. The recorder is shared by the tests, so its result is
    // put back afterwards.
    gRec.drawResult = 0;
    EXPECT_EQ(screen->Render(), 0);
    gRec.drawResult = 1;

    GUIManager::Instance()->PopUI();
    EXPECT_FALSE(Held(kBig)); // released with the screen that loaded it
}

TEST_F(GUIScreenTest, AHiddenScreenRunsOnlyTheAlwaysVisibleControlsOfItsOverlay) {
    GUIScreen screen;
    screen.SetOverlay(new GUIOverlay());
    auto* always = new ProbeControl();
    auto* normal = new ProbeControl();
    auto* own = new ProbeControl();
    always->SetAlwaysVisible(1);
    screen.AddChild(always);
    screen.AddChild(normal);
    // The qualified call bypasses the screen's own AddChild, which would pass the control on to
    // the overlay. This is how the test gets a child that belongs to the screen itself.
    screen.GUIContainer::AddChild(own);

    screen.SetVisible(0);
    EXPECT_EQ(screen.Render(), 1);
    EXPECT_EQ(screen.Update(), 1);
    EXPECT_EQ(always->mRenders, 1);
    EXPECT_EQ(always->mUpdates, 1);
    // Counters never go below zero, so a sum of 0 means that none of the four calls happened.
    EXPECT_EQ(normal->mRenders + normal->mUpdates + own->mRenders + own->mUpdates, 0);
    // While hidden, the screen answers 1 without needing an event, so a null pointer is fine here.
    EXPECT_EQ(screen.HandleInput(nullptr), 1);

    screen.SetVisible(1);
    EXPECT_EQ(screen.Render(), 1);
    EXPECT_EQ(screen.Update(), 1);
    EXPECT_EQ(normal->mRenders, 1);
    EXPECT_EQ(normal->mUpdates, 1);
    // Once shown, the screen updates its own children in addition to those of the overlay.
    EXPECT_EQ(own->mUpdates, 1);
}

TEST_F(GUIScreenTest, InputTheOverlayConsumesStillReachesTheScreensOwnChildrenAndTheUIsAbove) {
    struct Case {
        // overlayAnswer is what the probe in the overlay returns, ownChild adds a probe answering
        // 1 to the screen itself, and expected is the screen's final answer.
        int overlayAnswer;
        bool ownChild;
        int expected;
    } cases[] = {
        {2, false, 3}, // consumed by the overlay, yet the UIs above are offered the input
        {0, false, 0}, // a failed action passes up at once
        {3, true, 1},  // the screen's own child answers
    };
    for (const Case& c : cases) {
        // Each case gets a new screen, so no child of an earlier case can answer.
        GUIScreen screen;
        screen.SetOverlay(new GUIOverlay());
        screen.AddChild(new ProbeControl(c.overlayAnswer));
        ProbeControl* own = nullptr;
        if (c.ownChild) screen.GUIContainer::AddChild(own = new ProbeControl(1));
        // The event is empty because the probes give fixed answers whatever the input holds.
        SGUIEvent e{};
        EXPECT_EQ(screen.HandleInput(&e), c.expected) << c.overlayAnswer;
    }
}

TEST_F(GUIScreenTest, RebuildingReplacesTheOverlayAndReleasesOnlyTheBackgroundItLoaded) {
    mDir.Write("a.xml", kScreenFile);
    mDir.Write("b.xml", "<GUIScreen><mBackgroundRSID>101</mBackgroundRSID></GUIScreen>");
    {
        GUIScreen screen;
        ASSERT_EQ(screen.BuildFromSpecification("a.xml", 0), 1);
        ASSERT_TRUE(Held(kBig));
        // Building again on the same object first drops what the previous build made. The second
        // file names no overlay, so mOverlay ends up null instead of keeping the old one.
        ASSERT_EQ(screen.BuildFromSpecification("b.xml", 0), 1);
        EXPECT_FALSE(Held(kBig));
        EXPECT_EQ(screen.mOverlay, nullptr);
        // This file gives the RSID as the number 101, where the first one used a table name; both
        // forms are read.
        EXPECT_EQ(screen.mBackgroundRSID, kSmall);
        EXPECT_EQ(screen.mBackgroundLoaded, 1);
    }
    EXPECT_FALSE(Held(kSmall));

    // A background the resource manager already held stays held.
    ASSERT_TRUE(CResourceManager::Instance()->LoadResource(kSmall));
    {
        GUIScreen screen;
        ASSERT_EQ(screen.BuildFromSpecification("b.xml", 0), 1);
        // The bitmap was already there, so the screen does not count it as its own load and leaves
        // it in place when destroyed.
        EXPECT_EQ(screen.mBackgroundLoaded, 0);
    }
    EXPECT_TRUE(Held(kSmall));

    // A failed table open leaves the screen as it was.
    KeyedFile_CloseAll();
    // With the keyed files closed, the next build has to open the tables again and finds this one
    // gone.
    std::remove(mDir.File("PC11/Resource/Tables/GUI2_DLC_Enums.csv").c_str());
    GUIScreen screen;
    EXPECT_EQ(screen.BuildFromSpecification("a.xml", 0), 0);
    // a.xml does contain an overlay, so the null pointer shows that the build stopped before
    // creating it.
    EXPECT_EQ(screen.mOverlay, nullptr);
}

TEST_F(GUIScreenTest, SetRSIDTakesOnlyImages) {
    GUIScreen screen;
    // A refused RSID leaves the field at its former value, here 0.
    EXPECT_EQ(screen.SetRSID(102), 0);
    EXPECT_EQ(screen.mBackgroundRSID, 0);
    EXPECT_EQ(screen.SetRSID(kBig), 1);
    EXPECT_EQ(screen.mBackgroundLoaded, 1);
    // Taking a new image releases the previous one, because the screen had loaded kBig itself.
    EXPECT_EQ(screen.SetRSID(kSmall), 1);
    EXPECT_FALSE(Held(kBig));
    EXPECT_TRUE(Held(kSmall));
}

TEST_F(GUIScreenTest, AClonedScreenOwnsItsOwnOverlayAndControls) {
    mDir.Write("main.xml", kScreenFile);
    auto* screen = new GUIScreen();
    ASSERT_EQ(screen->BuildFromSpecification("main.xml", 0), 1);
    auto* clone = static_cast<GUIScreen*>(screen->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->mType, kGUIScreen);
    ASSERT_NE(clone->mOverlay, nullptr);
    // A distinct overlay whose parent is the clone shows a deep copy; a shared one would still
    // point back to the source screen.
    EXPECT_NE(clone->mOverlay, screen->mOverlay);
    EXPECT_EQ(clone->mOverlay->mParent, clone);
    EXPECT_EQ(clone->mOverlay->mType, kGUIOverlay);
    ASSERT_EQ(clone->GetChildCount(), 2);
    EXPECT_NE(clone->GetChild(0), screen->GetChild(0));
    // The source screen did the loading, so the clone does not claim the bitmap and will not
    // release it a second time.
    EXPECT_EQ(clone->mBackgroundLoaded, 0);
    delete screen;
    // The clone runs on after its source is gone.
    EXPECT_EQ(clone->Render(), 1);
    EXPECT_NE(clone->FindControlByName("Title"), nullptr);
    // Source and clone are deleted separately, which only works because neither the overlay nor
    // its controls are shared.
    delete clone;
}

TEST_F(GUIScreenTest, DumpWritesTheBackgroundNameAndTheOverlay) {
    mDir.Write("main.xml", kScreenFile);
    GUIScreen screen;
    ASSERT_EQ(screen.BuildFromSpecification("main.xml", 0), 1);
    int answer = -1;
    // A depth of 21 is refused before anything is written. That differs from the closed tables at
    // the end of this test, where the opening tag still gets out.
    EXPECT_EQ(Dump([&](FILE* f) { return screen.WriteXML(f, 21); }, &answer), "");
    EXPECT_EQ(answer, 0);

    ASSERT_EQ(GUIEnums_Open(), 1);
    const std::string text = Dump([&](FILE* f) { return screen.WriteXML(f, 0); }, &answer);
    EXPECT_EQ(answer, 1);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the text begins with this string.
    EXPECT_EQ(text.rfind("\n<GUIScreen>\n\t<mBackroundRSID>BIG_BITMAP</mBackroundRSID>\n\t<GUIOverlay>", 0),
              0u)
        << text;
    EXPECT_NE(text.find("<mName>Title</mName>"), std::string::npos);
    EXPECT_NE(text.find("\n</GUIScreen>"), std::string::npos);

    // With the tables closed the new RSID has no name to write, so the dump breaks off after the
    // opening tag and answers 0.
    screen.SetRSID(kSmall);
    GUIEnums_Close();
    EXPECT_EQ(Dump([&](FILE* f) { return screen.WriteXML(f, 0); }, &answer), "\n<GUIScreen>");
    EXPECT_EQ(answer, 0);
}

TEST_F(GUIScreenTest, AScreenElementInsideAUIFileBuildsAScreen) {
    mDir.Write("nested.xml", std::string("<TestUI>") + kScreenFile + "</TestUI>");
    TestUI ui;
    ASSERT_EQ(ui.BuildFromSpecification("nested.xml", 0), 1);
    ASSERT_EQ(ui.GetChildCount(), 1);
    auto* screen = static_cast<GUIScreen*>(ui.GetChild(0));
    // The type is checked after an unchecked cast; it shows that the element's tag made a real
    // screen and not a plain container.
    EXPECT_EQ(screen->mType, kGUIScreen);
    ASSERT_NE(screen->mOverlay, nullptr);
    EXPECT_EQ(screen->GetChildCount(), 2);
}

// ---------------------------------------------------------------------------------------------
// Overlay
// ---------------------------------------------------------------------------------------------

// Bitmaps of the pointer packages: any packaged picture is 32 x 32; the rest come from the archive.
BitmapHeader gPointerBitmap{};
BitmapHeader* PointerBitmaps(RSID rsid) {
    // The package number is in the upper 16 bits: 0x70003 gives 7 and the shared pointer picture,
    // while kSmall, 101, gives 0 and is loaded normally. The unsigned cast keeps the shift free of
    // sign bits.
    if ((uint32_t(rsid) >> 16) == 7) return &gPointerBitmap;
    return static_cast<BitmapHeader*>(LoadResource(rsid));
}

TEST_F(GUIScreenTest, AnOverlayDrawsOnlyItsLastStickyPointerAfterEverythingElse) {
    gPointerBitmap.width = gPointerBitmap.height = gPointerBitmap.imageWidth = gPointerBitmap.imageHeight =
        32;
    GuiPlatformHooks h{};
    h.loadBitmap = PointerBitmaps;
    GuiPlatform_SetHooks(&h);

    GUIOverlay overlay;
    overlay.AddChild(new GUIGraphic(kSmall, nullptr, 1, 0));
    // The pointers are told apart by their x positions, 111 and 222, and the graphics by 1 and 2.
    overlay.AddChild(new StickyPointer(7, 32, 32, 0, 0, 2000, nullptr, 111, 0));
    overlay.AddChild(new GUIGraphic(kSmall, nullptr, 2, 0));
    overlay.AddChild(new StickyPointer(7, 32, 32, 0, 0, 2000, nullptr, 222, 0));
    gRec.quads.clear();
    EXPECT_EQ(overlay.Render(), 1);
    // Four children give three quads. The pointer at 111 is left out, and the one at 222 is drawn
    // last.
    ASSERT_EQ(gRec.quads.size(), 3u);
    EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstX, 1);
    EXPECT_FLOAT_EQ(gRec.quads[1].quad.dstX, 2);
    EXPECT_FLOAT_EQ(gRec.quads[2].quad.dstX, 222);

    // Hidden, it draws nothing but, while active, keeps its children running.
    auto* probe = new ProbeControl();
    overlay.AddChild(probe);
    overlay.SetVisible(0);
    gRec.quads.clear();
    EXPECT_EQ(overlay.Render(), 1);
    EXPECT_TRUE(gRec.quads.empty());
    EXPECT_EQ(overlay.Update(), 1);
    EXPECT_EQ(probe->mUpdates, 1);
    // An inactive and hidden overlay still answers 1 but no longer updates its children, so the
    // probe's count stays at 1.
    overlay.SetActive(0);
    EXPECT_EQ(overlay.Update(), 1);
    EXPECT_EQ(probe->mUpdates, 1);
}

TEST_F(GUIScreenTest, AnOverlayLinksItsStickyButtonsToItsPointer) {
    const std::string buttons =
        "<GUIStickyButton><mWidth>100</mWidth><mHeight>50</mHeight></GUIStickyButton>"
        "<GUIStickyButton><mWidth>100</mWidth><mHeight>50</mHeight><mX>300</mX></GUIStickyButton>";
    // The pointer follows the buttons in the file, so the links can only be made once all the
    // children have been built. The B button gives the flag 0x0002.
    mDir.Write("with.xml", "<GUIOverlay>" + buttons +
                               "<StickyPointer><mPointerRSID>0</mPointerRSID></StickyPointer>"
                               "<mControllerButtons>B</mControllerButtons></GUIOverlay>");
    mDir.Write("without.xml", "<GUIOverlay>" + buttons + "</GUIOverlay>");

    GUIOverlay with;
    ASSERT_EQ(with.BuildFromSpecification("with.xml", 0), 1);
    ASSERT_EQ(with.GetChildCount(), 3);
    auto* pointer = GUI_AsStickyPointer(with.GetChild(2));
    // Checked before the comparisons, since two null pointers would compare equal and hide a
    // missing link.
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(GUI_AsStickyButton(with.GetChild(0))->mStickyPointer, pointer);
    EXPECT_EQ(GUI_AsStickyButton(with.GetChild(1))->mStickyPointer, pointer);
    EXPECT_EQ(with.GetOverlayFlags(), 0x0002);

    // A clone's buttons follow the clone's own pointer.
    std::unique_ptr<GUIOverlay> clone(static_cast<GUIOverlay*>(with.Clone()));
    EXPECT_EQ(clone->mType, kGUIOverlay);
    // The clone keeps the order of its children, so its pointer is again child 2. Links copied as
    // they stand would lead to the pointer of the source overlay.
    EXPECT_EQ(GUI_AsStickyButton(clone->GetChild(1))->mStickyPointer,
              GUI_AsStickyPointer(clone->GetChild(2)));

    GUIOverlay without;
    ASSERT_EQ(without.BuildFromSpecification("without.xml", 0), 1);
    // Without a pointer in the overlay the buttons are left unlinked, which is valid.
    EXPECT_EQ(GUI_AsStickyButton(without.GetChild(0))->mStickyPointer, nullptr);
    EXPECT_EQ(without.GetOverlayFlags(), 0);
}

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

TEST_F(GUIScreenTest, AFramePlacesItsBitmapByItsAlignment) {
    {
        GUIFrame frame(0, 0, 10, 10, kBig, nullptr, -1, -1);
        EXPECT_EQ(frame.mBackgroundLoaded, 1);
        frame.SetWidth(80);
        EXPECT_FLOAT_EQ(frame.mFrameWidth, 80);
        // Replacing the picture releases the first one, which the frame had loaded itself.
        EXPECT_EQ(frame.SetRSID(kSmall), 1);
        EXPECT_FALSE(Held(kBig));
    }
    struct Case {
        // x and y are the expected corner for a frame 200 x 50 placed at (500, 0). Alignment -1
        // starts at the position, 0 centres on it and 1 ends there: across, 500, 500 - 100 = 400
        // and 500 - 200 = 300; down, 0, -25 and -50.
        int alignX, alignY;
        float x, y;
    } cases[] = {{1, -1, 300, 0}, {0, 0, 400, -25}, {-1, 1, 500, -50}};
    for (const Case& c : cases) {
        GUIFrame frame(500, 0, 200, 50, kBig, nullptr, c.alignX, c.alignY);
        auto* probe = new ProbeControl();
        frame.AddChild(probe);
        gRec.quads.clear();
        EXPECT_EQ(frame.Render(), 1);
        ASSERT_EQ(gRec.quads.size(), 1u);
        EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstX, c.x);
        EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstY, c.y);
        EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstW, 200);
        // The source width stays the bitmap's own 64 while the target is the frame's 200, so the
        // picture is stretched.
        EXPECT_FLOAT_EQ(gRec.quads[0].quad.srcW, 64);
        EXPECT_EQ(probe->mRenders, 1);
        EXPECT_EQ(frame.HandleGUIEvent(nullptr, nullptr), 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Heads-up display
// ---------------------------------------------------------------------------------------------

int gHudsDestroyed = 0;

TEST_F(GUIScreenTest, TheHeadsUpDisplayCoversTheSafeAreaAndKeepsABackgroundItDidNotLoad) {
    // Set before any display is created, because the constructor already takes its rectangle from
    // the safe area.
    gSafeArea.left = 48;
    gSafeArea.top = 27;
    gSafeArea.right = 1872;
    gSafeArea.bottom = 1053;
    // The hook is static and so shared by every display. It is cleared at the end of the test to
    // keep later ones from counting here.
    GUIHeadsUpDisplay::sOnDestroyed = [] { ++gHudsDestroyed; };
    gHudsDestroyed = 0;
    {
        GUIHeadsUpDisplay hud;
        EXPECT_EQ(hud.mType, kGUIHeadsUpDisplay);
        EXPECT_STREQ(hud.mName, "CurrTableHUD");
        EXPECT_FLOAT_EQ(hud.mLeft, 48);
        EXPECT_FLOAT_EQ(hud.mBottom, 1053);

        // The test loads the bitmap first, so Activate finds it present: the display gets a bitmap
        // pointer but leaves mBackgroundLoaded at 0.
        ASSERT_TRUE(CResourceManager::Instance()->LoadResource(kBig));
        hud.mBackgroundRSID = kBig;
        auto* probe = new ProbeControl();
        hud.AddChild(probe);
        EXPECT_EQ(hud.Activate(), 1);
        EXPECT_EQ(hud.mBackgroundLoaded, 0);
        EXPECT_NE(hud.mBackgroundBitmap, nullptr);
        gRec.quads.clear();
        EXPECT_EQ(hud.Render(), 1);
        ASSERT_EQ(gRec.quads.size(), 1u);
        // The background fills the safe area's width: 1872 - 48 = 1824.
        EXPECT_FLOAT_EQ(gRec.quads[0].quad.dstW, 1824);

        std::unique_ptr<GUIHeadsUpDisplay> clone(static_cast<GUIHeadsUpDisplay*>(hud.Clone()));
        EXPECT_EQ(clone->mType, kGUIHeadsUpDisplay);
        // The clone makes no claim to the bitmap either, so destroying both displays leaves it
        // loaded.
        EXPECT_EQ(clone->mBackgroundLoaded, 0);

        int answer = -1;
        const std::string text = Dump([&](FILE* f) { return hud.WriteXML(f, 0); }, &answer);
        EXPECT_EQ(answer, 1);
        // The children's elements, none of the display's own.
        EXPECT_EQ(text.rfind("\n<GUIHeadsUpDisplay>\n\t<mX>", 0), 0u) << text;
        EXPECT_EQ(text.find("CurrTableHUD"), std::string::npos);
        // The closing tag with its leading newline is 21 characters long, so this places it at the
        // very end of the text.
        EXPECT_EQ(text.find("\n</GUIHeadsUpDisplay>"), text.size() - 21);
    }
    EXPECT_TRUE(Held(kBig));
    // The display and its clone both went out of scope, and each destruction called the hook once.
    EXPECT_EQ(gHudsDestroyed, 2);

    // Loaded by the display itself, the background goes with it.
    CResourceManager::Instance()->UnloadResource(kBig);
    {
        GUIHeadsUpDisplay hud;
        hud.mBackgroundRSID = kBig;
        // The bitmap was unloaded just before, so this time the display loads it and becomes
        // responsible for releasing it.
        EXPECT_EQ(hud.LoadResources(), 1);
        EXPECT_EQ(hud.mBackgroundLoaded, 1);
    }
    EXPECT_FALSE(Held(kBig));
    GUIHeadsUpDisplay::sOnDestroyed = nullptr;
}

} // namespace gui_screen_test
