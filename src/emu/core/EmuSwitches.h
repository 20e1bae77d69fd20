#pragma once

// Switch, lamp and solenoid access by logical number. Logical numbers (those of the table
// definitions and table modules) go through the optional maps of EmuHW to matrix numbers
// (switches 1..96, lamps 1..192, solenoids 1..64); switch bits are stored XOR the switch
// polarity. A number that names nothing (negative, above its map, or mapped outside the matrix)
// is ignored by the writers and reads as 0.

#include <cstdint>

// ---- Switches ----
void Emu_SetSwitch(int n, int state);
int Emu_GetSwitch(int n);
// Closes the switch now and opens it once ms milliseconds of frame time have passed.
void Emu_PulseSwitch(int n, int ms);
// The logical number of matrix switch index i (0..95); 0 outside, i + 1 without a map.
int Emu_SwitchFromMatrix(int i);
// The matrix number (1..96) of a logical switch, or 0 when the number names no switch.
int Emu_SwitchToMatrix(int n);

// ---- Lamps ----
void Emu_SetLamp(int n, int on);
int Emu_GetLamp(int n);
int Emu_LampFromMatrix(int i);
// The matrix number (1..192) of a logical lamp, or 0 when the number names no lamp.
int Emu_LampToMatrix(int n);

// ---- Solenoids ----
// Not 0 (the bit's mask within its byte) when on.
int Emu_GetSolenoid(int n);
int Emu_SolenoidFromMatrix(int i);
// The matrix number (1..64) of a logical solenoid, or 0 when the number names no solenoid.
int Emu_SolenoidToMatrix(int n);

// ---- Cabinet buttons ----
void Emu_SetCabinetButtons(int left, int right, int extra1, int extra2);
void Emu_SetFlipperButtons(int left, int right);

// ---- Utilities for board code ----
// The byte with its bits in the other order, from a table: the display boards reverse every
// byte of every frame.
namespace emu_switches_detail {
struct ReverseBits8Table {
    uint8_t v[256];
};
// Exchanges the nibbles, then the bit pairs within them, then the bits within the pairs.
constexpr ReverseBits8Table MakeReverseBits8Table() {
    ReverseBits8Table t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t v = i;
        v = ((v & 0xF0u) >> 4) | ((v & 0x0Fu) << 4);
        v = ((v & 0xCCu) >> 2) | ((v & 0x33u) << 2);
        v = ((v & 0xAAu) >> 1) | ((v & 0x55u) << 1);
        t.v[i] = static_cast<uint8_t>(v);
    }
    return t;
}
inline constexpr ReverseBits8Table kReverseBits8 = MakeReverseBits8Table();
} // namespace emu_switches_detail
inline uint8_t Emu_ReverseBits8(uint8_t value) {
    return emu_switches_detail::kReverseBits8.v[value];
}
// The value of an 8-digit packed-BCD number (a nibble above 9 counts with its own value).
int32_t Emu_BcdToInt(uint32_t value);
// The packed-BCD form of a number, one digit per nibble; the result keeps 8 digits.
uint32_t Emu_IntToBcd(uint32_t value);
// For every set bit i of bits, bytes[i] |= mask.
void Emu_OrMaskByBits(uint8_t* bytes, uint32_t bits, uint8_t mask);
// Copies a default NVRAM image from a resource into the machine; 1 when copied.
int Emu_LoadDefaultNvram(int32_t rsid);
