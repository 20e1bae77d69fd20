// The coin-door screens and the operator menu: the buttons reach the emulated machine's service
// buttons and door through the board set-up's functions.

#include "MenuTestSupport.h"

#include "emu/core/EmuHW.h"
#include "gui/GUIButtonGeneric.h"
#include "menus/screens/CoinDoor.h"
#include "menus/screens/GenericOverlay.h"

namespace coin_door_test {

using namespace menu_test;

// What the machine's board functions were given, one entry per call.
struct Board {
    // A ServiceButtons call with every flag zero leaves no entry, so this can be shorter than the
    // number of frames run.
    std::vector<std::string> calls;
    // Flags of the previous ServiceButtons call, kept so that a new press can be told from one
    // still held.
    int lastFlags[7] = {};
    int escapePresses = 0;
};
Board gBoard;

// Logs the 1-based positions of the nonzero flags: b5 alone gives "flags 5", b1 and b3 together
// give "flags 13".
void ServiceButtons(int b1, int b2, int b3, int b4, int b5, int b6, int b7) {
    const int flags[7] = {b1, b2, b3, b4, b5, b6, b7};
    std::string text;
    for (int i = 0; i < 7; ++i)
        if (flags[i]) text += std::to_string(i + 1);
    if (!text.empty()) gBoard.calls.push_back("flags " + text);
    // Counts only the change from released to pressed, so a flag held for five calls counts once.
    // This has to run before the copy below overwrites the previous flags.
    if (b3 && !gBoard.lastFlags[2]) ++gBoard.escapePresses;
    std::copy(flags, flags + 7, gBoard.lastFlags);
}
void DoorOpen(int open) {
    gBoard.calls.push_back(open ? "open" : "close");
}
void DoorHook(int on) {
    gBoard.calls.push_back(on ? "hook 1" : "hook 0");
}

// Swaps three entries of the global EmuHW table for the recorders above and puts the whole table
// back afterwards, so that no other test calls into gBoard.
class CoinDoorTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        gBoard = Board{};
        // The copy must be taken before the recorders go in, or TearDown would restore the
        // recorders themselves.
        mSavedHW = EmuHW;
        EmuHW.SetServiceButtons = ServiceButtons;
        EmuHW.SetCoinDoorOpen = DoorOpen;
        EmuHW.CoinDoorHook = DoorHook;
        gOperatorMode = 0;
        GenericOverlay_Reset();
        mScreens[kMenuScreenRsids[MENU_TYPE_GENERIC_OVERLAY]] =
            Screen("GenericOverlay", Label("TitleText") + Label("MainText") + Button("ContinueButton") +
                                         Button("BackButton"));
        mScreens[kMenuScreenRsids[MENU_TYPE_OPERATOR_MENU]] =
            Screen("TableProMenu", Button("OperatorsMenuMode") + Button("CoinDoorButton"));
    }
    void TearDown() override {
        EmuHW = mSavedHW;
        gOperatorMode = 0;
        GenericOverlay_Reset();
        MenuTest::TearDown();
    }
    // A table of the id with the coin door open in front of the operator menu.
    void OpenDoor(int tableId, int doorType = kPBCoinDoor4Button) {
        Start();
        ToMainMenu();
        gCurrentTable = new CPBTable(tableId);
        gCurrentTable->mCoinDoorType = doorType;
        gCurrentTableId = tableId;
        Go(MENU_TYPE_OPERATOR_MENU);
        // The door type is an offset from the first coin-door state, so those states must stay
        // consecutive and in door-type order.
        Go(MENU_TYPE_COIN_DOOR_1 + doorType);
        // A failed ASSERT here returns from this helper only; the calling test still runs on.
        ASSERT_NE(dynamic_cast<GUICoinDoorScreen*>(CMenuManager::Instance()->mCurrentUI), nullptr);
    }
    // Frames of the open screen; the calls they made.
    std::vector<std::string> Frames(int n) {
        // Dropping earlier entries makes the result cover just these n frames. The escapePresses
        // count and lastFlags are kept.
        gBoard.calls.clear();
        Step(n);
        return gBoard.calls;
    }
    EmuHardware mSavedHW;
};

std::vector<std::string> Times(int n, const std::string& call) {
    return std::vector<std::string>(size_t(n), call);
}

