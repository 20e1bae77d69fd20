/*
 * Builds a ball around a mesh copy of its own and keeps its reflection, shadow, attachment and
 * lighting in step with it. Create loads the meshes, makes the actors and stores the environment
 * strength, which the later calls scale but do not change. A move places the ball and shadow first
 * and then refreshes the floor reflection from the new height. A texture choice sets the shine,
 * the attachment kind, the textures and finally light set 0.
 */
#include "objects/CPBBallHD.h"

#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/ResourceJobs.h"
#include "objects/BallActors.h"
#include "objects/CPBBallAttachment.h"
#include "platform/MeshModel.h"
#include "scene/CStaticActor.h"
#include "scene/CVisibleObject.h"
#include "table/TableGlobals.h"

namespace ball_hd {

// A copy of a loaded mesh with GPU buffers and texture handles of its own; null when the mesh
// is not loaded.
void* CopyMesh(RSID rsid) {
    LoadResource(rsid);
    CPCHeapManager* heaps = CPCHeapManager::GetInstance();
    // The heap is popped only if the push succeeded, which keeps the heap stack balanced.
    const bool pushed = heaps->PushHeap(kHeapResource) != 0;
    void* copy = nullptr;
    // A failed duplication answers null whatever was left in the pointer; FreeMesh accepts null.
    if (!DuplicateResource(rsid, &copy)) copy = nullptr;
    if (pushed) heaps->PopHeap();
    return copy;
}

void FreeMesh(void* copy) {
    if (!copy) return;
    // What the mesh holds is released while its memory is still valid; only then does the block go
    // back to the resource heap.
    MeshResource_Release(copy);
    CPCHeapManager* heaps = CPCHeapManager::GetInstance();
    const bool pushed = heaps->PushHeap(kHeapResource) != 0;
    MTResourceHeap_Free(copy);
    if (pushed) heaps->PopHeap();
}

} // namespace ball_hd

CPBBallHD::~CPBBallHD() {
    // The copy goes only once no actor shows it any more.
    PBActor_Release(mActors[0]);
    PBActor_Release(mActors[kPBBallActorSlot]);
    ball_hd::FreeMesh(mBallModel);
    mBallModel = nullptr;
    // The attachment keeps its own pointer to the copy, which would dangle after the free above.
    if (mOwnAttachment) mOwnAttachment->ballModel = nullptr;
    // A virtual call in a destructor resolves to this class, so this runs the SetTexture below and
    // not an override.
    SetTexture(-1);
}

