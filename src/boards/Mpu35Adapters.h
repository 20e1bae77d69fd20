#pragma once

// The sound outputs of the MPU35 tables' ROM adapters (what the board's Mpu35_SoundOutput and
// Mpu35_SolenoidRemap get) and their state.

#include <cstdint>

// Kingsvarrow's sound handler: the counters of its six runs of sample variants (commands 18, 24,
// 25, 28, 30, 31), the previous command and the last RAM value of command 31. Morvane and
// Vorlisse keep their tone counter in the board's sound scratch byte.
struct Mpu35SoundHandlerState {
    uint8_t VariantCounters[6];
    int32_t PreviousCommand;
    int32_t LastCommand31;
};
extern Mpu35SoundHandlerState Mpu35_SoundHandlers;

void Mpu35_StrevennaSound(uint8_t command);
void Mpu35_MorvaneSound(uint8_t command);
void Mpu35_VorlisseSound(uint8_t command);
void Mpu35_KingsvarrowSound(uint8_t command);
void Mpu35_KingsvarrowSoundReset();
// With lamp 59 lit, momentary solenoids 0-2 and 12-14 fire solenoids 32-34 and 35-37 instead.
uint8_t Mpu35_VorlisseSolenoidRemap(uint8_t n);
