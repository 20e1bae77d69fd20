/*
 * Shows a ball as an inner mesh in a slightly larger shell, with a floor reflection, a shadow and
 * an attachment. Create loads the meshes, which come from the resource manager without a private
 * copy, and makes the actors. Position, scale and roll are applied to ball and shell together so
 * that the two stay nested. A texture choice first settles the attachment and the item to show,
 * then dresses both meshes; a custom texture replaces the ball mesh itself.
 */
#include "objects/CPBBallLow.h"

#include "engine/CResourceManager.h"
#include "objects/BallActors.h"
#include "objects/CPBBallAttachment.h"
#include "platform/BitmapHeader.h"
#include "scene/CStaticActor.h"
#include "scene/CVisibleObject.h"

namespace ball_low {

constexpr int kBallMesh = 3;
constexpr int kPowerBallMesh = 4;
constexpr int kShellMesh = 6;
constexpr int kGlassMesh = 8; // the ball of the shadow-textured indices 68 to 74
constexpr float kShellScale = 1.05f;

void* LowMesh(int item) {
    return LoadResource(PBResourceId(kPBBallLowPackage, item));
}

} // namespace ball_low

CPBBallLow::~CPBBallLow() {
    SetTexture(-1);
}

int CPBBallLow::Create(CVector3 position, CVector3 startVelocity, float maxSpeed,
                       const PBBallRenderDesc* desc) {
    using namespace ball_low;
    mEnvStrength = desc ? desc->environmentBlend : 0.0f;
    LoadBallPackages(position, startVelocity, maxSpeed, 250, kPBBallLowPackage);
    LowMesh(0);
    mBallModel = LowMesh(kBallMesh);
    void* shellMesh = LowMesh(kShellMesh);
    LoadResource(PBResourceId(kPBBallReflectionPackage, 0));

    MakeBallActor(mBallModel);
    // The reflection and shadow meshes come from the high-detail ball's package, so its range is
    // loaded before the two items are fetched.
    CResourceManager::Instance()->LoadResourceRange(253, kPBBallMeshPackage, kPBBallHDAssetsGroup);
    void* reflectionMesh = LoadResource(PBResourceId(kPBBallMeshPackage, 3));
    void* shadowMesh = LoadResource(PBResourceId(kPBBallMeshPackage, 5));
    LoadResource(PBResourceId(256, 1));

    mActors[1] = PBBall_MakeActor(
        this, {"BallRefActor", reflectionMesh, 1.0f, kPBBallPriorityReflection, kPBBlendAdditive, 3, 0, -1});
    // Starts fully transparent; SetPosition sets the alpha from the ball's height.
    PBActor_SetAlpha(mActors[1], 0);
    mActors[3] =
        PBBall_MakeActor(this, {"BallShadowActor", shadowMesh, 1.0f, 2599, kPBBlendNormal, 3, 0, -1});
    mActors[0] = PBBall_MakeActor(
        this, {"BallShadowActor", shellMesh, kShellScale, kPBBallPriorityShell, kPBBlendNormal, 0, 0, 1});

    FinishCreate();
    // SetTexture passes a kind on only when an attachment exists, so it is made before the start
    // texture is applied.
    MakeAttachment(mBallModel);
    ApplyStartTexture();
    return 1;
}

void CPBBallLow::RenderActors() {
    PBActor_Render(mActors[0]);
    PBActor_Render(BallActor());
    PBActor_Render(mActors[1]);
}

void CPBBallLow::SetDrawPriority(int priority) {
    PBActor_SetPriority(mActors[0], priority);
    // The shadow sits one step above the shell: priority 2600 gives the shadow 2601. The ball
    // actor's own priority is not touched.
    PBActor_SetPriority(mActors[3], priority + 1);
    if (mAttachment) mAttachment->SetDrawPriority(priority);
}

void CPBBallLow::SetVisible(int visible) {
    // Remembered because SetPosition hides the reflection and shadow at alpha 0 and needs this
    // value to restore them.
    mVisible = visible;
    PBActor_Show(BallActor(), visible);
    if (mAttachment) mAttachment->SetVisible(visible);
    for (int slot : {0, 1, 3}) PBActor_Show(mActors[slot], visible);
}

void CPBBallLow::SetPosition(float x, float y, float z) {
    PBActor_SetPosition(BallActor(), {x, y, z});
    CActor* reflection = mActors[1];
    CActor* shadow = mActors[3];
    if (shadow && reflection) PBActor_SetPosition(shadow, {x, y, z});
    PBActor_SetPosition(mActors[0], {x, y, z});
    CVector3 mirrored;
    const int alpha = PBBall_ReflectionFade(this, &mirrored);
    if (alpha == 0) {
        PBActor_Show(shadow, 0);
        PBActor_Show(reflection, 0);
    } else {
        PBActor_SetPosition(reflection, mirrored);
        // The reflection gets the full fade value here, not a third of it as on the high-detail
        // ball.
        PBActor_SetAlpha(reflection, uint8_t(alpha));
        PBActor_Show(reflection, mVisible);
        PBActor_Show(shadow, mVisible);
    }
    if (mAttachment) mAttachment->Update(0);
}

void CPBBallLow::SetVisualScale(float scale) {
    PBActor_SetScale(BallActor(), scale);
    // Repeats the factor from Create to keep the shell outside the ball: scale 2 gives the shell
    // 2.1.
    PBActor_SetScale(mActors[0], ball_low::kShellScale * scale);
}

