#pragma once

#include <cstdint>

// The custom key bindings (menu 15): twenty actions, each with one binding code in the set of the
// device being edited (the controller's pad buttons or the keyboard's virtual keys). Selecting a
// row starts a capture of ten seconds; the first button or key pressed after that becomes the row's
// binding (while the capture runs, the keys are its own: the screens take none of them).

// 0 controller, 1 keyboard and mouse; other values make the operations do nothing.
extern int32_t gBindingDevice;
// 0 the reset row, 1 to 20 the binding rows.
extern int32_t gSelectedBindingRow;

// The key and pad readers the capture polls (by default a key pressed since the capture began, and
// the first pad record's buttons, each taken once pressed anew); tests install their own.
using KeyStateReader = int (*)(int virtualKey);
using PadButtonsReader = uint16_t (*)();
void KeyBinding_SetReaders(KeyStateReader keys, PadButtonsReader pad);

// The name of a binding code for the current device (null: no name).
const char* KeyBinding_GetKeyName(uint32_t code);
// The name of a binding code of a device (0 controller, 1 keyboard and mouse; null: no name).
const char* KeyBinding_NameOn(int32_t device, uint32_t code);
// Row 0 opens the reset confirmation; rows 1 to 20 start a capture unless one runs.
void KeyBinding_SelectRow();
void KeyBinding_AssignCode(uint8_t code);
void KeyBinding_AssignPadCode(uint16_t code);
int KeyBinding_ResetDefaults();
// The codes of the current device's set (null for another device value).
uint32_t* KeyBinding_CurrentSet();
void KeyBinding_RegisterCallbacks();
