// The table object's base operations and the playfield objects' shared behaviour.

#include "TableFixture.h"

#include "boards/BoardTableLink.h"
#include "emu/core/EmuHW.h"
#include "platform/FrameTiming.h"
#include "table/TableSound.h"

namespace table_object_test {

using namespace table_test;

// The table is created while kHeapObject is pushed and deleted before the pop, so its constructor
// and destructor both run under the same heap. Keep that order when adding set-up steps.
class TableObjectTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapObject), 1);
        gFrameTimeMs = 16;
        // The log is a global shared by the tests, so lines from an earlier one would break the
        // exact comparisons.
        gLog.clear();
        mTable = new TestTable;
        ASSERT_NE(mTable, nullptr);
    }
    void TearDown() override {
        delete mTable;
        CPCHeapManager::GetInstance()->PopHeap();
    }
    TempDir mDir;
    LogCapture mTrace;
    TestTable* mTable = nullptr;
};

TEST_F(TableObjectTest, ANewTableAndItsSimpleOperations) {
    CPBTable& t = *mTable;
    EXPECT_EQ(t.GetBallCount(), 0);
    EXPECT_EQ(t.GetCoinDoorType(), 0);
    EXPECT_EQ(t.CountBallsInPlay(), 0);
    EXPECT_EQ(t.FilterSoundCommand(4095), 4095);
    EXPECT_EQ(t.mForcedTrackedBall, -1);
    EXPECT_FLOAT_EQ(t.mLightFadeRates[1], 0.3f);
    EXPECT_FLOAT_EQ(t.mOrthoCamera[0], 5500.0f);
    EXPECT_FLOAT_EQ(t.mPlayfieldCam[7], 1.0f);
    EXPECT_FLOAT_EQ(t.GetFlipperCradlePercent(), 0.2f);
    EXPECT_EQ(gCurrentTable, mTable);

    t.OnPlungerExit();
    EXPECT_EQ(t.mCameraHoldTimer, 0);
    t.mCameraHoldTimer = 900;
    t.mBallLaunched = 1;
    t.OnPlungerExit();
    EXPECT_EQ(t.mCameraHoldTimer, 1);
    EXPECT_EQ(t.mBallLaunched, 0);

    // Enable and Disable return the earlier state, not success: 0 from the first Disable and from
    // Enable, then 1 from the Disable that follows Enable.
    EXPECT_EQ(t.Disable(), 0);
    EXPECT_EQ(t.Enable(), 0) << "the score display was hidden before";
    EXPECT_EQ(t.mEnabled, 1);
    EXPECT_EQ(t.Disable(), 1);
    EXPECT_EQ(t.mEnabled, 0);
    EXPECT_EQ(t.GameOver(42), 42);
    EXPECT_EQ(gGameRunning, 0);

    t.mPrevInitialsEntry = 3;
    t.mAddPlayersFrames = 9;
    EXPECT_EQ(t.ResetGoalState(), 1);
    EXPECT_EQ(t.mPrevInitialsEntry, 0);
    EXPECT_EQ(t.mAddPlayersFrames, 0);
}

TEST_F(TableObjectTest, TheBoardsReachTheCurrentTable) {
    // The overrides give answers the plain table would not (3 to -1, 7 to 8), which proves that
    // the board calls reach the virtual methods of the current table.
    class Filtering : public TestTable {
    public:
        int FilterSoundCommand(int command) override { return command == 3 ? -1 : command + 1; }
        int OnSoundCommand(int command) override {
            Log("sound %d", command);
            return 1;
        }
    };
    // The old table goes first because destroying a table empties the global board link, as the
    // end of this test shows. Deleting it after building the new one could undo the new
    // registration.
    delete mTable;
    mTable = new Filtering;
    EXPECT_EQ(Board_ForwardFilterSoundCommand(3), -1);
    EXPECT_EQ(Board_ForwardFilterSoundCommand(7), 8);
    Board_ForwardOnSoundCommand(9);
    EXPECT_TRUE(Logged("sound 9"));
    // Disabled and with the reset flag raised, the table gives the link's SetTableEnabled two
    // visible things to change.
    mTable->Disable();
    mTable->mScoreHud.mResetFlag = 1;
    ASSERT_NE(gBoardTableLink.SetTableEnabled, nullptr);
    gBoardTableLink.SetTableEnabled();
    EXPECT_EQ(mTable->mEnabled, 1);
    EXPECT_EQ(mTable->mScoreHud.mResetFlag, 0);

    delete mTable;
    mTable = nullptr;
    EXPECT_EQ(gBoardTableLink.FilterSoundCommand, nullptr);
    // With no table linked, the forwarder hands the command back unchanged instead of calling
    // through the null pointer.
    EXPECT_EQ(Board_ForwardFilterSoundCommand(3), 3);
    mTable = new TestTable;
}

