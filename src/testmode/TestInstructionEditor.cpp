/*
 * Fills the test menu on the instructions screen with lines whose lambdas edit the current page of
 * InstructionSet. An arrow line reads the pad, changes the arrow actor, copies the actor's value
 * into the page and formats its text from the actor again. Lines that step, copy, add or delete
 * pages raise menu.mRefresh, so the next menu update formats the others anew.
 * TestInstructionEditor_Open has to run first: it loads the table, takes the arrow from it and
 * adds the lines in the order that TestInstructionEditor_Update counts on.
 */
#include "testmode/TestInstructionEditor.h"

#include "menus/MenuScreenRoutines.h"
#include "menus/screens/InstructionScreens.h"
#include "platform/ControllerState.h"
#include "scene/CStaticActor.h"
#include "scene/SceneCamera.h"
#include "testmode/TestLines.h"
#include "testmode/TestModeState.h"

#include <cmath>

CStaticActor* gOverlayArrowActor = nullptr;
// Left on the position line puts the arrow's place here before it zeroes the arrow, and right
// brings it back; before the first left, right moves the arrow to the origin.
CVector3 gSavedArrowPosition = {0.0f, 0.0f, 0.0f};
CVector3 gSavedArrowRotation = {0.0f, 0.0f, 0.0f};
int32_t gCopyArrowToNext = 1;
int32_t gAddInstructionNewChapter = 0;
int32_t gCopyInstructionNewChapter = 0;

