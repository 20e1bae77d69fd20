// The lamp-grid rules of Dunmarrow (2) and Tolmere (76), driven on Dunmarrow: the grid line shot
// with the drop-target bank, the lamp run, the score, the armed goal 7, lamp 50's hold, the
// multiball camera until switch 16, the player hold-off after a drain, the remapped commands and
// the tilt and initials texts; Tolmere offered as unavailable with its reason.

#include "OtherRig.h"

#include "emu/core/EmuHW.h"
#include "objects/CPBObjectBank.h"
#include "table/CPBPlayerInfo.h"
#include "tables/TableClasses.h"
#include "tables/other/Dunmarrow.h"
#include "tables/other/Tolmere.h"

#include <memory>
#include <string>
#include <vector>

namespace lamp_grid_test {

// Checks two related tables, nearly all of it on Dunmarrow, by setting lamps, switches, display
// codes and bank depth and then reading goals and fields. Some rules act inside SetSwitch and are
// checked at once; others need an update, so the tests run Frames first. Updates are 16 ms, and
// the counts are chosen to fall just before and just after each limit. Tolmere gets no rig: its
// entry in the class list is asked directly. The two code rows here are the texts that arm goal 7
// and then complete it.
const std::vector<uint16_t> kArm = {0, 0x086D, 0x003F, 0x0038, 0x0877, 0x1873, 0,      0,
                                    0, 0x0079, 0x0039, 0x0038, 0x2209, 0x0873, 0x086D, 0x0079};
// Begins with the same six codes as kArm. Position 9 is blank here, and the goal 7 test fills that
// same position on row 1.
const std::vector<uint16_t> kGoal7 = {0, 0x086D, 0x003F, 0x0038, 0x0877, 0x1873, 0,     0,
                                      0, 0,      0x4430, 0x0877, 0x0038, 0x003E, 0x0079};

// Adds an object bank to the rig. The fixture owns it and the table only borrows the pointer.
class DunmarrowTest : public other_rig::OtherRigTest<CPBTableDunmarrow> {
protected:
    void PlayWithBank() {
        Play();
        mBank = std::make_unique<CPBObjectBank>();
        mBank->mTravel = 100.0f;
        T()->mBank = mBank.get();
    }
    void TearDown() override {
        // The table must not keep a pointer to a bank that dies with the fixture. The check covers
        // a test that stopped before the table existed.
        if (mTable) T()->mBank = nullptr;
        OtherRigTest::TearDown();
    }
    // Hides the rig's Row so that the tests here pass 20 as its last argument without repeating
    // it.
    static void Row(const std::vector<uint16_t>& codes, int row = 0) { OtherRigTest::Row(codes, row, 20); }
    static void GridOff() {
        // The range covers every grid lamp the cases light, from the stray lamp 27 to lamp 60.
        for (int lamp = 27; lamp <= 63; ++lamp) SetLamp(lamp, false);
    }
    std::unique_ptr<CPBObjectBank> mBank;
};

TEST_F(DunmarrowTest, AGridLineShotWithTheBankStandingAndDroppingInTwoSecondsCompletesGoalFive) {
    PlayWithBank();
    struct Case {
        std::vector<int> lamps;
        int sw;
        float depthAtSwitch;
        int dropAfter; // updates
        bool recorded;
    };
    const std::vector<int> row2 = {43, 44, 45, 46, 47};
    const std::vector<int> column1 = {28, 36, 44, 52, 60};
    std::vector<int> six = row2;
    // A full row plus one lamp elsewhere: the extra lamp must spoil the line.
    six.push_back(27);
    // 94 updates are 1,504 ms and count; 126 are 2,016 ms and miss the two seconds. Row 2 answers
    // to switch 30 and not 31, column 1 to switch 34 and not 30, and a bank already 5 deep at the
    // switch does not count as standing.
    const Case cases[] = {{row2, 30, 0.0f, 94, true},    {row2, 30, 0.0f, 126, false},
                          {six, 30, 0.0f, 10, false},    {row2, 31, 0.0f, 10, false},
                          {row2, 30, 5.0f, 10, false},   {column1, 34, 0.0f, 10, true},
                          {column1, 30, 0.0f, 10, false}};
    for (const Case& c : cases) {
        ForgetGoals();
        // Closes the window a failed case may have left open, which the next case's drop could
        // otherwise complete.
        T()->mBankWindowMs = 0;
        GridOff();
        for (int lamp : c.lamps) SetLamp(lamp, true);
        mBank->mDepth = c.depthAtSwitch;
        Frames(1);
        mTable->SetSwitch(c.sw, 1);
        // The bank stands again at once, so in the case with depth 5 only the depth at the moment
        // of the switch can refuse the goal.
        mBank->mDepth = 0.0f;
        GridOff(); // the line outlives its lamps
        // One update is held back so that the drop is first seen on update number dropAfter.
        Frames(c.dropAfter - 1);
        mBank->mDepth = 20.0f;
        Frames(1);
        EXPECT_EQ(HasGoal(5), c.recorded)
            << "switch " << c.sw << ", " << c.lamps.size() << " lamps, after " << c.dropAfter;
        mBank->mDepth = 0.0f;
    }
}

TEST_F(DunmarrowTest, LampsScoreSwitchesAndTheArmedDisplayGoals) {
    Play();
    // Lamps 18 to 22 for 1,500 ms in one run.
    for (int lamp = 18; lamp <= 22; ++lamp) SetLamp(lamp, true);
    // 93 updates are 1,488 ms. A single update with lamp 20 out restarts the run, so the next 93
    // fall short too, and one more reaches 1,504 ms.
    Frames(93);
    SetLamp(20, false);
    Frames(1);
    SetLamp(20, true);
    Frames(93);
    EXPECT_FALSE(HasGoal(4));
    Frames(1);
    EXPECT_TRUE(HasGoal(4));
    // The score.
    timeline.Score(timeline.Frame(), 0, 2499999);
    Frames(2);
    EXPECT_FALSE(HasGoal(6));
    timeline.Score(timeline.Frame(), 0, 2500000);
    Frames(2);
    EXPECT_TRUE(HasGoal(6));
    // Switch 19 while lamp 50 is lit and for 400 ms after.
    SetLamp(50, true);
    Frames(1);
    SetLamp(50, false);
    // With the lit update included this makes 24 updates, or 384 ms. The second try waits one
    // more, reaches 400 ms and is refused.
    Frames(23);
    mTable->SetSwitch(19, 1);
    EXPECT_TRUE(HasGoal(9));
    ForgetGoals();
    SetLamp(50, true);
    Frames(1);
    SetLamp(50, false);
    Frames(24);
    mTable->SetSwitch(19, 1);
    EXPECT_FALSE(HasGoal(9));
    // Goal 7: armed with one ball, switch 39, then the text with row 1's position 9 shown.
    for (uint16_t position9 : {uint16_t(0), uint16_t(0x003F)}) {
        BallsInPlay(1);
        Row(kArm);
        Frames(1);
        EXPECT_EQ(T()->mArmA, 1);
        // The text may go once it has armed the goal; the arming lasts until switch 39.
        Row({});
        mTable->SetSwitch(39, 1);
        EXPECT_EQ(T()->mArmB, 1);
        EMUIO.AlphaSegments[9][1] = position9;
        Row(kGoal7);
        Frames(1);
        // The text uses up the arming even when a blank position 9 refuses the goal.
        EXPECT_EQ(T()->mArmB, 0);
        // The blank case has to run first, because goal 7 stays recorded once given.
        EXPECT_EQ(HasGoal(7), position9 != 0);
        Row({});
    }
    BallsInPlay(1);
    Row(kArm);
    Frames(1);
    Row({});
    BallsInPlay(2);
    Frames(1);
    EXPECT_EQ(T()->mArmA, 0) << "two active balls";
    for (int sw : {23, 45}) mTable->SetSwitch(sw, 1);
    EXPECT_TRUE(HasGoal(0));
    EXPECT_TRUE(HasGoal(2));
}

TEST_F(DunmarrowTest, TheMultiballCameraHoldsUntilSwitchSixteenAndADrainHoldsOffThePlayer) {
    Play(2);
    BallsInPlay(2);
    Frames(1);
    EXPECT_EQ(T()->mMultiballCamera, 1);
    // The flag is also kept in the first player's record.
    EXPECT_EQ(CPBPlayerInfo::Instance()->Record(0).multiballCamera, 1);
    BallsInPlay(1);
    Frames(1);
    EXPECT_EQ(T()->mMultiballCamera, 1) << "held with one ball";
    mTable->SetSwitch(16, 1);
    EXPECT_EQ(T()->mMultiballCamera, 0);
    // A drain holds the machine's player off for 1000 ms.
    mTable->OnBallDrained(nullptr);
    EMUIO.CurrentPlayer = 2;
    // 62 updates are 992 ms, so the machine's player 2 is still ignored. The next one passes 1,000
    // ms, and by the call after it the table's zero-based player is 1.
    for (int i = 0; i < 62; ++i) EXPECT_EQ(mTable->UpdateCurrentPlayer(), 1);
    EXPECT_EQ(mTable->mCurrentPlayer, 0);
    EXPECT_EQ(mTable->UpdateCurrentPlayer(), 1);
    EXPECT_EQ(mTable->UpdateCurrentPlayer(), 0) << "the change is shown";
    EXPECT_EQ(mTable->mCurrentPlayer, 1);
    EXPECT_EQ(T()->mPlayerHoldoffMs, 1000);
}

TEST_F(DunmarrowTest, CommandsTiltAndInitialsTexts) {
    // Loading is enough here: the command filter and the text checks are called directly, with no
    // game started.
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    struct Sound {
        int in, out;
    };
    for (const Sound& s : {Sound{64, 7}, Sound{65, 1}, Sound{66, 9}, Sound{67, 67}})
        EXPECT_EQ(mTable->FilterSoundCommand(s.in), s.out);
    Row({0, 0, 0, 0x2201, 0x2209, 0x0038, 0x2201, 0, 0, 0x2201, 0x2209, 0x0038, 0x2201});
    EXPECT_EQ(T()->ShowsState(kRomStateTilt), 1);
    Row({0x0873, 0x0038, 0x0877, 0x2500, 0x0079, 0x1873, 0x003F}); // positions 0 to 5 only
    EXPECT_EQ(T()->ShowsState(kRomStateInitials), 1);
    // ShowsState reads the row as it stands, so blanking the row ends the state without an update.
    Row({});
    EXPECT_EQ(T()->ShowsState(kRomStateInitials), 0);
    EXPECT_EQ(mTable->mTroughEjectInterval, 500);
}

TEST(TolmereTest, NoBoardSetUpMakesTheTableUnavailableWithItsReason) {
    const TableClassEntry* entry = TableClasses_Find("CPBTableTolmere");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->ready, nullptr);
    char reason[128] = {};
    EXPECT_EQ(entry->ready(76, reason, sizeof reason), 0);
    EXPECT_NE(std::string(reason).find("no machine board"), std::string::npos);
    // The same entry accepts number 2, so the refusal depends on the table number passed in and
    // not on the class.
    EXPECT_EQ(entry->ready(2, reason, sizeof reason), 1) << "a table with a set-up";
    // The class can still be created while its table is unavailable, and it remaps command 65 to 1
    // as Dunmarrow does. The caller owns the new table.
    std::unique_ptr<CPBTable> table(entry->create(76));
    EXPECT_STREQ(table->GetClassName(), "CPBTableTolmere");
    EXPECT_EQ(table->FilterSoundCommand(65), 1);
}

} // namespace lamp_grid_test
