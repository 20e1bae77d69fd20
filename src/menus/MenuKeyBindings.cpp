#include "menus/MenuKeyBindings.h"

#include "host/Window.h"
#include "platform/SaveFiles.h"

#include <cstring>

namespace menu_key_bindings {

constexpr uint32_t kKeyboardSetOffset = 428628; // 20 codes of 32 bits, little-endian
constexpr int kSlots = 20;
static_assert(kKeyboardSetOffset + 4 * kSlots <= kSaveBlockSize, "the keyboard set lies inside the block");

constexpr uint32_t Key(int32_t vk) {
    return 0x02000000u | uint32_t(vk);
}

// By slot: the flippers, the second flippers, camera number and lock, the HUD, the plunger and its
// button, the four nudges, pause, and the menu's back, select, left, right, up and down.
constexpr uint32_t kDefaults[kSlots] = {
    Key(kVkLShift),   Key(kVkRShift), Key(kVkLControl), Key(kVkRControl), Key('C'),
    Key('V'),         Key('H'),       Key(kVkSpace),    Key(kVkSpace),    Key('A'),
    Key('D'),         Key('W'),       Key('S'),         Key(kVkEscape),   Key(kVkBack),
    Key(kVkReturn),   Key(kVkLeft),   Key(kVkRight),    Key(kVkUp),       Key(kVkDown),
};

} // namespace menu_key_bindings

const uint32_t* MenuKeyBindings_Keyboard() {
    using namespace menu_key_bindings;
    static uint32_t codes[kSlots];
    const uint8_t* block = SaveBlock_Data();
    bool any = false;
    for (int i = 0; i < kSlots; ++i) {
        const uint8_t* p = block + kKeyboardSetOffset + 4u * uint32_t(i);
        codes[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        any = any || codes[i] != 0;
    }
    return any ? codes : kDefaults;
}
