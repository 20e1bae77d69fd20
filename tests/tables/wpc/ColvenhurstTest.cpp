// Colvenhurst: the goals (the bet window, the lamp, the end-of-ball bonus in 64 bits), the machine
// bytes, the contact page, the trough trap through a new game, the reel sound and the patched
// sound rows; its reels on a fixture playfield.

#include "support/tables/ExtToyFixture.h"
#include "support/tables/RomTableRig.h"
#include "support/tables/RomTableSmoke.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "tables/wpc/Colvenhurst.h"
#include "tables/wpc/ColvenhurstToys.h"

#include <cstring>

namespace colvenhurst_test {

class ColvenhurstTest : public rom_table_rig::RomRigTest<CPBTableColvenhurst> {
protected:
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x326, text); }
    void ShowNow(const std::string& text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
};

TEST_F(ColvenhurstTest, TextGoalsAndTheBet) {
    Play();
    struct Step {
        int wait;
        const char* text;
        int goal;
        bool recorded;
    };
    const std::vector<std::vector<Step>> cases = {
        {{0, "SUPER SKILL SHOT", 0, true}}, {{0, "CASE CLOSED", 6, true}},     {{0, "ELEVATOR MADNESS", 2, true}},
        {{0, "PENTHOUSE PARTY", 8, true}},  {{0, "MAP AWARD", 7, true}},       {{0, "FLASHLIGHT", 3, true}},
        {{0, "MULTIBALL", 4, true}},
        {{0, "COME ON RED", 5, false}, {0, "BLACK", 5, false}, {597, "RED", 5, true}},
        {{0, "COME ON RED", 5, false}, {599, "RED", 5, false}},
        {{0, "COME ON RED", 5, false}, {0, "COME ON BLACK", 5, false}, {0, "RED", 5, false}, {0, "BLACK", 5, true}},
    };
    for (const auto& steps : cases) {
        ForgetGoals();
        for (const Step& s : steps) {
            SCOPED_TRACE(testing::Message() << s.text << " after " << s.wait);
            if (s.wait) {
                ShowNow("");
                Frames(s.wait - 1);
            }
            ShowNow(s.text);
            EXPECT_EQ(HasGoal(s.goal), s.recorded);
        }
        ShowNow("");
    }
    // Lamp 30 for 119 updates, then off: no goal; 120 in a row: the goal.
    ForgetGoals();
    timeline.Lamp(timeline.Frame(), 30, true);
    Frames(119);
    timeline.Lamp(timeline.Frame(), 30, false);
    Frames(1);
    EXPECT_FALSE(HasGoal(1));
    timeline.Lamp(timeline.Frame(), 30, true);
    Frames(120);
    EXPECT_TRUE(HasGoal(1));
}

// The total was read with a 32-bit conversion that overflowed above 2,147,483,647.
TEST_F(ColvenhurstTest, TheBonusTotalIsReadInSixtyFourBits) {
    Play();
    struct Case {
        const char* total;
        bool recorded;
    };
    for (const Case& c : {Case{"1,000,000,000", false}, Case{"1,000,000,001", true}, Case{"4,294,967,297", true},
                          Case{"999,999,999", false}}) {
        ForgetGoals();
        ShowNow("END OF BALL BONUS");
        ShowNow("TOTAL BONUS");
        ShowNow(c.total); // the status text of this machine is its display text
        EXPECT_EQ(HasGoal(9), c.recorded) << c.total;
        EXPECT_EQ(T()->mGoalProgress[9], 0);
        ShowNow("");
    }
    // "TOTAL BONUS" without the end of ball before it starts over.
    ForgetGoals();
    ShowNow("TOTAL BONUS");
    EXPECT_EQ(T()->mGoalProgress[9], 0);
}

// The machine's contact page and the page shown in its place, from the table's own package
// (items 16 and 17 of package 4000): our drawings then match nothing.
TEST_F(ColvenhurstTest, ThePackagesContactPageAndItsReplacementAreTheOnesUsed) {
    DotPicture contact{};
    DotPicture_CentredText(contact, "CALL 555 0100", 26, 1, 2);
    DotPicture replacement{};
    DotPicture_Frame(replacement, 0, 0, 127, 31, 2, 3);
    const DotShades page = DotPicture_Shades(replacement);
    extraResources[TablePictureRsid(4000, 0)] = std::string(contact.begin(), contact.end());
    extraResources[TablePictureRsid(4000, 1)] = std::string(page.begin(), page.end());
    Play();
    ShowPicture(timeline.Frame(), CPBTableColvenhurst::ContactPage());
    Frames(1);
    EXPECT_EQ(T()->ReplaceContactPage(), 0) << "our drawing is not the machine's page";
    ShowPicture(timeline.Frame(), contact);
    Frames(1);
    EXPECT_EQ(T()->ReplaceContactPage(), 1);
    EXPECT_EQ(std::memcmp(EMUIO.DmdShades, page.data(), page.size()), 0) << "the package's page is shown";
    EXPECT_NE(mTrace.Text().find("picture replacement from the package (4000:17)"), std::string::npos)
        << mTrace.Text();
}

