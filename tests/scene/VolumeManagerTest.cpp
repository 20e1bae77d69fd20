#include "scene/CBoundingAABB.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingSphere.h"
#include "scene/CMovingActor.h"
#include "scene/CStaticActor.h"

#include "SceneFixture.h"

#include <memory>

namespace volume_manager_test {

using namespace scene_test;

int RecordCallback(void* context, void* argument) {
    const SContactInfo* contact = static_cast<const SContactInfo*>(argument);
    Record("callback %s kind %d", static_cast<const char*>(context), contact->kind);
    return 1;
}

// A ball with its sphere registered as the ball code does it.
struct Ball {
    CMovingActor actor;
    FakeOwner object;
    CBoundingSphere* sphere = nullptr;

    Ball(const char* name, CVector3 at, float radius = 0.5f) {
        object.type = 1;
        object.isBall = true;
        object.hasFilter = false;
        actor.mOwner = &object;
        actor.mCallback = RecordCallback;
        actor.mCallbackContext = const_cast<char*>(name);
        sphere = new CBoundingSphere();
        actor.ReplaceBoundingVolume(sphere);
        sphere->mRadius = sphere->mLocalRadius = radius;
        actor.SetPosition(at);
        sphere->Update();
        CBoundingVolumeManager* m = CBoundingVolumeManager::GetInstance();
        m->mAllVolumes.push_back(sphere);
        m->mActiveVolumes.push_back(sphere);
        m->mBallVolumes.push_back(sphere);
    }
};

// A playfield object with a static actor.
struct Thing {
    CStaticActor actor;
    FakeOwner object;

    Thing(const char* name, int type) {
        object.type = type;
        actor.mOwner = &object;
        actor.mCallback = RecordCallback;
        actor.mCallbackContext = const_cast<char*>(name);
    }
    void Box(CVector3 lo, CVector3 hi) {
        const float d[10] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, 0, 0, 0, 0};
        ASSERT_EQ(actor.CreateBoundingVolumeFromDesc(1, d), 1);
    }
};

using VolumeManagerTest = SceneTest;

TEST_F(VolumeManagerTest, BallAgainstAWallAndABumperWithAnExcludedPair) {
    CBoundingVolumeManager* m = CBoundingVolumeManager::GetInstance();
    // A wall facing -x at x = 0.4, a bumper box on the other side, a post the ball may not hit
    // and a far mesh out of reach.
    std::vector<uint8_t> wallBytes =
        CollisionMeshBytes({{{0.4f, -5, -5}, {0.4f, -5, 5}, {0.4f, 5, -5}}}, {0.4f, 0, 0}, 50.0f);
    Plant(70, wallBytes, 44);
    std::vector<uint8_t> farBytes =
        CollisionMeshBytes({{{50, -5, -5}, {50, -5, 5}, {50, 5, -5}}}, {50, 0, 0}, 50.0f);
    Plant(71, farBytes, 44);

    Thing wall("wall", 5);
    ASSERT_EQ(wall.actor.CreateBoundingMesh(70), 1);
    Thing bumper("bumper", 7);
    bumper.object.filter.reportContacts = 0;
    bumper.Box({-1.2f, -0.5f, -0.5f}, {-0.3f, 0.5f, 0.5f});
    Thing post("post", 8);
    post.Box({-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f});
    Thing far("far", 5);
    ASSERT_EQ(far.actor.CreateBoundingMesh(71), 1);
    Ball ball("ball", {0, 0, 0});
    Ball other("other", {0.8f, 0, 0});
    m->AddExcludedPair(&post.actor, &ball.actor);
    for (CBoundingVolume* v : m->mActiveVolumes) v->Refresh();
    ASSERT_EQ(m->BuildFaceGrid(), 1);

    ASSERT_EQ(m->GatherCandidates(ball.sphere), 1);
    ASSERT_EQ(m->mCandidateCount, 2);
    EXPECT_EQ(m->mCandidates[0], wall.actor.mBoundingVolume);
    EXPECT_EQ(m->mCandidates[1], bumper.actor.mBoundingVolume);
    ASSERT_EQ(m->mBallCandidateCount, 1);
    EXPECT_EQ(m->mBallCandidates[0], other.sphere);

    TakeCalls();
    // The bumper is hit last but does not report contacts: the answer is the wall's type.
    EXPECT_EQ(m->TestContacts(ball.sphere, 0), 5);
    const std::vector<std::string> expected = {"callback ball kind 0", "callback wall kind 0",
                                               "callback ball kind 0", "callback bumper kind 0"};
    EXPECT_EQ(TakeCalls(), expected);
    const SContactInfo cleared = {};
    EXPECT_EQ(std::memcmp(&m->mLastContact, &cleared, sizeof cleared), 0);
    EXPECT_EQ(ball.sphere->mHit, 1);

    // With the ball's contact-order flag clear the hit object's callback runs first.
    ball.actor.mContactOrder = 0;
    m->TestContacts(ball.sphere, 0);
    EXPECT_EQ(TakeCalls()[0], "callback wall kind 0");

    // Ball mode: the ball-to-ball response runs on the last contact, which it leaves in place.
    EXPECT_EQ(m->TestContacts(ball.sphere, 1), -1);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"BallBallCollide"});
    EXPECT_EQ(m->mLastContact.ownerB, &other.actor);
}

