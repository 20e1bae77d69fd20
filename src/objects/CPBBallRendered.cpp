#include "objects/CPBBallRendered.h"

#include "engine/CResourceManager.h"
#include "engine/Log.h"
#include "objects/BallActors.h"
#include "objects/CPBBallAttachment.h"
#include "objects/PBObjectGlobals.h"
#include "scene/CBoundingSphere.h"

CPBBallRendered::~CPBBallRendered() {
    if (mAttachment == mOwnAttachment) mAttachment = nullptr;
    delete mOwnAttachment;
    mOwnAttachment = nullptr;
    for (CActor* actor : mActors) PBActor_Release(actor);
}

int CPBBallRendered::MakeBallActor(void* mesh) {
    mBallNumber = gPBObjectCounters.ball;
    return CreateBallActor(mesh);
}

void CPBBallRendered::FinishCreate() {
    SetVisible(0);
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

void* CPBBallRendered::ShowBallTexture(void* mesh, int index) {
    const RSID rsid = PBResourceId(kPBBallTexturePackage, index);
    void* texture = PBResource_LoadInGroup(rsid, kPBCustomTextureGroup);
    if (!texture) {
        DebugTrace("Ball texture %d is missing (resource %X)\n", index, unsigned(rsid));
        return nullptr;
    }
    PBMesh_SetStage0(mesh, rsid, texture);
    return texture;
}

void CPBBallRendered::ShowShadowTexture(int index) {
    void* shadow = LoadResource(PBResourceId(kPBBallMeshPackage, 5));
    const RSID texture = index >= 68 && index <= 74 ? PBResourceId(kPBBallShadowTextures, index - 68)
                                                    : PBResourceId(kPBBallSkinTextures, 6);
    PBMesh_SetStage0Id(shadow, texture);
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
        const int item = low || index == 75 || index == 79 ? 75 : 0;
        return {kKinds[index - 75], showsBall ? 1 : 0, 0.15f, item};
    }
    default:
        return {0, 1, -1.0f, -1};
    }
}

float PBBall_SpecularFactor(int index) {
    if (index == 61 || (index >= 68 && index <= 74)) return 0.02f;
    if (index == 62 || index == 63 || index == 65) return 0.3f;
    if (index == 66) return 0.1f;
    if (index == 67 || (index >= 75 && index <= 79)) return 0.5f;
    return 1.0f;
}
