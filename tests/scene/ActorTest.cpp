/*
 * Runs scene actors and their manager against a fake model, renderer and lighting that log each
 * call as text, then compares the log with the expected calls. A test gives an actor a FakeModel
 * through GiveModel, sets its public fields, renders it and reads the log with TakeCalls, which
 * also empties it. An extra TakeCalls just before a render therefore discards what the set-up
 * logged. Only narrows a log to one kind of call. The actor manager and the bounding volume
 * manager are single shared instances, so several tests call Reset or set the selection fields
 * themselves before relying on them.
 */
#include "scene/CActorManager.h"
#include "scene/CBoundingSphere.h"
#include "scene/CEnvironmentActor.h"
#include "scene/CLightActor.h"
#include "scene/CMovingActor.h"
#include "scene/CSkeletalActor.h"
#include "scene/CStaticActor.h"

#include "SceneFixture.h"

#include <algorithm>

namespace actor_test {

using namespace scene_test;

using ActorTest = SceneTest;

// Puts a new fake straight into mModel, bypassing SetModel, so no mesh data is needed. No test
// deletes the fake itself. The returned pointer lets a caller adjust it further, as with
// drawAnswer.
FakeModel* GiveModel(CVisibleModelObject& visible, const char* name) {
    FakeModel* model = new FakeModel();
    model->name = name;
    visible.mModel = model;
    return model;
}

// Matches at position 0 only, so the prefix "Draw" picks "Draw near" but not "ActorDrawMode 2".
// The calls that match keep their order, which the draw order checks depend on.
std::vector<std::string> Only(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
}

TEST_F(ActorTest, RenderListDrawsOpaqueByPriorityAndNearnessThenTransparentFarthestFirst) {
    CActorManager* am = CActorManager::GetInstance();
    struct Placement {
        const char* name;
        uint32_t priority;
        float x; // squared distance from the eye at the origin: x * x
        int transparent;
    };
    // The entries are created in an order unlike the expected one, so creation order alone cannot
    // pass. twinA and twinB tie on priority and on squared distance (4), with other actors created
    // between them, to show that ties keep creation order.
    const Placement placements[] = {{"near", 1, 1.0f, 0},      {"twinA", 1, 2.0f, 0},   {"far", 1, 3.0f, 0},
                                    {"glassNear", 0, 2.0f, 1}, {"first", 2, 5.0f, 0},   {"twinB", 1, 2.0f, 0},
                                    {"glassFar", 0, 2.9f, 1},  {"glassTop", 4, 1.0f, 1}};
    for (const Placement& s : placements) {
        CStaticActor* a = nullptr;
        ASSERT_EQ(am->CreateStaticActor(&a, s.name), 1);
        GiveModel(*a, s.name);
        a->mVisible = 1;
        a->mDrawPriority = s.priority;
        a->mTransparent = s.transparent;
        a->SetPosition({s.x, 0.0f, 0.0f});
    }
    am->Update();
    // Three of the eight placements are transparent, which leaves five opaque ones.
    EXPECT_EQ(am->mOpaqueCount, 5);
    TakeCalls();
    am->RenderActors();
    const std::vector<std::string> order = Only(TakeCalls(), "Draw");
    // Higher priority comes first in both groups. Among the opaque actors of priority 1 the
    // squared distances run 1, 4, 4, 9. glassTop is the nearest glass but leads through its
    // priority 4; the other two have priority 0 and go farthest first, 8.41 before 4.
    const std::vector<std::string> expected = {"Draw first",    "Draw near",     "Draw twinA",
                                               "Draw twinB",    "Draw far",      "Draw glassTop",
                                               "Draw glassFar", "Draw glassNear"};
    EXPECT_EQ(order, expected);

    // An empty list draws nothing.
    am->Reset();
    TakeCalls();
    am->Update();
    am->RenderActors();
    EXPECT_TRUE(Only(TakeCalls(), "Draw").empty());
}

TEST_F(ActorTest, StaticDrawSetsAndRestoresItsStates) {
    CStaticActor a;
    GiveModel(a, "body");
    a.mVisible = 1;
    a.SetTint(200, 100, 50);
    a.SetAlpha(100);
    // Depth mode 3 turns off both the depth write and the depth test, so both must be turned on
    // again after the draw.
    a.SetDepthMode(3);
    a.SetBackCull(0);
    a.mBlendMode = 2;
    a.mLightSet = 4;
    a.mBlendLightSetB = 6;
    a.mBlendWeightB = 0.25f;
    a.SetPosition({1, 2, 3});
    TakeCalls();
    EXPECT_EQ(a.Render(), 1);
    // The whole log is compared, so order counts as well as content: light sets and matrices, then
    // states, the draw, and the states put back. Colour returns to 128 in each channel and alpha
    // to 1.00, whatever the actor used, so the next draw does not inherit them.
    const std::vector<std::string> expected = {"BlendLightSets 4 6 0.25",
                                               "SetWorldMatrix 1 2 3",
                                               "SetAuxMatrix",
                                               "SetColour 200 100 50",
                                               "SetAlpha 100",
                                               "DisableDepthWrite",
                                               "DisableDepthTest",
                                               "SetCullNone",
                                               "ActorDrawMode 2",
                                               "SetBlendMode 2",
                                               "Draw body",
                                               "ActorDrawMode 1",
                                               "SetBlendMode 0",
                                               "SetCullBack",
                                               "EnableDepthWrite",
                                               "EnableDepthTest",
                                               "SetColour 128 128 128",
                                               "SetAlphaFloat 1.00"};
    EXPECT_EQ(TakeCalls(), expected);

    // A refused matrix ends the draw before any state changes.
    renderState.acceptMatrices = 0;
    a.Render();
    // The refused SetWorldMatrix is itself logged, so it is the last entry. Neither a state change
    // nor a restoring call may follow it.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"BlendLightSets 4 6 0.25", "SetWorldMatrix 1 2 3"}));
    renderState.acceptMatrices = 1;

    // A refused light set too.
    lighting.answer = 0;
    a.Render();
    // The one call is the light set request that was refused; the matrix is not even tried.
    EXPECT_EQ(TakeCalls().size(), 1u);
    lighting.answer = 1;

    // Hidden, culled or without a model: nothing at all.
    a.mCulled = 1;
    a.Render();
    a.mCulled = 0;
    a.mVisible = 0;
    a.Render();
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(ActorTest, TextureScrollWrapsAndStaticActorsKeepAnOffsetWithoutSpeed) {
    CStaticActor s;
    GiveModel(s, "s");
    s.mVisible = 1;
    s.mUVSpeedU = 0.3f;
    s.mUVOffsetU = 0.9f;
    TakeCalls();
    s.Render();
    // The speed is added before the offset is used: 0.9 + 0.3 = 1.2 passes 1 and restarts at
    // -1.00, not at 0.20. The next render carries on from there, -1.00 + 0.30 = -0.70.
    EXPECT_TRUE(Contains(TakeCalls(), "SetUVOffset -1.00 0.00"));
    s.Render();
    const std::vector<std::string> second = TakeCalls();
    EXPECT_TRUE(Contains(second, "SetUVOffset -0.70 0.00"));
    // The reset has to be the last call, after the other states are restored, or the offset would
    // carry over to whatever is drawn next.
    EXPECT_EQ(second.back(), "ResetUVOffset");

    s.mUVSpeedU = 0.0f;
    s.mUVOffsetU = 0.5f;
    s.Render();
    EXPECT_TRUE(Contains(TakeCalls(), "SetUVOffset 0.50 0.00"));

    // This actor has the same offset of 0.5 and is given no speed. Where the static actor above
    // still applies its offset, a moving one sends none.
    CMovingActor m;
    GiveModel(m, "m");
    m.mVisible = 1;
    m.mUVOffsetU = 0.5f;
    m.Render();
    const std::vector<std::string> moving = TakeCalls();
    EXPECT_TRUE(Only(moving, "SetUVOffset").empty());
    EXPECT_TRUE(Only(moving, "ActorDrawMode").empty()); // moving actors leave the draw mode alone
}

TEST_F(ActorTest, ReflectionAndLightingTexture) {
    CStaticActor s;
    GiveModel(s, "s");
    s.mVisible = 1;
    s.mEnvironmentMap = 9;
    s.mReflectionAmount = 0.5f;
    s.mReflectionBlendMode = 1;
    std::vector<uint8_t> bitmap(76, 0);
    Plant(20, bitmap, 141);
    s.mLightingTexture = 20;
    TakeCalls();
    s.Render();
    const std::vector<std::string> calls = TakeCalls();
    // These calls must appear next to each other, though not necessarily at the end of the log.
    // The amount 0.5 becomes 127, which is 0.5 * 255 with the fraction dropped, and the colour
    // then goes back to 255 and the blend mode to 0.
    const std::vector<std::string> tail = {
        "Draw s",        "ActorDrawMode 1", "SetBlendMode 1", "ResetDrawColour 127", "ResetDrawColour 255",
        "SetBlendMode 0"};
    auto at = std::search(calls.begin(), calls.end(), tail.begin(), tail.end());
    EXPECT_NE(at, calls.end());
    EXPECT_EQ(Only(calls, "SetDiffuseLightingSet").size(), 2u); // the actor's, then the previous one back
}

TEST_F(ActorTest, DetailLevelsFollowTheCameraDistance) {
    CStaticActor s;
    const float distances[3] = {0.0f, 100.0f, 400.0f};
    s.SetModelList(3, 0, distances, 40);
    const struct {
        float distance;
        int level;
    } cases[] = {{50.0f, 0}, {250.0f, 1}, {100.0f, 2}, {500.0f, 2}, {10.0f, 0}};
    // One actor goes through the cases in turn, so the level has to move down as well as up. 50
    // lies between the first two distances and gives level 0, 250 lies between the last two and
    // gives level 1, and 500 is past them all. Exactly 100 gives the last level, not one of the
    // two that meet there.
    for (const auto& c : cases) {
        s.mCameraDistance = c.distance;
        s.UpdateModel();
        EXPECT_EQ(s.mDetailLevel, c.level) << c.distance;
    }
}

TEST_F(ActorTest, ParentedStaticActorsAreNeverFrustumTested) {
    CStaticActor parent, child;
    child.mVisible = 1;
    child.CreateBoundingVolume(3, nullptr, 0);
    // Planes that put everything outside: the sphere lies beyond plane 0.
    sFrustum.planes[0] = {1.0f, 0.0f, 0.0f, 0.0f};
    child.SetPosition({50, 0, 0});
    // The volume is updated after the actor moves and before UpdateBounds tests it, so that the
    // test sees the sphere at x = 50.
    child.mBoundingVolume->Update();
    child.UpdateBounds();
    EXPECT_EQ(child.mCulled, 1);
    // Position and planes stay as they were, so only the parent can change the result.
    // UpdateBounds must also clear the mCulled left at 1 by the previous call, not merely skip the
    // test.
    child.SetParent(&parent);
    child.UpdateBounds();
    EXPECT_EQ(child.mCulled, 0);
}

TEST_F(ActorTest, CopiesOwnTheirModelAndVolume) {
    CBoundingVolumeManager* m = CBoundingVolumeManager::GetInstance();
    // The actors' models refer to these bytes without copying them, as the header comparisons
    // below show, so the buffer is declared first and outlives every actor here.
    std::vector<uint8_t> mesh(264, 0);
    CStaticActor source;
    source.SetModel(reinterpret_cast<MeshHeader*>(mesh.data()));
    source.mVisible = 1;
    source.mDrawPriority = 3;
    source.mBlendMode = 4;
    source.SetName("source");
    // For volume type 3, entries 6 to 8 are the centre and entry 9 the radius, which the checks on
    // the copied sphere confirm with 2.0 and 0.75.
    const float d[10] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 0.75f};
    source.CreateBoundingVolumeFromDesc(3, d);
    const size_t registered = m->mAllVolumes.size();
    {
        // The copy lives in an inner scope so that its destructor has run before the source is
        // checked again.
        CStaticActor copy;
        copy = source;
        copy = copy; // self-assignment changes nothing
        ASSERT_NE(copy.mModel, nullptr);
        EXPECT_NE(copy.mModel, source.mModel);
        EXPECT_EQ(copy.mModel->GetMeshHeader(), source.mModel->GetMeshHeader());
        EXPECT_EQ(copy.mDrawPriority, 3u);
        EXPECT_EQ(copy.mBlendMode, 0); // not copied
        EXPECT_STREQ(copy.mName, "");
        // The cast is valid because the source's volume was made with type 3, a sphere, and the
        // copy has the same kind.
        CBoundingSphere* sphere = static_cast<CBoundingSphere*>(copy.mBoundingVolume);
        ASSERT_NE(sphere, nullptr);
        EXPECT_NE(sphere, source.mBoundingVolume);
        // The owner must be the copy. A pointer carried over from the source would tie the new
        // volume to the wrong actor.
        EXPECT_EQ(sphere->mOwner, &copy);
        EXPECT_FLOAT_EQ(sphere->mLocalCenter.y, 2.0f);
        EXPECT_FLOAT_EQ(sphere->mRadius, 0.75f);
        EXPECT_EQ(m->mAllVolumes.size(), registered); // not registered

        // Copying again replaces the copy's volume, which it deletes itself.
        copy = source;
        EXPECT_EQ(m->mAllVolumes.size(), registered);
    }
    // The copy is gone with its own model and volume; the source's are intact.
    ASSERT_NE(source.mModel, nullptr);
    EXPECT_EQ(source.mModel->GetMeshHeader(), reinterpret_cast<MeshHeader*>(mesh.data()));
    EXPECT_EQ(m->mAllVolumes.size(), registered);
}

TEST_F(ActorTest, ManagerPoolsNamesAndShadowCasters) {
    CActorManager* am = CActorManager::GetInstance();
    // Slot 300 and the list size of 1 below hold only for the first static actor created in an
    // empty manager.
    am->Reset();
    CStaticActor* first = nullptr;
    ASSERT_EQ(am->CreateStaticActor(&first, "Table"), 1);
    EXPECT_EQ(am->mActorList[300], first);
    ASSERT_EQ(am->mRenderList.size(), 1u);
    EXPECT_EQ(am->mRenderList[0], first);
    EXPECT_EQ(am->FindActor("Table"), first);
    EXPECT_EQ(am->FindActor("Nothing"), nullptr);

    CMovingActor *a = nullptr, *b = nullptr;
    am->CreateMovingActor(&a, "MovingActor");
    am->CreateMovingActor(&b, "MovingActor");
    // Both actors were created under one name. The lookup answers the first, and the second has no
    // name to report, so a name leads to one actor at most.
    EXPECT_EQ(am->FindActorByString("MovingActor"), a);
    EXPECT_EQ(am->FindActor("MovingActor"), nullptr); // not a static actor
    CActorManager::String name;
    am->GetActorName(&name, b);
    EXPECT_TRUE(name.empty());
    am->GetActorName(&name, a);
    EXPECT_EQ(name, "MovingActor");

    CStaticActor *n2 = nullptr, *n10 = nullptr;
    am->CreateStaticActor(&n2, "Light2");
    am->CreateStaticActor(&n10, "Light10");
    CActorManager::StringList names;
    am->GetActorNames(&names);
    const auto i10 = std::find(names.begin(), names.end(), "Light10");
    const auto i2 = std::find(names.begin(), names.end(), "Light2");
    // Names come back in plain text order, where "Light10" precedes "Light2" because '1' sorts
    // before '2'. Neither the numbers nor the order of creation decides.
    EXPECT_LT(i10, i2);

    // Names are cut to the 64-byte field.
    const std::string longName(100, 'x');
    CStaticActor* longActor = nullptr;
    am->CreateStaticActor(&longActor, longName.c_str());
    // 63 characters leave room for the terminating zero in the 64 bytes.
    EXPECT_EQ(std::strlen(longActor->mName), 63u);

    // Removing an actor that is not in the list answers 0. Later, taking out the first of two
    // answers 1 and moves the other to index 0.
    EXPECT_EQ(am->RemoveShadowCaster(a), 0);
    am->mShadowCasters.push_back(a);
    am->mShadowCasters.push_back(b);
    EXPECT_EQ(am->RemoveShadowCaster(a), 1);
    EXPECT_EQ(am->mShadowCasters[0], b);

    // A pool hands out its size and then refuses.
    CLightActor* light = nullptr;
    for (int i = 0; i < CActorManager::kLightPool; ++i) ASSERT_EQ(am->CreateLightActor(&light, "l"), 1);
    EXPECT_EQ(am->CreateLightActor(&light, "l"), 0);
    // A refused creation also clears the caller's pointer, which until then held the last light
    // handed out.
    EXPECT_EQ(light, nullptr);
    CStaticActor outside;
    // The same actor is added again and again: each call takes a slot without looking for
    // duplicates, and the last one lands in slot 899.
    for (int i = 0; i < CActorManager::kExternalPool; ++i) ASSERT_EQ(am->AddActor(&outside, "outside"), 1);
    EXPECT_EQ(am->AddActor(&outside, "outside"), 0);
    EXPECT_EQ(am->mActorList[899], &outside);
    // The manager outlives this test while `outside` is on the stack, so Reset comes before it
    // goes out of scope. For the same reason Reset must not delete actors that were added from
    // outside.
    am->Reset();
}

TEST_F(ActorTest, ActorVolumesGoWithTheirActorsAtReset) {
    CActorManager* am = CActorManager::GetInstance();
    CBoundingVolumeManager* m = CBoundingVolumeManager::GetInstance();
    CStaticActor* a = nullptr;
    am->CreateStaticActor(&a, "a");
    const float d[10] = {-1, -1, -1, 1, 1, 1, 0, 0, 0, 0};
    a->CreateBoundingVolumeFromDesc(1, d);
    EXPECT_EQ(m->mActiveVolumes.size(), 1u);
    am->Reset();
    // Unlike the volume of a copied actor, this one was registered with the volume manager, so it
    // has to leave both lists when its actor goes.
    EXPECT_TRUE(m->mAllVolumes.empty());
    EXPECT_TRUE(m->mActiveVolumes.empty());
}

TEST_F(ActorTest, RenderAnswersOneExceptSkeletalWhichReportsTheModelDraw) {
    // The PC model answers 0 after a successful draw; only the skeletal actor passes the model's
    // answer on, as whether it was 1.
    for (const int32_t drawAnswer : {0, 1}) {
        CStaticActor s;
        GiveModel(s, "static")->drawAnswer = drawAnswer;
        s.mVisible = 1;
        EXPECT_EQ(s.Render(), 1) << drawAnswer;

        CSkeletalActor k;
        GiveModel(k, "skinned")->drawAnswer = drawAnswer;
        k.mVisible = 1;
        TakeCalls();
        EXPECT_EQ(k.Render(), drawAnswer) << drawAnswer;
        const std::vector<std::string> calls = TakeCalls();
        const auto reserved7 = std::find(calls.begin(), calls.end(), "Reserved7 skinned");
        EXPECT_NE(reserved7, calls.end());
        // A difference of 1 means that the draw directly follows Reserved7, with no other call
        // between them.
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "Draw skinned") - reserved7, 1);
    }
}