int CPBBallHD::Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
                      const PBBallRenderDesc* desc) {
    // Without a description the default render settings apply.
    const PBBallRenderDesc render = desc ? *desc : PBBallRenderDesc{};
    LoadBallPackages(position, startVelocity, maxSpeed, 253, kPBBallMeshPackage);
    mBallModel = ball_hd::CopyMesh(PBResourceId(kPBBallMeshPackage, 0));
    LoadResource(PBResourceId(kPBBallMeshPackage, 3));
    void* shadowMesh = LoadResource(PBResourceId(kPBBallMeshPackage, 5));

    // The ball actor with the table's environment layer. The render settings carry no texture
    // at load: the environment-map service hands the ball its texture (SetEnvMap).
    MakeBallActor(mBallModel);
    if (CActor* ball = BallActor()) {
        ball->mReflectionAmount = render.environmentBlend;
        ball->mReflectionBlendMode = render.mainEnvBlendMode;
    }

    CStaticActor* reflection = PBBall_MakeActor(this, {"BallReflectionActor", mBallModel, 1.0f,
                                                       kPBBallPriorityReflection, kPBBlendAdditive, 3, 0, 1});
    if (reflection) {
        reflection->SetBackCull(1);
        reflection->mReflectionAmount = render.environmentBlend;
        reflection->mReflectionBlendMode = 0;
    }
    mActors[0] = reflection;
    mEnvStrength = render.environmentBlend;
    PBMesh_SetStage0Id(mBallModel, PBResourceId(256, 2));

    mShadow = PBBall_MakeActor(this, {"BallShadowActor", shadowMesh, 1.0f, kPBBallPriorityReflection,
                                      kPBBlendNormal, -1, kVisNoDepthTest | kVisNoDepthWrite, 1});

    FinishCreate();
    ApplyStartTexture();
    MakeAttachment(mBallModel);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Visual operations
// ---------------------------------------------------------------------------------------------

void CPBBallHD::SetPosition(float x, float y, float z) {
    PBActor_SetPosition(BallActor(), {x, y, z});
    PBActor_SetPosition(mShadow, {x, y, z});
    // The reflection's texture slides with the ball's x: 500 units give an offset of 0.1.
    PBActor_SetTextureOffset(Reflection(), 0.0002f * x, 0.0f);
    UpdateShadow();
    // Zero makes the attachment follow the move without advancing its timers, which would
    // otherwise run faster with every extra position call.
    if (mAttachment) mAttachment->Update(0);
}

void CPBBallHD::AttachTo(CActor* parent) {
    CPBBall::AttachTo(parent);
    PBActor_SetParent(mShadow, parent);
    PBActor_SetParent(Reflection(), parent);
}

void CPBBallHD::UpdateShadow() {
    CVector3 mirrored;
    const int alpha = PBBall_ReflectionFade(this, &mirrored);
    CActor* reflection = Reflection();
    if (alpha == 0) {
        PBActor_Show(reflection, 0);
        PBActor_Show(mShadow, 0);
        return;
    }
    // The alpha also scales the environment strength: 255 gives 85, so the reflection shows a
    // third of mEnvStrength.
    const int third = alpha / 3;
    if (reflection) reflection->mReflectionAmount = (float(third) / 255.0f) * mEnvStrength;
    PBActor_SetPosition(reflection, mirrored);
    PBActor_SetAlpha(reflection, uint8_t(third));
    // Uses mVisible and not 1, so moving a hidden ball does not bring its reflection or shadow
    // back.
    PBActor_Show(reflection, mVisible);
    PBActor_Show(mShadow, mVisible);
}

// ---------------------------------------------------------------------------------------------
// Texture choice
// ---------------------------------------------------------------------------------------------

void CPBBallHD::SetTexture(int index) {
    if (!BeginTextureChoice(index, false)) return;
    mSatellite = 0;
    CActor* ball = BallActor();

    // The ball's shine.
    float strength = mEnvStrength;
    // With mEnvStrength 0.8, index 62 gives 0.4, 68 to 74 give 0.04, and 61 and 63 to 66 give
    // none. Other indices, 67 among them, keep 0.8.
    if (index == 62) {
        strength = mEnvStrength * 0.5f;
    } else if (index == 61 || (index >= 63 && index <= 66)) {
        strength = 0.0f;
    } else if (index >= 68 && index <= 74) {
        strength = mEnvStrength * 0.05f;
        if (CActor* reflection = Reflection()) reflection->mReflectionAmount = mEnvStrength * 0.05f;
    }
    if (ball) ball->mReflectionAmount = strength;

    int shown = index;
    if (mAttachment) {
        const PBAttachmentChoice choice = PBBall_AttachmentChoice(index, false);
        // The choice may take the mesh off the ball actor, leaving the attachment to supply the
        // look; the next choice with ballMesh set puts it back.
        PBActor_SetMesh(ball, choice.ballMesh ? mBallModel : nullptr);
        if (mOwnAttachment) mOwnAttachment->SetKind(choice.kind);
        mAttachment->SetVisible(1);
        // A negative factor keeps the strength chosen above; zero is a real value and turns the
        // shine off.
        if (choice.envFactor >= 0.0f && ball) ball->mReflectionAmount = mEnvStrength * choice.envFactor;
        if (choice.textureItem >= 0) shown = choice.textureItem;
    }
    ShowBallTexture(mBallModel, shown);
    ShowShadowTexture(shown);
    // Takes the requested index, not the replacement item the attachment choice may have put in
    // shown.
    ApplySpecular(PBBall_SpecularFactor(index));
}

void CPBBallHD::ApplySpecular(float factor) {
    ILighting* lighting = Table_GetLighting();
    if (!lighting) return;
    // A zero fourth specular component marks the default as not yet fetched, so the lookup by name
    // is repeated until a set with a nonzero one is stored.
    if (mDefBallLightSet.lights.specular[3] == 0.0f) {
        // Without "Def_Ball" the ball leaves light set 0 as it is.
        const LightSet* def = lighting->GetLightSetByName("Def_Ball");
        if (!def) return;
        mDefBallLightSet = *def;
    }
    // Starts from the untouched default each time, so factors do not pile up: 0.5 chosen twice
    // still gives half, not a quarter.
    mBallLightSet = mDefBallLightSet;
    for (int i = 0; i < 3; ++i) mBallLightSet.lights.specular[i] *= factor;
    lighting->SetLightSet(0, mBallLightSet);
}
