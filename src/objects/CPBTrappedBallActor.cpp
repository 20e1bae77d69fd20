/*
 * Builds, moves and releases the set of actors that together draw a held ball at one of three
 * detail levels. Each Create loads the ball packages, makes the moving ball through a shared
 * helper and then adds static actors around it. SetPosition and AttachTo hand the same point or
 * parent to each actor of the set, which keeps the layers together. HD reflects an environment-map
 * slot, so its Refresh changes nothing until BindEnvMap has run; Mid and Low slide textures with
 * the position instead.
 */
#include "objects/CPBTrappedBallActor.h"

#include "engine/CResourceManager.h"
#include "objects/BallActors.h"
#include "objects/PBObjectGlobals.h"
#include "scene/CActorManager.h"
#include "scene/CMovingActor.h"
#include "scene/CStaticActor.h"
#include "scene/EnvMap.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <cstdio>

namespace trapped_ball_actor {

// The range runs from first to the low package when first is 250, and to the mesh package for
// other values. It is loaded ahead of the mesh, whose id the callers build from the range's last
// package.
void* LoadBallPackages(int first, int mesh) {
    CResourceManager::Instance()->LoadResourceRange(
        first, first == 250 ? kPBBallLowPackage : kPBBallMeshPackage, kPBBallAssetsGroup);
    return LoadResource(mesh);
}

} // namespace trapped_ball_actor

// Mid's destructor runs before this one and releases its two reflection shells, leaving the two
// shared actors to this body.
CPBTrappedBallActor::~CPBTrappedBallActor() {
    PBActor_Release(ballActor);
    PBActor_Release(secondActor);
}