namespace test_instruction_editor {

constexpr float kRadians = 0.017453292f;

// The page needs no upper check, since a signed 8-bit index ends at 127 and a chapter has 128
// pages. Callers take null as nothing to store or show.
InstructionPage* CurrentPage() {
    InstructionTable& s = InstructionSet;
    // A page index (8 bits, signed) that is not negative names a page.
    static_assert(kInstructionPages == 128);
    if (s.currentChapter < 0 || s.currentChapter >= kInstructionChapters || s.currentPage < 0) return nullptr;
    return &s.chapters[s.currentChapter].pages[s.currentPage];
}

// The step factor of the arrow lines: 5 with the first pad's left trigger, 0.3 with its right
// trigger (which wins), else 1.
float StepFactor() {
    const uint32_t held = gControllers[kSlotPad0].mButtons;
    if (held & 0x0080) return 0.3f;
    if (held & 0x0040) return 5.0f;
    return 1.0f;
}

void Store(float* to, const CVector3& v) {
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.z;
}

// The three arrow lines: the value now, the value after the action, and where it goes.
enum ArrowPart { kPosition, kRotation, kScale };

// v starts as the actor's present value, so show leaves the arrow where it is but still stores
// that value in the current page. The actor must therefore already match the page when the lines
// are formatted after a page change. Without an arrow it answers 0, and TestCustomLine keeps the
// old text.
int ApplyArrow(ArrowPart part, int action) {
    CStaticActor* arrow = gOverlayArrowActor;
    if (!arrow) return 0;
    const ControllerState& pad = gControllers[kSlotPad0];
    const float sx = pad.mLeftStick[0], sy = pad.mLeftStick[1], rx = pad.mRightStick[0],
                ry = pad.mRightStick[1];
    const float f = StepFactor();
    InstructionPage* page = CurrentPage();
    if (part == kPosition) {
        const CVector3 p = arrow->GetPosition();
        CVector3 v = p;
        if (action == kTestRight) {
            v = gSavedArrowPosition;
        } else if (action == kTestLeft) {
            gSavedArrowPosition = p;
            v = CVector3{0.0f, 0.0f, 0.0f};
        } else if (action == kTestAccept) {
            // Turns the left stick by the camera's heading, so the arrow moves along the view's
            // axes. At heading 0 a full sx of 1 with factor 1 adds 1 to x; at 90 degrees c is
            // about 0 and s is 1, so the same push adds 1 to y. The right stick moves z without
            // turning.
            const float heading = gViewCamera.angleZ * kRadians, c = std::cos(heading), s = std::sin(heading);
            const float a = sx * f, b = -sy * f;
            v = CVector3{p.x + c * a - s * b, p.y + s * a + c * b, p.z - ry * f};
        }
        arrow->SetPosition(v);
        if (page) Store(page->arrowPosition, v);
    } else if (part == kRotation) {
        const CVector3 r = *arrow->CSim3DObject::GetRotation();
        CVector3 v = r;
        if (action == kTestRight) {
            v = gSavedArrowRotation;
        } else if (action == kTestLeft) {
            gSavedArrowRotation = r;
            v = CVector3{0.0f, 0.0f, 0.0f};
        } else if (action == kTestAccept) {
            // Unlike the position, the rotation takes the sticks without the heading; a full stick
            // with the left trigger held adds 5 in one call.
            v = CVector3{r.x + sy * f, r.y + rx * f, r.z + sx * f};
        }
        arrow->SetRotation(v);
        if (page) Store(page->arrowRotation, v);
    } else {
        CVector3 v = *arrow->GetScale();
        // Here the adjust buttons step all three axes alike and save or restore nothing: with the
        // right trigger held, right takes a scale of 1 to 1.3.
        if (action == kTestRight) v = CVector3{v.x + f, v.y + f, v.z + f};
        if (action == kTestLeft) v = CVector3{v.x - f, v.y - f, v.z - f};
        if (action == kTestAccept) v = CVector3{v.x + sx * f, v.y - sy * f, v.z - ry * f};
        if (page) Store(page->arrowScale, v);
        arrow->SetScale(v);
    }
    return 1;
}

void ShowArrow(ArrowPart part, GUITestModeItem& line) {
    const CStaticActor* arrow = gOverlayArrowActor;
    if (!arrow) return;
    // Indexed by ArrowPart, so the order has to follow the enum.
    static const char* const kFormats[] = {"Arrow Position: x = %0.2f, y = %0.2f, z = %0.2f",
                                           "Arrow Rotation: x = %0.2f, y = %0.2f, z = %0.2f",
                                           "Arrow Scale: x = %0.2f, y = %0.2f, z = %0.2f"};
    const CVector3 v = part == kPosition   ? arrow->GetPosition()
                       : part == kRotation ? *arrow->CSim3DObject::GetRotation()
                                           : *arrow->GetScale();
    line.Printf(kFormats[part], double(v.x), double(v.y), double(v.z));
}

TestCustomLine::Spec ArrowLine(const char* text, ArrowPart part) {
    return {text, [part](int action) { return ApplyArrow(part, action); },
            [part](GUITestModeItem& line) { ShowArrow(part, line); }};
}

// The instructions screen shows the current page again.
void ShowPage() {
    gInstructionScreen.refresh = 1;
    InstructionMenu_Update();
}

// Switched by either adjust button; accept adds a page (a copy of the current one or a new one).
TestCustomLine::Spec AddLine(const char* text, const char* format, int32_t* newChapter, int copyCurrent) {
    // The lambdas keep newChapter and format as bare pointers, so both must outlive the menu; the
    // callers pass a global and a string literal.
    return {
        text,
        [newChapter, copyCurrent](int action) {
            if (action == kTestRight || action == kTestLeft) *newChapter = !*newChapter;
            if (action == kTestAccept) {
                // The flag is read before it falls back to 0, so the next accept passes 0 again
                // unless the line is switched once more.
                InstructionEditor_AddInstruction(copyCurrent, *newChapter);
                *newChapter = 0;
            }
            return 1;
        },
        [format, newChapter](GUITestModeItem& line) { line.Printf(format, *newChapter ? "TRUE" : "FALSE"); }};
}

int32_t gSaveResult = -1; // of the last "Save Instructions": -1 none yet, 0 failed, 1 written

} // namespace test_instruction_editor