TEST_F(ActorTest, LightsAndEnvironmentActors) {
    // Without an emissive model from the factory a light has no model and draws nothing.
    std::vector<uint8_t> mesh(264, 0);
    CLightActor light;
    light.SetModel(reinterpret_cast<MeshHeader*>(mesh.data()));
    EXPECT_EQ(light.mModel, nullptr);
    TakeCalls();
    light.Render();
    EXPECT_TRUE(TakeCalls().empty());
    light.SetPosition({1, 2, 3});
    EXPECT_FLOAT_EQ(light.GetPosition().z, 3.0f);
    EXPECT_FLOAT_EQ(light.GetRadiusScaled(), 39.78f);

    // The environment actor is hidden by the debug selection only while it is shown.
    CBoundingVolumeManager* m = CBoundingVolumeManager::GetInstance();
    CEnvironmentActor env;
    GiveModel(env, "env");
    env.mVisible = 1;
    env.SetAlphaTest(1);
    env.mAlphaTestLevel = 0.25f;
    m->mSelectedIndex = -1;
    env.Render();
    const std::vector<std::string> calls = TakeCalls();
    EXPECT_TRUE(Contains(calls, "Draw env"));
    EXPECT_TRUE(Contains(calls, "SetObjectParam 0.25"));
    // The alpha test level is sent before the draw, and the last such call sets 0 so that the
    // level does not stay on for later draws.
    EXPECT_EQ(Only(calls, "SetObjectParam").back(), "SetObjectParam 0");
    // The selected index is still -1, so turning the view on is the only change, and it is enough
    // to hide the actor.
    m->mShowSelected = 1;
    env.Render();
    EXPECT_TRUE(Only(TakeCalls(), "Draw").empty());

    // An invisible environment actor is culled; a visible one gets a box fitted to its model.
    env.mVisible = 0;
    env.UpdateBounds();
    EXPECT_EQ(env.mCulled, 1);
    env.mVisible = 1;
    // The cast relies on GiveModel having put a FakeModel there. The two vertices give the box
    // something to enclose, and the actor had no volume until this UpdateBounds made one.
    static_cast<FakeModel*>(env.mModel)->vertices = {{-1, -1, -1}, {1, 1, 1}};
    env.UpdateBounds();
    ASSERT_NE(env.mBoundingVolume, nullptr);
    EXPECT_EQ(env.mBoundingVolume->mType, kVolumeAABB);
}