// Update uses up mContact, so a contact has to be set again before each frame in which the object
// is touched. The third Update finds none and opens the switch; the fourth finds no change and
// logs nothing.
TEST_F(TableObjectTest, SwitchesCloseOnceAndOpenOnce) {
    OptoRec object;
    object.mSwitchContext = mTable;
    object.mSwitchCallback = RouteObjectSwitch;
    object.mSwitch = 17;
    object.mContact = 1; // frame 1's contact
    object.Update();     // frame 2: closes
    object.mContact = 1; // frame 2's contact
    object.Update();     // frame 3: stays closed
    object.Update();     // frame 4: opens
    object.Update();
    EXPECT_EQ(gLog, (std::vector<std::string>{"SetSwitch 17 1", "SetSwitch 17 0"}));

    // Routing: -1000 nothing, negative a dedicated switch, 0 a warning.
    gLog.clear();
    EXPECT_EQ(RouteObjectSwitch(mTable, kPBNoSwitch, 1), 1);
    // The sign is dropped on the way: -5 becomes dedicated switch 5.
    RouteObjectSwitch(mTable, -5, 1);
    RouteObjectSwitch(mTable, 0, 1);
    EXPECT_EQ(gLog, std::vector<std::string>{"SetDedicatedSwitch 5 1"});
    EXPECT_NE(mTrace.Text().find("Warning: Attemping to set switch #0"), std::string::npos);
    // With the warning turned off, 0 is passed on like an ordinary switch number.
    mTable->mSwitchZeroWarning = 0;
    RouteObjectSwitch(mTable, 0, 1);
    EXPECT_TRUE(Logged("SetSwitch 0 1"));

    // An object with switch 0 never calls its callback.
    gLog.clear();
    object.mSwitch = 0;
    object.mContact = 1;
    object.Update();
    EXPECT_TRUE(gLog.empty());
}

std::vector<std::string> gVibrations;
int RecordVibration(int ms, float left, float right) {
    gVibrations.push_back(std::to_string(ms));
    return 1;
}
std::vector<RSID> gPlayed;
int RecordPlay(RSID rsid, uint32_t) {
    gPlayed.push_back(rsid);
    return 1;
}

// The guard holds back the sound but not the vibration, and a call with state 0 causes neither. At
// 16 ms a frame, one Update is 16 ms, well inside the 100 given as the sound's last value; seven
// Updates make 112 ms, so the last call plays again.
TEST_F(TableObjectTest, SolenoidSoundsKeepTheirGuard) {
    class Plain : public Rec<CPBOptoBase, 13> {
    public:
        int Create(void*, RSID, RSID, PBPlacement) override { return 1; }
        int OnSolenoid(int state, int solenoid) override { return CPBTableObject::OnSolenoid(state, solenoid); }
    } object;
    object.mSolenoidSound = {kPBSoundUnique, 300, 300, 0, 100};
    object.mSolenoidVibration = {0.5f, 0.5f, 60};
    gPlayerVibrate = RecordVibration;
    TableSound_SetResourcePlayer(RecordPlay);
    gPlayed.clear();
    gVibrations.clear();
    object.OnSolenoid(1, 4);
    object.Update();
    object.OnSolenoid(1, 4);
    object.OnSolenoid(0, 4);
    EXPECT_EQ(gPlayed, std::vector<RSID>{300}) << "once within the guard";
    EXPECT_EQ(gVibrations.size(), 2u) << "but it vibrates twice";
    for (int i = 0; i < 6; ++i) object.Update();
    object.OnSolenoid(1, 4);
    EXPECT_EQ(gPlayed.size(), 2u);
    // Both hooks are globals, so they are cleared to keep later tests from calling these
    // recorders.
    TableSound_SetResourcePlayer(nullptr);
    gPlayerVibrate = nullptr;
}

TEST_F(TableObjectTest, ObjectsResetAndProOfTableIds) {
    OptoRec* a = new OptoRec;
    std::strcpy(a->mName, "A");
    mTable->mObjects[3] = a;
    mTable->ResetObjects(4);
    EXPECT_TRUE(Logged("A Reset 4"));
    // The slot is emptied before the object is deleted, so that the table is not left pointing at
    // freed memory when TearDown destroys it.
    mTable->mObjects[3] = nullptr;
    delete a;

    int pro = 0;
    for (int id = 0; id <= 120; ++id) pro += TableHasProMode(id);
    EXPECT_EQ(pro, 73);
    EXPECT_EQ(TableHasProMode(44), 1);
    EXPECT_EQ(TableHasProMode(63), 0);
}

} // namespace table_object_test
