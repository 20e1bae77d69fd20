#pragma once

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"

#include <cstdint>

// What the ball render qualities, the special ball, the ball attachment and the trapped-ball
// actors share: their actor set-up, the floor-reflection fade, the rolling turn, the mesh texture
// changes and the ball resources by package and item.

class CActor;
class CPBBall;
class CStaticActor;
struct BitmapHeader;

// Resource item of a package: package x 65536 + item.
constexpr RSID PBResourceId(int package, int item) {
    return RSID((uint32_t(package) << 16) + uint32_t(item));
}

// The ball packages and the groups they are loaded under.
constexpr int kPBBallLowPackage = 251;     // Low's ball, shell and power-ball meshes (250 to 251)
constexpr int kPBBallTexturePackage = 252; // ball texture of each index
constexpr int kPBBallShadowTextures = 253; // shadow textures of indices 68 to 74
constexpr int kPBBallSkinTextures = 254;   // shadow, blink and light textures of the attachments
constexpr int kPBBallMeshPackage = 255;    // ball, layer, shadow and attachment meshes
constexpr int kPBBallReflectionPackage = 257;
constexpr int kPBBallPreviewPackage = 258;             // the ball-select menu's previews
extern const char* const kPBBallAssetsGroup;           // "Ball Assets"
extern const char* const kPBBallReflectionAssetsGroup; // "Ball Reflection Assets"
extern const char* const kPBBallHDAssetsGroup;         // "Ball HD Assets"
extern const char* const kPBCustomTextureGroup;        // "Custom Texture"
extern const char* const kPBCustomRenderTextureGroup;  // "Custom Render Texture"

// Draw priorities of the ball actors.
enum : int32_t {
    kPBBallPriorityShell = 2451,
    kPBBallPriorityBall = 2452,
    kPBBallPriorityFront = 2453,
    kPBBallPriorityReflection = 2598,
};

// What the front end and the online layer tell the balls; null members answer 0.
struct PBBallHooks {
    // 1 while only the standard ball may be shown: a tournament game, challenge mode (game mode
    // 5) or a head-to-head match from its countdown on.
    int (*standardBallOnly)();
    // The ball texture index the player chose for the table (0: the standard ball).
    int (*ballChoice)(int tableId);
};
void PBBall_SetHooks(const PBBallHooks& hooks);
const PBBallHooks& PBBall_Hooks();
// The texture a new ball starts with: the player's choice for the current table, or 0 where
// only the standard ball may be shown.
int PBBall_StartTexture();

// ---- Actors ----

// How a ball's static actor is made: mesh (may be null), uniform scale, draw priority, blend
// mode, depth mode (-1 leaves it), visible-object flags to set, visibility (-1 leaves it).
struct PBBallActorSpec {
    const char* name;
    void* mesh;
    float scale;
    int32_t priority;
    int32_t blendMode;
    int32_t depthMode;
    uint32_t flags;
    int32_t visible;
};
// A static actor of the actor manager owned by the ball: rotation (0, 0, 0) and the settings.
// Null when the pool is used up.
CStaticActor* PBBall_MakeActor(CPBBall* ball, const PBBallActorSpec& spec);
// A static actor owned by owner (the ball's or another holder's owner record).
class IActorOwner;
CStaticActor* PBActor_MakeStatic(IActorOwner* owner, const PBBallActorSpec& spec);

// Null-safe actor settings.
void PBActor_Show(CActor* actor, int visible);
int PBActor_IsVisible(const CActor* actor);
void PBActor_SetAlpha(CActor* actor, uint8_t alpha);
void PBActor_SetScale(CActor* actor, float scale);
void PBActor_SetMesh(CActor* actor, void* mesh);
void* PBActor_Mesh(CActor* actor);
void PBActor_SetPosition(CActor* actor, const CVector3& position);
void PBActor_SetRotation(CActor* actor, const CVector3& degrees);
void PBActor_SetOrientation(CActor* actor, const CQuaternion& q);
CQuaternion PBActor_Orientation(CActor* actor);
void PBActor_SetTextureOffset(CActor* actor, float u, float v);
void PBActor_SetPriority(CActor* actor, int32_t priority);
void PBActor_SetParent(CActor* actor, CActor* parent);
void PBActor_Render(CActor* actor);
// Detaches an actor the holder leaves behind: hidden, no model, no owner.
void PBActor_Release(CActor* actor);

// ---- Reflection fade and rolling ----

// The fade of the floor reflections: the alpha (0..A, A = the table's "ReflectionAlpha" plus the
// ball's reflection offset) by the ball's height above the floor, and the mirrored position.
int PBBall_ReflectionFade(CPBBall* ball, CVector3* mirrored);
// Rx(a) and Ry(b) applied to q in world axes: Ry(b) x Rx(a) x q (degrees).
CQuaternion PBBall_RollQuaternion(const CQuaternion& q, float aDegrees, float bDegrees);
// The rolling of the step's displacement d (previous centre - new centre): the ball actor turns
// by a = k d.y f and b = -k d.x f degrees; the angles are handed back for the mirrored actors.
void PBBall_Roll(CPBBall* ball, const CVector3& d, float* a, float* b);

// ---- Mesh textures ----

// The data of a resource loaded under a group (null when it cannot be loaded).
void* PBResource_LoadInGroup(RSID rsid, const char* group);
// Stage 0 of a mesh: the texture of its first material.
BitmapHeader* PBMesh_Stage0(void* mesh);
RSID PBMesh_Stage0Id(void* mesh);
// Gives stage 0 of the mesh the loaded texture data (nothing when mesh or data is null).
void PBMesh_SetStage0(void* mesh, RSID rsid, void* texture);
// The same with a texture loaded by id (plain LoadResource); nothing when it cannot be loaded.
void PBMesh_SetStage0Id(void* mesh, RSID rsid);
// The mesh's first per-mesh material value (a percentage).
void PBMesh_SetMaterialValue(void* mesh, uint8_t value);
uint8_t PBMesh_MaterialValue(void* mesh);

// The ball-module state back to its start (hooks).
void PBBall_ResetVisualState();
