/*
 * Plays skeletal animations and turns them into bone matrices. Update builds the world matrix,
 * StepAnimation moves mFrame according to the play mode, ComputeRootMotion looks up the two frames
 * around it and the root offset, and PosePass decodes those frames into a pose. The order is
 * binding, because PosePass reads the frame pointers and fractions that ComputeRootMotion stores.
 * Frame data stays in the loaded resource and is only pointed to. During a blend, a second
 * animation frozen at its source frame is mixed in by mBlendFactor, where 1 means the source
 * alone.
 */
#include "scene/CSkeletalActor.h"

#include "engine/CResourceManager.h"
#include "scene/ActorDraw.h"
#include "scene/CBoundingVolume.h"
#include "scene/MeshNode.h"
#include "scene/SceneGame.h"

#include <cmath>
#include <cstring>

namespace {

const ActorDrawRules kSkeletalRules = {
    false,  // testCulled
    false,  // debugSelection
    false,  // checkAnswers
    false,  // useParent
    false,  // uvWithoutSpeed
    false,  // tintAndAlpha
    false,  // fullDrawMode
    false,  // drawMode2Flag
    false,  // lightingTexture
    false,  // reflection
    true,   // transparentMaterial
    true,   // alphaTest
    254.0f, // alpha-test reference
};

constexpr int kTableSteps = 1000;
constexpr float kHalfPi = 1.5707964f;

// acos over [0, 1] and sin over [0, pi/2], 1000 steps each, read with linear interpolation.
struct TrigTables {
    // One entry more than there are steps, so that both ends of the range are stored exactly.
    float acosTable[kTableSteps + 1];
    float sinTable[kTableSteps + 1];
    TrigTables() {
        for (int i = 0; i <= kTableSteps; ++i) {
            acosTable[i] = std::acos(float(i) / kTableSteps);
            sinTable[i] = std::sin(kHalfPi * float(i) / kTableSteps);
        }
    }
};

const TrigTables& Tables() {
    // The tables are filled once, on the first call.
    static const TrigTables tables;
    return tables;
}

float ReadTable(const float* table, float position) {
    // Written as a negated test so that NaN also takes the first entry.
    if (!(position > 0.0f)) return table[0];
    if (position >= float(kTableSteps)) return table[kTableSteps];
    // The position is now below 1000, so i + 1 is at most the last entry. Position 250.4 reads
    // entry 250 plus 0.4 of the way to entry 251.
    const int i = int(position);
    const float f = position - float(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

float TableAcos(float x) {
    return ReadTable(Tables().acosTable, x * kTableSteps);
}

// Valid from 0 to pi/2; a larger angle is clamped and answers 1. An angle of pi/4 reads position
// 500 and gives 0.7071.
float TableSin(float angle) {
    return ReadTable(Tables().sinTable, angle / kHalfPi * kTableSteps);
}

float ReadSkeletonFloat(const uint8_t* p) {
    float f;
    // Copying the bytes makes the read valid at any alignment.
    std::memcpy(&f, p, sizeof f);
    return f;
}

// Each frame opens with the root position as three floats; the packed rotations follow from byte
// 12.
CVector3 RootPosition(const uint8_t* frame) {
    return {ReadSkeletonFloat(frame), ReadSkeletonFloat(frame + 4), ReadSkeletonFloat(frame + 8)};
}

// The bone rotation at a track index; identity for an index beyond the frame.
CQuaternion DecodeTrack(const uint8_t* frame, uint32_t stride, uint32_t track) {
    // A track index counts 16-bit values, not whole rotations: track 4 starts at byte 20. The sum
    // is done in 64 bits so that a huge index cannot wrap back into the frame.
    const uint64_t start = 12 + 2 * uint64_t(track);
    if (start + 8 > stride) return {0.0f, 0.0f, 0.0f, 1.0f};
    int16_t v[4];
    std::memcpy(v, frame + start, sizeof v);
    // This is 1/32767, which maps the 16-bit range to about -1 to 1; 16384 becomes 0.5.
    const float k = 3.051851e-05f;
    return {v[0] * k, v[1] * k, v[2] * k, v[3] * k};
}

// The rotation between two frames: the shorter arc, with table-driven weights.
CQuaternion Interpolate(const CQuaternion& a, CQuaternion b, float t) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negation are the same rotation, so flipping b selects the shorter way
    // round. It also keeps theta within pi/2, the range TableSin covers.
    if (dot < 0.0f) {
        dot = -dot;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // Plain linear weights remain in use when the rotations nearly coincide, where dividing by the
    // tiny sine would be unstable. For dot 0 and t 0.5 the sine weights are both 0.7071.
    float wa = 1.0f - t, wb = t;
    if (dot < 1.0f) {
        const float theta = TableAcos(dot);
        const float s = TableSin(theta);
        if (s > 1e-6f) {
            wa = TableSin((1.0f - t) * theta) / s;
            wb = TableSin(t * theta) / s;
        }
    }
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

CQuaternion PoseRotation(const uint8_t* const frames[2], uint32_t stride, uint32_t track, float t) {
    const CQuaternion q = DecodeTrack(frames[0], stride, track);
    // On an exact frame the second frame need not be decoded.
    if (t == 0.0f || !frames[1]) return q;
    return Interpolate(q, DecodeTrack(frames[1], stride, track), t);
}

CMatrix4 BoneTranslation(const CVector3& v) {
    CMatrix4 m;
    Matrix4Identity(&m);
    m.m[12] = v.x, m.m[13] = v.y, m.m[14] = v.z;
    return m;
}

int DrawSkinned(CActor& actor, void*) {
    IModel* model = actor.GetVisible()->mModel;
    // Reserved7 must come before Draw. The model is not checked here because Render returns early
    // without one.
    model->Reserved7(&actor);
    return model->Draw(&actor);
}

// The whole frame index and the next one (frame 0 after the last).
void FrameIndices(const SkeletalAnimation& a, float frame, int32_t* i, int32_t* next, float* t) {
    // Zero, negative and NaN frames all become frame 0. With 10 frames, 9.5 gives index 9, next 0
    // and fraction 0.5, closing the loop, while 10.2 is held at index 9 with fraction 0.
    int32_t k = frame > 0.0f ? int32_t(frame) : 0;
    float f = frame > 0.0f ? frame - float(k) : 0.0f;
    if (k >= a.frameCount) k = a.frameCount - 1, f = 0.0f;
    *i = k;
    *next = k + 1 < a.frameCount ? k + 1 : 0;
    *t = f;
}

} // namespace

// Answers true only if the header and all frames fit in the unpacked resource, so callers can read
// frames without further size checks. On failure the output is left untouched.
bool SkeletalAnimation_Find(RSID rsid, SkeletalAnimation* out) {
    CResourceManager::Instance();
    const uint8_t* data = static_cast<const uint8_t*>(LoadResource(rsid));
    if (!data) return false;
    ResourceRecord* record = nullptr;
    const uint64_t size = LookupResource(rsid, &record) && record ? record->unpackedSize : 0;
    if (size < 20) return false;
    const int32_t count = int32_t(MeshNode_Read32(data, 0));
    const uint32_t stride = MeshNode_Read32(data, 12);
    const uint32_t offset = MeshNode_Read32(data, 16);
    // A stride of at least 12 guarantees room for the root position. With 30 frames of 100 bytes
    // at offset 20, the resource needs 3020 bytes; 64-bit sums keep large values from wrapping.
    if (count <= 0 || stride < 12 || uint64_t(offset) + uint64_t(count) * stride > size) return false;
    *out = {data, count, ReadSkeletonFloat(data + 8), stride, offset};
    return true;
}

CSkeletalActor::CSkeletalActor() {
    // Identity in both matrix sets gives a neutral pose until the first PosePass.
    for (int a = 0; a < 2; ++a)
        for (int i = 0; i < kMaxBones; ++i) {
            Matrix4Identity(&mBoneMatrices[a][i]);
            mBoneRotations[a][i] = {0.0f, 0.0f, 0.0f, 1.0f};
        }
}

CSkeletalActor& CSkeletalActor::operator=(const CSkeletalActor& other) {
    if (this == &other) return *this;
    CopyMovingFrom(other);
    mMirrored = other.mMirrored;
    mFromPackage = other.mFromPackage;
    mSpeed = other.mSpeed;
    mBlendDuration = other.mBlendDuration;
    mBlendHeading = other.mBlendHeading;
    for (int i = 0; i < 2; ++i)
        mFrameData[i] = other.mFrameData[i], mBlendFrameData[i] = other.mBlendFrameData[i];
    mFrameFraction = other.mFrameFraction;
    mAnimationId = other.mAnimationId;
    mPreviousAnimationId = other.mPreviousAnimationId;
    mFrame = other.mFrame;
    mBlendSourceId = other.mBlendSourceId;
    mBlendSourceFrame = other.mBlendSourceFrame;
    mBlendFactor = other.mBlendFactor;
    mBlendSourceFlags = other.mBlendSourceFlags;
    mSourceFraction = other.mSourceFraction;
    mPackageIndex = other.mPackageIndex;
    mLoopCount = other.mLoopCount;
    std::memcpy(mBoneMatrices, other.mBoneMatrices, sizeof mBoneMatrices);
    std::memcpy(mBoneRotations, other.mBoneRotations, sizeof mBoneRotations);
    mRootOffset = other.mRootOffset;
    mRootTrackOffset = other.mRootTrackOffset;
    mRootBias = other.mRootBias;
    mRootFactors = other.mRootFactors;
    mPlayMode = other.mPlayMode;
    mLooped = other.mLooped;
    mFinished = other.mFinished;
    // The copy reports to the same callback and context as the original.
    mEndCallbackContext = other.mEndCallbackContext;
    mEndCallback = other.mEndCallback;
    mPosedBones = other.mPosedBones;
    return *this;
}

RSID CSkeletalActor::AnimationRsid(int32_t id) const {
    if (!mFromPackage) return id;
    // Package animations carry the id in the upper 16 bits: id 3 with package index 5 gives
    // 196613.
    return RSID((uint32_t(id) << 16) + uint32_t(mPackageIndex));
}

void CSkeletalActor::SetModelRSID(int32_t group, int32_t index) {
    mModelGroup = group;
    mModelIndex = index;
    CResourceManager::Instance();
    MeshHeader* mesh = static_cast<MeshHeader*>(LoadResource(ModelRsid(group, index)));
    // The old model is deleted only once the new mesh is loaded, so a failed load keeps the actor
    // drawable.
    if (!mesh) return;
    delete mModel;
    mModel = nullptr;
    AttachMesh(mesh);
}

// Call this before changing mAnimationId, because the current animation and frame become the
// source of the blend. If the factor is still 1, the last blend has not progressed and its source
// is kept.
void CSkeletalActor::StartBlend(int, float duration) {
    if (mBlendFactor >= 0.0f && mBlendFactor < 1.0f) {
        mBlendSourceId = mAnimationId;
        mBlendSourceFrame = mFrame;
        mBlendSourceFlags = 0;
        mBlendHeading = mRotation.z;
    }
    mBlendDuration = duration;
    mBlendFactor = 1.0f;
}

int CSkeletalActor::AdvanceClamped(float direction) {
    SkeletalAnimation a;
    if (!SkeletalAnimation_Find(AnimationRsid(mAnimationId), &a)) return 0;
    mFinished = 0;
    const float last = float(a.frameCount - 1);
    float frame = mFrame + a.frameRate * mSpeed * direction * Scene_FrameTimeScale();
    if (frame < 0.0f) frame = 0.0f;
    // With 30 frames the last is 29, so a step from 28.5 to 29.5 stops at 29 and sets mFinished.
    // Stopping at frame 0 does not set it.
    if (frame > last) frame = last;
    mFrame = frame;
    if (frame == last) mFinished = 1;
    return 1;
}

int CSkeletalActor::AdvanceWrapped(float direction) {
    SkeletalAnimation a;
    if (!SkeletalAnimation_Find(AnimationRsid(mAnimationId), &a)) return 0;
    const float count = float(a.frameCount);
    float frame = mFrame + a.frameRate * mSpeed * direction * Scene_FrameTimeScale();
    if (frame >= count) {
        // With 30 frames, 30.5 becomes 0.5 and -0.5 becomes 29.5. One addition or subtraction
        // covers a normal step; fmod handles steps longer than the whole animation.
        frame -= count;
        if (frame >= count) frame = std::fmod(frame, count);
        mLooped = 1;
    } else if (frame < 0.0f) {
        frame += count;
        if (frame < 0.0f) frame = std::fmod(frame, count) + count;
        // Adding count can land exactly on it, which is no valid frame: -60 with 30 frames ends
        // here as 30 and becomes 0.
        if (frame >= count) frame = 0.0f;
        mLooped = 1;
    }
    if (!std::isfinite(frame)) frame = 0.0f;
    mFrame = frame;
    return 1;
}

int CSkeletalActor::StepAnimation() {
    int answer = 1;
    // Modes 1 and 2 run forward or backward and stop at the end, 3 and 4 loop, and 5 and 6 swing
    // back and forth. Any other mode answers 0, and Update then leaves the pose as it was.
    switch (mPlayMode) {
    case 1:
        AdvanceClamped(1.0f);
        break;
    case 2:
        AdvanceClamped(-1.0f);
        break;
    case 3:
    case 4:
        // The loop count belongs to one animation, so a changed id starts it again from zero.
        if (mAnimationId != mPreviousAnimationId) mLoopCount = 0;
        AdvanceWrapped(mPlayMode == 3 ? 1.0f : -1.0f);
        if (mLooped) ++mLoopCount;
        mPreviousAnimationId = mAnimationId;
        mLooped = 0;
        break;
    case 5:
        if (AdvanceClamped(1.0f)) {
            SkeletalAnimation a;
            if (SkeletalAnimation_Find(AnimationRsid(mAnimationId), &a)) {
                const float count = float(a.frameCount);
                // Both sides are divided by the same count, so the test holds exactly on the last
                // frame: 29/30 against 29/30 for 30 frames.
                if (mFrame / count >= (count - 1.0f) / count) mPlayMode = 6;
            }
        }
        break;
    case 6:
        if (AdvanceClamped(-1.0f) && !(mFrame > 0.0f)) mPlayMode = 5;
        break;
    default:
        answer = 0;
        break;
    }
    if (mFinished == 1) {
        // Cleared before the call, so the callback can start another animation without an old
        // finish flag in its way.
        mFinished = 0;
        if (mEndCallback) mEndCallback(mEndCallbackContext);
    }
    return answer;
}

bool CSkeletalActor::ComputeRootMotion() {
    SkeletalAnimation a;
    if (!SkeletalAnimation_Find(AnimationRsid(mAnimationId), &a)) return false;
    int32_t i, next;
    float t;
    FrameIndices(a, mFrame, &i, &next, &t);
    mFrameData[0] = a.Frame(i);
    mFrameData[1] = a.Frame(next);
    mFrameFraction = t;
    CVector3 root = RootPosition(mFrameData[0]);
    // The root position is interpolated linearly between the two frames.
    if (t != 0.0f) root = root + (RootPosition(mFrameData[1]) - root) * t;

    // The added 90 degrees make a heading of 0 leave the root's x and y unrotated; at a heading of
    // 90, x becomes the negative root y and y becomes the root x, before scaling.
    const float angle = (mRotation.z + 90.0f) * 0.017453292f;
    const float c = std::cos(angle), s = std::sin(angle);
    mRootTrackOffset = {c * root.y * mScale.y + s * root.x * mScale.x,
                        s * root.y * mScale.y - c * root.x * mScale.x, root.z * mScale.z};

    float z = root.z;
    // Cleared first so that PosePass does not blend with frames from an earlier source.
    mBlendFrameData[0] = mBlendFrameData[1] = nullptr;
    SkeletalAnimation source;
    if (mBlendSourceId > 0 && SkeletalAnimation_Find(AnimationRsid(mBlendSourceId), &source)) {
        int32_t j, jNext;
        float u;
        FrameIndices(source, mBlendSourceFrame, &j, &jNext, &u);
        mBlendFrameData[0] = source.Frame(j);
        mBlendFrameData[1] = source.Frame(jNext);
        mSourceFraction = u;
        float sourceZ = RootPosition(mBlendFrameData[0]).z;
        if (u != 0.0f) sourceZ += (RootPosition(mBlendFrameData[1]).z - sourceZ) * u;
        // Only the height is blended; x and y follow the current animation. Height 10 and source
        // height 4 at factor 0.5 give 7.
        z = z + (sourceZ - z) * mBlendFactor;
    }
    // The bias is added before scaling, and a root factor of 0 suppresses motion on its axis
    // altogether.
    const CVector3 motion = {mRootFactors.x * mScale.x * (mRootBias.x + root.x),
                             mRootFactors.y * mScale.y * (mRootBias.y + root.y),
                             mRootFactors.z * mScale.z * (mRootBias.z + z)};
    mRootOffset = TransformPoint(motion, mRotationMatrix);
    return true;
}

void CSkeletalActor::PosePass() {
    if (!mFrameData[0] || !mModel) return;
    MeshHeader* root = mModel->GetMeshHeader();
    MeshSkeleton skeleton;
    if (!root || !MeshNode_GetSkeleton(root, &skeleton)) return;
    SkeletalAnimation current, source;
    if (!SkeletalAnimation_Find(AnimationRsid(mAnimationId), &current)) return;
    const bool blend = mBlendSourceId > 0 && mBlendFrameData[0] &&
                       SkeletalAnimation_Find(AnimationRsid(mBlendSourceId), &source);
    // A mirrored actor reads the second track list, in addition to the sign change made on each
    // rotation below.
    const uint8_t* trackList = skeleton.trackLists[(mMirrored & 1) ? 1 : 0];
    const uint32_t bones =
        skeleton.boneCount < uint32_t(kMaxBones) ? skeleton.boneCount : uint32_t(kMaxBones);

    // Depth-first walk with the parent of each visited bone; at most 128 bones.
    struct Visit {
        const uint8_t* bone;
        int parent;
    };
    Visit stack[kMaxBones];
    int top = 0;
    CMatrix4 chain[kMaxBones];
    CVector3 offset[kMaxBones];
    int visited = 0;
    if (skeleton.rootBone) stack[top++] = {skeleton.rootBone, -1};
    while (top > 0 && uint32_t(visited) < bones) {
        // Bones are numbered in the order visited, and the track list is indexed by that number,
        // so a different walk order would give bones the wrong rotations. A parent is always
        // finished before its children need its results.
        const Visit v = stack[--top];
        const int i = visited++;
        const uint32_t track = MeshNode_Read32(trackList, 4 * uint32_t(i));
        CQuaternion q = PoseRotation(mFrameData, current.stride, track, mFrameFraction);
        // Negating y and z mirrors the rotation across the plane x = 0.
        if (mMirrored & 1) q.y = -q.y, q.z = -q.z;
        if (blend) {
            CQuaternion s = PoseRotation(mBlendFrameData, source.stride, track, mSourceFraction);
            // The source pose is mirrored by its own flag, not by the actor's present one.
            if (mBlendSourceFlags & 1) s.y = -s.y, s.z = -s.z;
            CQuaternion mixed;
            Scene_QuaternionSlerp(&q, &s, &mixed, mBlendFactor);
            q = mixed;
        }
        mBoneRotations[0][i] = q;

        CMatrix4 R;
        Matrix4FromQuat(&R, &q);
        const CVector3 position = MeshBone_Translation(v.bone);
        CMatrix4 world;
        if (v.parent < 0) {
            // The bone turns about its own origin first and is then moved to its place; the
            // parent's chain follows for children.
            chain[i] = MatrixProduct(R, BoneTranslation(position));
            world = MatrixProduct(chain[i], mRotationMatrix);
            offset[i] = -position;
        } else {
            chain[i] = MatrixProduct(MatrixProduct(R, BoneTranslation(position)), chain[v.parent]);
            world = MatrixProduct(R, mBoneMatrices[1][v.parent]);
            offset[i] = offset[v.parent] - position;
        }
        // The offset is minus the sum of translations from the root, which carries a mesh point
        // into the bone's space before the chain poses it. With a root at z 10, a child at z 5 and
        // no rotation, the child's offset is -15, its chain moves by 15, and the result is
        // identity.
        mBoneMatrices[0][i] = MatrixProduct(BoneTranslation(offset[i]), chain[i]);
        mBoneMatrices[1][i] = world;

        // Children are pushed last first so that the first child is visited next.
        const uint8_t* children[kMaxBones];
        int count = 0;
        for (const uint8_t* c = MeshBone_FirstChild(root, v.bone); c && count < kMaxBones;
             c = MeshBone_NextSibling(root, c))
            children[count++] = c;
        for (int k = count - 1; k >= 0 && top < kMaxBones; --k) stack[top++] = {children[k], i};
    }
    // Bone entries from this index on were not written by this pass.
    mPosedBones = visited;
}

int CSkeletalActor::Update() {
    // In this state the whole actor is frozen, including the attached object's update.
    if (Scene_Game().guiManagerState() == 2) return 1;
    if (mAttached) mAttached->OnActorUpdate();
    Actor_BuildWorldMatrix(*this, mScale, false);
    mCameraDistance = Actor_CameraDistance(GetPosition());
    if (mModel) mModel->Reserved10();
    if (StepAnimation()) {
        if (ComputeRootMotion()) {
            // The root offset is added to the world matrix after it is built, since the build
            // would overwrite it. mPosition is not changed, so the offset does not accumulate from
            // frame to frame.
            mWorldMatrix.m[12] += mRootOffset.x;
            mWorldMatrix.m[13] += mRootOffset.y;
            mWorldMatrix.m[14] += mRootOffset.z;
            PosePass();
        }
    }
    return 1;
}

int CSkeletalActor::Render() {
    if (!mModel || !mVisible) return 0;
    // DrawSkinned is passed as the draw step so that the model gets its Reserved7 call before
    // drawing.
    return Actor_DrawModel(*this, *this, this, kSkeletalRules, DrawSkinned) == 1 ? 1 : 0;
}
