#pragma once

#include "table/PBObjectDef.h"

#include <cstdint>

class CActor;
class CPBTableObject;

// The actor helpers every playfield class shares.

// The object's actor (a static one, or a moving one), named from a class format such as
// "PBBumper%d" and a number into a buffer of nameSize characters (20 unless the class says
// otherwise), with the model and placement. 1, 0 when the actor pool is used up.
int PBObject_MakeActor(CPBTableObject* object, const char* format, int number, void* model,
                       const PBPlacement& placement, int nameSize = 20, bool moving = false);
// A further actor of the object made the same way; the object keeps its main actor and model.
// Null when the pool is used up.
CActor* PBObject_MakeSecondActor(CPBTableObject* object, const char* format, int number, void* model,
                                 const PBPlacement& placement, int nameSize = 20, bool moving = false);

// An invisible sphere trigger on the actor (centre in the actor's space, radius), updated and
// registered as an active volume.
void PBActor_AddTriggerSphere(CActor* actor, const float* centre, float radius);
// The two spheres of a pair of trigger actors from the block's "Vars": the first at 0-2 with
// radius 3, the second at 4-6 with radius 7.
int PBActor_AddTriggerSpheres(CActor* first, CActor* second, const float* vars);