void TestInstructionEditor_Open(TestMenu& menu) {
    using namespace test_instruction_editor;
    // The load comes before the arrow is read from the table, and both before the lines, because
    // Add formats each line at once and the arrow lines then need the actor.
    InstructionEditor_LoadFromDataFolder();
    gOverlayArrowActor = InstructionSet.arrow;
    gSaveResult = -1;

    menu.Add<TestActionLine>(TestActionLine::Spec{"MOVE CAMERA", nullptr});
    menu.Add<TestCustomLine>(ArrowLine("Position Arrow", kPosition));
    menu.Add<TestCustomLine>(ArrowLine("Rotate Arrow", kRotation));
    menu.Add<TestCustomLine>(ArrowLine("Scale Arrow", kScale));
    menu.Add<TestCustomLine>(TestCustomLine::Spec{
        "Copy To Next Instruction",
        [&menu](int action) {
            if (action == kTestRight || action == kTestLeft) gCopyArrowToNext = !gCopyArrowToNext;
            if (action == kTestAccept &&
                (gCopyArrowToNext ? InstructionEditor_CopyToNext() : InstructionEditor_CopyToPrevious()))
                menu.mRefresh = 1;
            return 1;
        },
        [](GUITestModeItem& line) {
            line.Printf("%s",
                        gCopyArrowToNext ? "Copy Arrow and Cam to Next" : "Copy Arrow and Cam to Previous");
        }});
    menu.Add<TestCustomLine>(TestCustomLine::Spec{
        "Chapter",
        [&menu](int action) {
            if ((action == kTestRight && InstructionEditor_NextChapter()) ||
                (action == kTestLeft && InstructionEditor_PreviousChapter()))
                menu.mRefresh = 1;
            return 1;
        },
        [](GUITestModeItem& line) {
            const InstructionTable& s = InstructionSet;
            // Returning without Printf keeps the last text. The number shown counts from 1, so
            // chapter index 0 reads as 1.
            if (s.currentChapter < 0 || s.currentChapter >= kInstructionChapters) return;
            line.Printf("Chapter: %d: %s", s.currentChapter + 1, s.chapters[s.currentChapter].title);
        }});
    menu.Add<TestCustomLine>(TestCustomLine::Spec{
        "Instruction Num",
        [&menu](int action) {
            InstructionTable& s = InstructionSet;
            if (action == kTestRight && InstructionEditor_NextPage()) menu.mRefresh = 1;
            // Left steps the index here, stopping at page 0, so it has to call ShowPage itself.
            if (action == kTestLeft && s.currentPage > 0) {
                --s.currentPage;
                ShowPage();
                menu.mRefresh = 1;
            }
            return 1;
        },
        [](GUITestModeItem& line) {
            const InstructionPage* page = CurrentPage();
            if (!page) return;
            line.Printf("Instruction: %d: %.31s", InstructionSet.currentPage + 1, page->text);
        }});
    // Wraps a spec's apply so that accept also refreshes the menu. The old function is copied out
    // first, since assigning spec.apply replaces it.
    auto refreshAfter = [&menu](TestCustomLine::Spec spec) {
        auto apply = spec.apply;
        spec.apply = [apply, &menu](int action) {
            const int answer = apply(action);
            if (action == kTestAccept) menu.mRefresh = 1;
            return answer;
        };
        return spec;
    };
    menu.Add<TestCustomLine>(refreshAfter(
        AddLine("Add Instruction", "Add Instruction: Next Chapter = %s", &gAddInstructionNewChapter, 0)));
    menu.Add<TestCustomLine>(refreshAfter(AddLine(
        "Copy Current Instruction", "Copy Instruction: Next Chapter = %s", &gCopyInstructionNewChapter, 1)));
    menu.Add<TestActionLine>(TestActionLine::Spec{"Delete Current Instruction",
                                                  [] {
                                                      InstructionEditor_DeletePage();
                                                      return 1;
                                                  },
                                                  nullptr, true});
    menu.Add<TestActionLine>(TestActionLine::Spec{"Save Camera", [] {
                                                      InstructionEditor_StoreCamera();
                                                      return 1;
                                                  }});
    // A failed write shows on the line; the old file stays as it was.
    menu.Add<TestCustomLine>(TestCustomLine::Spec{
        "Save Instructions",
        [](int action) {
            if (action == kTestAccept) gSaveResult = InstructionFile_Write();
            return 1;
        },
        [](GUITestModeItem& line) {
            if (gSaveResult < 0) return line.Printf("Save Instructions");
            line.Printf("%s", gSaveResult ? "Save Instructions: saved InstructionsENG.csv"
                                          : "Save Instructions: FAILED, InstructionsENG.csv not written");
        }});
}

// Finds the selected line's index among the children; no match leaves -1 and the camera flying.
// The arrow lines read the sticks themselves, so a line added above them in
// TestInstructionEditor_Open means changing this range. With "Scale Arrow" (3) selected the flag
// is 0, with "Copy To Next Instruction" (4) it is 1.
void TestInstructionEditor_Update(TestMenu& menu) {
    int selected = -1;
    for (int i = 0; i < menu.GetChildCount(); ++i)
        if (menu.GetChild(i) == menu.mSelected) selected = i;
    gTestCameraFlyEnabled = selected >= 1 && selected <= 3 ? 0 : 1;
}
