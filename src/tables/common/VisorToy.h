#pragma once

// A visor on the machine's head that follows a drop-target bank: it turns about its x axis by the
// toy's first value (degrees over the bank's whole travel) times the part of its travel the bank
// has moved. The bank is the table object "TargetBank"; without it (or with a bank of no travel)
// the visor stays at its created rotation.

#include "engine/Vector.h"

class CActor;
class CPBObjectBank;
class CPBUnique;

struct VisorState {
    CActor* actor;
    CVector3 baseRot;
    float travel; // degrees
    CPBObjectBank* bank;
};

// The visor's rotation for the bank's part of its travel (0 at rest, 1 at full travel).
CVector3 Visor_Rotation(const VisorState& state, float part);

// The setter: create, update and reset of the visor, the state freed with the toy. 1.
int VisorToySet(CPBUnique* toy);
