// The DIP-switch menu on machines of ours: the switches live in the DIP bank the board reads
// (the MPU35 board's bank bytes, seeded by the table's DIP reader), so a press in the menu is what
// the board's own adapters see next (its balls per game, for one).

#include "MenuTestSupport.h"

#include "boards/BoardTableLink.h"
#include "boards/FamilySetups.h"
#include "boards/Mpu35Board.h"
#include "boards/RavelmarkBoard.h"
#include "emu/core/EmuHW.h"
#include "engine/LocalisedStrings.h"
#include "gui/GUIButtonGeneric.h"
#include "host/DebugOutput.h"
#include "menus/screens/DipOptionTables.h"
#include "menus/screens/ScreenSupport.h"

namespace dip_switch_menu_test {

using namespace menu_test;

// A machine whose five DIP bytes are the board's: switch n is bit (n - 1) % 8 of byte (n - 1) / 8.
class DipTable : public CPBTable {
public:
    DipTable(int id, uint8_t* bank) : CPBTable(id), mBank(bank) {}
    int GetDipSwitch(int n) override {
        if (n < 1 || n > 40) return 0;
        return (mBank[(n - 1) / 8] >> ((n - 1) % 8)) & 1;
    }
    void SetDipSwitch(int n, int on) override {
        if (n < 1 || n > 40) return;
        const uint8_t bit = uint8_t(1u << ((n - 1) % 8));
        mBank[(n - 1) / 8] = on ? uint8_t(mBank[(n - 1) / 8] | bit) : uint8_t(mBank[(n - 1) / 8] & ~bit);
    }
    uint8_t* mBank;
};

uint8_t gOwnBank[5];

int LinkedDip(int n) {
    return gCurrentTable ? gCurrentTable->GetDipSwitch(n) : 0;
}

class DipSwitchMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        mScreens[MenuScreenRsid(MENU_TYPE_DIP_SWITCHES, 1)] =
            Screen("Dip", "<GUIComponentScreen><mName>DipList</mName><mX>100</mX><mY>100</mY><mWidth>800</mWidth>"
                          "<mHeight>900</mHeight>" +
                              Button("DipItem", "<mReleasedCallbackWithPtr>DipListMenuSelfPtrCB</mReleasedCallbackWithPtr>" +
                                                    Label("DipButtonText")) +
                              "</GUIComponentScreen>");
        Host_SetDebugOutputSink([](const char* text, void*) { gTrace += text; }, nullptr);
        gTrace.clear();
        gLanguageIndex = 0;
        EmuHW_ClearFromInitialized();
    }
    void TearDown() override {
        gBoardTableLink.GetDipSwitch = nullptr;
        Host_SetDebugOutputSink(nullptr, nullptr);
        gLanguageIndex = 0;
        MenuTest::TearDown();
    }

    // The machine of a table id with the bank its board reads at start.
    void Machine(int id) {
        if (id == 46) {
            ASSERT_EQ(Ravelmark_TableSetup(id), 1);
            for (int bank = 1; bank <= 4; ++bank) gOwnBank[bank - 1] = Ravelmark_DipReader(bank);
            gOwnBank[4] = 0;
            gCurrentTable = new DipTable(id, gOwnBank);
        } else {
            ASSERT_EQ(Mpu35_TableSetup(id), 1);
            for (int bank = 1; bank <= 4; ++bank) Mpu35_DipBanks[bank - 1] = Mpu35_DipReader(bank);
            Mpu35_DipBanks[4] = 0;
            gCurrentTable = new DipTable(id, Mpu35_DipBanks);
        }
        gCurrentTableId = id;
        gBoardTableLink.GetDipSwitch = LinkedDip;
    }

    GUIContainer* List() { return dynamic_cast<GUIContainer*>(FindOnScreen(0, "DipList")); }
    std::string Text(int item) {
        GUIControlBase* child = List()->GetChild(item);
        GUIControlBase* label = child ? child->FindControl(kGUITextLabel, "DipButtonText") : nullptr;
        return label ? label->GetText() : "<none>";
    }
    // A pointer press on an item, as the UI file names it.
    void PressItem(int item) {
        GUIManager::Instance()->FindCallbackWithPtr("DipListMenuSelfPtrCB").CallWithPointer(List()->GetChild(item));
    }

    static inline std::string gTrace;
};

