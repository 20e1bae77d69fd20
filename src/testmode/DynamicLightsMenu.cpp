#include "testmode/DynamicLightsMenu.h"

#include "objects/PBLightingData.h"
#include "table/CPBTable.h"
#include "table/CPBTableLighting.h"
#include "table/TableGlobals.h"
#include "testmode/TestLines.h"

#include <algorithm>

namespace dynamic_lights_menu {

// The marker drawn at the selected light: the body of the editors' marker model.
constexpr int32_t kMarkerModel = 0xCA0000;
const char* const kModes[3] = {"OFF", "STD", "XRAY"};

int LightCount() {
    return gCurrentTable ? std::clamp(gCurrentTable->mLighting.recordCount, 0, kPBLightRecords) : 0;
}

// The selected light; null without a table or lights. A selection beyond the rows (another table
// since it was made) is pulled back inside.
PBLightRecord* Selected() {
    const int count = LightCount();
    if (count == 0) return nullptr;
    gLightDebugIndex = std::clamp(gLightDebugIndex, 0, count - 1);
    return &gCurrentTable->mLighting.records[gLightDebugIndex];
}

// The colour the renderer takes: colour x intensity x limit.
void Recompute(PBLightRecord& r) {
    const float k = r.baseIntensity * r.scale;
    r.scaledColour[0] = r.colour.x * k;
    r.scaledColour[1] = r.colour.y * k;
    r.scaledColour[2] = r.colour.z * k;
    r.scaledColour[3] = 1.0f;
}

// A value of the selected light (0 without one, and a change then goes nowhere), clamped to
// [0, max]; a change recomputes the colour the renderer takes.
using Field = float& (*)(PBLightRecord&);
TestFloatLine::Spec Value(const char* format, Field field, float max) {
    return {format,
            [field] {
                PBLightRecord* r = Selected();
                return r ? field(*r) : 0.0f;
            },
            [field](float v) {
                if (PBLightRecord* r = Selected()) {
                    field(*r) = v;
                    Recompute(*r);
                }
            },
            0.01f,
            0.0f,
            max};
}

TestCustomLine::Spec Position(const char* text, float CVector3::*axis) {
    return {text, [](int) { return 1; },
            [text, axis](GUITestModeItem& line) {
                const PBLightRecord* r = Selected();
                line.Printf("%s %.2f", text, r ? double(r->position.*axis) : 0.0);
            }};
}

// A file of the lighting rows, written only with a table loaded.
TestFileLine::Spec File(const char* label, const char* path, std::string (*text)(const CPBTableLighting*)) {
    return {label, [path] { return path; },
            [text](std::string& bytes) {
                if (!gCurrentTable) return false;
                bytes = text(&gCurrentTable->mLighting);
                return true;
            }};
}

} // namespace dynamic_lights_menu

float DynamicLights_LimitStep(float limit) {
    if (limit < 0.00002f) return 0.0000001f;
    if (limit < 0.0002f) return 0.000001f;
    if (limit < 0.002f) return 0.00001f;
    if (limit < 0.02f) return 0.0001f;
    return 0.01f;
}

DynamicLightsMenu::DynamicLightsMenu() {
    using namespace dynamic_lights_menu;
    gLightMarkerModelRsid = kMarkerModel;
    Add<TestCustomLine>(TestCustomLine::Spec{"LIGHT MODE:",
                                             [](int action) {
                                                 if (action == kTestRight || action == kTestAccept)
                                                     gLightDebugDepthMode = (gLightDebugDepthMode + 1) % 3;
                                                 if (action == kTestLeft)
                                                     gLightDebugDepthMode = (gLightDebugDepthMode + 2) % 3;
                                                 return 1;
                                             },
                                             [](GUITestModeItem& line) {
                                                 line.Printf("LIGHT DRAW MODE: %s",
                                                             kModes[std::clamp(gLightDebugDepthMode, 0, 2)]);
                                             }});
    Add<TestCustomLine>(TestCustomLine::Spec{
        "LIGHT NUM:",
        [this](int action) {
            const int count = LightCount();
            if (count > 0 && (action == kTestRight || action == kTestLeft)) {
                Selected();
                gLightDebugIndex = (gLightDebugIndex + (action == kTestRight ? 1 : count - 1)) % count;
            }
            if (action != kTestShow) mRefresh = 1; // every line follows the selected light
            return 1;
        },
        [](GUITestModeItem& line) {
            const PBLightRecord* r = Selected();
            if (!r) return line.Printf("LIGHT: none");
            line.Printf("LIGHT %d \"%s\"", gLightDebugIndex, PBLighting_Name(*r).c_str());
        }});
    Add<TestFloatLine>(Value(
        "LIGHT RED: %.02f", [](PBLightRecord& r) -> float& { return r.colour.x; }, 100.0f));
    Add<TestFloatLine>(Value(
        "LIGHT GREEN: %.02f", [](PBLightRecord& r) -> float& { return r.colour.y; }, 100.0f));
    Add<TestFloatLine>(Value(
        "LIGHT BLUE: %.02f", [](PBLightRecord& r) -> float& { return r.colour.z; }, 100.0f));
    // The row's intensity; the frame's intensity follows it times the level of the light's source.
    Add<TestFloatLine>(Value(
        "LIGHT INTENSITY: %.02f", [](PBLightRecord& r) -> float& { return r.baseIntensity; }, 100.0f));
    Add<TestCustomLine>(Position("LIGHT X:", &CVector3::x));
    Add<TestCustomLine>(Position("LIGHT Y:", &CVector3::y));
    Add<TestCustomLine>(Position("LIGHT Z:", &CVector3::z));
    TestFloatLine::Spec limit = Value(
        "LIMIT: %.06f", [](PBLightRecord& r) -> float& { return r.scale; }, 1.0f);
    limit.stepper = [](float v, int direction) { return v + float(direction) * DynamicLights_LimitStep(v); };
    Add<TestFloatLine>(limit);
    Add<TestFileLine>(File("INIT CSV", "LightsInit.txt", PBLighting_InitText));
    Add<TestFileLine>(File("SAVE", "Lights.txt", PBLighting_Text));
    // The table marks the selected light while the editor is open.
    gLightDebug = 1;
    Finish();
}

DynamicLightsMenu::~DynamicLightsMenu() {
    gLightDebug = 0;
}
