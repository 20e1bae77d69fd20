/*
 * The tests run the keyboard and mouse code on a made-up desktop. A World holds held keys, cursor,
 * sizes and bindings; kHooks hands these to the input code through gWorld, which SetUp points at
 * the fixture's World. A test changes the World, polls, then checks the button mask or the shared
 * pointer and controller globals. Those globals carry over from poll to poll, which the drag and
 * edge tests depend on, so SetUp resets them.
 */
#include "platform/KeyboardMouse.h"

#include "host/Window.h"
#include "platform/ControllerState.h"
#include "platform/FrameTiming.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace keyboard_mouse_test {

// The keyboard, mouse, window and table as the tests set them.
struct World {
    std::set<int32_t> down;
    int32_t cursor[2] = {0, 0};
    int32_t client[2] = {1920, 1080};
    int32_t render[2] = {1920, 1080};
    bool table = false;
    int32_t playState = 0;
    int32_t cameraMode = 0;
    // Pad button bits for an action; the first two entries serve the left and right mouse buttons.
    uint32_t pads[kControlActions] = {};
    // Key for an action, in the same kind of index; bits above the low byte are ignored by the
    // reader.
    uint32_t keys[kControlActions] = {};
};
// The hooks are captureless lambdas and find their data here. It is null outside a test, when the
// hooks must not be called.
World* gWorld = nullptr;

// Built once at start-up, while gWorld is still null; that works because the lambdas read gWorld
// when called, not when stored. Static storage keeps the address given to Input_SetHooks valid.
const InputHooks kHooks = [] {
    InputHooks h{};
    h.keyDown = [](int32_t vk) { return int32_t(gWorld->down.count(vk)); };
    // The menus' keys and buttons as the step's moments would leave them.
    h.menuKeyDown = h.keyDown;
    h.cursorPos = [](int32_t* x, int32_t* y) {
        *x = gWorld->cursor[0];
        *y = gWorld->cursor[1];
        return int32_t(1);
    };
    h.clientSize = [](int32_t* w, int32_t* hh) {
        *w = gWorld->client[0];
        *hh = gWorld->client[1];
        return int32_t(1);
    };
    h.renderSize = [](int32_t* w, int32_t* hh) {
        *w = gWorld->render[0];
        *hh = gWorld->render[1];
        return int32_t(1);
    };
    h.tableState = [](int32_t* playState, int32_t* cameraMode) {
        *playState = gWorld->playState;
        *cameraMode = gWorld->cameraMode;
        return int32_t(gWorld->table);
    };
    h.padBindings = []() -> const uint32_t* { return gWorld->pads; };
    h.keyBindings = []() -> const uint32_t* { return gWorld->keys; };
    return h;
}();

class KeyboardMouseTest : public testing::Test {
protected:
    void SetUp() override {
        gWorld = &mWorld;
        Input_SetHooks(&kHooks);
        gScreenSize[0] = 1920;
        gScreenSize[1] = 1080;
        gScreenSizePtr = gScreenSize;
        gPointerDown = gPointerWasDown = 0;
        gPointerPos[0] = gPointerPos[1] = 0;
        // The mapping of mouse buttons survives a poll whose binding is empty, so one left by an
        // earlier test would show up in the next.
        std::memset(gMouseButtonBindings, 0, sizeof gMouseButtonBindings);
        gControllers[kSlotPointer] = ControllerState{};
    }
    void TearDown() override {
        // The hooks go first, as they dereference gWorld.
        Input_SetHooks(nullptr);
        gWorld = nullptr;
    }
    World mWorld;
};

