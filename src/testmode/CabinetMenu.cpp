/*
 * Edits the cabinet's output map and screen rectangles directly in the CabinetSettings singleton.
 * The global CabinetMenu state holds which map entry, which output and which screen are selected,
 * and the lines read and write through Solenoid(), Lamp() and Settings() at the moment of use.
 * Choosing another entry or screen therefore needs just a refresh for the lines to show the new
 * values. Edits stay in memory until one of the two save lines is used; the map and the windows
 * are loaded and saved separately.
 */
#include "testmode/CabinetMenu.h"

#include "engine/Str.h"
#include "platform/CabinetSettings.h"
#include "platform/ControllerState.h"
#include "platform/Direct3DBase.h"
#include "testmode/TestModeState.h"
#include "testmode/TestLines.h"

// Zeroed, so the first map entry, first outputs and first screen are selected at start. The
// selections survive closing the menu.
CabinetMenuState CabinetMenu = {};

namespace cabinet_menu {

const char* const kStyleNames[6] = {"Full", "Running", "Strobe", "FullToOff", "OffToFull", "Random"};
const char* const kScreenNames[3] = {"Screen: Playfield", "Screen: Backglass", "Screen: DMD"};
const char* const kEventNames[3] = {"Event Free Ball", "Event Multi Ball", "Event Free Game"};

CabinetSettings& Settings() {
    return *CabinetSettings::Instance();
}
// The entry is found again on each call, so the lines follow a changed selection. Lamp() uses the
// same index: one table solenoid drives both a set of solenoids and a set of lamps.
SolenoidMapEntry& Solenoid() {
    return Settings().mSolenoids[CabinetMenu.tableSolenoid];
}
LampMapEntry& Lamp() {
    return Settings().mLamps[CabinetMenu.tableSolenoid];
}

// " Solenoids 1 - - ... 0": the digit of each set bit of the ten outputs, else a dash.
void ShowMask(GUITestModeItem& line, const char* label, uint32_t mask) {
    char marks[10];
    // Bit 0 prints as 1 and bit 9 as 0, so mask 0x201 gives "1 - - - - - - - - 0".
    for (int i = 0; i < 10; ++i) marks[i] = (mask >> i) & 1 ? char('0' + (i + 1) % 10) : '-';
    line.Printf("%s %c %c %c %c %c %c %c %c %c %c", label, marks[0], marks[1], marks[2], marks[3], marks[4],
                marks[5], marks[6], marks[7], marks[8], marks[9]);
}

// The selection of one of the ten outputs (right and left, clamped) whose bit accept switches.
class OutputToggleLine : public GUITestModeItem {
public:
    OutputToggleLine(GUIControlBase* menu, bool lamp)
        : GUITestModeItem(menu, lamp ? "  Lamp Toggle 1" : "  Solenoid Toggle 1"), mLamp(lamp) {}
    int AdjustValue(int action) override {
        // Lamps and solenoids each keep their own selected output; the reference lets one piece of
        // code serve both.
        int32_t& selected = mLamp ? CabinetMenu.cabinetLamp : CabinetMenu.cabinetSolenoid;
        if (action == kTestRight && selected < 9) ++selected;
        if (action == kTestLeft && selected > 0) --selected;
        // Also guards the shift below, which needs an index from 0 to 9.
        if (selected < 0 || selected > 9) selected = 0;
        if (action == kTestAccept) {
            uint32_t& mask = mLamp ? Lamp().mask : Solenoid().mask;
            // Flips just the selected output: with index 2 the mask changes by 4. The refresh is
            // needed because the mask is displayed by a different line.
            mask ^= 1u << selected;
            RequestRefresh();
        }
        // Counts from 1, so the tenth output reads 10 here but 0 in the mask line.
        Printf(mLamp ? "  Lamp Toggle %d" : "  Solenoid Toggle %d", selected + 1);
        return 1;
    }
    bool mLamp;
};

// The selected screen's rectangle, moved and sized with the four stick axes while accept is held.
class RectangleLine : public GUITestModeItem {
public:
    explicit RectangleLine(GUIControlBase* menu)
        : GUITestModeItem(menu, " PosX: %d  PosY: %d  Width: %d  Height: %d") {}
    int AdjustValue(int action) override {
        // Points into the settings, so stick movement changes them directly: x, y, width, height.
        float* r = Settings().mScreens[CabinetMenu.screen];
        if (action == kTestAccept) {
            const uint16_t held = gControllers[kSlotPad0].mButtons;
            // LB makes the movement five times faster and RB ten times slower; RB is tested last
            // and wins when both are held.
            float k = 1.0f;
            if (held & BUTTON_LB) k = 5.0f;
            if (held & BUTTON_RB) k = 0.1f;
            const ControllerState& pad = gControllers[kSlotPad0];
            r[0] += pad.mLeftStick[0] * k;
            r[1] += pad.mLeftStick[1] * k;
            r[2] += pad.mRightStick[0] * k;
            r[3] += pad.mRightStick[1] * k;
            // The display gets whole numbers while the settings keep the fractions, so slow
            // movement still adds up: half stick with RB adds 0.05 per call, a full unit after
            // about 20. All three screens are passed although one was edited.
            float whole[3][4];
            for (int s = 0; s < 3; ++s)
                for (int i = 0; i < 4; ++i) whole[s][i] = float(int(Settings().mScreens[s][i]));
            Direct3DBase_SetScreenRects(whole);
        }
        Printf(" PosX: %0.02f  PosY: %0.02f  Width: %0.02f  Height: %0.02f", r[0], r[1], r[2], r[3]);
        return 1;
    }
};

// A save line: its label, and after a failed save that the old file was kept.
TestActionLine::Spec SaveSpec(int (CabinetSettings::*save)(), int* result) {
    // The result is stored through a pointer that both lambdas keep, so it must point to something
    // that outlives the line. The action returns 1 even when the save fails; the failure shows in
    // the label.
    return TestActionLine::Spec{" Save",
                                [save, result] {
                                    *result = (Settings().*save)();
                                    return 1;
                                },
                                [result](GUITestModeItem& line) {
                                    if (*result == 0)
                                        line.Printf(" Save: FAILED, old file kept");
                                    else
                                        line.Printf(" Save");
                                }};
}

// -1 means no save tried yet; only 0 brings up the failure text. Being global, a failure is still
// shown when the menu is reopened, until a later save succeeds.
int gMapSaved = -1;
int gWindowsSaved = -1;

} // namespace cabinet_menu

