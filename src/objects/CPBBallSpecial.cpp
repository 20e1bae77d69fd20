#include "objects/CPBBallSpecial.h"

#include "engine/CResourceManager.h"
#include "objects/BallActors.h"
#include "scene/CBoundingSphere.h"
#include "scene/CStaticActor.h"
#include "scene/CVisibleObject.h"

CPBBallSpecial::~CPBBallSpecial() {
    PBActor_Release(mShadow);
    mShadow = nullptr;
    mBallModel = nullptr; // a shared resource
    CResourceManager::Instance()->UnloadGroup(kPBCustomTextureGroup);
}

int CPBBallSpecial::Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
                           const PBBallRenderDesc* desc) {
    PBSpecialBallDesc special = {};
    special.environmentStrength = desc ? desc->environmentBlend : 0.0f;
    special.ballMesh = PBResourceId(kPBBallMeshPackage, 0);
    special.shadowScale = 1.0f;
    special.radius = 72.0f;
    return Create(position, startVelocity, maxSpeed, &special);
}

int CPBBallSpecial::Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
                           const PBSpecialBallDesc* desc) {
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

    mRadius = d.radius;
    SetVisible(0);
    SetPosition(mStartPosition.x, mStartPosition.y, mStartPosition.z);
    if (mSphere) {
        mSphere->mRadius = mSphere->mLocalRadius = d.radius;
        mSphere->Update();
    }
    InitPhysics();
    mPowerBall = 1;
    return 1;
}

void CPBBallSpecial::RenderActors() {
    PBActor_Render(Reflection());
    PBActor_Render(BallActor());
    PBActor_Render(mShadow);
    PBActor_Render(Shell());
}

void CPBBallSpecial::SetEnvMap(uint32_t texture) {
    if (CActor* ball = BallActor()) ball->mEnvironmentMap = texture;
    if (CActor* reflection = Reflection()) reflection->mEnvironmentMap = texture;
}

void CPBBallSpecial::SetReflection(float value) {
    if (CActor* ball = BallActor()) ball->mReflectionAmount = value;
}

float CPBBallSpecial::GetReflection() {
    const CActor* ball = BallActor();
    return ball ? ball->mReflectionAmount : 0.0f;
}

void CPBBallSpecial::SetDrawPriority(int priority) {
    PBActor_SetPriority(Reflection(), priority);
    PBActor_SetPriority(mShadow, priority);
}

void CPBBallSpecial::SetVisible(int visible) {
    mVisible = visible;
    PBActor_Show(BallActor(), visible);
    PBActor_Show(mShadow, visible);
    PBActor_Show(Reflection(), visible);
    PBActor_Show(Shell(), visible);
}

void CPBBallSpecial::SetPosition(float x, float y, float z) {
    PBActor_SetPosition(BallActor(), {x, y, z});
    PBActor_SetPosition(Shell(), {x, y, z});
    PBActor_SetPosition(mShadow, {x, y, z - mShadowDrop});
    PBActor_SetTextureOffset(Reflection(), 0.0002f * x, 0.0f);
    UpdateShadow();
}

void CPBBallSpecial::SetRadius(float scale) {
    SetVisualScale(scale);
}

void CPBBallSpecial::SetVisualScale(float scale) {
    PBActor_SetScale(BallActor(), scale);
    PBActor_SetScale(Reflection(), scale);
    PBActor_SetScale(mShadow, scale * mShadowScale);
}

void CPBBallSpecial::AttachTo(CActor* parent) {
    CPBBall::AttachTo(parent);
}

void CPBBallSpecial::SetTexture(int index) {
    CResourceManager* resources = CResourceManager::Instance();
    if (index == -1) {
        resources->UnloadGroup(kPBCustomTextureGroup);
        return;
    }
    if (mPowerBall) return;
    resources->UnloadGroup(kPBCustomTextureGroup);
    mTextureIndex = index;
    ShowBallTexture(mBallModel, index);
}

void CPBBallSpecial::SetCustomTexture(RSID texture, float strength) {
    PBMesh_SetStage0(mBallModel, texture, LoadResource(texture));
    mPowerBall = 1;
    if (CActor* ball = BallActor()) ball->mReflectionAmount = strength;
}

void CPBBallSpecial::UpdateVisuals(CVector3 displacement) {
    float a = 0.0f, b = 0.0f;
    PBBall_Roll(this, displacement, &a, &b);
    if (CActor* reflection = Reflection())
        PBActor_SetOrientation(reflection, PBBall_RollQuaternion(PBActor_Orientation(reflection), -a, -b));
}

void CPBBallSpecial::UpdateShadow() {
    const CActor* ball = BallActor();
    const CVector3 p = ball ? ball->GetPosition() : mStartPosition;
    if (CActor* reflection = Reflection()) {
        reflection->mReflectionAmount = mEnvStrength * 5.0f / 255.0f;
        PBActor_SetPosition(reflection, {p.x, p.y, p.z - 2.0f * mRadius});
        PBActor_SetAlpha(reflection, 5);
        PBActor_Show(reflection, mVisible);
    }
    PBActor_Show(mShadow, mVisible);
}
