/*
 * Builds and moves a ball whose look comes from a descriptor. The Create that takes render
 * settings fills in such a descriptor and hands it to the other Create, which makes the actors,
 * places them and marks the ball as a power ball. SetPosition moves the ball, shell and shadow and
 * then calls UpdateShadow, which reads the ball's position back to place the reflection.
 */
#include "objects/CPBBallSpecial.h"

#include "engine/CResourceManager.h"
#include "objects/BallActors.h"
#include "scene/CBoundingSphere.h"
#include "scene/CStaticActor.h"
#include "scene/CVisibleObject.h"

CPBBallSpecial::~CPBBallSpecial() {
    mBallModel = nullptr; // a shared resource
    CResourceManager::Instance()->UnloadGroup(kPBCustomTextureGroup);
}

int CPBBallSpecial::Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
                           const PBBallRenderDesc* desc) {
    // Zeroing the descriptor leaves reflectionMesh and shellMesh at 0, so neither of those actors
    // is made.
    PBSpecialBallDesc special = {};
    special.environmentStrength = desc ? desc->environmentBlend : 0.0f;
    special.ballMesh = PBResourceId(kPBBallMeshPackage, 0);
    special.shadowScale = 1.0f;
    special.radius = 72.0f;
    return Create(position, startVelocity, maxSpeed, &special);
}

int CPBBallSpecial::Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
                           const PBSpecialBallDesc* desc) {
    // A null descriptor becomes all zeros, which includes the radius and the shadow scale. The two
    // overloads differ only in pointer type, so a bare nullptr argument would be ambiguous.
    const PBSpecialBallDesc d = desc ? *desc : PBSpecialBallDesc{};
    StoreStart(position, startVelocity, maxSpeed);
    mEnvStrength = d.environmentStrength;
    mBallModel = LoadResource(d.ballMesh);
    void* shadowMesh = LoadResource(PBResourceId(kPBBallMeshPackage, 5));

    MakeBallActor(mBallModel);
    if (CActor* ball = BallActor()) {
        ball->mEnvironmentMap = d.environmentTexture;
        ball->mReflectionAmount = d.environmentStrength;
        ball->mReflectionBlendMode = d.environmentBlendMode;
    }
    if (d.reflectionMesh != 0) {
        mReflectionModel = LoadResource(d.reflectionMesh);
        mActors[0] = PBBall_MakeActor(this, {"BallReflectionActor", mReflectionModel, 1.0f,
                                             kPBBallPriorityReflection, kPBBlendAdditive, 3, 0, 1});
        // With back culling off, both sides of the mesh's faces are drawn.
        if (mActors[0]) mActors[0]->GetVisible()->SetBackCull(0);
    }
    if (d.shellMesh != 0) {
        mActors[4] = PBBall_MakeActor(this, {"BallShellActor", LoadResource(d.shellMesh), 1.0f,
                                             kPBBallPriorityShell, kPBBlendAdditive, 3, 0, 1});
        if (mActors[4]) mActors[4]->GetVisible()->SetBackCull(0);
    }
    mShadowScale = d.shadowScale;
    mShadow = PBBall_MakeActor(this, {"BallShadowActor", shadowMesh, d.shadowScale, kPBBallPriorityReflection,
                                      kPBBlendNormal, -1, kVisNoDepthTest | kVisNoDepthWrite, 1});
    mShadowDrop = d.shadowDrop;

    // mRadius and mShadowDrop must be set before SetPosition, which uses them to place the
    // reflection and the shadow.
    mRadius = d.radius;
    SetVisible(0);
    SetPosition(mStartPosition.x, mStartPosition.y, mStartPosition.z);
    if (mSphere) {
        // Replaces the radius the sphere got from MakeBallActor; Update follows so that it works
        // with the new value.
        mSphere->mRadius = mSphere->mLocalRadius = d.radius;
        mSphere->Update();
    }
    InitPhysics();
    mPowerBall = 1;
    return 1;
}

void CPBBallSpecial::SetPosition(float x, float y, float z) {
    PBActor_SetPosition(BallActor(), {x, y, z});
    PBActor_SetPosition(Shell(), {x, y, z});
    PBActor_SetPosition(mShadow, {x, y, z - mShadowDrop});
    // Slides the reflection's texture with x: at x = 500 the offset is 0.1.
    PBActor_SetTextureOffset(Reflection(), 0.0002f * x, 0.0f);
    UpdateShadow();
}

void CPBBallSpecial::SetRadius(float scale) {
    // mRadius is not touched, so the reflection stays at the same distance below the ball.
    SetVisualScale(scale);
}

void CPBBallSpecial::AttachTo(CActor* parent) {
    CPBBall::AttachTo(parent);
}

void CPBBallSpecial::SetTexture(int index) {
    ApplyPlainTexture(index);
}

void CPBBallSpecial::UpdateShadow() {
    const CActor* ball = BallActor();
    const CVector3 p = ball ? ball->GetPosition() : mStartPosition;
    if (CActor* reflection = Reflection()) {
        // Rewritten on each call from mEnvStrength, so a strength given to SetCustomTexture does
        // not reach the reflection. The 5 / 255 matches the alpha of 5 set below: a strength of
        // 0.51 gives 0.01.
        reflection->mReflectionAmount = mEnvStrength * 5.0f / 255.0f;
        // A radius of 72 puts the reflection 144 below the ball.
        PBActor_SetPosition(reflection, {p.x, p.y, p.z - 2.0f * mRadius});
        PBActor_SetAlpha(reflection, 5);
        PBActor_Show(reflection, mVisible);
    }
    PBActor_Show(mShadow, mVisible);
}
