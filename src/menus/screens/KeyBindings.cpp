// The custom key bindings of the controller and of the keyboard and mouse.

#include "menus/screens/KeyBindings.h"

#include "engine/LocalisedStrings.h"
#include "gui/GUIManager.h"
#include "gui/GuiPlatformServices.h"
#include "gui/GUITextLabel.h"
#include "menus/CMenuManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/OptionsMenu.h"
#include "platform/ControllerState.h"
#include "platform/InputMoments.h"
#include "table/CPBSaveData.h"

#include <cstdio>
#include <cstring>

// Lets the player bind twenty actions, with one set of codes for the controller (device 0) and one
// for the keyboard (device 1), both held in the save image. A selected row starts a capture:
// KeyBinding_SelectRow records what is already pressed, and KeyBinding_PollCapture then looks for
// a new press and stores its code. The device chosen in the menu decides which set is read,
// written and named. KeyBinding_SelectRow must precede the polling, as it takes the baseline that
// new presses are measured against.
int32_t gBindingDevice = 0;
// Rows count from 1 to kRows; 0 is the entry that leads to the reset menu, not a binding.
int32_t gSelectedBindingRow = 0;

namespace key_bindings {

constexpr int kRows = 20;
constexpr int kCaptureMs = 10000;
constexpr int kCapturingFont = 80, kPortraitFont = 85, kLandscapeFont = 86;
// The kind goes in the top byte of a stored code and the button bit or key code in the low bits:
// the pad's X is 0x01000001 and the key A is 0x02000041.
constexpr uint32_t kPadKind = 1, kKeyKind = 2;
// These are bits 15 and 10, which must match the places of the two joysticks in kPadNames.
constexpr uint16_t kRightStick = 0x8000, kLeftStick = 0x0400;

// Row n on the screen is kRowTable[n - 1], while slot is the place in the saved set; the two
// differ, as Plunger is row 5 but slot 7. Changing a slot would give saved bindings to other
// actions.
struct Row {
    const char* label;
    int slot;
    int text; // index in the action texts (array 27)
    const char* english;
    const char* mouseHint;
};
// The four nudges must stay together as rows 7 to 10, because KeyBinding_AssignPadCode binds them
// as a group by these numbers.
const Row kRowTable[kRows] = {
    {"CustomLeftFlipper", 0, 0, "Left Flipper", " or Left Mouse"},
    {"CustomRightFlipper", 1, 1, "Right Flipper", " or Right Mouse"},
    {"CustomSecondaryLeftFlipper", 2, 27, "2nd Left Flipper/s", " or Left Mouse"},
    {"CustomSecondaryRightFlipper", 3, 28, "2nd Right Flipper/s", " or Right Mouse"},
    {"CustomPlunger", 7, 2, "Plunger", " or Hold/Drag Mouse"},
    {"CustomPlungerButton", 8, 40, "Plunger Button", " or Left/Right Mouse"},
    {"CustomNudgeLeft", 9, 29, "Nudge Left", ""},
    {"CustomNudgeRight", 10, 30, "Nudge Right", ""},
    {"CustomNudgeUp", 11, 31, "Nudge Up", ""},
    {"CustomNudgeDown", 12, 32, "Nudge Down", ""},
    {"CustomCameraNumber", 4, 5, "Change Camera Number", ""},
    {"CustomCameraType", 5, 45, "Toggle Camera Lock", ""},
    {"CustomHUDToggle", 6, 41, "Toggle HUD", ""},
    {"CustomPause", 13, 33, "Pause", ""},
    {"CustomMenuBack", 14, 34, "Menu Back", ""},
    {"CustomMenuSelect", 15, 35, "Menu Select", ""},
    {"CustomMenuLeft", 16, 36, "Menu Left", ""},
    {"CustomMenuRight", 17, 37, "Menu Right", ""},
    {"CustomMenuUp", 18, 38, "Menu Up", ""},
    {"CustomMenuDown", 19, 39, "Menu Down", ""},
};

// The index is the button's bit number: 0x0200 is bit 9, "Y".
const char* const kPadNames[16] = {"X",
                                   "B",
                                   "A",
                                   "Back",
                                   "LB",
                                   "RB",
                                   "LT",
                                   "RT",
                                   "Start",
                                   "Y",
                                   "Left Joystick",
                                   "D-Pad Left",
                                   "D-Pad Right",
                                   "D-Pad Up",
                                   "D-Pad Down",
                                   "Right Joystick"};

// Indexed by virtual key code. An entry is null before BuildKeyNames has run and stays null for a
// code it does not cover; "?" marks a code without a usable name.
const char* gKeyNames[256] = {};

// The buffers are static because gKeyNames keeps pointers into them. A second run writes the same
// texts again, so calling it more than once does no harm.
void BuildKeyNames() {
    static char digits[10][2], letters[26][2], numpad[10][24], functions[24][16];
    for (int i = 0; i < 10; ++i) {
        // Just the first character is written; the second is the zero that static storage starts
        // with and ends the string.
        digits[i][0] = char('0' + i);
        gKeyNames[0x30 + i] = digits[i];
        std::snprintf(numpad[i], sizeof numpad[i], "Numpad %d", i);
        gKeyNames[0x60 + i] = numpad[i];
    }
    for (int i = 0; i < 26; ++i) {
        letters[i][0] = char('A' + i);
        gKeyNames[0x41 + i] = letters[i];
    }
    for (int i = 0; i < 24; ++i) {
        // The key codes start at 0x70 for F1, so i = 23 gives 0x87 and "F24".
        std::snprintf(functions[i], sizeof functions[i], "F%d", i + 1);
        gKeyNames[0x70 + i] = functions[i];
    }
    const struct {
        int code;
        const char* name;
    } kNamed[] = {
        {0x08, "Backspace"},     {0x09, "Tab"},         {0x0D, "Enter"},       {0x13, "Pause/Break"},
        {0x14, "Caps Lock"},     {0x1B, "Escape"},      {0x20, "Space"},       {0x21, "Page Up"},
        {0x22, "Page Down"},     {0x23, "End"},         {0x24, "Home"},        {0x25, "Left Arrow"},
        {0x26, "Up Arrow"},      {0x27, "Right Arrow"}, {0x28, "Down Arrow"},  {0x2C, "Print Screen"},
        {0x2D, "Insert"},        {0x2E, "Delete"},      {0x6A, "Numpad *"},    {0x6B, "Numpad +"},
        {0x6D, "Numpad -"},      {0x6E, "Numpad ."},    {0x6F, "Numpad /"},    {0x90, "Num Lock"},
        {0x91, "Scroll Lock"},   {0xA0, "Left Shift"},  {0xA1, "Right Shift"}, {0xA2, "Left Control"},
        {0xA3, "Right Control"}, {0xA4, "Left Alt"},    {0xA5, "Right Alt"},   {0xBA, "; :"},
        {0xBB, "= +"},           {0xBC, ", <"},         {0xBD, "- _"},         {0xBE, ". >"},
        {0xBF, "/ ?"},           {0xC0, "` ~"},         {0xDB, "[ {"},         {0xDC, "\\ |"},
        {0xDD, "] }"},           {0xDE, "' \""}};
    for (const auto& n : kNamed) gKeyNames[n.code] = n.name;
    // The range 0x10 to 0x12 holds Shift, Control and Alt without a side. The named codes 0xA0 to
    // 0xA5 tell left from right, so those are the ones that can be bound.
    const struct {
        int first, last;
    } kUnknown[] = {{0x01, 0x06}, {0x0C, 0x0C}, {0x10, 0x12}, {0x15, 0x15}, {0x17, 0x19}, {0x1C, 0x1F},
                    {0x29, 0x2B}, {0x2F, 0x2F}, {0x5B, 0x5D}, {0x5F, 0x5F}, {0x6C, 0x6C}, {0x92, 0x96},
                    {0xA6, 0xB7}, {0xDF, 0xDF}, {0xE1, 0xE7}, {0xE9, 0xFE}};
    for (const auto& r : kUnknown)
        for (int c = r.first; c <= r.last; ++c) gKeyNames[c] = "?";
}

// The order in which the capture tests the keys: the first one held is taken.
const uint8_t kKeyPollOrder[] = {
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0x25, 0x26, 0x27, 0x28, 0x20, 0x0D, 0x30, 0x31, 0x32, 0x33,
    0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A,
    0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,
    0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE, 0x1B, 0x08, 0x09, 0x60, 0x61,
    0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72,
    0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0x81, 0x82,
    0x83, 0x84, 0x85, 0x86, 0x87, 0x21, 0x22, 0x23, 0x24, 0x2D, 0x2E, 0x13, 0x2C, 0x14, 0x90, 0x91};
static_assert(sizeof kKeyPollOrder == 112, "the capture polls 112 keys");

// The capture takes a key pressed after it began, never the press that selected the row nor a key
// already held then: a key held looks the same before and after the selection, and the keys' held
// state of the update steps can lag the menus' moments, so that a short Enter read as held a step
// after its release. Each key's presses as the menus have taken them, when the capture began:
uint32_t gPressesAtStart[256] = {};
// The pad buttons held when the capture began: each is taken once it has been let go and pressed
// again.
uint16_t gPadHeldAtStart = 0;

// Compares press counts, not the held state. If Enter stood at 5 when it selected the row, it
// counts as pressed only from 6 on, while a short tap between two polls is still seen. Code 0 and
// codes outside the table answer 0.
int HostKeyPressed(int virtualKey) {
    return virtualKey > 0 && virtualKey < 256 &&
                   InputMoments_Presses(virtualKey) > gPressesAtStart[virtualKey]
               ? 1
               : 0;
}

uint16_t FirstPadButtons() {
    return gControllers[0].mButtons;
}

// Both readers can be replaced through KeyBinding_SetReaders. A replaced key reader is asked
// directly, without the press counts taken at the start, whereas pad buttons still pass through
// gPadHeldAtStart.
KeyStateReader gReadKey = HostKeyPressed;
PadButtonsReader gReadPad = FirstPadButtons;

bool ValidDevice() {
    return gBindingDevice == 0 || gBindingDevice == 1;
}

// A device other than 0 gets the key kind, but for one that is neither 0 nor 1
// KeyBinding_CurrentSet returns null and nothing is stored.
uint32_t Kind() {
    return gBindingDevice == 0 ? kPadKind : kKeyKind;
}

// Falls back to the English text when the string array has no entry or an empty one.
const char* ActionText(const Row& row) {
    const char* text = GetStringArray(27, row.text);
    return text && *text ? text : row.english;
}

// Row 0 and numbers past the table give null, so the callers need just one test for a missing
// label.
GUIControlBase* RowLabel(int row) {
    if (row < 1 || row > kRows) return nullptr;
    return GUIManager::Instance()->FindControl(kGUITextLabel, kRowTable[row - 1].label);
}

// A key no name stands for (the keyboard layer delivers no such key), or a zero code, would leave
// the action without a working key.
bool Usable(uint32_t code) {
    // The name is looked up for the device being edited. A pad code with no bit or several bits
    // set has no name and is refused as well.
    const char* name = KeyBinding_GetKeyName(code);
    return name && std::strcmp(name, "?") != 0;
}

// Shows a message that returns to the bindings menu when the player continues. The wording follows
// the device being edited.
void Refuse(uint32_t code) {
    char text[256];
    std::snprintf(text, sizeof text, "That %s cannot be bound. The action keeps its binding.",
                  gBindingDevice == 0 ? "button" : "key");
    (void)code;
    GenericOverlay_SetMessage("", text, 0, 3);
    GenericOverlay_SetContinueAction(nullptr, [](void*) { CMenuManager::Instance()->BackToPrevMenu(); });
    CMenuManager::Instance()->SetNextState(MENU_TYPE_GENERIC_OVERLAY);
}

void Store(int row, uint32_t code) {
    gTableOptionsChangedFlag = 1;
    if (row < 1 || row > kRows) return;
    uint32_t* set = KeyBinding_CurrentSet();
    if (!set) return;
    // Tested before the write, so a refused code leaves the slot with its old binding.
    if (!Usable(code)) {
        Refuse(code);
        return;
    }
    set[kRowTable[row - 1].slot] = code;
}

// Both calls work on gSelectedBindingRow, so it must still name the captured row. After a refusal
// the refresh simply shows the old binding again.
void AfterBinding() {
    KeyBinding_SetRowHighlight(0);
    KeyBinding_RefreshRow(gSelectedBindingRow);
}

void ControllerMenu(void*) {
    gBindingDevice = 0;
    CMenuManager::Instance()->SetNextState(MENU_TYPE_KEY_BINDINGS);
}

void KeyboardMouseMenu(void*) {
    gBindingDevice = 1;
    CMenuManager::Instance()->SetNextState(MENU_TYPE_KEY_BINDINGS);
}

// Only notes the row; nothing is captured until Select runs.
void Scroll(void*, int index) {
    gSelectedBindingRow = index;
}

void ChangeControls(void*, GUIControlBase* control) {
    // Accepts entries 0 to 20. KeyBinding_SelectRow sorts out 0 and drops negative numbers.
    if (!control || control->mIntData >= 21) return;
    gSelectedBindingRow = control->mIntData;
    KeyBinding_SelectRow();
}

void Select(void*) {
    KeyBinding_SelectRow();
}

void ResetControls(void*) {
    // Row 0 makes KeyBinding_SelectRow open the reset menu instead of a capture.
    gSelectedBindingRow = 0;
    KeyBinding_SelectRow();
}

void ResetConfirm(void*) {
    KeyBinding_ResetDefaults();
    CMenuManager::Instance()->BackToPrevMenu();
}

} // namespace key_bindings