TEST_F(DipSwitchMenuTest, TheBallsOptionStepsTheBoardsBallsPerGame) {
    Machine(88); // bank 4 0x37: switches 31 and 32 off
    CMenuManager* menus = Start();
    Go(MENU_TYPE_DIP_SWITCHES);
    ASSERT_EQ(menus->mCurrentState, MENU_TYPE_DIP_SWITCHES);
    ASSERT_EQ(List()->GetChildCount(), 12);
    EXPECT_EQ(Text(0), "Making C or D Lane: *Single Light Out");
    EXPECT_EQ(Text(11), "Balls Per Game: *3");
    EXPECT_EQ(EmuHW.GetMaxBalls(), 3);
    // Item k carries k - 1, so that a press names its option.
    EXPECT_EQ(List()->GetChild(0)->mIntData, -1);
    EXPECT_EQ(List()->GetChild(11)->mIntData, 10);
    EXPECT_GT(List()->GetChild(11)->mTop, List()->GetChild(10)->mTop) << "the items stand one under another";

    for (const char* expected : {"4", "5", "2", "*3"}) {
        PressItem(11);
        EXPECT_EQ(Text(11), std::string("Balls Per Game: ") + expected);
    }
    PressItem(11);
    EXPECT_EQ(EmuHW.GetMaxBalls(), 4) << "the board reads the switches the menu wrote";
    EXPECT_EQ(Mpu35_DipBanks[3] & 0xC0, 0x80);

    // A plain switch option inverts its switch.
    PressItem(10);
    EXPECT_EQ(Text(10), "Match: On");
    EXPECT_EQ(Mpu35_DipBanks[3] & 0x08, 0x08);
}

TEST_F(DipSwitchMenuTest, TwoSwitchOptionsFollowTheirCycleAndLeaveStatesOutsideIt) {
    Machine(67); // bank 4 0x3C: switches 31, 32 off
    Start();
    Go(MENU_TYPE_DIP_SWITCHES);
    ASSERT_EQ(List()->GetChildCount(), 14);
    // Switch 31 alone gives four balls on this machine (five on 88 and 108).
    for (const char* expected : {"*3", "4", "5", "2", "*3"}) {
        EXPECT_EQ(Text(13), std::string("Balls Per Game: ") + expected);
        PressItem(13);
    }
    // Option 4 (15, 16) from (off, on), a state outside its cycle: its text, then (off, off).
    gCurrentTable->SetDipSwitch(15, 0);
    gCurrentTable->SetDipSwitch(16, 1);
    ChangeDipOption(4);
    EXPECT_EQ(Text(4), "Kingsvarrow Bonus Adv: 5k No Adv") << "(off, on) steps on to (off, off)";
    EXPECT_EQ(gCurrentTable->GetDipSwitch(15) + gCurrentTable->GetDipSwitch(16), 0);
    PressItem(4);
    EXPECT_EQ(Text(4), "Kingsvarrow Bonus Adv: 10k 1 Adv");
}

TEST_F(DipSwitchMenuTest, GameModeOfAbbotsreachStepsOutOfAStateOutsideItsCycle) {
    Machine(106);
    gCurrentTable->SetDipSwitch(14, 1);
    gCurrentTable->SetDipSwitch(15, 0);
    Start();
    Go(MENU_TYPE_DIP_SWITCHES);
    EXPECT_EQ(Text(0), "Game Mode: Extra Ball");
    PressItem(0);
    EXPECT_EQ(Text(0), "Game Mode: *Replay");
    EXPECT_EQ(gCurrentTable->GetDipSwitch(14) + gCurrentTable->GetDipSwitch(15), 2);
}

