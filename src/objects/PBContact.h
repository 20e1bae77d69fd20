#pragma once

#include "engine/Vector.h"
#include "scene/CBoundingVolume.h"

// The contact record of the ball physics and how it sits on the scene's contact record.
//
// The bounding-volume manager hands every contact callback its SContactInfo. The ball code reads
// it as the ball-contact record: the normal from the touched volume towards the ball, the place
// the ball's centre belongs after the contact (the corrected centre), the penetration depth, the
// fraction of the move at which the contact happened, and the two actors (first: the tested
// ball's, second: the touched one's). This file is the one place that says which scene field is
// which; every handler goes through it.
using ContactRecord = SContactInfo;

// Unit normal pointing from the touched volume towards the ball.
inline const CVector3& Contact_Normal(const ContactRecord& c) {
    return c.responseNormal;
}
inline float Contact_Depth(const ContactRecord& c) {
    return c.depth;
}
// Fraction of the move at which the contact happened; 0 when the test gives none.
inline float Contact_TimeFraction(const ContactRecord& c) {
    return c.param;
}
inline CActor* Contact_FirstActor(const ContactRecord& c) {
    return c.ownerA;
}
inline CActor* Contact_SecondActor(const ContactRecord& c) {
    return c.ownerB;
}

// Where the ball's centre belongs after the contact. A mesh hit and every swept hit carry that
// centre in their point; the resting tests against spheres, boxes and cylinders carry a surface
// point or an offset there instead, so the centre is put outside along the normal by the depth.
CVector3 Contact_CorrectedCentre(const ContactRecord& c, const CVector3& ballCentre);

// The flipper's record carries the contact point on the flipper where the corrected centre is.
inline const CVector3& Contact_Point(const ContactRecord& c) {
    return c.point;
}

// The flipper's own record: the contact point in the corrected-centre place, the normal, depth
// and time fraction 0, the ball's and the flipper actor's parts.
ContactRecord Contact_Make(const CVector3& point, const CVector3& normal, CActor* ball, CActor* touched);

// The factor of the post-contact velocity: 1 - time fraction, with the depth in place of the
// time fraction when that is 0.
float Contact_PostFactor(const ContactRecord& c);

class CPBBall;
class CPBTableObject;

// The playfield object or ball that owns an actor (null for an actor of anything else).
CPBTableObject* PBObjectOfActor(const CActor* actor);
CPBBall* PBBallOfActor(const CActor* actor);
// The ball of a contact: the owner of the first actor when that is a moving actor, else of the
// second.
CPBBall* Contact_Ball(const ContactRecord& c);

// Binds a contact handler (object, record) to an actor with the object as its context.
using PBActorContactFn = int (*)(void* object, void* contact);
void PBActor_SetContactHandler(CActor* actor, void* object, PBActorContactFn handler);
// The contact handler of a class: the record goes to the object's reaction (OnBallContact unless
// another is named); the object is the CPBTableObject the handler was bound with.
template <class T, int (T::*Reaction)(const ContactRecord*) = &T::OnBallContact>
int PBContact_Forward(void* object, void* contact) {
    if (!object) return 1;
    T* self = static_cast<T*>(static_cast<CPBTableObject*>(object));
    return (self->*Reaction)(static_cast<const ContactRecord*>(contact));
}
// A handler that only sets the object's contact flag (visual, ramp); answers 1.
int PBObject_FlagContact(void* object, void* contact);
// A handler that does nothing and answers 1 (the flipper's meshes).
int PBObject_IgnoreContact(void* object, void* contact);