TEST_F(VolumeManagerTest, TheGridListsFacesNearTheirCellsAndTheBallTestsItsCell) {
    CBoundingVolumeManager* m = CBoundingVolumeManager::GetInstance();
    m->BuildFaceGrid();
    EXPECT_FLOAT_EQ(m->mGridOriginX, -100.0f);
    EXPECT_FLOAT_EQ(m->mGridOriginY, -100.0f);
    EXPECT_FLOAT_EQ(m->mCellWidth, 10.0f);
    EXPECT_FLOAT_EQ(m->mCellHeight, 5.0f);

    // A floor patch far from the origin, so that the cells are large and some stay empty.
    std::vector<uint8_t> bytes =
        CollisionMeshBytes({{{1000, 0, 0}, {1000, 10, 0}, {1010, 0, 0}}}, {1005, 5, 0}, 100);
    Plant(72, bytes, 44);
    Thing floor("floor", 5);
    floor.object.enabled = 1; // the ball tests only the faces of its own cell
    ASSERT_EQ(floor.actor.CreateBoundingMesh(72), 1);
    for (CBoundingVolume* v : m->mActiveVolumes) v->Refresh();
    m->BuildFaceGrid();
    const CCollisionModel& model = static_cast<CBoundingMesh*>(floor.actor.mBoundingVolume)->mModel;
    EXPECT_FALSE(model.cells[39 + 40 * 19].empty()); // the last column holds the patch
    EXPECT_TRUE(model.cells[0].empty());             // the origin's corner does not
    EXPECT_NE(model.faces[0].cellMask[39] & (1u << 19), 0u);

    Ball ball("ball", {1004, 2, 0.4f});
    ball.object.ball.cellX = int32_t((1004 - m->mGridOriginX) / m->mCellWidth);
    ball.object.ball.cellY = int32_t((2 - m->mGridOriginY) / m->mCellHeight);
    EXPECT_EQ(ball.sphere->Intersects(floor.actor.mBoundingVolume), 1);
    ball.object.ball.cellX = 20; // outside the grid: never touches
    EXPECT_EQ(ball.sphere->Intersects(floor.actor.mBoundingVolume), 0);
    ball.object.ball.cellX = -1;
    EXPECT_EQ(ball.sphere->Intersects(floor.actor.mBoundingVolume), 0);
    ball.object.ball.cellX = 0, ball.object.ball.cellY = 0; // an empty cell
    EXPECT_EQ(ball.sphere->Intersects(floor.actor.mBoundingVolume), 0);
}

