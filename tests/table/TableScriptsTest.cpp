// The table scripts: blobs of our own, their instances, lamps and checks.

#include "TableFixture.h"

#include "platform/FrameTiming.h"
#include "table/TableSound.h"

namespace table_scripts_test {

using namespace table_test;

// Feeds small script blobs built in memory to a table's script player and checks what comes out as
// lamp overrides, sounds, callbacks and running instances. SetUp makes a table with one lamp set,
// a test loads a blob and starts scripts by index or name, and Frames drives the player by calling
// its Update directly. Lamp results are read from the set hung on the table, logged ones from gLog
// and mTrace. A blob has to be loaded before a start, and a lamp changes at an Update, so checks
// follow at least one frame.
class ScriptsTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapObject), 1);
        // The frame counts in the tests rest on these 16 ms: 125 frames are 2000 ms. Changing the
        // value shifts the expected step times.
        gFrameTimeMs = 16;
        gLog.clear();
        mTable = new TestTable(0);
        mSet = new LampSetRec;
        for (int n : {3, 4, 5, 6, 7}) mSet->AddLamp(n, 0, -1, -1, kPBLampScripted, 0, 0);
        mTable->mLampGroups[0] = mSet;
        // Cleared a second time, so that entries logged while the table and its lamps were made
        // don't count in a test that searches the log.
        gLog.clear();
    }
    void TearDown() override {
        // The table lets go of the set before the set is deleted, so it holds no dangling pointer
        // when its own delete runs. The heap pushed in SetUp is popped last, after both objects
        // are gone.
        mTable->mLampGroups[0] = nullptr;
        delete mSet;
        delete mTable;
        CPCHeapManager::GetInstance()->PopHeap();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Scripts().Update();
    }
    CPBTableScripts& Scripts() { return mTable->mScripts; }
    // The pointer is not checked, so pass just the lamps SetUp added, 3 to 7. A result of 0 means
    // that no script holds the lamp.
    int Override(int lamp) { return mSet->lamps[lamp]->override; }

    TempDir mDir;
    LogCapture mTrace;
    TestTable* mTable = nullptr;
    LampSetRec* mSet = nullptr;
    // Kept in the fixture so that a loaded blob's bytes outlive the table, which TearDown deletes
    // before the members are destroyed.
    std::string mBlob;
};

// These globals carry over from one test to the next, so a test that counts finishes sets the
// counter to 0 first.
int gFinished = 0;
void* gFinishContext = nullptr;
int CountFinish(void* context, int) {
    ++gFinished;
    gFinishContext = context;
    return 1;
}

// Names match without regard to case: SHOW is found as "show" and started as "Show". The number
// after the name is the count of passes, and the finish function runs once after the last pass,
// not once for each.
TEST_F(ScriptsTest, AScriptRunsItsPassesToTheEnd) {
    mBlob = ScriptBlob({{"SHOW", {{0, kScriptStepLamp, 5, 1}, {500, kScriptStepLamp, 5, 0}, {1000, kScriptStepEnd}}}},
                       {});
    ASSERT_TRUE(Scripts().LoadFromMemory(reinterpret_cast<const uint8_t*>(mBlob.data()), uint32_t(mBlob.size()), 0));
    EXPECT_EQ(Scripts().FindScript("show"), 0);
    EXPECT_FALSE(Scripts().StartByName("Missing", 1, 0, nullptr, nullptr));
    gFinished = 0;
    int marker = 0;
    ASSERT_TRUE(Scripts().StartByName("Show", 3, 0, &marker, CountFinish));
    EXPECT_TRUE(Scripts().IsRunning("SHOW"));
    // 400 frames of 16 ms make 6400 ms, enough for three passes. Each pass switches lamp 5 on
    // once, hence three "refresh 1" entries in the log.
    Frames(400);
    int onEvents = 0;
    for (const std::string& l : gLog) onEvents += l == "Lamp 5 refresh 1";
    EXPECT_EQ(onEvents, 3);
    EXPECT_EQ(gFinished, 1);
    EXPECT_EQ(gFinishContext, &marker) << "the finish context is a whole pointer";
    EXPECT_EQ(Scripts().InstanceCount(), 0);
    EXPECT_EQ(Override(5), 0) << "no instance left: every lamp back to the machine";
}

