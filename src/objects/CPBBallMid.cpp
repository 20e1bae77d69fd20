/*
 * Draws a ball from stacked layers: the ball mesh, two additive reflection halves and a highlight,
 * with a shadow and its highlight on the floor. Create loads the meshes and gives each layer a
 * fixed scale and priority. Moving the ball slides the layers' textures, which makes the
 * reflections seem to stay with the room while the ball passes. Rolling turns the ball and, the
 * opposite way, the shadow actor.
 */
#include "objects/CPBBallMid.h"

#include "engine/CResourceManager.h"
#include "objects/BallActors.h"
#include "scene/CStaticActor.h"
#include "scene/CVisibleObject.h"

CPBBallMid::~CPBBallMid() {
    SetTexture(-1);
}

int CPBBallMid::Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
                       const PBBallRenderDesc* desc) {
    // A null description falls back to the default render settings.
    const PBBallRenderDesc render = desc ? *desc : PBBallRenderDesc{};
    LoadBallPackages(position, startVelocity, maxSpeed, 254, kPBBallMeshPackage);
    mBallModel = LoadResource(PBResourceId(kPBBallMeshPackage, 0));
    void* top = LoadResource(PBResourceId(kPBBallMeshPackage, 1));
    void* bottom = LoadResource(PBResourceId(kPBBallMeshPackage, 2));
    void* specular = LoadResource(PBResourceId(kPBBallMeshPackage, 3));
    mShadowModel = LoadResource(PBResourceId(kPBBallReflectionPackage, 0));

    MakeBallActor(mBallModel);
    mActors[0] = PBBall_MakeActor(
        this, {"BallShadowActor", mShadowModel, 1.0f, 2595, render.reflectionBlendMode, 3, 0, 1});
    mActors[1] =
        PBBall_MakeActor(this, {"BallSpecShadowActor", specular, 1.0f, 2594, kPBBlendAdditive, 3, 0, 1});
    mActors[4] = PBBall_MakeActor(
        this, {"BallReflectionTopActor", top, 1.02f, kPBBallPriorityShell, kPBBlendAdditive, 0, 0, 1});
    mActors[5] = PBBall_MakeActor(
        this, {"BallReflectionBotActor", bottom, 1.02f, kPBBallPriorityShell, kPBBlendAdditive, 0, 0, 1});
    mActors[3] = PBBall_MakeActor(
        this, {"BallSpecActor", specular, 1.04f, 2450, kPBBlendAdditive, -1, kVisNoDepthTest, 1});
    PBMesh_SetStage0Id(mShadowModel, PBResourceId(256, 1));

    FinishCreate();
    ApplyStartTexture();
    return 1;
}

void CPBBallMid::RenderActors() {
    // The order runs from the floor layers through the ball to its reflections, with the highlight
    // last on top.
    static const int kOrder[6] = {0, 1, kPBBallActorSlot, 4, 5, 3};
    for (int slot : kOrder) PBActor_Render(mActors[slot]);
}

void CPBBallMid::SetDrawPriority(int priority) {
    // Only the two floor layers take the new priority; the ball and its overlays keep theirs.
    PBActor_SetPriority(mActors[0], priority);
    PBActor_SetPriority(mActors[1], priority);
}

void CPBBallMid::SetVisible(int visible) {
    mVisible = visible;
    for (int slot : {kPBBallActorSlot, 3, 0, 1}) PBActor_Show(mActors[slot], visible);
}

void CPBBallMid::SetPosition(float x, float y, float z) {
    for (int slot : {kPBBallActorSlot, 3, 4, 5}) PBActor_SetPosition(mActors[slot], {x, y, z});
    // At x 1000 and y 1000 the offset is 0.1562 and 0.2584. Both halves get the same values so
    // that their textures meet.
    PBActor_SetTextureOffset(mActors[4], 0.0001562f * x, 0.3f - 0.0000416f * y);
    PBActor_SetTextureOffset(mActors[5], 0.0001562f * x, 0.3f - 0.0000416f * y);
    // The highlight slides more slowly: x 1000 gives about 0.064.
    PBActor_SetTextureOffset(mActors[3], 0.000064483f * x, -0.000034548f * y);
    UpdateShadow();
}

void CPBBallMid::SetVisualScale(float scale) {
    for (int slot : {kPBBallActorSlot, 0, 1}) PBActor_SetScale(mActors[slot], scale);
    // Repeats the factors from Create so that the layers stay outside the ball: scale 2 gives 2.04
    // here and 2.08 for the highlight.
    PBActor_SetScale(mActors[4], 1.02f * scale);
    PBActor_SetScale(mActors[5], 1.02f * scale);
    PBActor_SetScale(mActors[3], 1.04f * scale);
}

void CPBBallMid::SetTexture(int index) {
    ApplyPlainTexture(index);
}

void CPBBallMid::SetCustomTexture(RSID, float) {
    // Only the flag is set; the texture and strength are ignored.
    mPowerBall = 1;
}

void CPBBallMid::UpdateVisuals(CVector3 displacement) {
    float a = 0.0f, b = 0.0f;
    PBBall_Roll(this, displacement, &a, &b);
    // The negated angles are added to the shadow actor's own orientation, so it builds up a roll
    // opposite to the ball's, as a mirror image would.
    PBActor_SetOrientation(mActors[0], PBBall_RollQuaternion(PBActor_Orientation(mActors[0]), -a, -b));
}
