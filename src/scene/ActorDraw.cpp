/*
 * Draws an actor's model and works out what such a draw depends on: its world matrix, detail
 * level, camera distance and culled mark. Actor_DrawModel first tests whether the actor shows at
 * all, then sets light, matrices, texture offset and render state, runs the draw step and, on its
 * full path, sets the state back. That state is shared with whatever is drawn next, so a setting
 * added before the draw needs its counterpart after it, under the same condition.
 * Actor_FrustumTest must have run before a draw that tests mCulled, and Actor_BuildWorldMatrix
 * before one that is given the transform.
 */
#include "scene/ActorDraw.h"

#include "engine/CResourceManager.h"
#include "scene/CBoundingVolume.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/CSimObject.h"
#include "scene/RenderServices.h"
#include "scene/SceneGame.h"
#include "scene/ViewFrustum.h"

namespace {

// While the test mode shows the bounding volumes, the actors give way to them: all of them when
// every volume is shown (index -1), else the owner of the one shown. With the view off the index
// hides nothing: opening the test mode where there are no volumes (the front end) leaves it at -1.
bool HiddenByDebugSelection(const CActor& actor) {
    const CBoundingVolumeManager* manager = CBoundingVolumeManager::GetInstance();
    if (!manager->mShowSelected) return false;
    const CBoundingVolume* own = actor.mBoundingVolume;
    // The test on own keeps an actor without a volume from matching a selection that is itself
    // null.
    return manager->mSelectedIndex == -1 || (own && manager->GetSelectedVolume() == own);
}

// Answers the lighting service's result, or 1 without a service, so that a draw with checkAnswers
// is not ended by its absence.
int ApplyLighting(const CActor& actor) {
    ILighting* lighting = Scene_Services().lighting;
    if (!lighting) return 1;
    // Blend A wins over blend B when both are set. A blend needs a light set other than -1 and a
    // weight above 0; with the defaults of -1 for both, the plain light set is applied.
    if (actor.mBlendLightSetA != -1 && actor.mBlendWeightA > 0.0f)
        return lighting->BlendLightSets(actor.mLightSet, actor.mBlendLightSetA, actor.mBlendWeightA);
    if (actor.mBlendLightSetB != -1 && actor.mBlendWeightB > 0.0f)
        return lighting->BlendLightSets(actor.mLightSet, actor.mBlendLightSetB, actor.mBlendWeightB);
    return lighting->ApplyLightSet(actor.mLightSet);
}

// Jumps to the opposite end instead of keeping the remainder: 0.75 + 0.5 = 1.25 becomes -1.0, not
// -0.75. Exactly 1.0 or -1.0 is left as it is.
float WrapOffset(float offset) {
    if (offset > 1.0f) return -1.0f;
    if (offset < -1.0f) return 1.0f;
    return offset;
}

} // namespace

