/*
 * Gives the ball code a thin layer over actors and meshes, and works out its reflection and
 * rolling. The actor helpers accept a null actor, and those for model properties go through
 * Visible, so an actor without a visible model is passed over. A roll reads the ball actor's
 * orientation, turns it and writes it back. The hooks are the state kept here; they are null until
 * set, and again after a reset.
 */
#include "objects/BallActors.h"

#include "engine/CResourceManager.h"
#include "objects/CPBBall.h"
#include "platform/BitmapHeader.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "scene/CActorManager.h"
#include "scene/CMovingActor.h"
#include "scene/CStaticActor.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <cmath>

const char* const kPBBallAssetsGroup = "Ball Assets";
const char* const kPBBallReflectionAssetsGroup = "Ball Reflection Assets";
const char* const kPBBallHDAssetsGroup = "Ball HD Assets";
const char* const kPBCustomTextureGroup = "Custom Texture";
const char* const kPBCustomRenderTextureGroup = "Custom Render Texture";

namespace ball_actors {

PBBallHooks gHooks = {};

CVisibleModelObject* Visible(CActor* actor) {
    return actor ? actor->GetVisible() : nullptr;
}

// Unit quaternion for a turn about x (axis 0) or y (any other value). It uses half the angle in
// radians: 90 degrees about x gives x and w of about 0.7071.
CQuaternion AxisTurn(int axis, float degrees) {
    const float half = degrees * 0.017453292f * 0.5f;
    CQuaternion q = {0.0f, 0.0f, 0.0f, std::cos(half)};
    (axis == 0 ? q.x : q.y) = std::sin(half);
    return q;
}

} // namespace ball_actors

void PBBall_SetHooks(const PBBallHooks& hooks) {
    ball_actors::gHooks = hooks;
}

const PBBallHooks& PBBall_Hooks() {
    return ball_actors::gHooks;
}

// The standard-ball hook wins over the player's choice. A hook that isn't set is skipped, and with
// neither the result is texture 0.
int PBBall_StartTexture() {
    const PBBallHooks& hooks = ball_actors::gHooks;
    if (hooks.standardBallOnly && hooks.standardBallOnly()) return 0;
    return hooks.ballChoice ? hooks.ballChoice(gCurrentTableId) : 0;
}

// Clears every hook, so they have to be set again before they have an effect.
void PBBall_ResetVisualState() {
    ball_actors::gHooks = {};
}

// ---------------------------------------------------------------------------------------------
// Actors
// ---------------------------------------------------------------------------------------------

CStaticActor* PBActor_MakeStatic(IActorOwner* owner, const PBBallActorSpec& spec) {
    CStaticActor* actor = nullptr;
    if (!CActorManager::GetInstance()->CreateStaticActor(&actor, spec.name) || !actor) return nullptr;
    if (spec.mesh) actor->SetModel(static_cast<MeshHeader*>(spec.mesh));
    // A negative visible or depthMode means "leave as created"; 0 and above are written.
    if (spec.visible >= 0) actor->CVisibleModelObject::SetVisible(spec.visible);
    actor->SetScale({spec.scale, spec.scale, spec.scale});
    actor->SetRotation({0.0f, 0.0f, 0.0f});
    actor->mDrawPriority = uint32_t(spec.priority);
    // The actor keeps a plain pointer, so the owner has to outlive it or clear it through
    // PBActor_Release.
    actor->mOwner = owner;
    actor->mBlendMode = spec.blendMode;
    if (spec.depthMode >= 0) actor->SetDepthMode(spec.depthMode);
    if (spec.flags) actor->SetFlags(spec.flags, 1);
    return actor;
}

CStaticActor* PBBall_MakeActor(CPBBall* ball, const PBBallActorSpec& spec) {
    return PBActor_MakeStatic(ball ? &ball->mOwnerRecord : nullptr, spec);
}

void PBActor_Show(CActor* actor, int visible) {
    if (CVisibleModelObject* v = ball_actors::Visible(actor)) v->SetVisible(visible);
}

int PBActor_IsVisible(const CActor* actor) {
    CVisibleModelObject* v = ball_actors::Visible(const_cast<CActor*>(actor));
    return v ? v->IsVisible() : 0;
}

void PBActor_SetAlpha(CActor* actor, uint8_t alpha) {
    if (CVisibleModelObject* v = ball_actors::Visible(actor)) v->SetAlpha(alpha);
}

void PBActor_SetScale(CActor* actor, float scale) {
    if (CVisibleModelObject* v = ball_actors::Visible(actor)) v->SetScale({scale, scale, scale});
}

void PBActor_SetMesh(CActor* actor, void* mesh) {
    if (CVisibleModelObject* v = ball_actors::Visible(actor)) v->SetModel(static_cast<MeshHeader*>(mesh));
}

// Returns null when the actor, its visible part or its model is absent.
void* PBActor_Mesh(CActor* actor) {
    CVisibleModelObject* v = ball_actors::Visible(actor);
    IModel* model = v ? v->GetModel() : nullptr;
    return model ? model->GetMeshHeader() : nullptr;
}

void PBActor_SetPosition(CActor* actor, const CVector3& position) {
    if (actor) actor->SetPosition(position);
}

void PBActor_SetRotation(CActor* actor, const CVector3& degrees) {
    if (!actor || !actor->GetTransform()) return;
    actor->GetTransform()->SetRotation(degrees);
}

void PBActor_SetOrientation(CActor* actor, const CQuaternion& q) {
    if (!actor || !actor->GetTransform()) return;
    actor->GetTransform()->SetOrientation(q);
    // A static actor has a world matrix to rebuild, or the new orientation would not reach it.
    if (actor->GetActorType() == kActorStatic) static_cast<CStaticActor*>(actor)->RebuildWorldMatrix();
}