int CPBTrappedBallActor::MakeBallActor(void* mesh) {
    char name[32];
    std::snprintf(name, sizeof name, "TrappedBallActor%d", gPBObjectCounters.trappedBall++);
    CMovingActor* actor = nullptr;
    if (!CActorManager::GetInstance()->CreateMovingActor(&actor, name) || !actor) return 0;
    // A null mesh is no failure: the actor is made without a model and the answer is still 1.
    if (mesh) actor->SetModel(static_cast<MeshHeader*>(mesh));
    actor->SetScale({1.0f, 1.0f, 1.0f});
    actor->SetRotation({0.0f, 0.0f, 0.0f});
    actor->mDrawPriority = kPBBallPriorityBall;
    actor->mOwner = owner;
    actor->mHold = 1;
    actor->mContactOrder = 0;
    actor->CVisibleModelObject::SetVisible(1);
    ballActor = actor;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// HD
// ---------------------------------------------------------------------------------------------

int CPBTrappedBallActorHD::Create() {
    void* mesh = trapped_ball_actor::LoadBallPackages(254, PBResourceId(kPBBallMeshPackage, 0));
    if (!MakeBallActor(mesh)) return 0;
    secondActor = PBActor_MakeStatic(
        owner, {"BallShadowActor", LoadResource(PBResourceId(kPBBallMeshPackage, 5)), 1.0f,
                kPBBallPriorityReflection, kPBBlendNormal, -1, kVisNoDepthTest | kVisNoDepthWrite, 1});
    return secondActor ? 1 : 0;
}

int CPBTrappedBallActorHD::Refresh() {
    // The texture is read again on each call, so a slot that gets a new current texture shows it
    // without another bind. The range check also covers the initial -1.
    if (ballActor && envSlot >= 0 && envSlot < kEnvMapSlots)
        ballActor->mEnvironmentMap = EnvMap_GetSlots()->currentTexture[envSlot];
    return 1;
}

// Must follow Create, since without a ball actor nothing is stored. A slot out of range is still
// remembered, and strength and blend mode still apply, but probe and texture stay as they were.
int CPBTrappedBallActorHD::BindEnvMap(int slot, float x, float y, float z, float strength) {
    if (!ballActor) return 1;
    envSlot = slot;
    if (slot >= 0 && slot < kEnvMapSlots) {
        gEnvMapProbes[slot] = {x, y, z};
        ballActor->mEnvironmentMap = EnvMap_GetSlots()->currentTexture[slot];
    }
    ballActor->mReflectionAmount = strength;
    ballActor->mReflectionBlendMode = gCurrentTable ? gCurrentTable->mBallRender.mainEnvBlendMode : 0;
    return 1;
}

void CPBTrappedBallActorHD::SetPosition(float x, float y, float z) {
    PBActor_SetPosition(ballActor, {x, y, z});
    PBActor_SetPosition(secondActor, {x, y, z});
}

CActor* CPBTrappedBallActorHD::GetShadowActor() {
    return secondActor;
}

void CPBTrappedBallActorHD::AttachTo(CActor* parent) {
    PBActor_SetParent(ballActor, parent);
    PBActor_SetParent(secondActor, parent);
}

// ---------------------------------------------------------------------------------------------
// Mid
// ---------------------------------------------------------------------------------------------

CPBTrappedBallActorMid::~CPBTrappedBallActorMid() {
    PBActor_Release(reflectionTop);
    PBActor_Release(reflectionBottom);
}

int CPBTrappedBallActorMid::Create() {
    void* mesh = trapped_ball_actor::LoadBallPackages(254, PBResourceId(kPBBallMeshPackage, 0));
    if (!MakeBallActor(mesh)) return 0;
    secondActor =
        PBActor_MakeStatic(owner, {"BallSpecActor", LoadResource(PBResourceId(kPBBallMeshPackage, 3)), 1.04f,
                                   2450, kPBBlendAdditive, -1, kVisNoDepthTest, 1});
    reflectionTop = PBActor_MakeStatic(owner, {"BallReflectionTopActor",
                                               LoadResource(PBResourceId(kPBBallMeshPackage, 1)), 1.02f,
                                               kPBBallPriorityShell, kPBBlendAdditive, -1, 0, 1});
    reflectionBottom = PBActor_MakeStatic(owner, {"BallReflectionBotActor",
                                                  LoadResource(PBResourceId(kPBBallMeshPackage, 2)), 1.02f,
                                                  kPBBallPriorityShell, kPBBlendAdditive, -1, 0, 1});
    // All three layers must exist for a 1. After a 0 the actors already made stay in their fields
    // until the destructor releases them.
    return secondActor && reflectionTop && reflectionBottom ? 1 : 0;
}

void CPBTrappedBallActorMid::SetPosition(float x, float y, float z) {
    for (CActor* actor : {static_cast<CActor*>(ballActor), static_cast<CActor*>(secondActor),
                          static_cast<CActor*>(reflectionTop), static_cast<CActor*>(reflectionBottom)})
        PBActor_SetPosition(actor, {x, y, z});
    // With x 1000 and y 500 both reflection shells get the offset (0.1562, 0.2792), while the
    // specular shell gets about (0.0645, -0.0173), so the layers slide at different rates.
    PBActor_SetTextureOffset(reflectionTop, 0.0001562f * x, 0.3f - 0.0000416f * y);
    PBActor_SetTextureOffset(reflectionBottom, 0.0001562f * x, 0.3f - 0.0000416f * y);
    PBActor_SetTextureOffset(secondActor, 0.000064483f * x, -0.000034548f * y);
}

void CPBTrappedBallActorMid::AttachTo(CActor* parent) {
    for (CActor* actor : {static_cast<CActor*>(ballActor), static_cast<CActor*>(secondActor),
                          static_cast<CActor*>(reflectionTop), static_cast<CActor*>(reflectionBottom)})
        PBActor_SetParent(actor, parent);
}

// ---------------------------------------------------------------------------------------------
// Low
// ---------------------------------------------------------------------------------------------

int CPBTrappedBallActorLow::Create() {
    void* mesh = trapped_ball_actor::LoadBallPackages(250, PBResourceId(kPBBallLowPackage, 5));
    if (!MakeBallActor(mesh)) return 0;
    secondActor =
        PBActor_MakeStatic(owner, {"BallShadowActor", LoadResource(PBResourceId(kPBBallLowPackage, 6)), 1.05f,
                                   kPBBallPriorityShell, kPBBlendNormal, -1, 0, 1});
    // The result is dropped, so this call serves only to load the resource and cannot make Create
    // fail.
    LoadResource(PBResourceId(256, 1));
    return secondActor ? 1 : 0;
}

void CPBTrappedBallActorLow::SetPosition(float x, float y, float z) {
    PBActor_SetPosition(ballActor, {x, y, z});
    PBActor_SetPosition(secondActor, {x, y, z});
    // Low has no shells, so the ball's own texture slides, at the same rate as Mid's specular
    // shell.
    PBActor_SetTextureOffset(ballActor, 0.000064483f * x, -0.000034548f * y);
}

void CPBTrappedBallActorLow::AttachTo(CActor* parent) {
    PBActor_SetParent(ballActor, parent);
    PBActor_SetParent(secondActor, parent);
}

// Values besides 0 and 1 fall to HD, so -1 still gives an object. The caller owns it.
CPBTrappedBallActor* PBTrappedBallActor_New(int quality) {
    switch (quality) {
    case 0:
        return new CPBTrappedBallActorLow();
    case 1:
        return new CPBTrappedBallActorMid();
    default:
        return new CPBTrappedBallActorHD();
    }
}