CVantorSolLampMenu::CVantorSolLampMenu() {
    using namespace cabinet_menu;
    TestChoiceLine::Spec solenoid;
    solenoid.format = "%s";
    solenoid.get = [] { return CabinetMenu.tableSolenoid; };
    // The refresh makes the mask, duration, power, colour and style lines show the newly selected
    // entry.
    solenoid.set = [this](int i) {
        CabinetMenu.tableSolenoid = i;
        mRefresh = 1;
    };
    solenoid.count = [] { return kCabinetMapEntries; };
    solenoid.name = [](int i) -> const char* {
        static char text[64];
        // Entries from kCabinetEventFreeBall on are game events, named by their offset into
        // kEventNames. The map must not hold more event entries than that table has names.
        if (i >= kCabinetEventFreeBall) return kEventNames[i - kCabinetEventFreeBall];
        // The buffer is static so that the returned pointer stays valid; the next call for a
        // numbered entry overwrites it.
        StrPrintf(text, sizeof text, "Table Solenoid Number %d", i + 1);
        return text;
    };
    Add<TestChoiceLine>(solenoid);
    Add<TestActionLine>(
        TestActionLine::Spec{" Solenoids", [] { return 1; },
                             [](GUITestModeItem& line) { ShowMask(line, " Solenoids", Solenoid().mask); }});
    Add<OutputToggleLine>(false);
    TestIntLine::Spec duration;
    duration.format = " Duration %d ms";
    duration.get = [] { return int32_t(Solenoid().durationMs); };
    duration.set = [](int32_t v) { Solenoid().durationMs = uint32_t(v); };
    // Durations step by 100 up to 10000. These two settings are not repeated for the lamp line.
    duration.step = 100;
    duration.max = 10000;
    Add<TestIntLine>(duration);
    TestFloatLine::Spec power;
    power.format = " Power %0.02f";
    power.get = [] { return Solenoid().power; };
    power.set = [](float v) { Solenoid().power = v; };
    power.step = 0.05f;
    power.max = 1.0f;
    Add<TestFloatLine>(power);
    Add<TestActionLine>(TestActionLine::Spec{
        " Lamps", [] { return 1; }, [](GUITestModeItem& line) { ShowMask(line, " Lamps", Lamp().mask); }});
    Add<OutputToggleLine>(true);
    // Reuses the solenoid's spec, replacing the format and accessors while step and maximum carry
    // over. The power spec is reused in the same way, so changing its limits above changes both
    // lines.
    duration.format = " Duration %d";
    duration.get = [] { return int32_t(Lamp().durationMs); };
    duration.set = [](int32_t v) { Lamp().durationMs = uint32_t(v); };
    Add<TestIntLine>(duration);
    power.get = [] { return Lamp().power; };
    power.set = [](float v) { Lamp().power = v; };
    Add<TestFloatLine>(power);
    TestIntLine::Spec colour;
    colour.format = " Color %d";
    colour.get = [] { return int32_t(Lamp().colour); };
    colour.set = [](int32_t v) { Lamp().colour = uint32_t(v); };
    colour.max = 15;
    Add<TestIntLine>(colour);
    TestChoiceLine::Spec style;
    style.format = " Style %s";
    style.get = [] { return int(Lamp().style); };
    style.set = [](int v) { Lamp().style = uint32_t(v); };
    // Must equal the number of entries in kStyleNames, as the name lookup has no check of its own.
    style.count = [] { return 6; };
    style.name = [](int i) { return kStyleNames[i]; };
    style.range = TestRange::kClamp;
    Add<TestChoiceLine>(style);
    Add<TestActionLine>(
        TestActionLine::Spec{" Load", [] { return Settings().LoadTableMap(); }, nullptr, true});
    Add<TestActionLine>(SaveSpec(&CabinetSettings::SaveTableMap, &gMapSaved));
    TestChoiceLine::Spec screen;
    screen.format = "%s";
    screen.get = [] { return CabinetMenu.screen; };
    // As with the map entry, the refresh brings the rectangle line up to date with the chosen
    // screen.
    screen.set = [this](int i) {
        CabinetMenu.screen = i;
        mRefresh = 1;
    };
    screen.count = [] { return 3; };
    screen.name = [](int i) { return kScreenNames[i]; };
    Add<TestChoiceLine>(screen);
    // This line's index has to stay equal to kRectangle, so adding or removing lines before it
    // means adjusting that constant.
    Add<RectangleLine>();
    Add<TestActionLine>(
        TestActionLine::Spec{" Load", [] { return Settings().LoadWindows(); }, nullptr, true});
    Add<TestActionLine>(SaveSpec(&CabinetSettings::SaveWindows, &gWindowsSaved));
    Finish();
}

// Closing the menu on the rectangle line would otherwise leave camera flight switched off.
CVantorSolLampMenu::~CVantorSolLampMenu() {
    gTestCameraFlyEnabled = 1;
}

int CVantorSolLampMenu::OnSelectionChanged(int direction) {
    // The rectangle line uses both sticks itself, so the camera must not react to them there.
    gTestCameraFlyEnabled = mSelectedIndex == kRectangle ? 0 : 1;
    return TestMenu::OnSelectionChanged(direction);
}
