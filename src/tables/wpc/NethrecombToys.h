#pragma once

// The toys of table 20 (Nethrecomb): a ring of 32 chaser lamps in eight groups of four, one lamp
// of each group dark by two solenoid bits (NHBChaserHook) and the others at a GI string's level;
// and a hologram that plays a row of pictures while its solenoid holds it, fading in and out.

#include <cstdint>

class CPBLampBase;
class CPBUnique;

constexpr int kNethrecombChaserLamps = 32;
// The chaser lamps' levels (GI levels 0 to 8), written by the hook, kept across games and loads.
extern uint32_t NHBChaserLevels[kNethrecombChaserLamps];

struct NethrecombChaserState {
    ~NethrecombChaserState();
    CPBLampBase* lamps[kNethrecombChaserLamps];
};

struct NethrecombHologramState {
    int32_t frame, period, countdown;
    int32_t frameCount; // pictures in the package; -1 without it
    int32_t holdMs;
    int32_t active;
    void* model;
    float level, step, hold;
};

int NethrecombChaserLampsSet(CPBUnique* toy);
int NethrecombHologramSet(CPBUnique* toy);

// The board's hook for the register of solenoids 17 to 24: bit 3 (solenoid 20) and bit 7
// (solenoid 24) choose the dark lamp of each group; lamps 0 to 23 take GI string 1's level, 24
// to 31 string 4's.
void NHBChaserHook(int value);
// The groups of four from `first`: the lamp at `dark` of each is 0, the others `level`.
void NHBSetChaserGroups(int first, uint32_t level, int dark, int groups);
