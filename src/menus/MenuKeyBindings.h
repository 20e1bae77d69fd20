#pragma once

#include <cstdint>

// The keyboard binding set the input layer reads: the 20 codes of the progress record (kind 2 in
// the top byte, the virtual-key code in the low byte). A progress record that holds no keyboard
// binding yet (a new one) reads as the default set, so that the menus answer the keyboard from
// the first start; nothing is written to the record.
const uint32_t* MenuKeyBindings_Keyboard();