// A null argument puts the built-in reader back, so passing two nulls restores normal input.
void KeyBinding_SetReaders(KeyStateReader keys, PadButtonsReader pad) {
    key_bindings::gReadKey = keys ? keys : key_bindings::HostKeyPressed;
    key_bindings::gReadPad = pad ? pad : key_bindings::FirstPadButtons;
}

// Points straight into the save image, so a write through it changes the saved bindings at once.
// The index is a slot, not a row.
uint32_t* KeyBinding_CurrentSet() {
    PBSaveImage* image = CPBSaveData::Image();
    if (gBindingDevice == 0) return image->padBindings;
    if (gBindingDevice == 1) return image->keyBindings;
    return nullptr;
}

const char* KeyBinding_GetKeyName(uint32_t code) {
    return KeyBinding_NameOn(gBindingDevice, code);
}

const char* KeyBinding_NameOn(int32_t device, uint32_t code) {
    using namespace key_bindings;
    if (device == 0) {
        // A pad code must carry its kind and have bits 16 to 23 clear. Then exactly one of the low
        // 16 bits must match: 0x01000200 gives "Y", while 0x01000003 gives null.
        if ((code >> 24) != kPadKind || (code & 0x00FF0000u) != 0) return nullptr;
        const uint32_t bits = code & 0xFFFFu;
        for (int i = 0; i < 16; ++i)
            if (bits == (1u << i)) return kPadNames[i];
        return nullptr;
    }
    if (device == 1) {
        // The entry for the letter A serves as the sign that the table has been built, so the
        // names are ready even if KeyNames_Build has not run.
        if (!gKeyNames[0x41]) BuildKeyNames();
        return gKeyNames[code & 0xFFu];
    }
    return nullptr;
}