// The test mode's volume view hides actors only while it is on (skinned actors never); with the
// view off no index hides anything (opening the test mode where no volumes exist, as on the front
// end, leaves the index at -1, and the tables loaded afterwards must still be drawn).
TEST_F(ActorTest, OnlyTheVolumeViewWhileOnHidesActors) {
    CBoundingVolumeManager* m = CBoundingVolumeManager::GetInstance();
    CStaticActor fixed;
    CMovingActor moving;
    CEnvironmentActor environment;
    CSkeletalActor skinned;
    // Each actor is listed through two base types: model and visibility are set through
    // CVisibleModelObject, while the volume and Render go through CActor.
    const struct {
        CActor* actor;
        CVisibleModelObject* visible;
        const char* name;
    } actors[] = {{&fixed, &fixed, "static"},
                  {&moving, &moving, "moving"},
                  {&environment, &environment, "env"},
                  {&skinned, &skinned, "skinned"}};
    for (const auto& a : actors) {
        GiveModel(*a.visible, a.name);
        a.visible->mVisible = 1;
        auto* volume = new CBoundingSphere();
        // The volumes are added in the order of the actors, so the selected index equals the
        // actor's place in the array: 0 static, 1 moving, 2 environment, 3 skinned.
        m->mAllVolumes.push_back(volume);
        a.actor->ReplaceBoundingVolume(volume);
    }
    // With the view on, -1 hides all but the skinned actor, while an index from 0 up hides only
    // the actor that owns that volume. Index 3 selects the skinned actor, which is drawn
    // regardless, and 7 is past the four volumes and matches none.
    const struct {
        int32_t show, index;
        std::vector<std::string> drawn;
    } cases[] = {
        {0, -1, {"Draw static", "Draw moving", "Draw env", "Draw skinned"}},
        {0, 1, {"Draw static", "Draw moving", "Draw env", "Draw skinned"}},
        {1, -1, {"Draw skinned"}},
        {1, 1, {"Draw static", "Draw env", "Draw skinned"}}, // the moving actor's volume shows in its place
        {1, 3, {"Draw static", "Draw moving", "Draw env", "Draw skinned"}},
        {1, 7, {"Draw static", "Draw moving", "Draw env", "Draw skinned"}},
    };
    for (const auto& c : cases) {
        m->mShowSelected = c.show;
        m->mSelectedIndex = c.index;
        TakeCalls();
        for (const auto& a : actors) a.actor->Render();
        EXPECT_EQ(Only(TakeCalls(), "Draw"), c.drawn) << "view " << c.show << ", index " << c.index;
    }
}

TEST_F(ActorTest, MovingActorsHoldAndIntegrate) {
    CMovingActor m;
    m.SetVelocity({2, 0, 0});
    m.Update();
    // A velocity of 2 moves the actor by 1.0 in one update, so a step is 0.5. The world matrix
    // must follow within the same Update, with the x position in m[12].
    EXPECT_FLOAT_EQ(m.GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(m.mWorldMatrix.m[12], 1.0f);
    // With the hold word set, the position stays at 1.0, where another step would have taken it to
    // 2.0.
    m.mHoldWord = 1;
    m.Update();
    EXPECT_FLOAT_EQ(m.GetPosition().x, 1.0f);
    EXPECT_EQ(m.mHoldThisFrame, 0);
    EXPECT_EQ(m.GetActorType(), kActorMoving);
    // Position is set and read through the base class here, and both must reach the same value the
    // moving actor uses.
    CActor& asActor = m;
    asActor.SetPosition({5, 0, 0});
    EXPECT_FLOAT_EQ(asActor.GetPosition().x, 5.0f);
}

} // namespace actor_test