// The picture is scaled by the smaller of the two window ratios and centred. For 1920 x 1080 in
// 1280 x 1024 the scale is 2/3 and the bar (1024 - 720) / 2 = 152, so cursor row 512 gives (512 -
// 152) * 1.5 = 540. In the portrait case 718 * 1.5 = 1077.
TEST_F(KeyboardMouseTest, CursorIsMappedThroughTheLetterbox) {
    // Each case: the render size in a window, the cursor, and the render pixel it points at; the
    // cases run in order, each one's pointer the next one's previous position.
    const struct {
        const char* what;
        int32_t render[2], client[2], cursor[2], at[2];
    } cases[] = {
        // Bars top and bottom: 1920 x 1080 shown 1280 x 720 in a 1280 x 1024 window, 152 above.
        {"bars above and below, centre", {1920, 1080}, {1280, 1024}, {640, 512}, {960, 540}},
        {"bars above and below, top edge", {1920, 1080}, {1280, 1024}, {640, 152}, {960, 0}},
        // Bars left and right: 1920 x 1080 in a 2560 x 1080 window, 320 on the left.
        {"bars at the sides", {1920, 1080}, {2560, 1080}, {320 + 960, 540}, {960, 540}},
        // A portrait screen: 1080 x 1920 filling a 720 x 1280 window, its bottom right corner too.
        {"portrait, centre", {1080, 1920}, {720, 1280}, {360, 640}, {540, 960}},
        {"portrait, bottom right", {1080, 1920}, {720, 1280}, {718, 1278}, {1077, 1917}},
    };
    // SetUp zeroed the pointer, so the first poll must report 0 as the previous row.
    int32_t previousY = 0;
    for (const auto& c : cases) {
        for (int i = 0; i < 2; ++i) {
            mWorld.render[i] = c.render[i];
            mWorld.client[i] = c.client[i];
            mWorld.cursor[i] = c.cursor[i];
        }
        Pointer_PollMouse(nullptr);
        EXPECT_EQ(gPointerPos[0], c.at[0]) << c.what;
        EXPECT_EQ(gPointerPos[1], c.at[1]) << c.what;
        EXPECT_EQ(gPointerPrevPos[1], previousY) << c.what;
        previousY = c.at[1];
    }
}

TEST_F(KeyboardMouseTest, BoundKeysGiveTheirButtons) {
    mWorld.keys[0] = 0xA0; // left flipper: left shift
    mWorld.keys[1] = 0xA1;
    mWorld.keys[14] = kVkEscape;
    // The extra bit 0x100 must not stop Return from matching.
    mWorld.keys[13] = 0x100 | kVkReturn; // only the low byte is the key
    mWorld.down = {0xA0, 0xA1};
    ControllerButtonMask mask = 0;
    KeyProvider_ReadBindings(&mask);
    EXPECT_EQ(mask, BUTTON_LT | BUTTON_RT);

    mWorld.down = {kVkEscape};
    mask = 0;
    KeyProvider_ReadBindings(&mask);
    // One key may give several buttons at once: this action sets bits 1 and 3.
    EXPECT_EQ(mask, 0x000A);

    mWorld.down = {kVkReturn};
    mask = 0;
    KeyProvider_ReadBindings(&mask);
    EXPECT_EQ(mask, BUTTON_START);
}

TEST_F(KeyboardMouseTest, MouseButtonsStandForPadButtonsOnlyWhileATableIsPlayed) {
    mWorld.pads[0] = BUTTON_A | BUTTON_X;
    mWorld.pads[1] = BUTTON_START;
    mWorld.down = {kVkLButton, kVkRButton};
    // Starting with all bits set shows that the poll overwrites the mask instead of adding to it.
    ControllerButtonMask mask = 0xFFFF;
    EXPECT_EQ(Pointer_PollMouse(&mask), 1);
    EXPECT_EQ(mask, 0) << "no table: the buttons only press the pointer";

    mWorld.table = true;
    mWorld.playState = 1;
    EXPECT_EQ(Pointer_PollMouse(&mask), 1);
    // The left button brings BUTTON_LT by itself plus the X bit of its binding; the A bit of
    // pads[0] does not come through. The right button adds just its bound START.
    EXPECT_EQ(mask, BUTTON_LT | BUTTON_X | BUTTON_START);
    EXPECT_EQ(gMouseButtonBindings[0].low, BUTTON_X);
    EXPECT_EQ(gMouseButtonBindings[1].wide, BUTTON_START);
    EXPECT_EQ(gMouseButtonBindings[1].low, 0);

    // A binding without bits keeps the previous mapping; the right button has no trigger.
    mWorld.pads[1] = 0;
    mWorld.down = {kVkRButton};
    Pointer_PollMouse(&mask);
    // The mask still held LT, X and START from the last poll; with the left button up, START alone
    // remains.
    EXPECT_EQ(mask, BUTTON_START);
}