TEST_F(VolumeManagerTest, CandidateFiltersAndLimits) {
    CBoundingVolumeManager* m = CBoundingVolumeManager::GetInstance();
    Ball ball("ball", {0, 0, 0});
    gTable.ballCount = 2;
    Ball second("second", {9, 9, 9});
    gTable.balls = {&ball.object, &second.object};

    Thing onlyFirst("onlyFirst", 5);
    onlyFirst.Box({-1, -1, -1}, {1, 1, 1});
    onlyFirst.object.filter.limitMode[0] = 1; // x >= 5: would refuse the ball...
    onlyFirst.object.filter.limitValue[0] = 5.0f;
    onlyFirst.object.filter.onlyBall = 0; // ...but the only-ball rule replaces the limits
    Thing anyAxisNone("anyAxisNone", 5);
    anyAxisNone.Box({-1, -1, -1}, {1, 1, 1});
    anyAxisNone.object.filter.anyAxis = 1;
    Thing excluded("excluded", 5);
    excluded.Box({-1, -1, -1}, {1, 1, 1});
    excluded.object.filter.excludedBall = 0;
    Thing anyAxisOne("anyAxisOne", 5);
    anyAxisOne.Box({-1, -1, -1}, {1, 1, 1});
    anyAxisOne.object.filter.anyAxis = 1;
    anyAxisOne.object.filter.limitMode[0] = 2; // x <= -3: wrong side
    anyAxisOne.object.filter.limitValue[0] = -3.0f;
    anyAxisOne.object.filter.limitMode[2] = 1; // z >= -1: accepted
    anyAxisOne.object.filter.limitValue[2] = -1.0f;

    m->GatherCandidates(ball.sphere);
    ASSERT_EQ(m->mCandidateCount, 2);
    EXPECT_EQ(m->mCandidates[0], onlyFirst.actor.mBoundingVolume);
    EXPECT_EQ(m->mCandidates[1], anyAxisOne.actor.mBoundingVolume);
    m->GatherCandidates(second.sphere);
    EXPECT_EQ(m->mCandidateCount, 2); // excluded and anyAxisOne; onlyFirst is for ball 0 alone
    EXPECT_EQ(m->mCandidates[0], excluded.actor.mBoundingVolume);

    ball.object.ball.ignoreVolumes = 1; // still takes its only-ball object
    m->GatherCandidates(ball.sphere);
    EXPECT_EQ(m->mCandidateCount, 1);

    ball.sphere->mEnabled = 0;
    m->GatherCandidates(ball.sphere);
    EXPECT_EQ(m->mCandidateCount, 0);
    EXPECT_EQ(m->mBallCandidateCount, 0);
    ball.sphere->mEnabled = 1;
    ball.object.ball.ignoreVolumes = 0;

    // More qualifying volumes than the arrays hold: the arrays fill and stop.
    std::vector<std::unique_ptr<Thing>> many;
    for (int i = 0; i < 140; ++i) {
        many.push_back(std::make_unique<Thing>("many", 5));
        many.back()->Box({-1, -1, -1}, {1, 1, 1});
    }
    std::vector<std::unique_ptr<Ball>> balls;
    for (int i = 0; i < 12; ++i) balls.push_back(std::make_unique<Ball>("b", CVector3{0.1f, 0, 0}));
    m->GatherCandidates(ball.sphere);
    EXPECT_EQ(m->mCandidateCount, CBoundingVolumeManager::kMaxCandidates);
    EXPECT_EQ(m->mBallCandidateCount, CBoundingVolumeManager::kMaxBallCandidates);
}