int KeyNames_Build() {
    if (gBindingDevice == 1) key_bindings::BuildKeyNames();
    return 1;
}

// Writes the action, its binding and, for the keyboard, the mouse hint. Row 1 bound to 0xA0 reads
// "Left Flipper:  Left Shift or Left Mouse" in English. A code without a name leaves that part
// empty, and a row without a label on the screen is skipped.
int KeyBinding_RefreshRow(int row) {
    using namespace key_bindings;
    if (row < 1 || row > kRows) return 1;
    GUIControlBase* label = RowLabel(row);
    const uint32_t* set = KeyBinding_CurrentSet();
    if (!label || !set) return 1;
    const Row& r = kRowTable[row - 1];
    const char* name = KeyBinding_GetKeyName(set[r.slot]);
    char text[1280];
    std::snprintf(text, sizeof text, "%s:  %s%s", ActionText(r), name ? name : "",
                  gBindingDevice == 1 ? r.mouseHint : "");
    label->SetText(text);
    return 1;
}

int KeyBinding_SetRowHighlight(int capturing) {
    using namespace key_bindings;
    // The cast relies on RowLabel searching for text labels only. The reset entry has no label
    // here and is passed over.
    auto* label = static_cast<GUITextLabel*>(RowLabel(gSelectedBindingRow));
    if (!label) return 1;
    const int font = capturing                          ? kCapturingFont
                     : GuiPlatform::ScreenIsLandscape() ? kLandscapeFont
                                                        : kPortraitFont;
    label->SetSelectedFont(font);
    return 1;
}