TEST_F(KeyboardMouseTest, VerticalDragDrivesThePointerSlotsRightStickInCameraModes3And4) {
    mWorld.table = true;
    mWorld.cameraMode = 3;
    mWorld.cursor[1] = 500;
    mWorld.down = {kVkLButton};
    // The poll that first sees the button down records the row where the drag begins; later polls
    // measure from that row, not from the previous one.
    Pointer_PollMouse(nullptr);
    EXPECT_EQ(gDragStartY, 500);
    mWorld.cursor[1] = 608; // 108 = a tenth of the 1080 screen: 0.4 of a quarter
    Pointer_PollMouse(nullptr);
    EXPECT_FLOAT_EQ(gControllers[kSlotPointer].mRightStick[1], 0.4f);
    // The drag is now -500 rows: -500 / 1080 is about -0.46, over a quarter about -1.85, which is
    // clamped to -1.
    mWorld.cursor[1] = 0;
    Pointer_PollMouse(nullptr);
    EXPECT_EQ(gControllers[kSlotPointer].mRightStick[1], -1.0f);
}

TEST_F(KeyboardMouseTest, CursorModeScalesWithoutLetterboxAndStateReportsEdges) {
    mWorld.client[0] = 960;
    mWorld.client[1] = 540;
    mWorld.cursor[0] = 100;
    mWorld.cursor[1] = 50;
    mWorld.down = {kVkRButton};
    // The screen is twice the client size, 1920 / 960 = 2, so (100, 50) becomes (200, 100). The
    // right button alone counts as a press.
    Cursor_ReadScaled();
    EXPECT_EQ(gPointerPos[0], 200);
    EXPECT_EQ(gPointerPos[1], 100);
    EXPECT_EQ(gPointerDown, 1);

    // A button planted in the pointer slot, to see Pointer_GetState clear it.
    gControllers[kSlotPointer].mButtons = BUTTON_A;
    int32_t pressed, released, held, x, y;
    Pointer_GetState(&pressed, &released, &held, &x, &y);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(released, 0);
    EXPECT_EQ(held, 1);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(gControllers[kSlotPointer].mButtons, 0) << "the pointer slot is cleared after the poll";
    mWorld.down.clear();
    // The read refreshes the down state before Pointer_GetState compares it with the previous one;
    // the fall from 1 to 0 gives the released edge.
    Cursor_ReadScaled();
    Pointer_GetState(&pressed, &released, &held, &x, &y);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(held, 0);
}

// The first two axes are limited to -1 and 1, while zoom has 0 as its lower limit: -1 becomes 0.
TEST(CameraControlTest, AxesAreClamped) {
    SetCameraControlAxes(2.0f, -3.0f, 0.5f, -1.0f);
    EXPECT_EQ(gCameraControl.x, 1.0f);
    EXPECT_EQ(gCameraControl.y, -1.0f);
    EXPECT_EQ(gCameraControl.z, 0.5f);
    EXPECT_EQ(gCameraControl.zoom, 0.0f);
}