int Actor_DrawModel(CActor& actor, CVisibleModelObject& visible, CSim3DObject* transform,
                    const ActorDrawRules& rules, int (*draw)(CActor& actor, void* context), void* context) {
    IRenderState* rs = Scene_Services().renderState;
    if (!visible.mModel || !visible.mVisible || !rs) return 1;
    if (rules.testCulled && actor.mCulled == 1) return 1;
    if (rules.debugSelection && HiddenByDebugSelection(actor)) return 1;

    const int lit = ApplyLighting(actor);
    if (rules.checkAnswers && !lit) return 1;

    if (transform) {
        // These are copies, so taking them relative to the parent leaves the transform's stored
        // matrices as they were, and the parent is not applied again at the next draw.
        CMatrix4 world = transform->mWorldMatrix;
        CMatrix4 aux = transform->mRotationMatrix;
        if (rules.useParent && transform->mParent) {
            CMatrix4 parent;
            transform->mParent->GetWorldMatrix(&parent);
            world = MatrixProduct(world, parent);
            aux = MatrixProduct(aux, parent);
        }
        const int worldSet = rs->SetWorldMatrix(&world);
        if (rules.checkAnswers && !worldSet) return 1;
        const int auxSet = rs->SetAuxMatrix(&aux);
        if (rules.checkAnswers && !auxSet) return 1;
    }

    // Texture scroll.
    bool uvSet = false;
    // The offset advances by the speed once for each draw that gets this far, not by elapsed time:
    // an actor hidden by the tests above does not scroll, and one drawn twice in a frame scrolls
    // twice.
    if (actor.mUVSpeedU == 0.0f && actor.mUVSpeedV == 0.0f) {
        if (rules.uvWithoutSpeed && (actor.mUVOffsetU != 0.0f || actor.mUVOffsetV != 0.0f)) {
            rs->SetUVOffset(actor.mUVOffsetU, actor.mUVOffsetV);
            uvSet = true;
        }
    } else {
        actor.mUVOffsetU = WrapOffset(actor.mUVOffsetU + actor.mUVSpeedU);
        actor.mUVOffsetV = WrapOffset(actor.mUVOffsetV + actor.mUVSpeedV);
        rs->SetUVOffset(actor.mUVOffsetU, actor.mUVOffsetV);
        uvSet = true;
    }

    // The flags are copied here so that the steps after the draw undo just what was set before it,
    // even if the draw callback changes the object's flags.
    const uint32_t flags = visible.mFlags;
    const SColor& colour = visible.mColour;
    if (rules.tintAndAlpha && (flags & kVisTinted)) rs->SetColour(colour.r, colour.g, colour.b);
    if (rules.tintAndAlpha && (flags & kVisTranslucent)) rs->SetAlpha(colour.a);
    if (flags & kVisNoDepthWrite) rs->DisableDepthWrite();
    if (flags & kVisNoDepthTest) rs->DisableDepthTest();
    if (flags & kVisNoBackCull) rs->SetCullNone();
    if (rules.fullDrawMode) Scene_SetActorDrawMode(2);
    if (rules.drawMode2Flag && (flags & kVisDrawMode2)) Scene_SetActorDrawMode(2);
    if (visible.mBlendMode != 0) rs->SetBlendMode(visible.mBlendMode);
    // This must follow the two calls that set mode 2, so that mode 0 wins for a plain draw.
    if (rules.fullDrawMode && (flags & kVisPlainDraw)) Scene_SetActorDrawMode(0);
    if (rules.transparentMaterial && (flags & kVisTransparentMaterial)) visible.mModel->Reserved10();
    if (rules.alphaTest && (flags & kVisAlphaTest))
        rs->SetObjectParam(rules.alphaTestValue < 0.0f ? visible.mAlphaTestLevel : rules.alphaTestValue);

    // The actor's own diffuse lighting.
    const SceneRendererHooks& renderer = Scene_Renderer();
    const SceneGameHooks& game = Scene_Game();
    const bool ownLighting = rules.lightingTexture && actor.mLightingTexture != 0;
    int savedLightingSet = 0;
    if (ownLighting) {
        // The current set is read before it is replaced, since it is what goes back after the
        // draw. When the resource does not load, the current set simply stays in use.
        savedLightingSet = renderer.getDiffuseLightingSet();
        CResourceManager::Instance();
        if (void* bitmap = LoadResource(actor.mLightingTexture))
            renderer.setDiffuseLightingSet(renderer.textureOfBitmap(bitmap));
        // A negative intensity means no override; 0 is a valid one.
        if (actor.mLightingIntensity >= 0.0f && game.hasTable())
            game.overrideDiffuseIntensity(actor.mLightingIntensity);
    }

    const int drawn = draw ? draw(actor, context) : visible.mModel->Draw(nullptr);

    if (rules.fullDrawMode) Scene_SetActorDrawMode(1);
    if (rules.drawMode2Flag && (flags & kVisDrawMode2)) Scene_SetActorDrawMode(1);
    if (rules.reflection && actor.mEnvironmentMap != 0 && actor.mReflectionAmount > 0.0f) {
        rs->SetBlendMode(actor.mReflectionBlendMode);
        // The amount is above 0 here, so only the upper end needs a limit before the cast: 0.5
        // gives 127.5 and then 127, while 1.5 gives 382.5 and is held at 255.
        const float alpha = actor.mReflectionAmount * 255.0f;
        if (!renderer.resetDrawColour(0, uint8_t(alpha > 255.0f ? 255.0f : alpha))) return drawn;
        if (!renderer.resetDrawColour(0, 255)) return drawn;
        rs->SetBlendMode(0);
    } else if (visible.mBlendMode != 0) {
        rs->SetBlendMode(0);
    }

    if (rules.alphaTest && (flags & kVisAlphaTest)) rs->SetObjectParam(0.0f);
    if (rules.fullDrawMode && (flags & kVisPlainDraw)) Scene_SetActorDrawMode(1);
    if (flags & kVisNoBackCull) rs->SetCullBack();
    if (flags & kVisNoDepthWrite) rs->EnableDepthWrite();
    if (flags & kVisNoDepthTest) rs->EnableDepthTest();
    if (rules.tintAndAlpha && (flags & kVisTinted)) rs->SetColour(128.0f, 128.0f, 128.0f);
    if (rules.tintAndAlpha && (flags & kVisTranslucent)) rs->SetAlphaFloat(1.0f);
    if (uvSet) rs->ResetUVOffset();

    if (ownLighting) {
        renderer.setDiffuseLightingSet(savedLightingSet);
        game.restoreDiffuseIntensities();
    }
    return drawn;
}

