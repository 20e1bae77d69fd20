#pragma once

// The toys around the head of table 14 (Palsenor): the head's sixteen lamps, lit from a pattern
// that the machine shifts out on two solenoid bits (PalsenorHeadLampsHook, which also drives the
// head's motor), the trigger that gives back the camera the head's own view replaced, and the
// head's gate, which pulses its switch and has the head look which eye holds a ball.

class CPBLampBase;
class CPBUnique;

constexpr int kPalsenorHeadLamps = 16;

struct PalsenorHeadLampsState {
    ~PalsenorHeadLampsState();
    CPBLampBase* lamps[kPalsenorHeadLamps];
};

int PalsenorHeadLampsSet(CPBUnique* toy);
int PalsenorSpecialCamExitSet(CPBUnique* toy);
int PalsenorHeadGateSet(CPBUnique* toy);

// The board's hook for the register of solenoids 25 to 28: bit 3 runs the head's motor, bit 2
// turns it back; bit 1 clocks the inverted bit 0 into the head's serial register on a falling
// edge, and a second low clock latches the register for the lamps. The register moves only while
// the lamps toy exists.
void PalsenorHeadLampsHook(int value);
// The lamps toy the hook serves (null: none).
PalsenorHeadLampsState* PalsenorHeadLamps();