// The prefix decides what a letter means: "A" gives BUTTON_X, but "DS_A" and "PC_A" give BUTTON_A.
// Longer names must win over their own beginnings, as "PC_BA" and "PC_B" differ. Case does not
// matter, a leading blank spoils the name, and an unknown name leaves the mask at 0.
TEST(PadButtonNameTest, NamesParseIntoOneBitEach) {
    const struct {
        const char* name;
        ControllerButtonMask bit;
    } cases[] = {
        {"A", BUTTON_X},
        {"B", BUTTON_B},
        {"CIRCLE_BUTTON", BUTTON_B},
        {"CROSS", BUTTON_A},
        {"DS_A", BUTTON_A},
        {"DS_L2", BUTTON_LSTICK},
        {"DS_L1", BUTTON_LT},
        {"DS_R2", BUTTON_RSTICK},
        {"DS_START", BUTTON_START},
        {"DS_SELECT", BUTTON_Y},
        {"DS_X", BUTTON_BACK},
        {"DS_Q", 0},
        {"DOWN", BUTTON_DOWN},
        {"GAMECUBE_Y", BUTTON_B},
        {"GAMECUBE_Z", BUTTON_RB},
        {"GAMECUBE_Q", 0},
        {"GREEN", 0},
        {"LEFT", BUTTON_LEFT},
        {"L_TRIGGER", BUTTON_LT},
        {"L_TRIGGER2", BUTTON_LB},
        {"L_TRIGGER3", BUTTON_LSTICK},
        {"MOVE", BUTTON_LSTICK},
        {"MENU", BUTTON_Y},
        {"PC_A", BUTTON_A},
        {"PC_BA", BUTTON_Y},
        {"PC_B", BUTTON_B},
        {"PC_LB", BUTTON_LT},
        {"PC_LXT", BUTTON_LT},
        {"PC_LS", BUTTON_RSTICK},
        {"PC_RB", BUTTON_RT},
        {"PC_Y", BUTTON_BACK},
        {"PS", 0},
        {"RIGHT", BUTTON_RIGHT},
        {"R_TRIGGER2", BUTTON_RB},
        {"R_TRIGGER3", BUTTON_RSTICK},
        {"RT", BUTTON_RT},
        {"SQUARE", BUTTON_X},
        {"START", BUTTON_START},
        {"TOUCHPAD", BUTTON_RSTICK},
        {"TRIANGLE", BUTTON_BACK},
        {"UP", BUTTON_UP},
        {"WII_1", BUTTON_X},
        {"WII_B", BUTTON_RT},
        {"WII_Z", BUTTON_LT},
        {"WII_H", BUTTON_RB},
        {"WII_X", 0},
        {"XBOX360_A", BUTTON_A},
        {"XBOX360_BACK", BUTTON_BACK},
        {"XBOX360_B", BUTTON_B},
        {"XBOX360_LT", BUTTON_LT},
        {"XBOX360_LB", BUTTON_LB},
        {"XBOX360_LS", BUTTON_LSTICK},
        {"XBOX360_RT", BUTTON_RT},
        {"XBOX360_RB", BUTTON_RB},
        {"XBOX360_Y", BUTTON_Y},
        {"XBOX360_ A", 0},
        {"XBOXBLACK", BUTTON_RB},
        {"XBOXBACK", BUTTON_BACK},
        {"XBOXB", BUTTON_B},
        {"XBOXWHITE", BUTTON_LB},
        {"XBOX_A", 0},
        {"XBOXA", BUTTON_A},
        {"XBOX360", 0},
        {"X", BUTTON_BACK},
        {"Y", BUTTON_LB},
        {"Z", BUTTON_RB},
        {" XBOX360_A", 0},
        {"xbox360_lb", BUTTON_LB},
        {"left", BUTTON_LEFT},
        {"", 0},
        {"9", 0},
    };
    for (const auto& c : cases) {
        // The parser upper-cases its argument in place, so it gets a writable copy. The table's
        // names are far shorter than 64 characters, which leaves strncpy room for the terminator.
        char name[64];
        std::strncpy(name, c.name, sizeof name);
        ControllerButtonMask mask = 0;
        PadButton_ParseName(name, &mask);
        EXPECT_EQ(mask, c.bit) << "'" << c.name << "'";
    }

    // A list of names is the OR of their bits; the name is upper-cased in place.
    char a[] = "start", b[] = "DS_B";
    // A bit set beforehand must survive both calls.
    ControllerButtonMask mask = BUTTON_UP;
    PadButton_ParseName(a, &mask);
    PadButton_ParseName(b, &mask);
    EXPECT_EQ(mask, BUTTON_UP | BUTTON_START | BUTTON_B);
    EXPECT_STREQ(a, "START");
}

} // namespace keyboard_mouse_test
