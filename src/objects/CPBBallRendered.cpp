/*
 * Gives the ball classes their creation steps, their texture changes and the handling of their
 * actors. MakeBallActor has to run before MakeAttachment, which passes on the ball number recorded
 * there, and the start values have to be stored before FinishCreate places the ball. An indexed
 * texture choice goes through BeginTextureChoice, which may refuse it and otherwise releases the
 * previous choice before ShowBallTexture loads the next. The mirrored balls add a reflection, a
 * shadow and a shell that follow the ball actor, and two lookups turn a texture index into
 * attachment settings and a specular factor.
 */
#include "objects/CPBBallRendered.h"

#include "engine/CResourceManager.h"
#include "engine/Log.h"
#include "objects/BallActors.h"
#include "objects/CPBBallAttachment.h"
#include "objects/PBObjectGlobals.h"
#include "scene/CBoundingSphere.h"
#include "scene/CStaticActor.h"

// mAttachment may point at an attachment this ball does not own, so it is cleared only when it is
// the owned one; otherwise it would dangle after the delete.
CPBBallRendered::~CPBBallRendered() {
    if (mAttachment == mOwnAttachment) mAttachment = nullptr;
    delete mOwnAttachment;
    mOwnAttachment = nullptr;
    for (CActor* actor : mActors) PBActor_Release(actor);
}

void CPBBallRendered::LoadBallPackages(CVector3 position, CVector3 startVelocity, float maxSpeed, int first,
                                       int last) {
    StoreStart(position, startVelocity, maxSpeed);
    CResourceManager* resources = CResourceManager::Instance();
    resources->LoadResourceRange(first, last, kPBBallAssetsGroup);
    resources->LoadResourceRange(256, kPBBallReflectionPackage, kPBBallReflectionAssetsGroup);
}

int CPBBallRendered::MakeBallActor(void* mesh) {
    // Read before CreateBallActor, so that the number kept is the one this actor takes from the
    // counter.
    mBallNumber = gPBObjectCounters.ball;
    return CreateBallActor(mesh);
}

void CPBBallRendered::FinishCreate() {
    SetVisible(0);
    // The position is set before the sphere updates, so the sphere is worked out from the start
    // position.
    SetPosition(mStartPosition.x, mStartPosition.y, mStartPosition.z);
    if (mSphere) mSphere->Update();
    InitPhysics();
}

void CPBBallRendered::MakeAttachment(void* mesh) {
    CPBBallAttachment* attachment = new CPBBallAttachment();
    if (!attachment) return;
    attachment->Create(mBallNumber, this, mesh);
    mOwnAttachment = attachment;
    mAttachment = attachment;
}

void CPBBallRendered::ApplyStartTexture() {
    SetTexture(PBBall_StartTexture());
}

bool CPBBallRendered::BeginTextureChoice(int index, bool renderGroup) {
    CResourceManager* resources = CResourceManager::Instance();
    // This test comes before the unloading, so a power ball keeps its texture when it refuses an
    // index. An index of -1 passes it and releases the groups even for a power ball, leaving
    // mTextureIndex as it was.
    if (index != -1 && mPowerBall) return false;
    resources->UnloadGroup(kPBCustomTextureGroup);
    if (renderGroup) resources->UnloadGroup(kPBCustomRenderTextureGroup);
    if (index == -1) return false;
    mTextureIndex = index;
    return true;
}

void CPBBallRendered::ApplyPlainTexture(int index) {
    if (BeginTextureChoice(index, false)) ShowBallTexture(mBallModel, index);
}

void* CPBBallRendered::ShowBallTexture(void* mesh, int index) {
    const RSID rsid = PBResourceId(kPBBallTexturePackage, index);
    void* texture = PBResource_LoadInGroup(rsid, kPBCustomTextureGroup);
    if (!texture) {
        DebugTrace("Ball texture %d is missing (resource %x)\n", index, unsigned(rsid));
        return nullptr;
    }
    PBMesh_SetStage0(mesh, rsid, texture);
    return texture;
}

// Index 70 takes item 2 of kPBBallShadowTextures, while index 61 lies outside the range and takes
// item 6 of kPBBallSkinTextures.
void CPBBallRendered::ShowShadowTexture(int index) {
    void* shadow = LoadResource(PBResourceId(kPBBallMeshPackage, 5));
    const RSID texture = index >= 68 && index <= 74 ? PBResourceId(kPBBallShadowTextures, index - 68)
                                                    : PBResourceId(kPBBallSkinTextures, 6);
    PBMesh_SetStage0Id(shadow, texture);
}