TEST_F(ColvenhurstTest, MachineBytesContactPageAndSoundRows) {
    sounds.SetRow(5, table_rig::RigSample(5), 0, 3);
    Play();
    EXPECT_EQ(std::memcmp(&WpcAddressSpace[0x1744], "QRV\xFF\x1A", 5), 0);
    uint16_t sum = 0;
    for (int a = 0x1739; a < 0x1742; ++a) sum = uint16_t(sum + WpcAddressSpace[a]);
    EXPECT_EQ(uint16_t(WpcAddressSpace[0x1742] << 8 | WpcAddressSpace[0x1743]), uint16_t(~sum));
    std::memset(&WpcAddressSpace[0x1739], 0, 16);
    T()->EndGame(1);
    EXPECT_EQ(WpcAddressSpace[0x1744], 'Q') << "written again after a quiet end";
    // The contact page is replaced; another picture is not.
    ShowPicture(timeline.Frame(), CPBTableColvenhurst::ContactPage());
    Frames(1);
    EXPECT_EQ(T()->ReplaceContactPage(), 1);
    EXPECT_EQ(std::memcmp(EMUIO.DmdShades, CPBTableColvenhurst::ReplacementPage().data(), sizeof EMUIO.DmdShades), 0);
    EXPECT_EQ(T()->ReplaceContactPage(), 0);
    // Commands 15 and 16 play command 5's sample from later on.
    T()->ResetObjects(2);
    for (const auto& [command, start] : {std::pair{15, 26.897f}, std::pair{16, 43.063f}}) {
        const EmuSoundCommand* row = RomTable_SoundRow(command);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Sample, table_rig::RigSample(5));
        EXPECT_EQ(row->Channel, 3);
        EXPECT_FLOAT_EQ(row->StartPosition, start);
    }
    SetChannel(3, 40);
    EXPECT_EQ(T()->FilterSoundCommand(0xFF), 0);
    EXPECT_EQ(Emu_SoundChannels[3].Stopped, 1);
}

TEST_F(ColvenhurstTest, TheTroughTrapKeepsItsBallThroughANewGame) {
    ASSERT_EQ(LoadWithRealBalls(3, rom_table_smoke::SmokeObject("TroughTrap", "PB_OBJECTTYPE_TRAP")), 1) << mTrace.Text();
    UseTimeline();
    auto* trap = dynamic_cast<CPBTrap*>(mTable->FindObject("TroughTrap"));
    ASSERT_NE(trap, nullptr);
    auto* kept = dynamic_cast<CPBBall*>(mTable->mBalls[2]);
    ASSERT_NE(kept, nullptr);
    kept->Activate();
    ASSERT_EQ(trap->TrapBall(kept), 1);
    ASSERT_EQ(T()->TroughTrapBall(), kept);
    for (int i = 0; i < 2; ++i) dynamic_cast<CPBBall*>(mTable->mBalls[i])->Activate();
    EXPECT_EQ(T()->CanResetCamera(), 0) << "two balls in play beside the trap";
    EXPECT_EQ(T()->ResetBalls(0), 1);
    EXPECT_EQ(mTable->mTrough.BallCount, 2);
    EXPECT_EQ(T()->TroughTrapBall(), kept);
    EXPECT_EQ(T()->CanResetCamera(), 1) << "the trap's ball is not counted";
}

// ---- Reels ----

class ColvenhurstReelTest : public ext_toy_fixture::ExtToyTest<CPBTableColvenhurst> {};

TEST_F(ColvenhurstReelTest, ReelsStepWithTheirPhasesAndSoundWhileTheyTurn) {
    // 30 degrees a step, switch 44, reel 1, lamp 20.
    CPBUnique* reel = Toy("SlotReelB", "CPBColvenhurstReelSetCB", {30, 44, 1, 0, 10, 11, 20});
    field->Finish();
    auto* s = PBUnique_State<ColvenhurstReelState>(reel);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->angle, 76.19573f);
    EXPECT_EQ(Emu_GetSwitch(44), 0);
    struct Step {
        int byte; // the 25 to 28 register
        int position;
        float angle;
    };
    const Step steps[] = {{0x01, 1, 106.19573f}, {0x03, 2, 136.19573f}, {0x03, 2, 136.19573f}, {0x02, 3, 166.19573f},
                          {0x00, 0, 196.19573f}, {0x01, 1, 226.19573f}, {0x00, 0, 196.19573f}};
    for (const Step& st : steps) {
        ColvenhurstReelHookBC(st.byte);
        EXPECT_EQ(s->position, st.position) << st.byte;
        EXPECT_NEAR(s->angle, st.angle, 0.001f) << st.byte;
    }
    EXPECT_EQ(Emu_GetSwitch(44), 1);
    EXPECT_EQ(table->mReelMoved[1], 1);
    // Stepping back below 0 ends near 360 with the switch closed.
    s->angle = 10.0f;
    s->position = 1;
    ColvenhurstReelHookBC(0x00);
    EXPECT_NEAR(s->angle, 340.0f, 0.001f);
    EXPECT_EQ(Emu_GetSwitch(44), 1);
    reel->onReset(reel, 1);
    EXPECT_FLOAT_EQ(s->angle, 76.19573f);
    EXPECT_EQ(Emu_GetSwitch(44), 0);
}

} // namespace colvenhurst_test
