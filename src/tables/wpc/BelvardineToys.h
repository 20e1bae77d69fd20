#pragma once

// The toys of table 61 (Belvardine): the head ("DJHead") that a motor turns between stops, its
// angle reported on switches 51 to 53 as side and Gray code and its motor flags fed from the
// machine's solenoids 23 and 24 (BLVHeadMotorHook), with a model animation a coil steps open and
// shut; the comic's mouth that a coil tips open and that falls back three updates after the pulse;
// the dummy, a figure of seven hinged parts that a coil jolts up and down and that swing, bounded
// and damped, with a small random spread; and the combo lamp, a four-picture insert that shows
// which of two machine lamps are lit.

#include "engine/Vector.h"

#include <cstdint>

class CActor;
class CPBUnique;

struct BelvardineHeadState {
    float angle; // from the base rotation about z, within [-135, 135]
    float speed; // value 0, degrees an update
    CVector3 baseRot;
    CActor* actor;
    int32_t motorOn; // solenoid 23
    int32_t reverse; // solenoid 24
    void* models[5];
    int32_t modelIndex;
    int32_t modelPhase; // 0 closed, 1 closing, 2 open, 3 opening
};

// The rise of the mouth (a tip angle) and of the figure (a lift).
struct BelvardineRise {
    float value;
    float speed; // value 0
    float limit; // value 1
    CVector3 base;
    CActor* actor;
    int32_t phase; // 0 down, 1 falling, 2 up, 3 rising
    int32_t hold;  // updates until a rise turns into a fall
};
enum : int32_t { kBlvDown = 0, kBlvFalling = 1, kBlvUp = 2, kBlvRising = 3 };

struct BelvardinePart {
    CActor* actor;
    CVector3 offset; // body: its place; others: from the parent, in the parent's unturned frame
    CVector3 baseRot;
    float swing; // degrees about the first axis
    float swingSpeed;
    float kick;
    float topSpeed;
    float lowStop, highStop; // equal: no stops
};

// Parts: body, left and right arm, left and right leg, left and right foot.
constexpr int kBlvParts = 7;

struct BelvardineDummyState {
    BelvardineRise rise;
    BelvardinePart parts[kBlvParts];
};

int BelvardineHeadSet(CPBUnique* toy);
int BelvardineComicMouthSet(CPBUnique* toy);
int BelvardineDummySet(CPBUnique* toy);
int BelvardineComboLampSet(CPBUnique* toy);

// The machine's write of solenoids 17 to 24: bit 6 runs the head's motor, bit 7 reverses it.
// Nothing without a head.
void BLVHeadMotorHook(int value);
// Switches 51 (side), 52 and 53 (Gray code of the distance from the centre) for the angle.
void BLVHead_ReportAngle(float angle);
// One swing step of a part; true when it moved.
bool BLVPart_Swing(BelvardinePart& part);