void KeyBinding_SelectRow() {
    if (gSelectedBindingRow == 0) {
        CMenuManager::Instance()->SetNextState(MENU_TYPE_CUSTOM_CONTROLS);
        return;
    }
    if (gSelectedBindingRow < 1 || gSelectedBindingRow > key_bindings::kRows) return;
    CMenuManager* menus = CMenuManager::Instance();
    // A second selection during a capture is ignored, so it restarts neither the time limit nor
    // the baseline.
    if (menus->mKeyCaptureActive) return;
    // The baseline is taken before the capture becomes active; otherwise the press that selected
    // the row could be taken as its new binding.
    for (int vk = 0; vk < 256; ++vk) key_bindings::gPressesAtStart[vk] = InputMoments_Presses(vk);
    key_bindings::gPadHeldAtStart = key_bindings::gReadPad();
    KeyBinding_SetRowHighlight(1);
    menus->mKeyCaptureTimeout = key_bindings::kCaptureMs;
    menus->mKeyCaptureActive = 1;
}

// Takes codes that fit in 8 bits: the keys and the pad's buttons up to 0x0080. Higher pad bits go
// through KeyBinding_AssignPadCode.
void KeyBinding_AssignCode(uint8_t code) {
    using namespace key_bindings;
    Store(gSelectedBindingRow, (Kind() << 24) | code);
}

