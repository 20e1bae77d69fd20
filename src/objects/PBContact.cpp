#include "objects/PBContact.h"

#include "objects/CPBBall.h"
#include "scene/CActor.h"
#include "table/CPBTableObject.h"

CVector3 Contact_CorrectedCentre(const ContactRecord& c, const CVector3& ballCentre) {
    const CBoundingVolume* other = Volume_OfActor(c.ownerB);
    const int kind = other ? other->mType : kVolumeMesh;
    // Mesh hits put the corrected centre in the point; swept hits the centre where the path meets
    // the volume.
    if (kind == kVolumeMesh || c.param != 0.0f) return c.point;
    if (c.depth == 0.0f) return ballCentre;
    // Resting hits: out along the normal that points at the ball (the sphere test's normal
    // points the other way; its response normal is the one towards the ball).
    const CVector3& towardsBall = kind == kVolumeSphere ? c.responseNormal : c.normal;
    return ballCentre + towardsBall * c.depth;
}

ContactRecord Contact_Make(const CVector3& point, const CVector3& normal, CActor* ball, CActor* touched) {
    ContactRecord c = {};
    c.point = point;
    c.responseNormal = normal;
    c.normal = normal;
    c.depth = 0.0f;
    c.param = 0.0f;
    c.ownerA = ball;
    c.ownerB = touched;
    return c;
}

float Contact_PostFactor(const ContactRecord& c) {
    const float fraction = c.param != 0.0f ? c.param : c.depth;
    return 1.0f - fraction;
}

CPBTableObject* PBObjectOfActor(const CActor* actor) {
    if (!actor) return nullptr;
    PBActorOwner* owner = dynamic_cast<PBActorOwner*>(actor->mOwner);
    return owner ? owner->mObject : nullptr;
}

CPBBall* PBBallOfActor(const CActor* actor) {
    if (!actor) return nullptr;
    PBBallActorOwner* owner = dynamic_cast<PBBallActorOwner*>(actor->mOwner);
    return owner ? owner->mBall : nullptr;
}

CPBBall* Contact_Ball(const ContactRecord& c) {
    const CActor* first = Contact_FirstActor(c);
    if (first && first->GetActorType() == kActorMoving) return PBBallOfActor(first);
    return PBBallOfActor(Contact_SecondActor(c));
}

void PBActor_SetContactHandler(CActor* actor, void* object, PBActorContactFn handler) {
    if (!actor) return;
    actor->mCallbackContext = object;
    actor->mCallback = handler;
}

int PBObject_FlagContact(void* object, void*) {
    if (object) static_cast<CPBTableObject*>(object)->mContact = 1;
    return 1;
}

int PBObject_IgnoreContact(void*, void*) {
    return 1;
}