TEST_F(ScriptsTest, PrecedenceChildrenAndHandBack) {
    // Scripts are numbered in blob order from 0, so the start step in PARENT with target 3
    // launches CHILD. LOW and HIGH both drive lamp 5, while CHILD has lamp 6 to itself, which
    // keeps the two checks apart.
    mBlob = ScriptBlob({{"LOW", {{0, kScriptStepLamp, 5, 1}, {0, kScriptStepEnd}}},
                        {"HIGH", {{0, kScriptStepLamp, 5, 0}, {100, kScriptStepLamp, 5, -1}, {0, kScriptStepEnd}}},
                        {"PARENT", {{0, kScriptStepStart, 3, 0}, {0, kScriptStepEnd}}},
                        {"CHILD", {{0, kScriptStepLamp, 6, 1}, {0, kScriptStepEnd}}}},
                       {});
    ASSERT_TRUE(Scripts().LoadFromMemory(reinterpret_cast<const uint8_t*>(mBlob.data()), uint32_t(mBlob.size()), 0));
    Scripts().Start(0, 0, 0, nullptr, nullptr, 0);
    Frames(1);
    EXPECT_EQ(Override(5), kPBLampScriptOn);
    Scripts().Start(1, 0, 0, nullptr, nullptr, 0);
    Frames(1);
    EXPECT_EQ(Override(5), kPBLampScriptOff) << "the later instance hides the earlier one";
    // With the frame above this makes eight updates, 128 ms, which takes HIGH past its step at 100
    // ms. Handing back doesn't clear the lamp: it uncovers the value LOW still holds.
    Frames(7);
    EXPECT_EQ(Override(5), kPBLampScriptOn) << "value -1 hands the lamp back";

    Scripts().StartByName("PARENT", 0, 0, nullptr, nullptr);
    Frames(1);
    // Four instances: LOW, HIGH, PARENT and the CHILD that PARENT started in this frame.
    ASSERT_EQ(Scripts().InstanceCount(), 4);
    EXPECT_EQ(Override(6), kPBLampScriptOn);
    Scripts().StopByName("PARENT");
    EXPECT_EQ(Scripts().InstanceCount(), 2) << "its child stops with it, the others run on";
    EXPECT_EQ(Override(6), 0);
    // HIGH is number 1 both as a script and in order of starting. Once it is gone, lamp 5 follows
    // LOW whatever HIGH had last set.
    Scripts().Stop(1);
    EXPECT_EQ(Override(5), kPBLampScriptOn);
}

TEST_F(ScriptsTest, EndlessShowsStayInStepAndHoldsLast) {
    mBlob = ScriptBlob({{"A", {{0, kScriptStepLamp, 3, 1}, {400, kScriptStepEnd}}},
                        {"B", {{0, kScriptStepLamp, 4, 1}, {400, kScriptStepEnd}}},
                        {"HOLD", {{0, kScriptStepLamp, 7, 1}, {0, kScriptStepEnd}}}},
                       {});
    ASSERT_TRUE(Scripts().LoadFromMemory(reinterpret_cast<const uint8_t*>(mBlob.data()), uint32_t(mBlob.size()), 0));
    Scripts().Start(0, 0, 0, nullptr, nullptr, 0);
    Frames(19);
    // The first show is 19 frames, 304 ms, into its 400 ms. The second has the same length and is
    // also endless (0 passes), so it takes over the running show's time at the start, before an
    // update has run.
    Scripts().Start(1, 0, 0, nullptr, nullptr, 0);
    EXPECT_EQ(Scripts().Instance(1).time, Scripts().Instance(0).time);
    Scripts().Start(2, 1, 0, nullptr, nullptr, 0);
    Frames(500);
    EXPECT_EQ(Scripts().InstanceCount(), 3) << "a held instance never ends";
}

