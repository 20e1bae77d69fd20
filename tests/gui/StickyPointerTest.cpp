/*
 * Checks how a pointer is caught by a button, presses it after resting there long enough and is
 * let go again, and how an interface links the two. The fixture replaces bitmap loading and frame
 * time with hooks, so picture sizes are known and the clock advances by a fixed 16 ms. Some tests
 * drive pointer and button directly, others go through the manager or build the controls from XML.
 * Presses and releases arrive in global counters, which SetUp clears. Enum tables are opened by
 * the tests that need names, and one test depends on their being closed.
 */
#include "gui/GUIOverlay.h"
#include "gui/GUIStickyButton.h"
#include "gui/GUIStickyInterface.h"
#include "gui/StickyPointer.h"

#include "GuiTestSupport.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace sticky_pointer_test {

// Must agree with the BIG_BITMAP and POINTER_PACKAGE entries that SetUp writes, because some tests
// pass the number and others the name from XML.
constexpr RSID kBig = 100; // 64 x 32, in the archive
constexpr int kPointerPackage = 7;

// Globals, because the captureless lambdas used as hook and callbacks have no test object to
// reach. Their values would carry over from one test to the next if SetUp did not reset them.
int gFrameMs = 16;
int gPresses = 0, gReleases = 0;

// The pictures of package 7 are 32 x 32; everything else comes from the archive.
BitmapHeader gPicture{};
BitmapHeader* Bitmaps(RSID rsid) {
    // The upper 16 bits of an id select the package: 7 << 16 and the 65535 ids after it give the
    // shared picture, while kBig (100) has 0 there and goes to the archive.
    if ((uint32_t(rsid) >> 16) == uint32_t(kPointerPackage)) return &gPicture;
    return static_cast<BitmapHeader*>(LoadResource(rsid));
}

class StickyPointerTest : public GuiArchiveTest {
protected:
    void SetUp() override {
        // The base fixture goes first, since the tables below are written into mDir. The hooks are
        // set last, when the picture and the frame time they return are already in place.
        GuiArchiveTest::SetUp();
        WriteEnumTables(mDir, "BIG_BITMAP, 100\nPOINTER_PACKAGE, 7\n");
        gPicture.width = gPicture.height = gPicture.imageWidth = gPicture.imageHeight = 32;
        gFrameMs = 16;
        gPresses = gReleases = 0;
        GuiPlatformHooks h{};
        h.loadBitmap = Bitmaps;
        h.frameTimeMs = [] { return gFrameMs; };
        GuiPlatform_SetHooks(&h);
    }

    static StickyPointer* NewPointer(float hotX = 16, float hotY = 16) {
        // With frames of 16 ms the select time of 2000 is reached after exactly 125 steps. The
        // default hot spot (16, 16) is the middle of the 32 x 32 picture.
        return new StickyPointer(kPointerPackage, 32, 32, hotX, hotY, 2000, nullptr, 0, 0);
    }
    // A 100 x 50 button whose rectangle is (0, 0)-(100, 50).
    static GUIStickyButton* NewButton(float left = 0) {
        // The constructor takes the centre, so left + 50 puts the left edge at left. The factors
        // 1.3 and 1.6 size the stick and release rectangles relative to the button.
        auto* b = new GUIStickyButton(left + 50, 25, 100, 50, 0, 1.3f, 1.6f, 0, nullptr);
        b->SetPressCallback(GUICallback(nullptr, [](void*) { ++gPresses; }));
        b->SetReleaseCallback(GUICallback(nullptr, [](void*) { ++gReleases; }));
        return b;
    }
    // Positions the pointer by its hot spot instead of its corner: with a hot spot of (16, 16),
    // asking for (60, 30) sets X to 44 and Y to 14.
    static void PlaceHotSpot(StickyPointer* p, float x, float y) {
        p->SetX(x - p->mHotSpotX);
        p->SetY(y - p->mHotSpotY);
    }