CQuaternion PBActor_Orientation(CActor* actor) {
    // The identity quaternion, so that a caller can go on multiplying without an actor.
    if (!actor || !actor->GetTransform()) return {0.0f, 0.0f, 0.0f, 1.0f};
    return *actor->GetTransform()->GetOrientation();
}

void PBActor_SetTextureOffset(CActor* actor, float u, float v) {
    if (!actor) return;
    actor->mUVOffsetU = u;
    actor->mUVOffsetV = v;
}

void PBActor_SetPriority(CActor* actor, int32_t priority) {
    if (actor) actor->mDrawPriority = uint32_t(priority);
}

// A null parent detaches the actor.
void PBActor_SetParent(CActor* actor, CActor* parent) {
    if (!actor || !actor->GetTransform()) return;
    actor->GetTransform()->SetParent(parent ? parent->GetTransform() : nullptr);
}

void PBActor_Render(CActor* actor) {
    if (actor) actor->Render();
}

// Takes the actor out of use without destroying it: hidden, without a mesh and without an owner,
// so it no longer points at either.
void PBActor_Release(CActor* actor) {
    if (!actor) return;
    PBActor_Show(actor, 0);
    PBActor_SetMesh(actor, nullptr);
    actor->mOwner = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reflection fade and rolling
// ---------------------------------------------------------------------------------------------

int PBBall_ReflectionFade(CPBBall* ball, CVector3* mirrored) {
    // The reflection is strongest at floor height and fades to 0 at 60 above or 30 below: with
    // full 200, h 15 gives 150 and h -15 gives 100.
    const float full = float(gCurrentTable ? gCurrentTable->mReflectionAlpha : 0) + ball->mReflectionOffset;
    const CVector3 p = ball->GetPosition();
    const float h = p.z - ball->GetFloorHeight();
    float t = h >= 0.0f ? full * (1.0f - h / 60.0f) : full * (1.0f + h / 30.0f);
    // The upper limit matters when the offset makes full negative: full -20 at h 120 works out as
    // +20, is cut to -20 here and then becomes 0.
    if (t > full) t = full;
    if (t < 0.0f) t = 0.0f;
    // At floor height the mirrored ball lies one diameter below; each unit of height moves it two
    // further from the ball. With floor 0, radius 10 and h 5, z becomes 5 - 30 = -25.
    if (mirrored) *mirrored = {p.x, p.y, p.z - 2.0f * (ball->mRadius + h)};
    const int alpha = int(t);
    return alpha > 255 ? 255 : alpha;
}

CQuaternion PBBall_RollQuaternion(const CQuaternion& q, float aDegrees, float bDegrees) {
    const CQuaternion rx = ball_actors::AxisTurn(0, aDegrees);
    const CQuaternion ry = ball_actors::AxisTurn(1, bDegrees);
    CQuaternion out;
    QuatMultiply(&q, &rx, &out);   // Rx(a) x q
    // The order matters, as turns about different axes don't commute. out is both operand and
    // result, so QuatMultiply has to read it before writing.
    QuatMultiply(&out, &ry, &out); // Ry(b) x Rx(a) x q
    return out;
}

// Movement along y turns the ball about x, and movement along x turns it about y the other way.
// With factor 2, frame scale 1 and d (3, 4), a is 8 and b is -6 degrees. Both pointers must be
// valid, and they are written even if the ball has no actor.
void PBBall_Roll(CPBBall* ball, const CVector3& d, float* a, float* b) {
    const float k = ball->mRollFactor;
    const float f = gFrameScale;
    *a = k * d.y * f;
    *b = -(k * d.x) * f;
    CActor* actor = ball->mActors[kPBBallActorSlot];
    PBActor_SetOrientation(actor, PBBall_RollQuaternion(PBActor_Orientation(actor), *a, *b));
}

// ---------------------------------------------------------------------------------------------
// Mesh textures
// ---------------------------------------------------------------------------------------------

void* PBResource_LoadInGroup(RSID rsid, const char* group) {
    // The load under the group name comes first, so the fetch below finds the resource already
    // loaded in that group.
    CResourceManager::Instance()->LoadResource(rsid, group);
    return LoadResource(rsid);
}

BitmapHeader* PBMesh_Stage0(void* mesh) {
    return mesh ? MeshHeader_MaterialTexture(static_cast<MeshHeader*>(mesh), 0, 0) : nullptr;
}

RSID PBMesh_Stage0Id(void* mesh) {
    return mesh ? RSID(MeshHeader_MaterialTextureId(static_cast<MeshHeader*>(mesh), 0, 0)) : 0;
}

// The id and the texture are written together so that they stay in step; without a texture the
// mesh keeps both old ones.
void PBMesh_SetStage0(void* mesh, RSID rsid, void* texture) {
    if (!mesh || !texture) return;
    MeshHeader_SetMaterialTexture(static_cast<MeshHeader*>(mesh), 0, 0, uint32_t(rsid),
                                  static_cast<BitmapHeader*>(texture));
}

void PBMesh_SetStage0Id(void* mesh, RSID rsid) {
    if (!mesh) return;
    PBMesh_SetStage0(mesh, rsid, LoadResource(rsid));
}

// Writes one byte into the mesh data itself, so the value changes for every actor that shows this
// mesh.
void PBMesh_SetMaterialValue(void* mesh, uint8_t value) {
    if (mesh) static_cast<uint8_t*>(mesh)[MeshLayout::kReflectivity] = value;
}

// A null mesh gives 0, which can't be told from a stored 0.
uint8_t PBMesh_MaterialValue(void* mesh) {
    return mesh ? static_cast<const uint8_t*>(mesh)[MeshLayout::kReflectivity] : 0;
}
