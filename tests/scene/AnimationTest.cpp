#include "scene/CAnimatedActor.h"
#include "scene/CSkeletalActor.h"

#include "SceneFixture.h"

namespace animation_test {

using namespace scene_test;

using AnimationTest = SceneTest;

// A mesh root with geometry and one child with geometry (offsets from the root).
std::vector<uint8_t> TwoNodeMesh() {
    std::vector<uint8_t> b(528, 0);
    Put32(b, 12, 1);
    Put32(b, 240, 1);
    Put32(b, 244, 264);
    Put32(b, 264 + 12, 1);
    return b;
}

void PutKey(std::vector<uint8_t>& b, size_t at, CVector3 p, CQuaternion q, CVector3 s) {
    PutVector(b, at, p);
    PutFloat(b, at + 12, q.x), PutFloat(b, at + 16, q.y), PutFloat(b, at + 20, q.z),
        PutFloat(b, at + 24, q.w);
    PutVector(b, at + 28, s);
}

// Node animation: the root moves from (0, 0, 0) to (1, 0, 0) and doubles its scale over two
// keys; its one child holds a single key.
std::vector<uint8_t> NodeAnimation(uint32_t keyCount = 2) {
    std::vector<uint8_t> b(172, 0);
    Put32(b, 4, keyCount);
    PutFloat(b, 8, 1.0f);
    Put32(b, 12, 24);
    Put32(b, 16, 1);
    Put32(b, 20, 104);
    const CQuaternion id = {0, 0, 0, 1};
    PutKey(b, 24, {0, 0, 0}, id, {1, 1, 1});
    PutKey(b, 64, {1, 0, 0}, id, {2, 2, 2});
    Put32(b, 104, 108);
    Put32(b, 108 + 4, 1);
    Put32(b, 108 + 12, 132);
    PutKey(b, 132, {0, 5, 0}, id, {1, 1, 1});
    return b;
}

TEST_F(AnimationTest, NodeAnimationAdvancesAndDrawsEachNodeWithItsKeys) {
    std::vector<uint8_t> mesh = TwoNodeMesh();
    std::vector<uint8_t> animation = NodeAnimation(10);
    Plant(30, animation, 86);
    CAnimatedActor actor;
    actor.mVisible = 1;
    EXPECT_EQ(actor.Update(), 0); // no animation yet: the frame stays
    actor.SetAnimation(30);
    actor.mFrame = 9.8f;
    EXPECT_EQ(actor.Update(), 1);
    EXPECT_NEAR(actor.mFrame, 0.3f, 1e-5f);

    // Two keys: at frame 1 the root has moved by one unit and doubled.
    Put32(animation, 4, 2);
    actor.SetModel(reinterpret_cast<MeshHeader*>(mesh.data()));
    actor.SetPosition({10, 0, 0});
    actor.mFrame = 1.0f;
    TakeCalls();
    actor.Render();
    std::vector<std::string> calls = TakeCalls();
    std::vector<std::string> worlds;
    int draws = 0;
    for (const std::string& c : calls) {
        if (c.rfind("SetWorldMatrix", 0) == 0) worlds.push_back(c);
        if (c.rfind("DrawMeshHierarchy", 0) == 0) ++draws;
    }
    // The actor's own matrix, then the root node and the child (which holds its single key).
    EXPECT_EQ(worlds, (std::vector<std::string>{"SetWorldMatrix 10 0 0", "SetWorldMatrix 11 0 0",
                                                "SetWorldMatrix 10 0 0"}));
    EXPECT_EQ(draws, 2);

    CMatrix4 local;
    ASSERT_TRUE(CAnimatedActor::NodeMatrix(animation.data(), animation.data(), 0.5f, &local));
    EXPECT_FLOAT_EQ(local.m[12], 0.5f);
    EXPECT_FLOAT_EQ(local.m[0], 1.5f);

    // A child count that differs from the mesh's leaves the children undrawn.
    Put32(mesh, 240, 2);
    actor.Render();
    draws = 0;
    for (const std::string& c : TakeCalls())
        if (c.rfind("DrawMeshHierarchy", 0) == 0) ++draws;
    EXPECT_EQ(draws, 1);

    // The copy reloads the animation and keeps the frame.
    CAnimatedActor copy;
    copy = actor;
    EXPECT_EQ(copy.GetAnimation(), 30);
    EXPECT_EQ(copy.mAnimationHandle, animation.data());
    EXPECT_FLOAT_EQ(copy.mFrame, 1.0f);
}

// Skeletal animation of 20 frames at 30 frames per second, two bones: the root's rotation is
// the identity, the child's a quarter turn about z; the root position of frame i is (0, i, 0).
std::vector<uint8_t> SkeletalAnimationBytes() {
    const uint32_t stride = 28, offset = 20, frames = 20;
    std::vector<uint8_t> b(offset + stride * frames, 0);
    Put32(b, 0, frames);
    PutFloat(b, 8, 30.0f);
    Put32(b, 12, stride);
    Put32(b, 16, offset);
    for (uint32_t i = 0; i < frames; ++i) {
        const size_t f = offset + stride * i;
        PutVector(b, f, {0.0f, float(i), 0.0f});
        const int16_t q[8] = {0, 0, 0, 32767, 0, 0, 23170, 23170};
        std::memcpy(b.data() + f + 12, q, sizeof q);
    }
    return b;
}

// A skinned mesh: the root node's skeleton with bones at (0, 0, 1) and, as its child, (0, 0, 2).
std::vector<uint8_t> SkinnedMesh(uint32_t bones = 2) {
    std::vector<uint8_t> b(264, 0);
    Put32(b, 252, 264);
    const size_t lists = 264 + 16, bonesAt = lists + 8 * bones;
    b.resize(bonesAt + 32 * bones, 0);
    Put32(b, 264, bones);
    Put32(b, 268, uint32_t(lists));
    Put32(b, 272, uint32_t(lists + 4 * bones));
    Put32(b, 276, uint32_t(bonesAt));
    for (uint32_t i = 0; i < bones; ++i) {
        Put32(b, lists + 4 * i, i == 0 ? 0 : (i == 1 ? 4 : 1000)); // 1000 lies beyond the frame
        Put32(b, lists + 4 * bones + 4 * i, i == 0 ? 4 : 0);
        const size_t at = bonesAt + 32 * i;
        PutVector(b, at, {0, 0, float(i + 1)});
        if (i + 1 < bones) {
            Put32(b, at + 16, 1);
            Put32(b, at + 20, uint32_t(at + 32)); // a chain: each bone the child of the one before
        }
    }
    return b;
}

TEST_F(AnimationTest, SkeletalPlayModesWrapClampAndBounce) {
    std::vector<uint8_t> bytes = SkeletalAnimationBytes();
    Plant(31, bytes, 1);
    CSkeletalActor actor;
    int ended = 0;
    actor.mEndCallback = [](void* context) { ++*static_cast<int*>(context); };
    actor.mEndCallbackContext = &ended;
    actor.mAnimationId = 31;

    EXPECT_EQ(actor.StepAnimation(), 0); // mode 0 after construction
    actor.mPlayMode = 3;
    actor.mFrame = 10.0f;
    EXPECT_EQ(actor.StepAnimation(), 1);
    EXPECT_FLOAT_EQ(actor.mFrame, 5.0f); // 15 frames per update at 0.5
    EXPECT_EQ(actor.mLoopCount, 1);

    actor.mPlayMode = 1;
    actor.mSpeed = 0.2f; // 3 frames per update
    actor.mFrame = 18.0f;
    actor.StepAnimation();
    EXPECT_FLOAT_EQ(actor.mFrame, 19.0f);
    EXPECT_EQ(ended, 1);
    actor.StepAnimation(); // stays at the end and reports it again
    EXPECT_EQ(ended, 2);

    actor.mPlayMode = 5;
    actor.mFrame = 17.0f;
    actor.StepAnimation();
    EXPECT_EQ(actor.mPlayMode, 6);
    actor.mFrame = 2.0f;
    actor.StepAnimation();
    EXPECT_FLOAT_EQ(actor.mFrame, 0.0f);
    EXPECT_EQ(actor.mPlayMode, 5);

    // A missing animation leaves the frame where it was.
    actor.mAnimationId = 99;
    actor.mPlayMode = 3;
    actor.mFrame = 4.0f;
    actor.StepAnimation();
    EXPECT_FLOAT_EQ(actor.mFrame, 4.0f);
    EXPECT_FALSE(actor.ComputeRootMotion());
}

TEST_F(AnimationTest, SkeletalPoseRootMotionAndBlend) {
    std::vector<uint8_t> bytes = SkeletalAnimationBytes();
    Plant(31, bytes, 1);
    std::vector<uint8_t> mesh = SkinnedMesh();
    CSkeletalActor actor;
    actor.SetModel(reinterpret_cast<MeshHeader*>(mesh.data()));
    actor.mAnimationId = 31;
    actor.mPlayMode = 3;
    actor.mFrame = 0.0f;
    actor.mSpeed = 1.0f / 15.0f; // one frame per update
    actor.Update();
    ASSERT_EQ(actor.mPosedBones, 2);
    // The root's bind pose maps onto itself; the child turns a quarter about z.
    const CMatrix4& root = actor.mBoneMatrices[0][0];
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(root.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;
    const CMatrix4& child = actor.mBoneMatrices[0][1];
    EXPECT_NEAR(child.m[1], 1.0f, 1e-4f);
    EXPECT_NEAR(child.m[4], -1.0f, 1e-4f);
    EXPECT_NEAR(child.m[14], 0.0f, 1e-4f);
    EXPECT_NEAR(actor.mBoneRotations[0][0].w, 1.0f, 1e-4f); // (0, 0, 0, 32767) is the identity

    // Root motion of frame 1: the position reports it and the world matrix carries it.
    EXPECT_NEAR(actor.GetPosition().y, 1.0f, 1e-4f);
    EXPECT_NEAR(actor.mWorldMatrix.m[13], 1.0f, 1e-4f);

    // Mirrored: the bones take the second track list.
    actor.mMirrored = 1;
    actor.Update();
    EXPECT_NEAR(std::fabs(actor.mBoneRotations[0][0].z), 0.7071f, 1e-3f);

    // The first blend captures the source; a second one right after keeps it.
    actor.mFrame = 7.0f;
    actor.StartBlend(0, 0.5f);
    EXPECT_EQ(actor.mBlendSourceId, 31);
    EXPECT_FLOAT_EQ(actor.mBlendSourceFrame, 7.0f);
    actor.mFrame = 9.0f;
    actor.StartBlend(0, 0.25f);
    EXPECT_FLOAT_EQ(actor.mBlendSourceFrame, 7.0f);
    EXPECT_FLOAT_EQ(actor.mBlendDuration, 0.25f);
    actor.Update(); // fully on the source, which is not mirrored: its turn keeps its sign
    EXPECT_NEAR(actor.mBoneRotations[0][0].z, 0.7071f, 1e-3f);
    actor.mBlendSourceId = 0;
    actor.Update();
    EXPECT_NEAR(actor.mBoneRotations[0][0].z, -0.7071f, 1e-3f);

    // While the GUI manager is in state 2 nothing moves.
    const float frame = actor.mFrame;
    gTable.guiState = 2;
    actor.Update();
    EXPECT_EQ(actor.mFrame, frame);

    // The copy takes the animation state and the bones.
    CSkeletalActor copy;
    copy = actor;
    EXPECT_EQ(copy.mAnimationId, 31);
    EXPECT_FLOAT_EQ(copy.mBlendSourceFrame, 7.0f);
    EXPECT_EQ(std::memcmp(copy.mBoneMatrices, actor.mBoneMatrices, sizeof copy.mBoneMatrices), 0);
    EXPECT_NE(copy.mModel, actor.mModel);
}

TEST_F(AnimationTest, SkeletonsAndTracksBeyondTheArraysAreBounded) {
    std::vector<uint8_t> bytes = SkeletalAnimationBytes();
    Plant(31, bytes, 1);
    std::vector<uint8_t> mesh = SkinnedMesh(200);
    CSkeletalActor actor;
    actor.SetModel(reinterpret_cast<MeshHeader*>(mesh.data()));
    actor.mAnimationId = 31;
    actor.mPlayMode = 3;
    actor.Update();
    EXPECT_EQ(actor.mPosedBones, CSkeletalActor::kMaxBones);
    // Bone 2 names track 1000, beyond the frame: it keeps the identity.
    EXPECT_NEAR(actor.mBoneRotations[0][2].w, 1.0f, 1e-6f);

    // An animation whose frames run past its data is not played.
    Put32(bytes, 0, 21);
    actor.mFrame = 3.0f;
    actor.StepAnimation();
    EXPECT_FLOAT_EQ(actor.mFrame, 3.0f);
}

} // namespace animation_test
