#pragma once

// The emulation core's lifecycle and step frame. The per-table set-up fills EmuHW and calls
// Emu_Init; the table core calls EmuHW.Step once per frame; every family's step begins with
// Emu_PreStep and ends with Emu_PostStep, which builds the display frame, reads the game status
// and tells the current table of the finished step and of every solenoid that changed.

#include <cstdint>

// The machine's real-time clock record (7 bytes).
struct __attribute__((packed)) EmuClock {
    uint16_t Year;
    uint8_t Month;     // 1 to 12
    uint8_t Day;       // day of the month
    uint8_t DayOfWeek; // 1 = Sunday to 7 = Saturday
    uint8_t Hour;
    uint8_t Minute;
};
static_assert(sizeof(EmuClock) == 7, "the clock record is 7 bytes");

// 1 on success, 0 on failure (unusable clock, no family init, failing family init).
int Emu_Init();
// Restarts the machine and the sound layer; EMUIO is cleared.
void Emu_Reset();
void Emu_PreStep();
void Emu_PostStep();
// Lamp and solenoid decay (called by Emu_PreStep only).
void Emu_DecayOutputs();
// 1, or 0 (record zero) when the local year is before 1970 or the month above 12.
int Emu_GetRealTimeClock(EmuClock* out);
// The wall clock as the emulated machine reads it: Emu_GetRealTimeClock taken at the first read
// and kept, taken again at the first read after an emulated second (counted by Emu_PreStep) or
// after Emu_RefreshMachineClock. Boards read their clock registers through it, so a ROM that
// polls its clock does not ask the system for the local time at every read.
int Emu_ReadMachineClock(EmuClock* out);
// The next Emu_ReadMachineClock takes the wall clock again: the machine has set its clock, the
// machine was reset or loaded, or the platform's clock changed.
void Emu_RefreshMachineClock();
// The program counter of CPU 0 (main) or 1 (second), cut to 16 bits; -1 when the slot is empty.
int Emu_GetCpuPC(int cpu);