TEST_F(VolumeManagerTest, ExcludedPairsAndDispatchRules) {
    CBoundingVolumeManager* m = CBoundingVolumeManager::GetInstance();
    std::vector<std::unique_ptr<Thing>> things;
    for (int i = 0; i < 17; ++i) things.push_back(std::make_unique<Thing>("t", 5));
    for (int i = 0; i < 16; ++i) m->AddExcludedPair(&things[size_t(i)]->actor, &things[size_t(i) + 1]->actor);
    EXPECT_EQ(m->mExcludedCount, 15);
    EXPECT_TRUE(m->IsPairExcluded(&things[1]->actor, &things[0]->actor));
    EXPECT_FALSE(m->IsPairExcluded(&things[15]->actor, &things[16]->actor));
    m->AddExcludedPair(&things[0]->actor, &things[1]->actor);
    EXPECT_EQ(m->mExcludedCount, 15);

    // A contact with one owner fires nothing and stays.
    TakeCalls();
    m->mLastContact = SContactInfo{};
    m->mLastContact.ownerA = &things[0]->actor;
    m->mLastContact.depth = 2.0f;
    EXPECT_EQ(m->DispatchContact(), 1);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(m->mLastContact.depth, 2.0f);

    CStaticActor plain;
    EXPECT_EQ(plain.FireCallback(nullptr), 1);
}

TEST_F(VolumeManagerTest, RemovingAndReplacingVolumesLeavesNoDanglingCandidate) {
    CBoundingVolumeManager* m = CBoundingVolumeManager::GetInstance();
    Ball ball("ball", {0, 0, 0});
    Thing bumper("bumper", 5);
    bumper.Box({-1, -1, -1}, {1, 1, 1});
    CBoundingVolume* first = bumper.actor.mBoundingVolume;
    m->GatherCandidates(ball.sphere);
    ASSERT_EQ(m->mCandidateCount, 1);

    // A second box replaces the first, which leaves every list.
    bumper.Box({-2, -2, -2}, {2, 2, 2});
    EXPECT_NE(bumper.actor.mBoundingVolume, first);
    EXPECT_EQ(m->mAllVolumes.size(), 2u); // the ball's sphere and the new box
    EXPECT_EQ(m->mCandidateCount, 0);
    m->GatherCandidates(ball.sphere);
    EXPECT_EQ(m->mCandidates[0], bumper.actor.mBoundingVolume);

    // A volume that is not registered is not removed.
    CBoundingAABB loose;
    EXPECT_EQ(m->RemoveVolume(&loose), 0);

    // Clear deletes every volume and clears the owners' pointers.
    m->Clear();
    EXPECT_EQ(bumper.actor.mBoundingVolume, nullptr);
    EXPECT_EQ(ball.actor.mBoundingVolume, nullptr);
    EXPECT_TRUE(m->mAllVolumes.empty());
}

TEST_F(VolumeManagerTest, CollisionSetUpFromDescriptorsAndModels) {
    CBoundingVolumeManager* m = CBoundingVolumeManager::GetInstance();
    Thing box("box", 5);
    box.Box({-1, -2, 0}, {1, 2, 3});
    CBoundingAABB* aabb = static_cast<CBoundingAABB*>(box.actor.mBoundingVolume);
    EXPECT_EQ(aabb->mOwner, &box.actor);
    EXPECT_FLOAT_EQ(aabb->mMax.y, 2.0f);
    EXPECT_FLOAT_EQ(aabb->mMin.z, 0.0f);
    EXPECT_EQ(m->mAllVolumes.back(), aabb);
    EXPECT_EQ(m->mActiveVolumes.back(), aabb);

    Thing ballish("sphere", 5);
    const float d[10] = {0, 0, 0, 0, 0, 0, 2, 0, 1, 0.5f};
    ballish.actor.CreateBoundingVolumeFromDesc(3, d);
    CBoundingSphere* s = static_cast<CBoundingSphere*>(ballish.actor.mBoundingVolume);
    EXPECT_FLOAT_EQ(s->mLocalCenter.x, 2.0f);
    EXPECT_FLOAT_EQ(s->mLocalCenter.z, 1.0f);
    EXPECT_FLOAT_EQ(s->mLocalRadius, 0.5f);

    FakeModel model;
    model.vertices = {{-1, 0, 0}, {3, 0, 0}};
    Thing fitted("fitted", 5);
    ASSERT_EQ(fitted.actor.CreateBoundingVolume(3, &model, 0), 1);
    EXPECT_FLOAT_EQ(static_cast<CBoundingSphere*>(fitted.actor.mBoundingVolume)->mRadius, 3.0f);
    EXPECT_EQ(m->mAllVolumes.back(), fitted.actor.mBoundingVolume);
    EXPECT_NE(m->mActiveVolumes.back(), fitted.actor.mBoundingVolume);

    Thing refused("refused", 5);
    EXPECT_EQ(refused.actor.CreateBoundingVolume(5, &model, 1), 0);
    EXPECT_EQ(refused.actor.mBoundingVolume, nullptr);
    EXPECT_EQ(refused.actor.CreateBoundingVolumeFromDesc(2, d), 1); // no oriented box from data
    EXPECT_EQ(refused.actor.mBoundingVolume, nullptr);
}

