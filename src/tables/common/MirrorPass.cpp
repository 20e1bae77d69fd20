/*
 * Draws actors mirrored by swapping in reflected world matrices for the length of one render call,
 * then restoring the saved ones.
 */
#include "tables/common/MirrorPass.h"

#include "objects/CPBBall.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"

CMatrix4 Mirror_ReflectY(const CMatrix4& world, float planeY) {
    CMatrix4 out = world;
    // The fourth column is 1 in the translation row and 0 in the axis rows of an affine matrix, so
    // only the translation gets the 2 planeY term: with the plane at 10, y 4 becomes 16.
    for (int r = 0; r < 4; ++r) out(r, 1) = -world(r, 1) + world(r, 3) * 2.0f * planeY;
    return out;
}

void Mirror_RenderReflected(CActor* actor, float planeY) {
    CSimObject* sim = actor ? actor->GetTransform() : nullptr;
    if (!sim) return;
    CMatrix4 saved;
    sim->GetWorldMatrix(&saved);
    sim->SetWorldMatrix(Mirror_ReflectY(saved, planeY));
    actor->Render();
    sim->SetWorldMatrix(saved);
}

void Mirror_RenderBallReflected(CPBBall* ball, float planeY) {
    if (!ball) return;
    // One saved matrix per actor slot, since all the actors must be reflected before the single
    // RenderActors call.
    CMatrix4 saved[kPBBallActorSlots];
    for (int i = 0; i < kPBBallActorSlots; ++i) {
        CSimObject* sim = ball->mActors[i] ? ball->mActors[i]->GetTransform() : nullptr;
        if (!sim) continue;
        sim->GetWorldMatrix(&saved[i]);
        sim->SetWorldMatrix(Mirror_ReflectY(saved[i], planeY));
    }
    ball->RenderActors();
    for (int i = 0; i < kPBBallActorSlots; ++i)
        if (CSimObject* sim = ball->mActors[i] ? ball->mActors[i]->GetTransform() : nullptr) sim->SetWorldMatrix(saved[i]);
}
