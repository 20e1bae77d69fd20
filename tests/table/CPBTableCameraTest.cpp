// The table's camera control: the default camera, the camera waiting behind a special camera,
// the multiball camera and its delay, and the ball the camera follows.

#include "PlayTable.h"
#include "TableFixture.h"

#include "platform/Direct3DBase.h"
#include "scene/SceneCamera.h"

#include <string>
#include <vector>

namespace cpb_table_camera_test {

using namespace table_play;

// Shared by every CameraRec, so SetUp empties it, and a test clears it again before a step whose
// calls it compares as a whole list.
std::vector<std::string> gCameraCalls;

// Logs type and variant changes as text in call order, so one vector comparison checks both the
// values and their sequence. The remaining overrides return fixed or stored values and leave no
// trace in the log.
class CameraRec : public CPBGameCameraBase {
public:
    void Reset() override {}
    int LoadCameraFile(RSID) override { return 1; }
    int SetCameraType(int type) override {
        gCameraCalls.push_back("type " + std::to_string(type));
        mType = type;
        return 1;
    }
    int SelectVariant(int variant) override {
        gCameraCalls.push_back("variant " + std::to_string(variant));
        mVariant = variant;
        return 1;
    }
    int GetVariantIndex() override { return mVariant; }
    int ApplyToView(CPBBallBase*) override { return 1; }
    int Activate() override { return 0; }
    int Deactivate() override { return 0; }
    int CurrentCameraType() const override { return mType; }
    int IsActive() const override { return 0; }
    int CountOfType(int) const override { return 0; }

    int mType = 0;
    int mVariant = 0;
};

class CameraTest : public testing::Test {
protected:
    void SetUp() override {
        ResetPlayState();
        table_test::RegisterDoubles();
        // The services are copied after the doubles are registered and one factory is replaced, so
        // the other entries stay as they were. This comes before the table is built, so a camera
        // it creates through the factory is a recorder.
        PBObjectServices services = PBObjects_GetServices();
        services.createGameCamera = []() -> CPBGameCameraBase* { return new CameraRec; };
        PBObjects_SetServices(services);
        gCameraCalls.clear();
        mTable = std::make_unique<table_test::TestTable>(7);
        mTable->mBallCount = 3;
        for (int i = 0; i < 3; ++i) mTable->mBalls[i] = new PlayBall;
    }
    void TearDown() override {
        // The table goes first, while the registry and play state it was built on still stand.
        mTable.reset();
        PBObjects_ClearRegistry();
        ResetPlayState();
    }

    // Fills ball states from ball 0 upwards. The table has three balls, so a longer list would run
    // past them; a shorter one leaves the later balls unchanged.
    void States(std::initializer_list<int> states) {
        int i = 0;
        for (int s : states) mTable->mBalls[i++]->mState = s;
    }

