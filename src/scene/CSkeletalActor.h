#pragma once

#include "scene/CMovingActor.h"

// A skinned figure that plays skeletal animations: play modes, an end callback, root motion and
// a blend from a captured source pose.
//
// Skeletal animation resource: frame count (32-bit word 0), frame rate (float, word 2), frame
// stride in bytes (word 3) and the byte offset of the frame data (word 4). Each frame holds the
// root position (three floats) and then the track data: bone rotations as four signed 16-bit
// values x, y, z, w each (value / 32767); a bone's track index counts 16-bit units.
class CSkeletalActor : public CMovingActor {
public:
    static constexpr int kMaxBones = 128;
    using EndCallback = void (*)(void* context);

    CSkeletalActor();
    CSkeletalActor(const CSkeletalActor&) = delete;
    CSkeletalActor& operator=(const CSkeletalActor& other);

    int GetActorType() const override { return kActorSkeletal; }
    // The position with the root motion of the animation.
    CVector3 GetPosition() const override { return mPosition + mRootTrackOffset; }
    int Render() override;
    // A model of its own for the resource, replacing the current one.
    void SetModelRSID(int32_t group, int32_t index) override;
    // Skipped while the GUI manager's state is 2.
    int Update() override;

    // Captures the current animation as the blend source unless a blend has just started.
    void StartBlend(int ignored, float duration);
    // One animation step by the play mode; 0 in mode 0.
    int StepAnimation();
    // Looks up the frames of the root motion and computes it; false without animation data.
    bool ComputeRootMotion();
    // Fills the bone arrays from the frames the root motion looked up.
    void PosePass();
    RSID AnimationRsid(int32_t id) const;

    int32_t mMirrored = 0;
    int32_t mFromPackage = 0;
    float mSpeed = 1.0f;
    float mBlendDuration = 0.0f;
    float mBlendHeading = 0.0f;
    const uint8_t* mFrameData[2] = {};
    const uint8_t* mBlendFrameData[2] = {};
    float mFrameFraction = 0.0f;
    int32_t mAnimationId = 0;
    int32_t mPreviousAnimationId = 0;
    float mFrame = 0.0f;
    int32_t mBlendSourceId = 0;
    float mBlendSourceFrame = 0.0f;
    float mBlendFactor = 0.0f;
    int32_t mBlendSourceFlags = 0;
    float mSourceFraction = 0.0f;
    int32_t mPackageIndex = 0;
    int32_t mLoopCount = 0;
    CMatrix4 mBoneMatrices[2][kMaxBones];
    CQuaternion mBoneRotations[2][kMaxBones];
    CVector3 mRootOffset = {0.0f, 0.0f, 0.0f};
    CVector3 mRootTrackOffset = {0.0f, 0.0f, 0.0f};
    CVector3 mRootBias = {0.0f, 0.0f, 0.0f};
    CVector3 mRootFactors = {1.0f, 1.0f, 1.0f};
    int32_t mPlayMode = 0;
    int32_t mLooped = 0;
    int32_t mFinished = 0;
    void* mEndCallbackContext = nullptr;
    EndCallback mEndCallback = nullptr;
    int32_t mPosedBones = 0; // bones filled by the last pose pass

private:
    int AdvanceClamped(float direction);
    int AdvanceWrapped(float direction);
};

// The decoded animation resource, or false when it is missing or does not hold its frames.
struct SkeletalAnimation {
    const uint8_t* data;
    int32_t frameCount;
    float frameRate;
    uint32_t stride;
    uint32_t frameOffset;

    const uint8_t* Frame(int32_t i) const { return data + frameOffset + size_t(i) * stride; }
};
bool SkeletalAnimation_Find(RSID rsid, SkeletalAnimation* out);