TEST_F(CoinDoorTest, TheDoorOpensAndThePressesAreServedOneAFrameInOrder) {
    OpenDoor(5);
    EXPECT_EQ(gOperatorMode, 1);
    EXPECT_EQ(Frames(5), (std::vector<std::string>{"open"})) << "the door opens 5 frames after the screen";

    // Previous and next in the same frame: next first, then previous, 5 frames each.
    Press("PROCoinPrevCB");
    Press("PROCoinNextCB");
    std::vector<std::string> expected = Times(5, "flags 5");
    for (const auto& s : Times(5, "flags 4")) expected.push_back(s);
    // Twelve frames give ten entries, five per press; the other two record nothing.
    EXPECT_EQ(Frames(12), expected);

    // Up/down is previous; enter, exit and score reset press their flags.
    Press("PROCoinUpDownCB");
    EXPECT_EQ(Frames(5), Times(5, "flags 4"));
    Press("PROCoinEnterCB");
    Press("PROCoinExitCB");
    Press("PROCoinScoreResetCB");
    expected = Times(5, "flags 1");
    for (const auto& s : Times(5, "flags 6")) expected.push_back(s);
    for (const auto& s : Times(5, "flags 3")) expected.push_back(s);
    // Three presses of five frames fill 15 of the 16 frames, in the order enter, exit, score
    // reset.
    EXPECT_EQ(Frames(16), expected);
}

TEST_F(CoinDoorTest, RemappedTablesPressOtherFlagsAndExitPressesNothing) {
    OpenDoor(47);
    // Runs past the door's opening, so that "open" does not turn up in the lists compared below.
    Frames(5);
    Press("PROCoinNextCB");
    // The same button gives flag 5 on table 5.
    EXPECT_EQ(Frames(5), Times(5, "flags 6"));
    Press("PROCoinExitCB");
    EXPECT_TRUE(Frames(5).empty());
    auto* door = dynamic_cast<GUICoinDoorScreen*>(CMenuManager::Instance()->mCurrentUI);
    EXPECT_EQ(door->mExitPulse, 0) << "the exit press still counts its frames down";
}

TEST_F(CoinDoorTest, ClosingAFourButtonDoorEscapesSevenTimesThenGoesBack) {
    OpenDoor(5);
    Frames(5);
    Press("PROCoinNextCB");
    Press("PROCloseDoorCB");
    std::vector<std::string> calls = Frames(5);
    EXPECT_EQ(calls.back(), "hook 1");
    auto* door = dynamic_cast<GUICoinDoorScreen*>(CMenuManager::Instance()->mCurrentUI);
    EXPECT_EQ(door->mSequenceState, 3);
    EXPECT_EQ(door->mNextPulse, 5) << "presses wait while a sequence runs";

    gFrameTimeMs = 50;
    // Frames() does not reset this count, so it is cleared by hand before the closing sequence is
    // measured.
    gBoard.escapePresses = 0;
    calls = Frames(60);
    EXPECT_EQ(gBoard.escapePresses, 7);
    // Guards the index below: size() is unsigned, so size() - 2 would wrap around on a shorter
    // list.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "close");
    EXPECT_EQ(calls.back(), "hook 0");
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_OPERATOR_MENU);
}

TEST_F(CoinDoorTest, OperatorModeIsSwitchedOnOnlyAfterTheWarning) {
    Start();
    ToMainMenu();
    gCurrentTable = new CPBTable(5);
    gCurrentTableId = 5;
    // OpenDoor is not used here because it leaves operator mode on, and this test has to start
    // with it off.
    Go(MENU_TYPE_OPERATOR_MENU);
    Press("ProOpMenuToggleCB");
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_GENERIC_OVERLAY);
    EXPECT_EQ(gOperatorMode, 0);
    EXPECT_NE(std::string(gGenericOverlay.mainText).find("Leaderboards"), std::string::npos);
    Press("GenericOverlayContinueCB");
    EXPECT_EQ(gOperatorMode, 1);
    Step();
    EXPECT_EQ(CMenuManager::Instance()->mCurrentState, MENU_TYPE_OPERATOR_MENU);
    auto* door = static_cast<GUIButtonGeneric*>(GUIManager::Instance()->FindControl(kGUIButton, "CoinDoorButton"));
    ASSERT_NE(door, nullptr);
    EXPECT_FLOAT_EQ(door->mAlpha, 1.0f);
    // Off again at once.
    Press("ProOpMenuToggleCB");
    // No Step() is needed: switching off skips the warning and takes effect within the callback,
    // and the button dims with it.
    EXPECT_EQ(gOperatorMode, 0);
    EXPECT_FLOAT_EQ(door->mAlpha, 0.5f);
}

} // namespace coin_door_test
