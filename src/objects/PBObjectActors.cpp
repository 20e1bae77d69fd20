/*
 * Gives playfield objects their actors and trigger volumes. The object's create methods store the
 * new actor and model in the object itself, and the helper for further actors works around that by
 * saving and restoring both. Trigger spheres are attached to an actor and then entered in the
 * volume manager's lists.
 */
#include "objects/PBObjectActors.h"

#include "scene/CActor.h"
#include "scene/CBoundingSphere.h"
#include "scene/CBoundingVolumeManager.h"
#include "table/CPBTableObject.h"

#include <cstdio>

int PBObject_MakeActor(CPBTableObject* object, const char* format, int number, void* model,
                       const PBPlacement& placement, int nameSize, bool moving) {
    if (!object) return 0;
    char name[32];
    // A size of 0 or less, or of 32 and more, falls back to the whole buffer. The size includes
    // the terminator, so 20 keeps 19 characters.
    const int size = nameSize > 0 && nameSize < int(sizeof name) ? nameSize : int(sizeof name);
    std::snprintf(name, size_t(size), format, number);
    return moving ? object->CreateMovingActor(name, model, placement)
                  : object->CreateActor(name, model, placement);
}

CActor* PBObject_MakeSecondActor(CPBTableObject* object, const char* format, int number, void* model,
                                 const PBPlacement& placement, int nameSize, bool moving) {
    if (!object) return nullptr;
    CActor* main = object->mActor;
    void* mainModel = object->mModel;
    const int made = PBObject_MakeActor(object, format, number, model, placement, nameSize, moving);
    CActor* second = made ? object->mActor : nullptr;
    // Restored on failure too, so the object's main actor and model survive either way.
    object->mActor = main;
    object->mModel = mainModel;
    return second;
}

void PBActor_AddTriggerSphere(CActor* actor, const float* centre, float radius) {
    if (!actor || !centre) return;
    CBoundingSphere* sphere = new CBoundingSphere();
    if (!sphere) return;
    actor->ReplaceBoundingVolume(sphere);
    sphere->SetCenter(centre[0], centre[1], centre[2]);
    sphere->mRadius = sphere->mLocalRadius = radius;
    // The centre and both radii must be set before this update, which works from them.
    sphere->Update();
    CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
    manager->mAllVolumes.push_back(sphere);
    manager->mActiveVolumes.push_back(sphere);
}

int PBActor_AddTriggerSpheres(CActor* first, CActor* second, const float* vars) {
    // The block must hold at least eight floats. A null actor is skipped and the answer is still
    // 1.
    if (!vars) return 0;
    PBActor_AddTriggerSphere(first, vars + 0, vars[3]);
    PBActor_AddTriggerSphere(second, vars + 4, vars[7]);
    return 1;
}