TEST_F(DipSwitchMenuTest, AnOptionFollowingASecondSwitchIsRewrittenWithIt) {
    // Table 46: option 11 follows switch 8 (option 8) while its own switch 5 is on.
    Machine(46); // switch 5 on, switch 8 off
    Start();
    Go(MENU_TYPE_DIP_SWITCHES);
    ASSERT_EQ(List()->GetChildCount(), 12);
    EXPECT_EQ(Text(7), "Spot 1 or 2 F's in \"OFF\": *2 F's");
    EXPECT_EQ(Text(11), "Add-A-Ball Memory: *3");
    PressItem(8);
    EXPECT_EQ(Text(8), "Maximum Add-A-Balls: 5");
    EXPECT_EQ(Text(11), "Add-A-Ball Memory: *5");
    PressItem(8);
    EXPECT_EQ(Text(11), "Add-A-Ball Memory: *3");
    gCurrentTable->SetDipSwitch(5, 0);
    PressItem(8);
    EXPECT_EQ(Text(11), "Add-A-Ball Memory: 1 Only") << "switch 5 off, whatever switch 8 holds";
}

TEST_F(DipSwitchMenuTest, GermanRowsKeepTheFixedTexts) {
    Machine(46);
    gLanguageIndex = 3;
    Start();
    Go(MENU_TYPE_DIP_SWITCHES);
    EXPECT_EQ(Text(4), "Match-Funktion: *On") << "fixed texts are the same in every language";
    EXPECT_EQ(Text(10), "Highscore-Funktion: *Extraball");
    EXPECT_EQ(Text(9), "Kugeln pro Spiel: *3");
}

TEST_F(DipSwitchMenuTest, OtherTablesAndBrokenScreensBuildNothing) {
    CMenuManager* menus = Start();
    gCurrentTable = new DipTable(1, gOwnBank);
    gCurrentTableId = 1;
    Go(MENU_TYPE_EXTRAS);
    Go(MENU_TYPE_HIGH_SCORES);
    Go(MENU_TYPE_DIP_SWITCHES);
    EXPECT_NE(gTrace.find("StartDipListMenu: incorrect table number.\n"), std::string::npos) << gTrace;
    EXPECT_EQ(List()->GetChildCount(), 1);
    EXPECT_EQ(menus->mNextState, MENU_TYPE_EXTRAS) << "the menu manager goes back";

    // Presses beyond the option count or without an item change nothing.
    Step();
    delete gCurrentTable;
    std::memset(gOwnBank, 0, sizeof gOwnBank);
    gCurrentTable = new DipTable(74, gOwnBank);
    gCurrentTableId = 74;
    ChangeDipOption(3);
    EXPECT_EQ(gOwnBank[3], 0) << "no list on screen";
    Go(MENU_TYPE_DIP_SWITCHES);
    ASSERT_EQ(List()->GetChildCount(), 7);
    ChangeDipOption(7);
    ChangeDipOption(-1);
    for (uint8_t b : gOwnBank) EXPECT_EQ(b, 0);
    ChangeDipOption(6);
    EXPECT_EQ(gOwnBank[3], 0x80) << "option 6 of table 74 is switch 32";
}

TEST(DipOptionTablesTest, BallsPerGameCodes) {
    const struct {
        int s31, s32, balls;
    } kCodes[] = {{0, 0, 3}, {0, 1, 4}, {1, 1, 2}, {1, 0, 5}};
    for (const auto& c : kCodes) {
        EXPECT_EQ(DecodeDipBallsPerGame(c.s31, c.s32), c.balls);
        int a = 7, b = 7;
        EncodeDipBallsPerGame(c.balls, &a, &b);
        EXPECT_EQ(a, c.s31);
        EXPECT_EQ(b, c.s32);
    }
    int a = 7, b = 9;
    EncodeDipBallsPerGame(6, &a, &b);
    EXPECT_EQ(a * 10 + b, 79) << "other values leave both as they were";
    for (int id : {46, 67, 74, 88, 94, 106, 108}) EXPECT_NE(DipOptionTable_Find(id), nullptr) << id;
    const int counts[][2] = {{46, 12}, {67, 14}, {74, 7}, {88, 12}, {94, 8}, {106, 9}, {108, 12}};
    for (auto [id, n] : counts) EXPECT_EQ(DipOptionTable_Find(id)->count, n) << id;
    EXPECT_EQ(DipOptionTable_Find(1), nullptr);
}

} // namespace dip_switch_menu_test