// The scale is the left factor, so it acts along the model's own axes before the rotation.
// mRotationMatrix is left free of the scale and the position, and Actor_DrawModel passes it on
// separately as the auxiliary matrix.
void Actor_BuildWorldMatrix(CSim3DObject& transform, const CVector3& scale, bool fromEuler) {
    if (fromEuler)
        Matrix4FromEulerDegrees(&transform.mRotationMatrix, transform.mRotation.x, transform.mRotation.y,
                                transform.mRotation.z);
    else
        Matrix4FromQuat(&transform.mRotationMatrix, &transform.mOrientation);
    CMatrix4 s;
    Matrix4Identity(&s);
    s.m[0] = scale.x, s.m[5] = scale.y, s.m[10] = scale.z;
    transform.mWorldMatrix = MatrixProduct(s, transform.mRotationMatrix);
    // The position is added after the product, so it is neither scaled nor rotated.
    transform.mWorldMatrix.m[12] += transform.mPosition.x;
    transform.mWorldMatrix.m[13] += transform.mPosition.y;
    transform.mWorldMatrix.m[14] += transform.mPosition.z;
}

bool Actor_ChooseDetailLevel(CActor& actor, CVisibleModelObject& visible) {
    const int n = visible.mDetailCount;
    if (n <= 0) return false;
    int level = n - 1;
    // With distances {0, 100, 400}, a camera distance of 50 gives level 0 and 250 gives level 1. A
    // value that equals an entry or lies outside the table is in no range and keeps the last
    // level, 2.
    for (int i = 0; i + 1 < n; ++i) {
        if (visible.mDetailDistances[i] < actor.mCameraDistance &&
            actor.mCameraDistance < visible.mDetailDistances[i + 1]) {
            level = i;
            break;
        }
    }
    // The model resource is set again only on a change, not at each call.
    if (level == visible.mDetailLevel) return false;
    visible.mDetailLevel = level;
    visible.SetModelRSID(visible.mModelGroup, level);
    return true;
}

// The square saves a root and keeps the order of distances. Limits compared with it must be
// squared too: 10 units away reads as 100.
float Actor_CameraDistance(const CVector3& position) {
    return (position - Scene_GetViewEye()).LengthSquared();
}

void Actor_FrustumTest(CActor& actor) {
    CBoundingVolume* volume = actor.mBoundingVolume;
    // An actor without a volume, or with mNoCulling set, counts as inside the view.
    if (volume && actor.mNoCulling == 0)
        actor.mCulled = volume->IsInFrustum(Scene_GetViewFrustum()) == 0 ? 1 : 0;
    else
        actor.mCulled = 0;
}