TEST_F(VolumeManagerTest, CollisionMeshResourcesAreCheckedAgainstTheirSize) {
    std::vector<uint8_t> bytes = CollisionMeshBytes({{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}});
    Put32(bytes, 16, 2); // claims two faces in the room of one
    Plant(73, bytes, 44);
    CBoundingMesh shortMesh(73);
    EXPECT_EQ(shortMesh.mModel.faceCount, 0);
    Put32(bytes, 16, 0xFFFFFFFFu);
    CBoundingMesh hugeMesh(73);
    EXPECT_EQ(hugeMesh.mModel.faceCount, 0);
    CBoundingMesh missing(74);
    EXPECT_EQ(missing.mModel.faceCount, 0);

    Put32(bytes, 16, 1);
    PutVector(bytes, 32 + 16, {0, 0, 0}); // a zero normal is kept
    PutFloat(bytes, 32 + 12, 0.0f);
    CBoundingMesh mesh(73);
    ASSERT_EQ(mesh.mModel.faceCount, 1);
    const CColFace& face = mesh.mModel.faces[0];
    EXPECT_GT(face.radius, 72.0f); // the margin is there even for a squared radius of 0
    EXPECT_FLOAT_EQ(face.radiusSq, face.radius * face.radius);

    // The copy has its own faces and the cell lists.
    mesh.mModel.cells[5].push_back(0);
    CBoundingMesh copy(mesh);
    ASSERT_EQ(copy.mModel.faceCount, 1);
    EXPECT_NE(copy.mModel.faces, mesh.mModel.faces);
    EXPECT_EQ(copy.mModel.cells[5].size(), 1u);
}

TEST_F(VolumeManagerTest, MeshFacesFollowTheOwnerOnlyWhenItMoves) {
    std::vector<uint8_t> bytes =
        CollisionMeshBytes({{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}}, {0.3f, 0.3f, 0}, 4.0f);
    Plant(75, bytes, 44);
    Thing thing("thing", 5);
    thing.actor.SetPosition({10, 0, 0});
    ASSERT_EQ(thing.actor.CreateBoundingMesh(75), 1);
    CBoundingMesh* mesh = static_cast<CBoundingMesh*>(thing.actor.mBoundingVolume);
    mesh->Refresh();
    EXPECT_FLOAT_EQ(mesh->mModel.faces[0].vertices[2].x, 11.0f);
    EXPECT_FLOAT_EQ(mesh->mModel.faces[0].normal.z, 1.0f);

    mesh->Update();
    mesh->TransformFaces();
    mesh->mModel.faces[0].vertices[0].z = 7.0f; // marks the face: an untouched face keeps it
    mesh->Update();
    mesh->TransformFaces();
    EXPECT_FLOAT_EQ(mesh->mModel.faces[0].vertices[0].z, 7.0f);
    thing.actor.SetPosition({20, 0, 0});
    mesh->Update();
    mesh->TransformFaces();
    EXPECT_FLOAT_EQ(mesh->mModel.faces[0].vertices[0].z, 0.0f);
    EXPECT_FLOAT_EQ(mesh->mModel.faces[0].vertices[2].x, 21.0f);
}

} // namespace volume_manager_test