void KeyBinding_AssignPadCode(uint16_t code) {
    using namespace key_bindings;
    const uint32_t full = (Kind() << 24) | code;
    const int row = gSelectedBindingRow;
    // A stick covers four directions, so choosing one for any nudge binds all four nudges, slots 9
    // to 12, to it. On other rows it is stored like a button, and binding one nudge to a button
    // later leaves the other three alone.
    if (row >= 7 && row <= 10 && (code == kRightStick || code == kLeftStick)) {
        gTableOptionsChangedFlag = 1;
        uint32_t* set = KeyBinding_CurrentSet();
        if (!set) return;
        for (int r = 7; r <= 10; ++r) set[kRowTable[r - 1].slot] = full;
        // AfterBinding refreshes just the selected row, so the other three labels need it here.
        for (int r = 7; r <= 10; ++r) KeyBinding_RefreshRow(r);
        return;
    }
    Store(row, full);
}

// Returns 1 once an input has been handled, even if its code was refused, and 0 while there is
// nothing to take. At most one input is handled per call.
int KeyBinding_PollCapture() {
    using namespace key_bindings;
    if (gBindingDevice == 1) {
        for (uint8_t key : kKeyPollOrder) {
            if (!gReadKey(key)) continue;
            KeyBinding_AssignCode(key);
            AfterBinding();
            return 1;
        }
        return 0;
    }
    if (gBindingDevice != 0) return 0;
    const ControllerState& pad = gControllers[0];
    const uint16_t down = gReadPad();
    // The mask can only lose bits. If A (0x0004) is held at the start, it is masked out; once let
    // go its bit clears for good, and the next press gives buttons = 0x0004 and is taken.
    gPadHeldAtStart &= down;
    const uint16_t buttons = down & ~gPadHeldAtStart;
    auto held = [buttons](uint16_t bit) { return (buttons & bit) != 0; };
    auto done = [] {
        AfterBinding();
        return 1;
    };
    // With several buttons down at once the order of these tests decides: X, B, A, then Y, and so
    // on to the D-pad. The comma stores the code first and then returns the 1 from done().
    for (uint16_t bit : {uint16_t(0x0001), uint16_t(0x0002), uint16_t(0x0004)})
        if (held(bit)) return KeyBinding_AssignCode(uint8_t(bit)), done();
    if (held(0x0200)) return KeyBinding_AssignPadCode(0x0200), done();
    for (uint16_t bit :
         {uint16_t(0x0008), uint16_t(0x0040), uint16_t(0x0080), uint16_t(0x0010), uint16_t(0x0020)})
        if (held(bit)) return KeyBinding_AssignCode(uint8_t(bit)), done();
    // A stick counts when its own bit is set or when either axis is off zero, so tilting it is
    // enough.
    if (held(kRightStick) || pad.mRightStick[0] != 0.0f || pad.mRightStick[1] != 0.0f)
        return KeyBinding_AssignPadCode(kRightStick), done();
    if (held(kLeftStick) || pad.mLeftStick[0] != 0.0f || pad.mLeftStick[1] != 0.0f)
        return KeyBinding_AssignPadCode(kLeftStick), done();
    for (uint16_t bit :
         {uint16_t(0x0100), uint16_t(0x0800), uint16_t(0x1000), uint16_t(0x2000), uint16_t(0x4000)})
        if (held(bit)) return KeyBinding_AssignPadCode(bit), done();
    return 0;
}