// ---------------------------------------------------------------------------------------------
// The mirrored-reflection balls
// ---------------------------------------------------------------------------------------------

CPBBallMirrored::~CPBBallMirrored() {
    // The shadow is not in mActors, so the base destructor's loop does not reach it.
    PBActor_Release(mShadow);
    mShadow = nullptr;
}

void CPBBallMirrored::RenderActors() {
    PBActor_Render(Reflection());
    PBActor_Render(BallActor());
    PBActor_Render(mShadow);
    PBActor_Render(Shell());
}

void CPBBallMirrored::SetEnvMap(uint32_t texture) {
    if (CActor* ball = BallActor()) ball->mEnvironmentMap = texture;
    if (CActor* reflection = Reflection()) reflection->mEnvironmentMap = texture;
}

void CPBBallMirrored::SetReflection(float value) {
    if (CActor* ball = BallActor()) ball->mReflectionAmount = value;
}

float CPBBallMirrored::GetReflection() {
    const CActor* ball = BallActor();
    return ball ? ball->mReflectionAmount : 0.0f;
}

void CPBBallMirrored::SetDrawPriority(int priority) {
    PBActor_SetPriority(Reflection(), priority);
    PBActor_SetPriority(mShadow, priority);
    if (mAttachment) mAttachment->SetDrawPriority(priority);
}

void CPBBallMirrored::SetVisible(int visible) {
    // The flag is stored as well as applied, because later updates such as
    // CPBBallSpecial::UpdateShadow show their actors from it.
    mVisible = visible;
    PBActor_Show(BallActor(), visible);
    PBActor_Show(mShadow, visible);
    PBActor_Show(Reflection(), visible);
    PBActor_Show(Shell(), visible);
    if (mAttachment) mAttachment->SetVisible(visible);
}

void CPBBallMirrored::SetVisualScale(float scale) {
    PBActor_SetScale(BallActor(), scale);
    PBActor_SetScale(Reflection(), scale);
    // With a scale of 0.5 and mShadowScale 1.2 the shadow is drawn at 0.6.
    PBActor_SetScale(mShadow, scale * mShadowScale);
}

void CPBBallMirrored::SetCustomTexture(RSID texture, float strength) {
    PBMesh_SetStage0(mBallModel, texture, LoadResource(texture));
    // From here on BeginTextureChoice refuses every index but -1, so a later player choice cannot
    // replace this texture.
    mPowerBall = 1;
    if (CActor* ball = BallActor()) ball->mReflectionAmount = strength;
}

void CPBBallMirrored::UpdateVisuals(CVector3 displacement) {
    float a = 0.0f, b = 0.0f;
    PBBall_Roll(this, displacement, &a, &b);
    // The negated angles are applied to the reflection's current orientation, so its turning adds
    // up from call to call.
    if (CActor* reflection = Reflection())
        PBActor_SetOrientation(reflection, PBBall_RollQuaternion(PBActor_Orientation(reflection), -a, -b));
    if (mAttachment) mAttachment->Update(0);
}

PBAttachmentChoice PBBall_AttachmentChoice(int index, bool low) {
    switch (index) {
    case 62:
        return {6, 1, -1.0f, -1};
    case 63:
        return {1, 1, -1.0f, -1};
    case 64:
        return {2, 1, 1.0f, 0};
    case 65:
        return {3, 0, -1.0f, 0};
    case 66:
        return {4, 0, -1.0f, 0};
    case 67:
        return {5, 1, 0.15f, low ? -1 : 0};
    case 75:
    case 76:
    case 77:
    case 78:
    case 79: {
        static const int kKinds[5] = {7, 8, 9, 10, 11};
        const bool showsBall = low || index == 75 || index == 79;
        // Indices 75 and 79 show the ball mesh with texture 75 on both qualities; 76 to 78 do so
        // only when low is set. Index 76 gives {8, 0, 0.15, 0} normally and {8, 1, 0.15, 75} when
        // low.
        const int item = low || index == 75 || index == 79 ? 75 : 0;
        return {kKinds[index - 75], showsBall ? 1 : 0, 0.15f, item};
    }
    default:
        return {0, 1, -1.0f, -1};
    }
}

// An index without a row keeps the full factor: 64 gives 1.0, while 70 gives 0.02.
float PBBall_SpecularFactor(int index) {
    if (index == 61 || (index >= 68 && index <= 74)) return 0.02f;
    if (index == 62 || index == 63 || index == 65) return 0.3f;
    if (index == 66) return 0.1f;
    if (index == 67 || (index >= 75 && index <= 79)) return 0.5f;
    return 1.0f;
}