void CPBBallLow::UpdateVisuals(CVector3 displacement) {
    float a = 0.0f, b = 0.0f;
    PBBall_Roll(this, displacement, &a, &b);
    // Copies the orientation after the roll instead of rolling the shell separately, so the two
    // cannot drift apart. The roll angles are not needed here.
    PBActor_SetOrientation(mActors[0], PBActor_Orientation(BallActor()));
    if (mAttachment) mAttachment->Update(0);
}

void CPBBallLow::SetTexture(int index) {
    if (!BeginTextureChoice(index, true)) return;
    // Cleared before SetKind, which sets the flag again for the kind that uses it.
    mSatellite = 0;
    int shown = index;
    if (mAttachment) {
        const PBAttachmentChoice choice = PBBall_AttachmentChoice(index, true);
        PBActor_SetMesh(BallActor(), choice.ballMesh ? mBallModel : nullptr);
        if (mOwnAttachment) mOwnAttachment->SetKind(choice.kind);
        mAttachment->SetVisible(1);
        // From here on two numbers matter: index is what was asked for, shown the texture item
        // that stands in for it. A negative item leaves them equal.
        if (choice.textureItem >= 0) shown = choice.textureItem;
    }
    ShowShadowTexture(shown);
    ShowShellAndTexture(index, shown);
}

// The requested index decides whether the shell is dropped; the shown item decides the glass mesh,
// the visibility and the textures. The steps run in that order because the texture part works on
// whatever meshes the first part left on the actors.
void CPBBallLow::ShowShellAndTexture(int requested, int shown) {
    using namespace ball_low;
    CActor* ball = BallActor();
    CActor* shell = Shell();
    if (requested == 65 || requested == 66 || (requested >= 76 && requested <= 78)) {
        // An actor without a mesh draws no shell, and the shell's texture step further down is
        // skipped as well.
        PBActor_SetMesh(shell, nullptr);
    } else if (shown >= 68 && shown <= 74) {
        // Item 70, for example, puts the glass mesh on the ball and leaves it without a shell.
        PBActor_SetMesh(ball, LowMesh(kGlassMesh));
        PBActor_SetMesh(shell, nullptr);
    } else {
        PBActor_SetMesh(shell, LowMesh(kShellMesh));
    }

    if (shown == 0) {
        // Item 0 is drawn by the opaque shell alone. With other items the ball shows through a
        // shell at alpha 196 of 255, about 77 percent.
        PBActor_Show(ball, 0);
        PBActor_Show(shell, 1);
        PBActor_SetAlpha(shell, 255);
    } else {
        PBActor_Show(ball, 1);
        PBActor_Show(shell, 1);
        PBActor_SetAlpha(shell, 196);
        // The translucent shell must not draw its texture opaque.
        if (BitmapHeader* texture = PBMesh_Stage0(PBActor_Mesh(shell))) texture->flags2 &= uint16_t(~0x4u);
    }
    if (shell && shell->GetVisible()) shell->GetVisible()->mBlendMode = kPBBlendNormal;

    const RSID texture = PBResourceId(kPBBallTexturePackage, shown);
    // Read back from the actors because either mesh may have been exchanged or removed above; a
    // null one is skipped.
    void* ballMesh = PBActor_Mesh(ball);
    void* shellMesh = PBActor_Mesh(shell);
    CResourceManager* resources = CResourceManager::Instance();
    if (ballMesh) {
        // A texture not yet in memory goes through ShowBallTexture; one already loaded is put on
        // the mesh directly.
        if (!resources->IsLoaded(texture))
            ShowBallTexture(ballMesh, shown);
        else
            PBMesh_SetStage0(ballMesh, texture, LoadResource(texture));
        const RSID preview = PBResourceId(kPBBallPreviewPackage, shown);
        // The check keeps a preview that is already in memory from being loaded again with each
        // choice.
        if (!resources->IsLoaded(preview)) PBResource_LoadInGroup(preview, kPBCustomRenderTextureGroup);
    }
    if (shellMesh) {
        if (shown == 0) {
            PBMesh_SetMaterialValue(shellMesh, 100);
            const RSID own = PBMesh_Stage0Id(shellMesh);
            PBMesh_SetStage0(shellMesh, own, LoadResourceRaw(own));
        } else {
            PBMesh_SetMaterialValue(shellMesh, 64);
            PBMesh_SetStage0(shellMesh, texture, LoadResource(texture));
        }
    }
}

void CPBBallLow::SetCustomTexture(RSID texture, float) {
    using namespace ball_low;
    // Replaces the stored model too, so a later SetTexture puts this mesh on the ball and not the
    // one from Create. The strength argument is unused.
    mBallModel = LowMesh(kPowerBallMesh);
    CActor* ball = BallActor();
    PBActor_SetMesh(ball, mBallModel);
    PBMesh_SetStage0(mBallModel, texture, LoadResource(texture));
    mTextureIndex = 1;
    PBActor_Show(ball, 1);
    CActor* shell = Shell();
    PBActor_SetMesh(shell, mBallModel);
    PBActor_SetAlpha(shell, 255);
    // The shell receives the same mesh but is hidden, so only the ball actor shows the custom
    // texture.
    PBActor_Show(shell, 0);
    if (shell && shell->GetVisible()) shell->GetVisible()->mBlendMode = kPBBlendNormal;
    mPowerBall = 1;
}
