/*
 * Edits a light set by copying it out of the lighting store, changing the copy and writing the
 * whole record back. The constructor builds lines whose closures read the global set index, light
 * number and camera link each time, so the same lines serve whichever light is chosen. Display
 * code reads through ReadSet and changes to a set go through EditSet, with Colour and Vector
 * picking the row of the current light. Choosing another set or light drops the camera link,
 * because the link belongs to the light it was made for.
 */
#include "testmode/LightsMenu.h"

#include "objects/CPBBall.h"
#include "platform/ControllerState.h"
#include "platform/ILighting.h"
#include "scene/CCameraController.h"
#include "scene/RenderServices.h"
#include "scene/SceneCamera.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "testmode/TestCamera.h"
#include "testmode/TestLines.h"

#include <cmath>
#include <cstdio>

int32_t gLightSetIndex = 0;
int32_t gLightNumber = 0;
int32_t gLightCameraLink = 0;
CVector3 gSavedViewPosition = {0.0f, 0.0f, 0.0f};
int32_t gSavedViewValid = 0;

namespace lights_menu {

constexpr float kRadians = 0.017453292f, kDegrees = 57.29578f;
constexpr int kSpecular = 3, kAmbient = 4;

ILighting* Lighting() {
    return Scene_Services().lighting;
}

int SetCount() {
    ILighting* lighting = Lighting();
    return lighting ? lighting->GetLightSetCount() : 0;
}

// The edited set's index checked against the store (it may hold fewer sets than when the index
// was chosen); -1 while the store holds none.
int CheckedIndex() {
    // With three sets an index of 7 gives 2 and an index of -1 gives 0. The global itself is left
    // alone here; EditSet stores the corrected index when it writes.
    const int count = SetCount();
    if (count <= 0) return -1;
    return gLightSetIndex < 0 ? 0 : gLightSetIndex >= count ? count - 1 : gLightSetIndex;
}

// A copy of the edited set; false (and a zeroed copy) when there is none.
bool ReadSet(LightSet* out) {
    *out = LightSet{};
    const int index = CheckedIndex();
    // An index of 0 or more means SetCount found a store with sets in it, so Lighting() is not
    // tested for null again.
    const LightSet* set = index >= 0 ? Lighting()->GetLightSet(index) : nullptr;
    if (set) *out = *set;
    return set != nullptr;
}

// Reads the edited set afresh, changes it and writes the whole record back.
template <class Change> bool EditSet(Change change) {
    LightSet set;
    // Without a set the change is never called, so the callbacks can count on a real record.
    if (!ReadSet(&set)) return false;
    change(set);
    gLightSetIndex = CheckedIndex();
    Lighting()->SetLightSet(gLightSetIndex, set);
    return true;
}

// The edited light's colour row (its fourth value: alpha, or the specular shininess).
float* Colour(LightSet& set) {
    // The pointer leads into the caller's copy. A value written through it reaches the store only
    // when EditSet hands the copy back. The ambient row is the default, so the result is never
    // null.
    LightBlock& b = set.lights;
    switch (gLightNumber) {
    case 0:
        return b.light1Colour;
    case 1:
        return b.light2Colour;
    case 2:
        return b.light3Colour;
    case kSpecular:
        return b.specular;
    default:
        return b.ambient;
    }
}

// The edited light's direction (lights 1 to 3) or position (specular); null for the ambient light.
float* Vector(LightSet& set) {
    // Like Colour, this points into the caller's copy, but callers must test for null or rule out
    // the ambient light first.
    LightBlock& b = set.lights;
    switch (gLightNumber) {
    case 0:
        return b.light1Position;
    case 1:
        return b.light2Position;
    case 2:
        return b.light3Position;
    case kSpecular:
        return b.specularPosition;
    default:
        return nullptr;
    }
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// ---- Light number ----

int ApplyNumber(TestMenu& menu, int action) {
    if (action == kTestRight || action == kTestLeft) {
        // The number wraps at both ends: right from 4 gives 5 and then 0, left from 0 gives -1 and
        // then 4.
        gLightNumber += action == kTestRight ? 1 : -1;
        if (gLightNumber > kAmbient) gLightNumber = 0;
        if (gLightNumber < 0) gLightNumber = kAmbient;
        gLightCameraLink = 0;
        menu.mRefresh = 1;
    } else if (action == kTestAccept && gLightNumber < kAmbient) {
        EditSet([](LightSet& set) {
            // Accept flips the fourth value between off and on: 0 becomes 1 and anything else
            // becomes 0. The old value is not kept, so an alpha of 0.4 switched off and on again
            // comes back as 1.
            float* c = Colour(set);
            c[3] = c[3] == 0.0f ? 1.0f : 0.0f;
        });
        menu.mRefresh = 1;
    }
    return 1;
}

void ShowNumber(GUITestModeItem& line) {
    if (gLightNumber == kAmbient) return line.Printf("AMBIENT LIGHT");
    if (gLightNumber == kSpecular) return line.Printf("SPECULAR LIGHT");
    // Only lights 0 to 2 get this far. Without a set the zeroed copy makes the line read OFF.
    LightSet set;
    ReadSet(&set);
    line.Printf("LIGHT %d: %s", gLightNumber + 1, Colour(set)[3] != 0.0f ? "ON" : "OFF");
}

// ---- The camera and the light ----

void CameraTakesLight() {
    LightSet set;
    if (!ReadSet(&set)) return;
    const float* v = Vector(set);
    if (!v) return;
    // The specular light has a position, so the camera moves there and keeps its angles; the other
    // lights have a direction, so the camera turns and keeps its place.
    if (gLightNumber == kSpecular) {
        gViewCamera.x = v[0];
        gViewCamera.y = v[1];
        gViewCamera.z = v[2];
        return;
    }
    // The inverse of the formulas in LightTakesCamera. A direction of (0, -1, 0) gives an angleX
    // of 90 and a heading of 0. The clamp is needed because acos of a value even slightly outside
    // -1 to 1 is not a number.
    gViewCamera.angleX = std::acos(Clamp(-v[2], -1.0f, 1.0f)) * kDegrees;
    gViewCamera.angleZ = TestCamera_WrapAngle(std::atan2(-v[0], -v[1]) * kDegrees);
}

void LightTakesCamera() {
    EditSet([](LightSet& set) {
        float* v = Vector(set);
        if (!v) return;
        if (gLightNumber == kSpecular) {
            v[0] = gViewCamera.x;
            v[1] = gViewCamera.y;
            v[2] = gViewCamera.z;
            return;
        }
        const float p = gViewCamera.angleX * kRadians, h = gViewCamera.angleZ * kRadians;
        // Turns the two angles into a vector of length 1. With angleX 90 and angleZ 0 it is (0,
        // -1, 0) up to rounding, and with angleX 0 it is (0, 0, -1) for any heading.
        v[0] = -std::sin(h) * std::sin(p);
        v[1] = -std::cos(h) * std::sin(p);
        v[2] = -std::cos(p);
    });
}

int ApplyFromCamera(TestMenu& menu, int action) {
    // The ambient light has neither direction nor position, so there is nothing to link.
    if (gLightNumber >= kAmbient) return 1;
    if (action == kTestRight || action == kTestLeft) {
        // Left and right both flip the link. Switching it on first brings the camera to the light,
        // so a later accept starts from the light's own values and not from wherever the camera
        // was.
        gLightCameraLink = !gLightCameraLink;
        if (gLightCameraLink) CameraTakesLight();
        menu.mRefresh = 1;
    } else if (action == kTestAccept && gLightCameraLink) {
        LightTakesCamera();
        menu.mRefresh = 1;
    }
    return 1;
}

int ApplyView(TestMenu& menu, int action) {
    if (action != kTestAccept) return 1;
    // A reference into the first controller, so the restore below moves that camera directly.
    // Accept saves while the link is off and restores while it is on; linked with nothing saved,
    // it does nothing.
    SCameraParams& camera = GetCameraControllers()[0].mCurrent;
    if (!gLightCameraLink) {
        gSavedViewPosition = CVector3{camera.x, camera.y, camera.z};
        gSavedViewValid = 1;
    } else if (gSavedViewValid) {
        // Only the position comes back, not the angles. The saved position stays valid and can be
        // restored again after another link.
        camera.x = gSavedViewPosition.x;
        camera.y = gSavedViewPosition.y;
        camera.z = gSavedViewPosition.z;
        gLightCameraLink = 0;
        menu.mRefresh = 1;
    }
    return 1;
}

// ---- Values ----

TestFloatLine::Spec ColourLine(const char* format, int component) {
    TestFloatLine::Spec spec{
        format,
        [component] {
            LightSet set;
            ReadSet(&set);
            return Colour(set)[component];
        },
        [component](float v) { EditSet([&](LightSet& set) { Colour(set)[component] = v; }); },
        0.0f,
        0.0f,
        10.0f};
    // The ceiling is looked up at each step, since the light may change while the line exists: 10
    // for the specular light, 3 for the others. A directional light at 3.0 stays there on a step
    // up, although the line's own maximum is 10.
    spec.stepper = [](float v, int direction) {
        return Clamp(v + 0.01f * float(direction), 0.0f, gLightNumber == kSpecular ? 10.0f : 3.0f);
    };
    return spec;
}

int ApplyFourth(int action) {
    if (action == kTestRight || action == kTestLeft)
        EditSet([action](LightSet& set) {
            // Serves alpha and shininess alike, with one range of 0 to 100. For lights 1 to 3, an
            // alpha stepped down to 0 also makes the light number line read OFF.
            float& v = Colour(set)[3];
            v = Clamp(v + (action == kTestRight ? 0.1f : -0.1f), 0.0f, 100.0f);
        });
    return 1;
}

void ShowFourth(GUITestModeItem& line) {
    LightSet set;
    ReadSet(&set);
    line.Printf(gLightNumber == kSpecular ? "LIGHT SHININESS: %.02f" : "LIGHT ALPHA: %.02f",
                double(Colour(set)[3]));
}

// The specular position follows the first pad while a position line is used: the left stick
// across and along the camera's heading, the right stick up and down.
void SpecularFollowsPad() {
    const ControllerState& pad = gControllers[kSlotPad0];
    // Scales the sticks: a deflection of 0.5 moves by 0.05 with 0x0001 held, by 2.5 with 0x0400
    // and by 0.5 with neither. With both held the slow factor wins.
    const float m = (pad.mButtons & 0x0001) ? 0.1f : (pad.mButtons & 0x0400) ? 5.0f : 1.0f;
    const float a = pad.mLeftStick[0] * m, b = pad.mLeftStick[1] * m, c = -pad.mRightStick[1] * m;
    // With the sticks at rest the set is not written back at all.
    if (a == 0.0f && b == 0.0f && c == 0.0f) return;
    const float h = gViewCamera.angleZ * kRadians;
    EditSet([&](LightSet& set) {
        float* v = set.lights.specularPosition;
        // Turns the stick by the camera's heading. For a = 1 and b = 0.5, heading 0 adds 1 to x
        // and takes 0.5 from y, while heading 90 takes 0.5 from x and 1 from y.
        v[0] += std::cos(h) * a - std::sin(h) * b;
        v[1] -= std::sin(h) * a + std::cos(h) * b;
        v[2] += c;
    });
}

int ApplyVector(int component, int action) {
    // This has to come first, because Vector is null for the ambient light and the edit below
    // indexes it without a test.
    if (gLightNumber == kAmbient) return 1;
    if (gLightNumber == kSpecular) {
        // Component and action are ignored here: whichever of the three lines is used, the pad
        // moves all axes together.
        SpecularFollowsPad();
    } else if (action == kTestRight || action == kTestLeft) {
        EditSet([component, action](LightSet& set) {
            float& v = Vector(set)[component];
            // Each component is clamped by itself and the other two stay as they are, so a step
            // changes the vector's length.
            v = Clamp(v + (action == kTestRight ? 0.01f : -0.01f), -1.0f, 1.0f);
        });
    }
    return 1;
}

void ShowVector(int component, GUITestModeItem& line) {
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    LightSet set;
    ReadSet(&set);
    const float* v = Vector(set);
    // The ambient light leaves the line blank.
    if (!v) return line.Printf("%s", "");
    line.Printf("LIGHT %s: %.2f", kAxes[component], double(v[component]));
}

CPBBall* Ball(int slot) {
    if (!gCurrentTable || slot < 0 || slot >= kPBTableBalls || slot >= gCurrentTable->mBallCount)
        return nullptr;
    // Gives null for an empty slot as well as for an object that is not a CPBBall, so callers need
    // just one test.
    return dynamic_cast<CPBBall*>(gCurrentTable->mBalls[slot]);
}

int32_t gSaveResult = -1; // of the last save: -1 none yet, 0 failed, 1 written

} // namespace lights_menu

LightsMenu::LightsMenu() : TestMenu(0.0f) {
    using namespace lights_menu;
    TestChoiceLine::Spec set{"LIGHT SET: %s", [] { return gLightSetIndex; },
                             [this](int v) {
                                 gLightSetIndex = v;
                                 gLightCameraLink = 0;
                                 mRefresh = 1;
                             },
                             SetCount,
                             [](int index) {
                                 // The store is looked up on each call and may be missing, in
                                 // which case the name is empty.
                                 const LightSet* s = Lighting() ? Lighting()->GetLightSet(index) : nullptr;
                                 return s ? s->name : "";
                             }};
    set.text = "LIGHT SET:";
    Add<TestChoiceLine>(set);
    Add<TestCustomLine>(TestCustomLine::Spec{
        "LIGHT NUM:", [this](int action) { return ApplyNumber(*this, action); }, ShowNumber});
    Add<TestCustomLine>(TestCustomLine::Spec{
        "FROM CAMERA:", [this](int action) { return ApplyFromCamera(*this, action); },
        [](GUITestModeItem& line) {
            line.Printf("FROM CAMERA: %s", gLightNumber < kAmbient && gLightCameraLink ? "YES" : "NO");
        }});
    Add<TestCustomLine>(TestCustomLine::Spec{"VIEW:", [this](int action) { return ApplyView(*this, action); },
                                             [](GUITestModeItem& line) {
                                                 line.Printf("%s VIEW", !gLightCameraLink ? "SAVE THIS"
                                                                        : gSavedViewValid ? "RESTORE"
                                                                                          : "NO SAVED");
                                             }});
    Add<TestFloatLine>(ColourLine("LIGHT RED: %.02f", 0));
    Add<TestFloatLine>(ColourLine("LIGHT GREEN: %.02f", 1));
    Add<TestFloatLine>(ColourLine("LIGHT BLUE: %.02f", 2));
    Add<TestCustomLine>(TestCustomLine::Spec{"LIGHT SHININESS:", ApplyFourth, ShowFourth});
    for (int axis = 0; axis < 3; ++axis) {
        static const char* const kTexts[3] = {"LIGHT X:", "LIGHT Y:", "LIGHT Z:"};
        Add<TestCustomLine>(TestCustomLine::Spec{kTexts[axis],
                                                 [axis](int action) { return ApplyVector(axis, action); },
                                                 [axis](GUITestModeItem& line) { ShowVector(axis, line); }});
    }
    // The sets are written beside the old file and renamed over it; a failed save shows here and
    // keeps the old file.
    gSaveResult = -1;
    Add<TestCustomLine>(TestCustomLine::Spec{
        "SAVE LIGHTS",
        [](int action) {
            // A missing lighting store counts as a failed save.
            if (action == kTestAccept)
                gSaveResult = Lighting() ? Lighting()->SaveLightSets("LightSets.txt") : 0;
            return 1;
        },
        [](GUITestModeItem& line) {
            if (gSaveResult < 0) return line.Printf("SAVE LIGHTS");
            line.Printf("%s", gSaveResult ? "SAVE LIGHTS: saved LightSets.txt"
                                          : "SAVE LIGHTS: FAILED, LightSets.txt not written");
        }});
    Add<TestFloatLine>(TestFloatLine::Spec{"BALL REFLECTION: %.02f",
                                           [] {
                                               // The line shows the first ball's value, but a
                                               // change goes to every ball found. Without a first
                                               // ball it reads 0.
                                               CPBBall* ball = Ball(0);
                                               return ball ? ball->GetReflection() : 0.0f;
                                           },
                                           [](float v) {
                                               for (int slot = 0; slot < kPBTableBalls; ++slot)
                                                   if (CPBBall* ball = Ball(slot)) ball->SetReflection(v);
                                           },
                                           0.01f, 0.0f, 1.0f});
    Finish();
}

GUIUserInterface* LightsMenu_Create(int) {
    return new LightsMenu();
}
