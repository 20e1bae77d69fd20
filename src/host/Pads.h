#pragma once

#include <cstdint>

// Game pads over SDL's game controller layer. Four pad slots; the n-th game controller SDL
// knows fills slot n. A pad reads as one state record in the shape the game's input code
// expects: a 16-bit button word, signed 16-bit stick axes whose y grows upwards, and 8-bit
// triggers. Without pads (or without SDL's controller layer) every slot reports not connected.
//
// Results are 1 for success and 0 for failure.

constexpr uint32_t kHostPadSlots = 4;

// Bits of HostPadState::buttons.
enum : uint16_t {
    kHostPadUp = 0x0001,
    kHostPadDown = 0x0002,
    kHostPadLeft = 0x0004,
    kHostPadRight = 0x0008,
    kHostPadStart = 0x0010,
    kHostPadBack = 0x0020,
    kHostPadLeftThumb = 0x0040,
    kHostPadRightThumb = 0x0080,
    kHostPadLeftShoulder = 0x0100,
    kHostPadRightShoulder = 0x0200,
    kHostPadA = 0x0400,
    kHostPadB = 0x0800,
    kHostPadX = 0x1000,
    kHostPadY = 0x2000,
};

struct HostPadState {
    uint16_t buttons;
    uint8_t leftTrigger; // 0..255
    uint8_t rightTrigger;
    int16_t leftX; // -32768..32767; y positive upwards
    int16_t leftY;
    int16_t rightX;
    int16_t rightY;
};

struct HostPadCapabilities {
    uint16_t buttons; // the buttons the pad has (all of them for a game controller)
    int32_t hasRumble;
};

// One pad as SDL reports it: button states indexed by SDL_GameControllerButton and axis values
// indexed by SDL_GameControllerAxis (sticks -32768..32767 with y positive downwards, triggers
// 0..32767).
constexpr int kHostPadSdlButtons = 32;
constexpr int kHostPadSdlAxes = 8;
struct HostPadSdlSnapshot {
    uint8_t buttons[kHostPadSdlButtons];
    int16_t axes[kHostPadSdlAxes];
};

// Starts SDL's game controller layer. 0 when SDL refuses; the slots then report no pads.
int Host_PadsInit();
void Host_PadsShutdown();

// The state of the pad in a slot; 0 (and a cleared record) when no pad is there.
int Host_PadGetState(uint32_t slot, HostPadState* out);
// Runs the pad's two motors (low-frequency and high-frequency) at the given speeds until the
// next call; 0 when no pad is there or the pad refuses.
int Host_PadSetRumble(uint32_t slot, uint16_t lowSpeed, uint16_t highSpeed);
// 1 and the capabilities when a pad is in the slot.
int Host_PadGetCapabilities(uint32_t slot, HostPadCapabilities* out);

// The slot of the pad SDL's events name by its joystick instance id; -1 for none. While a source
// of the tests' own stands in for SDL, the instance id is the slot.
int32_t Host_PadSlotOfInstance(int32_t instance);
// The index of an SDL game controller button's bit in the pad record (0 for kHostPadUp); -1 for a
// button the record has not.
int32_t Host_PadButtonIndex(int32_t sdlButton);

// Turns an SDL snapshot into a pad state.
void Host_PadTranslate(const HostPadSdlSnapshot* in, HostPadState* out);

// A replacement for SDL as the source of pad snapshots (tests feed synthetic states through
// it). read answers 1 and fills the snapshot when a pad is in the slot; rumble answers 1 when it
// took the speeds. A null source (or null table) goes back to SDL.
struct HostPadSource {
    int (*read)(uint32_t slot, HostPadSdlSnapshot* out, void* user);
    int (*rumble)(uint32_t slot, uint16_t lowSpeed, uint16_t highSpeed, void* user);
    void* user;
};
void Host_PadSetSource(const HostPadSource* source);