    std::unique_ptr<table_test::TestTable> mTable;
};

TEST_F(CameraTest, DefaultCameraAndTheCameraBehindASpecialOne) {
    mTable->mCameraMode = 1;
    EXPECT_EQ(mTable->SelectDefaultCamera(5, 0), 1);
    EXPECT_EQ(mTable->mCameraMode, 9) << "the arguments are not used";
    EXPECT_EQ(gCameraCalls, (std::vector<std::string>{"type 9"}));
    gCameraCalls.clear();
    EXPECT_EQ(mTable->SelectDefaultCamera(1, 0), 1);
    EXPECT_TRUE(gCameraCalls.empty()) << "already the default";

    // A special camera leaves the default waiting; the next camera mode applies it.
    mTable->SetCameraMode(13);
    EXPECT_EQ(mTable->mCameraMode, 13);
    mTable->SelectDefaultCamera(1, 0);
    // Mode 13 stays in use while 9 is stored as pending; SetCameraMode(-1) then applies the 9 and
    // puts the pending mode back to -1, meaning none waits.
    EXPECT_EQ(mTable->mPendingCameraMode, 9);
    EXPECT_EQ(mTable->mCameraMode, 13);
    mTable->SetCameraMode(-1);
    EXPECT_EQ(mTable->mCameraMode, 9);
    EXPECT_EQ(mTable->mPendingCameraMode, -1);

    // With the multiball camera switched off, the multiball mode takes the player's own view.
    CPBSaveData::Image()->multiballCameraOff = 1;
    PBCameraOptionRecord* first = CPBSaveData::FirstCamera();
    first->cameraMode = 1;
    first->cameraView = 2;
    gCameraCalls.clear();
    mTable->SetCameraMode(5);
    EXPECT_EQ(mTable->mCameraMode, 1);
    // Asking for mode 5 yields the saved record's mode 1 and view 2, with the type set before the
    // variant.
    EXPECT_EQ(gCameraCalls, (std::vector<std::string>{"type 1", "variant 2"}));
}

// The order of the cases matters, because the table remembers the last followed ball between
// calls. Two balls in state 1 give -1, not an index.
TEST_F(CameraTest, TrackedBall) {
    States({1, 0, 0});
    EXPECT_EQ(mTable->GetTrackedBall(), 0);
    States({1, 1, 0});
    EXPECT_EQ(mTable->GetTrackedBall(), -1);
    States({0, 1, 3});
    EXPECT_EQ(mTable->GetTrackedBall(), 1);
    // None in play: two resting balls keep the last followed ball.
    States({2, 3, 0});
    // The 1 comes from the preceding {0, 1, 3} case, not from these states.
    EXPECT_EQ(mTable->GetTrackedBall(), 1);
    States({2, 0, 0});
    // One resting ball is not enough to keep the remembered ball, so the result is -2.
    EXPECT_EQ(mTable->GetTrackedBall(), -2);
    mTable->mForcedTrackedBall = 2;
    // The forced index wins although ball 2 is in state 0.
    EXPECT_EQ(mTable->GetTrackedBall(), 2);
}

TEST_F(CameraTest, MultiballCameraWaitsForItsDelay) {
    gGameStarted = 1;
    mTable->mGameState = kPBGameBallInPlay;
    PBPlayerRecord& player = CPBPlayerInfo::Instance()->mPlayers[0];
    // A single ball with the camera's delay running; a second ball comes into play.
    States({1, 0, 0});
    mTable->SetMultiballCameraDelay(0);
    EXPECT_EQ(mTable->mMultiballCameraDelay, 2500);
    States({1, 1, 0});
    mTable->Update();
    // The sign tells the direction of the wait: the second ball turns the running 2500 into a full
    // -2500 that leads to the multiball camera.
    EXPECT_EQ(mTable->mMultiballCameraDelay, -2500);
    // With steps of about 16 ms, 150 updates make 2400 ms, short of 2500; the ten further down
    // bring 2560 ms and switch the camera on.
    for (int i = 0; i < 150; ++i) mTable->Update();
    EXPECT_EQ(player.multiballCamera, 0);
    EXPECT_EQ(mTable->IsMultiballCameraActive(), 0);
    for (int i = 0; i < 10; ++i) mTable->Update();
    EXPECT_EQ(player.multiballCamera, 1);
    EXPECT_EQ(mTable->IsMultiballCameraActive(), 1);
    EXPECT_EQ(mTable->CanResetCamera(), 0);

    // Back to one ball: a delay again, then the player's own camera.
    States({1, 0, 0});
    mTable->SetMultiballCameraDelay(0);
    for (int i = 0; i < 200; ++i) mTable->Update();
    EXPECT_EQ(player.multiballCamera, 0);
}

TEST_F(CameraTest, CameraSetsOfTheExtraScreens) {
    // Each element holds its own index, plus 10 in the second set, so a z of 2 or 12 shows both
    // the set and the element it came from.
    for (int i = 0; i < 8; ++i) {
        mTable->mBackglassCam[i] = float(i);
        mTable->mBackglassCam2[i] = float(10 + i);
    }
    gMultiScreen = 0;
    mTable->SelectCameraSet();
    EXPECT_FLOAT_EQ(gViewCamera.z, 2.0f);
    gMultiScreen = 1;
    mTable->SelectCameraSet();
    EXPECT_FLOAT_EQ(gViewCamera.z, 12.0f);
    gMultiScreen = 0;
    float w = 0, h = 0;
    gTableMenuStub.state = 21;
    // The sizes are written even though the call returns false; starting them at 0 proves it.
    EXPECT_FALSE(mTable->GetOrthoCamera(&w, &h));
    EXPECT_FLOAT_EQ(w, 5500.0f);
    EXPECT_FLOAT_EQ(h, 2850.0f);
}

} // namespace cpb_table_camera_test