// Resets only the set of the device being edited and shows the result in the rows. Without a valid
// device it does nothing.
int KeyBinding_ResetDefaults() {
    using namespace key_bindings;
    uint32_t* set = KeyBinding_CurrentSet();
    if (!set) return 1;
    // The save data's defaults cover both sets: the other device's set is kept as it is.
    PBSaveImage* image = CPBSaveData::Image();
    uint32_t* other = set == image->padBindings ? image->keyBindings : image->padBindings;
    uint32_t kept[kSaveControlActions];
    // The copy must be made before ResetBindings overwrites both sets, and put back before the
    // rows are refreshed.
    std::memcpy(kept, other, sizeof kept);
    CPBSaveData::ResetBindings();
    std::memcpy(other, kept, sizeof kept);
    for (int row = 1; row <= kRows; ++row) KeyBinding_RefreshRow(row);
    gTableOptionsChangedFlag = 1;
    return 1;
}

// CCScrollCB only moves the selection and CCSelectCB acts on it, while CCChangeControlsCB does
// both from the pressed control's number. The reset takes two steps: CCResetControlsCB opens the
// menu and CCResetConfirmCB carries it out.
void KeyBinding_RegisterCallbacks() {
    using namespace key_bindings;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("ControllerMenuCB", nullptr, ControllerMenu);
    gui->RegisterPressCallback("KeyboardMouseMenuCB", nullptr, KeyboardMouseMenu);
    gui->RegisterScrollCallback("CCScrollCB", nullptr, Scroll);
    gui->RegisterCallbackWithPtr("CCChangeControlsCB", nullptr, ChangeControls);
    gui->RegisterPressCallback("CCSelectCB", nullptr, Select);
    gui->RegisterPressCallback("CCResetControlsCB", nullptr, ResetControls);
    gui->RegisterPressCallback("CCResetConfirmCB", nullptr, ResetConfirm);
}
