#pragma once

// The toys of table 4 (Trevanick): the talking head's eyes (solenoids 25 and 28 turn them), its
// eyelids (solenoids 26 and 27), its chin (the mouth motor, solenoids 21 and 22, that the ROM
// writes to the latch of solenoids 17 to 24: Trevanick_OnSolenoids17To24) and the trap door.
// Each part moves at a constant speed toward a limit from its values, or back to its rest pose.

#include <cstdint>

class CPBUnique;

// A part's offset from its rest pose, moved by `speed` an update toward min (mode 1), max (mode
// 2) or back to 0 (mode 0), never beyond them.
struct TrevanickSwing {
    float rest;
    float offset;
    float min;
    float max;
    float speed;
    int32_t mode;
    void Step();
};

struct TrevanickEyesState {
    TrevanickSwing swing;
    int32_t coilMin; // solenoid 28
    int32_t coilMax; // solenoid 25
    int32_t silent;
};

struct TrevanickEyelidsState {
    TrevanickSwing swing;
    int32_t sounds;
};

struct TrevanickChinState {
    float rest;
    float offset;
    float low;
    float speed;
    int32_t mode; // 0 up, 1 opening, 2 open, 3 closing
};

struct TrevanickTrapDoorState {
    float rest;
    float offset;
    float limit;
    float speed;
    int32_t mode; // 0 closed, 1 opening, 2 open, 3 closing
    int32_t switchNumber;
};

// The mouth motor as the ROM last wrote it.
struct TrevanickMouth {
    int32_t motorOn;
    int32_t closeRequest;
};
extern TrevanickMouth gTrevanickMouth;

void Trevanick_OnSolenoids17To24(int value);

int TrevanickZeboEyesSet(CPBUnique* toy);
int TrevanickZeboEyelidsSet(CPBUnique* toy);
int TrevanickZeboChinSet(CPBUnique* toy);
int TrevanickTrapDoorSet(CPBUnique* toy);
