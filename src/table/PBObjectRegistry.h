#pragma once

#include "table/PBObjectClasses.h"

// The registry through which the table core creates what the objects layer defines: one
// constructor per object type (each allocating its class zero-filled on the OBJECT heap and
// running its constructors), the classes' contact handlers, and the constructors of balls, lamps
// and the play camera. The objects layer fills it once at start-up; until then the factory
// creates nothing (the description is read and dropped with a log line).

class CPBTableLighting;
class CSettingsFile;

// Constructs the object of one class; argument is the class's constructor argument (the trapped
// bumper's #0, 0 for every other class). The object must derive from the base of its type in
// PBObjectClasses.h; the factory refuses (and deletes) one that does not.
using PBConstructFn = CPBTableObject* (*)(int argument);

// Class slots: the object types, and the ball drain of emulated tables.
enum : int {
    kPBClassBallDrainOld = kPBObjectTypeCount,
    kPBClassSlots,
};

struct PBObjectClassEntry {
    PBConstructFn construct;
    PBContactHandler contactHandler; // bound to the main actor when the block has a collision row
};

struct PBObjectServices {
    // A ball of render quality 0 (low), 1 (mid) or 2 (HD).
    CPBBallBase* (*createBall)(int quality);
    // A plain lamp (an object's own lamp or flasher).
    CPBLampBase* (*createLamp)();
    // The table's play camera, made with the table.
    CPBGameCameraBase* (*createGameCamera)();
    // Reads the lighting rows of the "PBTable" block (reader on the "LightingData" row) into the
    // table's lighting; 1 when read, 0 on an error (recorded in *status).
    int (*loadLighting)(CPBTableLighting* lighting, CSettingsFile* file, int* status);
};

void PBObjects_RegisterClass(int slot, PBConstructFn construct, PBContactHandler contactHandler);
// The entry of a slot (null outside the slots or when none is registered).
const PBObjectClassEntry* PBObjects_GetClass(int slot);
void PBObjects_SetServices(const PBObjectServices& services);
const PBObjectServices& PBObjects_GetServices();
// Forgets every class and service (tests).
void PBObjects_ClearRegistry();