    // Runs a writer on a temporary file and returns the text it produced, with the writer's result
    // in answer. The file is closed before it is read back, so buffered output has reached it.
    template <class F> std::string Dump(F write, int* answer) {
        const std::string path = mDir.File("dump.txt");
        // Opening with "w" empties the file, so a writer that puts out nothing yields "" and not
        // the text of an earlier dump. Binary mode keeps line ends as written, which the searches
        // for \n rely on.
        FILE* f = std::fopen(path.c_str(), "wb");
        *answer = write(f);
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

// Runs the whole cycle through the manager: stick, glide, count up, press, release. The probe is a
// second child whose update count shows that the interface kept updating its other children
// meanwhile.
TEST_F(StickyPointerTest, APointerRestingOnAButtonSelectsItAfterTheSelectTimeWithoutStallingTheManager) {
    StickyPointer* pointer = NewPointer();
    GUIStickyButton* button = NewButton();
    GUIStickyInterface::ButtonList buttons;
    buttons.push_back(button);
    auto* ui = new GUIStickyInterface(0, 0, buttons, pointer, 0);
    auto* probe = new ProbeControl();
    ui->AddChild(probe);
    // The constructor alone has made this link; the test never sets it.
    ASSERT_EQ(button->mStickyPointer, pointer);
    ASSERT_EQ(GUIManager::Instance()->PushUI(ui), 1);
    // The pointer's left edge is now at 44. Stuck, it belongs at 34, because the button's centre
    // is at x = 50 and the pointer's hot spot lies 16 from its edge.
    PlaceHotSpot(pointer, 60, 30); // inside the stick rectangle, off the hot spot

    int frame = 0, pressedAt = 0, releasedAt = 0;
    bool checkedGlide = false, checkedMarks = false;
    // The limit of 400 frames ends the loop if no release ever comes; the expected release is at
    // frame 189.
    while (frame < 400 && !releasedAt) {
        ++frame;
        ASSERT_EQ(GUIManager::Instance()->Update(), 1);
        if (gPresses && !pressedAt) pressedAt = frame;
        if (gReleases) releasedAt = frame;
        // Exact comparison works because the timer grows in steps of 16: 96, 208 and 1008 are 6,
        // 13 and 63 steps. With another frame time these values could be skipped, and the checked
        // flags below would then fail the test.
        if (pointer->mStuck && pointer->mHoverTimer == 96) {
            // On its way the image lies between the pointer and the stick point.
            EXPECT_FLOAT_EQ(pointer->mStickX, 34);
            EXPECT_LT(pointer->mPointerImage.mQuad.dstX, 44);
            EXPECT_GT(pointer->mPointerImage.mQuad.dstX, 34);
            checkedGlide = true;
        }
        if (pointer->mStuck && pointer->mHoverTimer == 208) {
            EXPECT_FLOAT_EQ(pointer->mPointerImage.mQuad.dstX, 34);
        }
        if (pointer->mStuck && pointer->mHoverTimer == 1008) {
            // Dropping the quads recorded so far leaves just those of this one Render. 1008 / 2000
            // of a turn is 181.44 degrees, so the marks stand at 0, 5, ... 180, which makes 37.
            gRec.quads.clear();
            pointer->Render();
            // The pointer and one progress mark every 5 degrees below 1008 / 2000 of a turn.
            EXPECT_EQ(gRec.quads.size(), 1u + 37u);
            EXPECT_FLOAT_EQ(gRec.quads.back().angle, 180);
            checkedMarks = true;
        }
    }
    EXPECT_TRUE(checkedGlide);
    EXPECT_TRUE(checkedMarks);
    // Stuck in frame 1; the hover timer reaches 2000 after 125 more frames.
    EXPECT_EQ(pressedAt, 126);
    // The selected phase of 1000 ms lasts 63 frames, and the manager updated every one of them.
    EXPECT_EQ(releasedAt, 126 + 63);
    EXPECT_EQ(probe->mUpdates, frame);
    EXPECT_FLOAT_EQ(pointer->mLeft, 34); // moved onto the stick point
}

TEST_F(StickyPointerTest, TheStickAndReleaseRectanglesDecideWhenThePointerSticksAndLetsGo) {
    // Declared before the button, so it is destroyed after it and the button's raw mStickyPointer
    // stays valid for the button's whole life.
    std::unique_ptr<StickyPointer> pointer(NewPointer());
    std::unique_ptr<GUIStickyButton> button(NewButton());
    button->mStickyPointer = pointer.get();
    // Both rectangles share the button's centre (50, 25). Sticking uses 130 x 65, so x runs from
    // -15 to 115; releasing uses 160 x 80, so x runs from -30 to 130 and y ends at 65.
    EXPECT_FLOAT_EQ(button->mStickMin.x, -15);
    EXPECT_FLOAT_EQ(button->mStickMin.y, -7.5f);
    EXPECT_FLOAT_EQ(button->mStickMax.x, 115);
    EXPECT_FLOAT_EQ(button->mStickMax.y, 57.5f);
    EXPECT_FLOAT_EQ(button->mReleaseMin.x, -30);
    EXPECT_FLOAT_EQ(button->mReleaseMax.y, 65);

    // The steps build on each other, since the pointer stays stuck or free from one to the next.
    // The gap between the two rectangles keeps a pointer near the edge from sticking and letting
    // go in turns.
    struct Step {
        float x, y;
        bool buttonActive;
        uint32_t stuck; // after the button's update
    } steps[] = {
        {115, 25, true, 0},     // on the stick edge: not inside
        {114.5f, 25, false, 0}, // inside, but the button is inactive
        {114.5f, 25, true, 1},  // inside: sticks
        {130, 65, true, 1},     // on the release edge: still stuck
        {131, 25, false, 1},    // outside, but an inactive button lets nothing go
        {131, 25, true, 0},     // outside the release rectangle: let go
    };
    for (const Step& s : steps) {
        PlaceHotSpot(pointer.get(), s.x, s.y);
        button->SetActive(s.buttonActive ? 1 : 0);
        EXPECT_EQ(button->Update(), 1);
        EXPECT_EQ(pointer->mStuck, s.stuck) << s.x << "," << s.y;
    }

    std::unique_ptr<GUIStickyButton> other(NewButton(300));
    // A pointer belongs to one button at a time: while it is held, a second button can neither
    // take it over nor release it.
    EXPECT_EQ(pointer->StickTo(button.get()), 1);
    EXPECT_EQ(pointer->StickTo(other.get()), 0);
    EXPECT_EQ(pointer->mStuckButton, button.get());
    EXPECT_EQ(pointer->ReleaseFrom(other.get()), 0);
    EXPECT_EQ(pointer->mStuck, 1u);
    EXPECT_EQ(pointer->ReleaseFrom(button.get()), 1);
    EXPECT_EQ(pointer->mReturnTimer, 16);
}

TEST_F(StickyPointerTest, ThePointerFollowsTheMouseOrAStickAndHandsItsHotSpotOn) {
    std::unique_ptr<StickyPointer> pointer(NewPointer(3, 4));
    PlaceHotSpot(pointer.get(), 100, 100);

    SGUIEvent stick{};
    stick.mLeftStickX = 0.5f;
    // HandleInput only records the stick's movement in mMoveX; Update applies it and clears it.
    // The event already receives the expected position, 100 + 7.5 cut to 107, while the pointer
    // itself later moves by the full 7.5.
    EXPECT_EQ(pointer->HandleInput(&stick), 3);
    EXPECT_FLOAT_EQ(pointer->mMoveX, 7.5f);
    EXPECT_FLOAT_EQ(stick.mPointerPos[0].x, 107); // the movement truncated to 7
    EXPECT_FLOAT_EQ(stick.mPointerPos[0].y, 100);
    pointer->Update();
    CVector2 hot{};
    pointer->GetPosition(&hot);
    EXPECT_FLOAT_EQ(hot.x, 107.5f);
    EXPECT_FLOAT_EQ(pointer->mMoveX, 0);

    SGUIEvent both{};
    both.mLeftStickX = 1.0f;
    // A mouse position takes precedence over the stick and moves the pointer at once, without
    // waiting for Update.
    both.mPointerPos[0] = {300, 200};
    pointer->HandleInput(&both);
    EXPECT_FLOAT_EQ(pointer->mMoveX, 0);
    pointer->GetPosition(&hot);
    EXPECT_FLOAT_EQ(hot.x, 300);
    EXPECT_FLOAT_EQ(hot.y, 200);

    pointer->SetActive(0);
    SGUIEvent idle{};
    idle.mLeftStickX = 1.0f;
    // An inactive pointer gives the same answer but leaves the event's position untouched.
    EXPECT_EQ(pointer->HandleInput(&idle), 3);
    EXPECT_FLOAT_EQ(idle.mPointerPos[0].x, 0);
}

TEST_F(StickyPointerTest, TheHotSpotAlignmentFollowsResizingAndIsDumped) {
    ASSERT_EQ(GUIEnums_Open(), 1);
    std::unique_ptr<StickyPointer> pointer(NewPointer(0, 0));
    EXPECT_EQ(pointer->GetHotspotAlign(), 1);
    int answer = 0;
    std::string text = Dump([&](FILE* f) { return pointer->WriteXML(f, 0); }, &answer);
    EXPECT_EQ(answer, 1);
    EXPECT_NE(text.find("\t<mPointerRSID>POINTER_PACKAGE</mPointerRSID>"), std::string::npos) << text;
    EXPECT_NE(text.find("\t<mHotspotAlign>UPPER_LEFT</mHotspotAlign>"), std::string::npos);
    EXPECT_NE(text.find("\t<mSelectTime>2000</mSelectTime>\n</StickyPointer>"), std::string::npos);

    // (3, 4) matches no named alignment, so the dump now holds the two coordinates in place of
    // mHotspotAlign.
    pointer->mHotSpotX = 3;
    pointer->mHotSpotY = 4;
    text = Dump([&](FILE* f) { return pointer->WriteXML(f, 0); }, &answer);
    EXPECT_NE(text.find("\t<mHotSpotX>3</mHotSpotX>\n\t<mHotSpotY>4</mHotSpotY>"), std::string::npos) << text;
    // At an indentation of 21 nothing is written at all.
    EXPECT_EQ(Dump([&](FILE* f) { return pointer->WriteXML(f, 21); }, &answer), "");

    // 6 is not accepted as an alignment and leaves the hot spot alone, whereas 4, the lower right
    // corner, moves it to the full width of 32.
    pointer->SetHotspotAlign(6);
    EXPECT_FLOAT_EQ(pointer->mHotSpotX, 3);
    pointer->SetHotspotAlign(4);
    EXPECT_FLOAT_EQ(pointer->mHotSpotX, 32);
    pointer->SetWidth(64);
    EXPECT_FLOAT_EQ(pointer->mHotSpotX, 64); // an aligned hot spot follows the size
    EXPECT_FLOAT_EQ(pointer->mPointerImage.mQuad.dstW, 64);
    GUIEnums_Close();
}

TEST_F(StickyPointerTest, AStickyButtonHotSpotCarriesItsRectanglesThroughResizing) {
    std::unique_ptr<GUIStickyButton> button(NewButton());
    EXPECT_EQ(button->mHighlightKind, GUIButtonBase::kStickyKind);
    EXPECT_EQ(button->GetHotspotAlign(), 5); // no hot spot: the centre
    button->SetHotspotAlign(4, 1.3f, 1.6f);
    CVector2 hot{};
    button->GetHotspot(&hot);
    EXPECT_FLOAT_EQ(hot.x, 100);
    EXPECT_FLOAT_EQ(hot.y, 50);
    // The rectangles now centre on the corner (100, 50): 100 - 65 = 35 and 50 + 32.5 = 82.5.
    EXPECT_FLOAT_EQ(button->mStickMin.x, 35);
    EXPECT_FLOAT_EQ(button->mStickMax.y, 82.5f);

    button->SetWidth(200);
    EXPECT_EQ(button->mHotspotX, 200);
    // Resizing keeps the margins instead of applying the factor again. The stick rectangle reached
    // 15 beyond half the width, and still does: 200 - (100 + 15) = 85, where 1.3 times the new
    // width would give 70.
    EXPECT_FLOAT_EQ(button->mStickMin.x, 85);
    EXPECT_FLOAT_EQ(button->mStickMax.x, 315);
    EXPECT_FLOAT_EQ(button->mStickMin.y, 17.5f);

    button->SetX(10); // a move carries both rectangles along
    EXPECT_FLOAT_EQ(button->mStickMin.x, 95);
    EXPECT_FLOAT_EQ(button->mReleaseMax.x, 340);

    std::unique_ptr<GUIStickyButton> clone(static_cast<GUIStickyButton*>(button->Clone()));
    EXPECT_FLOAT_EQ(clone->mStickMin.x, 95);
    EXPECT_EQ(clone->mHotspotX, 200);
    EXPECT_EQ(clone->mHighlightKind, GUIButtonBase::kStickyKind);

    int answer = 0;
    std::unique_ptr<GUIStickyButton> plain(NewButton());
    const std::string text = Dump([&](FILE* f) { return plain->WriteXML(f, 0); }, &answer);
    EXPECT_EQ(answer, 1);
    EXPECT_NE(text.find("<mStickAreaPercentage>1.30</mStickAreaPercentage>"), std::string::npos) << text;
    EXPECT_NE(text.find("<mReleaseAreaPercentage>1.60</mReleaseAreaPercentage>"), std::string::npos);
    EXPECT_EQ(text.find("<mLabel>"), std::string::npos);
    EXPECT_EQ(text.find("<mFont>"), std::string::npos);
}

TEST_F(StickyPointerTest, AStickyButtonElementWithoutItsBitmapIsRefused) {
    mDir.Write("buttons.xml", "<TestUI>"
                              "<GUIStickyButton><mRSID>12345</mRSID></GUIStickyButton>"
                              "<GUIStickyButton><mRSID>BIG_BITMAP</mRSID><mX>100</mX><mAlignX>LEFT</mAlignX>"
                              "<mHotspotAlign>LOWER_RIGHT</mHotspotAlign></GUIStickyButton>"
                              "</TestUI>");
    // The tables need to be open only while the specification is built, since names such as
    // BIG_BITMAP and LOWER_RIGHT are resolved then.
    ASSERT_EQ(GUIEnums_Open(), 1);
    TestUISpecification spec("buttons.xml", 0);
    GUIEnums_Close();
    ASSERT_EQ(spec.mCreatedControls.size(), 2u);
    // The refused element keeps its place as a null entry, so later controls keep their index.
    EXPECT_EQ(spec.mCreatedControls[0], nullptr);
    auto* built = GUI_AsStickyButton(spec.mCreatedControls[1]);
    ASSERT_NE(built, nullptr);
    EXPECT_FLOAT_EQ(built->mLeft, 100); // the anchor shift comes from the 64 x 32 bitmap
    EXPECT_FLOAT_EQ(built->mRight, 164);
    EXPECT_EQ(built->GetHotspotAlign(), 4);
}

// ---------------------------------------------------------------------------------------------
// Sticky interface
// ---------------------------------------------------------------------------------------------

TEST_F(StickyPointerTest, AStickyInterfaceFromAFileLinksEveryButtonAndDrawsThePointerLast) {
    mDir.Write("sticky.xml",
               "<GUIStickyInterface>"
               "<GUIStickyButton><mWidth>100</mWidth><mHeight>50</mHeight><mX>100</mX><mY>60</mY>"
               "</GUIStickyButton>"
               "<GUIStickyButton><mWidth>100</mWidth><mHeight>50</mHeight><mX>400</mX><mY>300</mY>"
               "</GUIStickyButton>"
               "<StickyPointer><mPointerRSID>POINTER_PACKAGE</mPointerRSID><mWidth>32</mWidth>"
               "<mHeight>32</mHeight></StickyPointer>"
               "<GUIGraphic><mRSID>BIG_BITMAP</mRSID></GUIGraphic>"
               "</GUIStickyInterface>");
    auto ui = std::make_unique<GUIStickyInterface>(0, 0, 0, 0, 0);
    ASSERT_EQ(ui->BuildFromSpecification("sticky.xml", 0), 1);
    EXPECT_EQ(ui->mType, kGUIStickyInterface);
    ASSERT_EQ(ui->GetChildCount(), 4);
    // The pointer stands third in the file but becomes child 0, ahead of the buttons, and is still
    // drawn last.
    StickyPointer* pointer = GUI_AsStickyPointer(ui->GetChild(0));
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(GUI_AsStickyButton(ui->GetChild(1))->mStickyPointer, pointer);
    EXPECT_EQ(GUI_AsStickyButton(ui->GetChild(2))->mStickyPointer, pointer);
    // Without size and background the interface reaches the farthest hot spots.
    EXPECT_FLOAT_EQ(ui->mRight, 400);
    EXPECT_FLOAT_EQ(ui->mBottom, 300);

    gRec.quads.clear();
    EXPECT_EQ(ui->Render(), 1);
    // One quad comes from the graphic and one from the pointer; the buttons have no bitmap and
    // draw nothing. The graphic is 64 wide, so a width of 32 identifies the pointer.
    ASSERT_EQ(gRec.quads.size(), 2u);
    EXPECT_FLOAT_EQ(gRec.quads.back().quad.dstW, 32); // the pointer comes last

    // A pointer added later is linked to the buttons already there, and a clone links its own.
    auto* later = NewPointer();
    ui->AddChild(later);
    EXPECT_EQ(GUI_AsStickyButton(ui->GetChild(1))->mStickyPointer, later);
    std::unique_ptr<GUIStickyInterface> clone(static_cast<GUIStickyInterface*>(ui->Clone()));
    // The clone reports the plain interface type, not the sticky one, yet its buttons are linked
    // to its own copy of the pointer added last.
    EXPECT_EQ(clone->mType, kGUIUserInterface);
    EXPECT_EQ(GUI_AsStickyButton(clone->GetChild(2))->mStickyPointer,
              GUI_AsStickyPointer(clone->GetChild(4)));
    // Deleting the original first makes the update below a real test: a link copied unchanged
    // would now dangle.
    ui.reset();
    EXPECT_EQ(clone->Update(), 1); // the clone's buttons never reach the deleted pointers
}

TEST_F(StickyPointerTest, AStickyInterfaceTakesItsSizeFromItsBackgroundAndItsButtons) {
    GUIStickyInterface::ButtonList buttons;
    buttons.push_back(new GUIStickyButton(950, 60, 10, 10, 0, 1.3f, 1.6f, 0, nullptr));
    GUIStickyInterface ui(100, 50, buttons, nullptr, kBig);
    EXPECT_EQ(ui.mOwnsBackground, 1u);
    // The background covers (100, 50) to (164, 82). The button's centre at x = 950 lies farther
    // right, but its y = 60 lies above 82, so each side comes from a different control.
    EXPECT_FLOAT_EQ(ui.mRight, 950);
    EXPECT_FLOAT_EQ(ui.mBottom, 82);

    // Starting at -1 shows that the 0 expected below came from WriteXML.
    int answer = -1;
    const std::string text = Dump([&](FILE* f) { return ui.WriteXML(f, 0); }, &answer);
    EXPECT_EQ(answer, 0); // the background has no name while no table is open
    // Searching backwards from position 0 matches only at the very start of the text. The opening
    // part has been written by then, but the failure stops the dump before the closing tag.
    EXPECT_EQ(text.rfind("\n<GUIStickyInterface>\n\t<mX>", 0), 0u) << text;
    EXPECT_EQ(text.find("</GUIStickyInterface>"), std::string::npos);
}

} // namespace sticky_pointer_test
