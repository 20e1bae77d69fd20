/*
 * Plays a node animation on the mesh tree of an actor. SetAnimation loads the resource and
 * rewinds, Update advances mFrame, and Render passes DrawAnimated to Actor_DrawModel as the
 * callback that starts DrawNode at the root. DrawNode walks mesh nodes and animation records side
 * by side; for a node with geometry, NodeMatrix turns the keys around mFrame into a change from
 * the rest pose, which the actor's world matrix then places. The position, rotation and scale
 * setters rebuild that world matrix, so drawing relies on changes going through them.
 */
#include "scene/CAnimatedActor.h"

#include "engine/CResourceManager.h"
#include "scene/ActorDraw.h"
#include "scene/CBoundingVolume.h"
#include "scene/MeshNode.h"

#include <cstring>

namespace {

constexpr uint32_t kRecordKeyCount = 4;
constexpr uint32_t kRecordRate = 8;
constexpr uint32_t kRecordKeys = 12;
constexpr uint32_t kRecordChildCount = 16;
constexpr uint32_t kRecordChildren = 20;
// Bounds the recursion of DrawNode: the root has depth 0, so a node at depth 65 ends the draw with
// 0.
constexpr int kMaxDrawDepth = 64;

// The initialisers are positional: a field added to or moved within ActorDrawRules has to be
// matched here, or the later values land in the wrong fields.
const ActorDrawRules kAnimatedRules = {
    false, // testCulled
    true,  // debugSelection
    false, // checkAnswers
    false, // useParent
    false, // uvWithoutSpeed
    false, // tintAndAlpha
    false, // fullDrawMode
    false, // drawMode2Flag
    false, // lightingTexture
    false, // reflection
    true,  // transparentMaterial
    true,  // alphaTest
    -1.0f, // the object's alpha-test level
};

struct Key {
    CVector3 position;
    CQuaternion rotation;
    CVector3 scale;
};

// A key takes 40 bytes, so key 3 starts 120 bytes after the key offset. The index is not checked
// here; NodeMatrix keeps it below the key count. The memcpy avoids any demand on the alignment of
// the resource.
Key ReadKey(const uint8_t* animation, const uint8_t* record, uint32_t index) {
    const uint8_t* keys = animation + MeshNode_Read32(record, kRecordKeys);
    float v[10];
    std::memcpy(v, keys + size_t(index) * sizeof v, sizeof v);
    return {{v[0], v[1], v[2]}, {v[3], v[4], v[5], v[6]}, {v[7], v[8], v[9]}};
}

// Hamilton product: as a rotation it applies q first and then p.
CQuaternion Product(const CQuaternion& p, const CQuaternion& q) {
    return {p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
            p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

CMatrix4 Translation(const CVector3& v) {
    CMatrix4 m;
    Matrix4Identity(&m);
    m.m[12] = v.x, m.m[13] = v.y, m.m[14] = v.z;
    return m;
}

// Lives on the stack of Render, so the pointer handed to DrawAnimated is valid only during that
// call.
struct DrawContext {
    CAnimatedActor* actor;
    MeshHeader* root;
};

// Answers 0 to stop the whole walk, since a parent passes a child's 0 upwards. Nodes without
// geometry need no keys and still lead on to their children.
int DrawNode(CAnimatedActor& actor, MeshHeader* root, MeshHeader* node, const uint8_t* record, int depth) {
    IRenderState* rs = Scene_Services().renderState;
    const SceneRendererHooks& renderer = Scene_Renderer();
    const uint8_t* animation = actor.mAnimationHandle;
    if (depth > kMaxDrawDepth) return 0;
    if (MeshNode_HasGeometry(node)) {
        CMatrix4 local;
        if (!CAnimatedActor::NodeMatrix(animation, record, actor.mFrame, &local)) return 0;
        if (!renderer.updateMeshTextureAnimation(node)) return 0;
        // The parent node's matrix is not multiplied in, so a record's keys must already contain
        // any movement inherited from its parents.
        const CMatrix4 world = MatrixProduct(local, actor.mWorldMatrix);
        if (!rs->SetWorldMatrix(&world)) return 0;
        rs->SetAuxMatrix(&actor.mRotationMatrix);
        const bool noCull = (actor.mFlags & kVisNoBackCull) != 0;
        const uint32_t flags = MeshNode_Flags(node);
        if (noCull) {
            // The flag is changed in the mesh node itself, so the saved value must go back after
            // the draw; otherwise later draws of this node would see it changed.
            MeshNode_SetFlags(node, flags & ~1u);
            rs->SetCullNone();
        }
        renderer.drawMeshHierarchy(node);
        if (noCull) {
            MeshNode_SetFlags(node, flags);
            rs->SetCullBack();
        }
    }
    const uint32_t children = MeshNode_Read32(record, kRecordChildCount);
    // A record whose child count differs from the mesh node's cannot be paired with it; that
    // subtree is left out and the walk still succeeds.
    if (children >= 1 && children == MeshNode_ChildCount(node)) {
        const uint8_t* table = animation + MeshNode_Read32(record, kRecordChildren);
        MeshHeader* child = MeshNode_FirstChild(root, node);
        for (uint32_t i = 0; i < children && child; ++i) {
            const uint8_t* childRecord = animation + MeshNode_Read32(table, 4 * i);
            if (!DrawNode(actor, root, child, childRecord, depth + 1)) return 0;
            child = MeshNode_NextSibling(root, child);
        }
    }
    return 1;
}

int DrawAnimated(CActor& actor, void* context) {
    DrawContext* c = static_cast<DrawContext*>(context);
    if (!c->actor->mAnimationHandle) return 0;
    // The root record sits at the start of the resource, so the handle serves both as that record
    // and as the base of all offsets.
    return DrawNode(*c->actor, c->root, c->root, c->actor->mAnimationHandle, 0);
}

} // namespace

CAnimatedActor::CAnimatedActor() {
    Matrix4Identity(&mWorldMatrix);
    Matrix4Identity(&mRotationMatrix);
    Matrix4Identity(&mThirdMatrix);
}

CAnimatedActor& CAnimatedActor::operator=(const CAnimatedActor& other) {
    if (this == &other) return *this;
    CopyVisibleFrom(other);
    mPosition = other.mPosition;
    mRotation = other.mRotation;
    mOrientation = other.mOrientation;
    mMass = other.mMass;
    mParent = other.mParent;
    mWorldMatrix = other.mWorldMatrix;
    mRotationMatrix = other.mRotationMatrix;
    mThirdMatrix = other.mThirdMatrix;
    CopyActorFrom(other);
    // SetAnimation rewinds to frame 0, so the source's frame is put back after it and the copy
    // continues at the same point.
    const float frame = other.mFrame;
    SetAnimation(other.mAnimation);
    mFrame = frame;
    return *this;
}

// If the load yields null, Update answers 0 while the actor is visible and DrawAnimated draws
// nothing.
void CAnimatedActor::SetAnimation(RSID rsid) {
    mAnimation = rsid;
    CResourceManager::Instance();
    mAnimationHandle = static_cast<const uint8_t*>(LoadResource(rsid));
    mFrame = 0.0f;
}

void CAnimatedActor::RebuildWorldMatrix() {
    Actor_BuildWorldMatrix(*this, mScale, false);
}

void CAnimatedActor::SetPosition(CVector3 position) {
    mPosition = position;
    RebuildWorldMatrix();
}

void CAnimatedActor::SetRotation(CVector3 degrees) {
    CSim3DObject::SetRotation(degrees);
    RebuildWorldMatrix();
}

void CAnimatedActor::SetScale(CVector3 scale) {
    mScale = scale;
    RebuildWorldMatrix();
}

int CAnimatedActor::UpdateModel() {
    Actor_ChooseDetailLevel(*this, *this);
    return 1;
}

// No volume is tested here: a visible actor simply counts as not culled again after each update.
void CAnimatedActor::UpdateBounds() {
    if (mVisible) mCulled = 0;
}

// The attached object, orientation and bounds are handled even for a hidden actor, but its frame
// stands still until it is visible again.
int CAnimatedActor::Update() {
    if (mAttached) mAttached->OnActorUpdate();
    UpdateOrientation();
    UpdateBounds();
    if (!mVisible) return 1;
    if (!mAnimationHandle) return 0;
    const uint32_t keys = MeshNode_Read32(mAnimationHandle, kRecordKeyCount);
    float rate;
    std::memcpy(&rate, mAnimationHandle + kRecordRate, sizeof rate);
    // The step is half the stored rate. With rate 1 and 10 keys, frame 9.5 becomes 10.0 and wraps
    // to 0.0; one subtraction is enough while the step is shorter than the animation.
    mFrame += rate * 0.5f;
    if (mFrame >= float(keys)) mFrame -= float(keys);
    return 1;
}

// The result is relative to key 0: at frame 0 the movement is zero, the scale ratios are 1 for
// nonzero rest scales and the turn is none, so the mesh keeps its modelled pose.
bool CAnimatedActor::NodeMatrix(const uint8_t* animation, const uint8_t* record, float frame, CMatrix4* out) {
    const uint32_t count = MeshNode_Read32(record, kRecordKeyCount);
    if (count == 0) return false;
    // A node with fewer keys than the animation holds its last key.
    uint32_t k = frame > 0.0f ? uint32_t(frame) : 0;
    float t = frame > 0.0f ? frame - float(k) : 0.0f;
    if (k >= count) k = count - 1, t = 0.0f;
    Key key = ReadKey(animation, record, k);
    if (t != 0.0f) {
        // After the last key the blend runs towards key 0, which closes the loop: with 10 keys,
        // frame 9.5 lies halfway between keys 9 and 0.
        const Key next = ReadKey(animation, record, k + 1 < count ? k + 1 : 0);
        key.position = key.position + (next.position - key.position) * t;
        key.scale = key.scale + (next.scale - key.scale) * t;
        CQuaternion a = key.rotation, b = next.rotation;
        QuatSlerp(&a, &b, &key.rotation, t);
    }
    const Key rest = ReadKey(animation, record, 0);
    const CVector3 moved = key.position - rest.position;
    // A rest scale of 2 and a key scale of 3 give 1.5. A zero rest scale gives 0 instead of a
    // division by zero.
    const CVector3 ratio = {rest.scale.x != 0.0f ? key.scale.x / rest.scale.x : 0.0f,
                            rest.scale.y != 0.0f ? key.scale.y / rest.scale.y : 0.0f,
                            rest.scale.z != 0.0f ? key.scale.z / rest.scale.z : 0.0f};
    // The conjugate equals the inverse only for a unit quaternion, so the stored rotations must be
    // normalised.
    const CQuaternion restInverse = {-rest.rotation.x, -rest.rotation.y, -rest.rotation.z, rest.rotation.w};
    const CQuaternion turn = Product(key.rotation, restInverse);

    CMatrix4 scale, rotation;
    Matrix4Identity(&scale);
    scale.m[0] = ratio.x, scale.m[5] = ratio.y, scale.m[10] = ratio.z;
    Matrix4FromQuat(&rotation, &turn);
    // The factors take effect from left to right: bring the rest position to the origin, scale,
    // turn, go back, then add the movement. Without the first and fourth steps the node would
    // scale and turn about the model's origin instead of its own pivot.
    CMatrix4 m = MatrixProduct(Translation(-rest.position), scale);
    m = MatrixProduct(m, rotation);
    m = MatrixProduct(m, Translation(rest.position));
    *out = MatrixProduct(m, Translation(moved));
    return true;
}

// Answers 1 even without a model or when the walk stops early, so callers cannot detect a failed
// draw from it.
int CAnimatedActor::Render() {
    MeshHeader* root = mModel ? mModel->GetMeshHeader() : nullptr;
    if (!root) return 1;
    DrawContext context = {this, root};
    Actor_DrawModel(*this, *this, this, kAnimatedRules, DrawAnimated, &context);
    return 1;
}