TEST_F(ScriptsTest, SpeedScalesScriptTime) {
    mBlob = ScriptBlob({{"LATE", {{1000, kScriptStepLamp, 5, 1}, {0, kScriptStepEnd}}}}, {});
    ASSERT_TRUE(Scripts().LoadFromMemory(reinterpret_cast<const uint8_t*>(mBlob.data()), uint32_t(mBlob.size()), 0));
    Scripts().mSpeed = 50;
    Scripts().Start(0, 1, 0, nullptr, nullptr, 0);
    // 125 frames of 16 ms at speed 50 give 125 * 16 * 50 / 100 = 1000 ms of script time. The step
    // at 1000 has still not run at that point; the next update runs it.
    Frames(125);
    EXPECT_EQ(Override(5), 0);
    Frames(1);
    EXPECT_EQ(Override(5), kPBLampScriptOn) << "1000 ms of script time after 2000 ms of frames";
}

TEST_F(ScriptsTest, AHundredInstancesAtMost) {
    mBlob = ScriptBlob({{"S", {{0, kScriptStepEnd}}}}, {});
    ASSERT_TRUE(Scripts().LoadFromMemory(reinterpret_cast<const uint8_t*>(mBlob.data()), uint32_t(mBlob.size()), 0));
    for (int i = 0; i < 100; ++i) ASSERT_NE(Scripts().Start(0, 0, 0, nullptr, nullptr, 0), nullptr);
    // The start past the limit returns null and leaves the hundred running instances as they are,
    // so a caller has to allow for a null result.
    EXPECT_EQ(Scripts().Start(0, 0, 0, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(Scripts().InstanceCount(), 100);
    Scripts().StopUnprotected();
    EXPECT_EQ(Scripts().InstanceCount(), 0);
}

int gCallbackValue = -1;
void* gCallbackContext = nullptr;
int RecordCallback(void* context, int value) {
    gCallbackValue = value;
    gCallbackContext = context;
    return 1;
}
std::vector<std::pair<RSID, uint32_t>> gPlayed;
int RecordPlay(RSID rsid, uint32_t percent) {
    gPlayed.emplace_back(rsid, percent);
    return 1;
}

TEST_F(ScriptsTest, GroupsSoundsCallbacksAndChannelVolumes) {
    // Group 0 holds lamps 3 and 5 (counted from 1 in the blob), and a member 0 that names nothing.
    mBlob = ScriptBlob({{"G",
                         {{0, kScriptStepGroup, 0, 1},
                          {0, kScriptStepBlinkGroup, 1, 7, 250, 1},
                          {0, kScriptStepSound, 40, 0},
                          {0, kScriptStepCallback, 12},
                          {0, kScriptStepChannelVolume, 0, 140, 0, 3},
                          {0, kScriptStepEnd}}}},
                       {{4, 6, 0}, {8}});
    ASSERT_TRUE(Scripts().LoadFromMemory(reinterpret_cast<const uint8_t*>(mBlob.data()), uint32_t(mBlob.size()), 0));
    int context = 0;
    Scripts().mCallback = RecordCallback;
    Scripts().mCallbackContext = &context;
    gPlayed.clear();
    TableSound_SetResourcePlayer(RecordPlay);
    Scripts().Start(0, 0, 0, nullptr, nullptr, 0);
    Frames(1);
    // Taken out before the checks: a failing ASSERT leaves the test at once, and this fixture's
    // TearDown doesn't remove the player, so later tests would still record into gPlayed.
    TableSound_SetResourcePlayer(nullptr);
    EXPECT_EQ(Override(3), kPBLampScriptOn);
    EXPECT_EQ(Override(5), kPBLampScriptOn);
    EXPECT_EQ(Override(7), kPBLampScriptBlink);
    EXPECT_EQ(mSet->lamps[7]->onTime, 250);
    EXPECT_EQ(mSet->lamps[7]->value, 7);
    EXPECT_EQ(mSet->lamps[7]->blinkPhase, 1);
    ASSERT_EQ(gPlayed.size(), 1u);
    EXPECT_EQ(gPlayed[0].first, 40) << "kind 0: the sound resource base + number";
    EXPECT_EQ(gCallbackValue, 12);
    EXPECT_EQ(gCallbackContext, &context);
    // The step asks for 140 on channel 3, its last value; the stored volume is capped at 100.
    EXPECT_EQ(Scripts().mChannelVolumes[3], 100);
}

TEST_F(ScriptsTest, LampNumbersStayInsideTheLamps) {
    // With the lamp offset, target 100 names lamp 130: outside the 128 lamps, nothing is set.
    mBlob = ScriptBlob({{"FAR", {{0, kScriptStepLamp, 100, 1}, {0, kScriptStepBlink, 2, 1, 100}, {0, kScriptStepEnd}}}},
                       {});
    ASSERT_TRUE(Scripts().LoadFromMemory(reinterpret_cast<const uint8_t*>(mBlob.data()), uint32_t(mBlob.size()), 30));
    Scripts().Start(0, 0, 0, nullptr, nullptr, 0);
    Frames(1);
    EXPECT_EQ(Scripts().InstanceCount(), 1);
    // Target 2 plus the offset 30 is lamp 32, whose state becomes 3 for blinking. The instance's
    // own states are read here because the lamp set holds just lamps 3 to 7 and would not show a
    // stray write elsewhere.
    for (int i = 0; i < kScriptLamps; ++i) EXPECT_EQ(Scripts().Instance(0).lampStates[i], i == 32 ? 3 : 0) << i;
}

TEST_F(ScriptsTest, DamagedBlobsAreRefused) {
    const std::string good = ScriptBlob({{"A", {{0, kScriptStepLamp, 1, 1}, {0, kScriptStepEnd}}}}, {{1, 2}});
    // One 32-bit word of a good blob is overwritten: `at` is its byte offset, `value` the new
    // content, `logged` the reason expected in the trace. Offsets 0 and 48 are handled specially
    // in the loop.
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        const char* logged;
    };
    // The large values also catch sums that wrap: 0x40000000 scripts at 4 bytes each are 2^32,
    // which is 0 in 32 bits and would pass a bounds check done in that width.
    const Case cases[] = {
        {"step table word", 28, 60, "its step table does not follow the header"},
        {"group table", 4, 0x7FFFFFF0, "its lamp groups lie outside it"},
        {"member array", 12, uint32_t(good.size()), "its lamp group members lie outside it"},
        {"script count", 16, 0x40000000, "its script tables lie outside it"},
        {"step count", 0, 0x10000, "its steps lie outside it"},
        {"name offset", 48, uint32_t(good.size() - 4), "a script name lies outside it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one damage can't hide behind an earlier one.
        std::string bad = good;
        if (c.at == 0) {
            // The step count of script 0, in the table that word 6 names.
            uint32_t counts = 0;
            std::memcpy(&counts, bad.data() + 24, 4);
            Put32(bad, counts, c.value);
        } else {
            Put32(bad, c.at, c.value);
        }
        // The word at 48 now points to the blob's last four bytes, which are inside it. Those
        // bytes get the blob's size as a name offset, so it is the name itself that starts past
        // the end.
        if (c.at == 48) Put32(bad, c.value, uint32_t(bad.size()));
        // Without this, a message from an earlier case could satisfy the search below.
        mTrace.Clear();
        EXPECT_FALSE(Scripts().LoadFromMemory(reinterpret_cast<const uint8_t*>(bad.data()), uint32_t(bad.size()), 0));
        EXPECT_NE(mTrace.Text().find(c.logged), std::string::npos) << mTrace.Text();
        EXPECT_FALSE(Scripts().HasBlob());
        EXPECT_EQ(Scripts().FindScript("A"), -1);
    }
    // Undamaged bytes cut to 40 are refused too, as the length passed in sets the bounds. The full
    // load after it shows that refusals don't spoil the player for a good blob.
    EXPECT_FALSE(Scripts().LoadFromMemory(reinterpret_cast<const uint8_t*>(good.data()), 40, 0));
    EXPECT_TRUE(Scripts().LoadFromMemory(reinterpret_cast<const uint8_t*>(good.data()), uint32_t(good.size()), 0));
}

} // namespace table_scripts_test
