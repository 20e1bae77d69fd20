// Jesmondale: the coin collection (its list, tokens, goal 8, the progress block and the front
// end), the assault game, the vault sequence and the feature camera, the parking spheres, the
// match and the game end, the sound filter with its replies, and the heads-up lamp board and
// counter panel.

#include "support/tables/RomTableRig.h"

#include "boards/WpcSound.h"
#include "menus/MenuTableAccess.h"
#include "menus/screens/TableMenuState.h"
#include "objects/CPBBall.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "tables/wpc/Jesmondale.h"
#include "tables/common/TableForms.h"

#include <algorithm>

namespace jesmondale_test {

constexpr RSID kPackage = 0x118A;
// The centre of a parking sphere. The tests place balls at offsets from it, and a ball within 222
// units counts as parked.
constexpr CVector3 kSphere = {731.29f, 1384.76f, -58.0f};

// Runs the table's class in the ROM rig. gJesmondale and gTiltMeterDisplay are globals that
// outlive a test, and a tilt display left at 1 would block the goals of the next one, so TearDown
// puts both back.
class JesmondaleTest : public rom_table_rig::RomRigTest<CPBTableJesmondale> {
protected:
    // The module's state as at program start, whatever an earlier test (a smoke run) left.
    void SetUp() override {
        RomRigTest::SetUp();
        gJesmondale.Reset();
    }
    void TearDown() override {
        gJesmondale.Reset();
        gTiltMeterDisplay = 0;
        RomRigTest::TearDown();
    }
    void Show(int frame, const std::string& text) { ShowAt(frame, 0x35C, text); }
    // The text is set for the current frame and one update is run, so the class has already
    // reacted to it when Step returns.
    void Step(const char* text) {
        Show(timeline.Frame(), text);
        Frames(1);
    }
    // Gives null when the table's ball is not a CPBBall, so callers have to check the result
    // before using it.
    CPBBall* RealBall(int i) { return dynamic_cast<CPBBall*>(mTable->mBalls[i]); }
    static bool TokenSwitch() { return (EMUIO.SystemSwitches[1] >> 7) & 1; }
};

TEST_F(JesmondaleTest, TheCollectionComesFromTheProgressBlockAndGoesBackAtTheGameEnd) {
    // The block is written before Play, because the class takes its collection from there. 0x5
    // stands for kinds 0 and 2, one bit for each kind.
    CPBSaveData::SetCoinCollection(0x5, 1234);
    Play();
    EXPECT_EQ(T()->mCoinKinds, 0x5u);
    EXPECT_EQ(T()->mTokens, 999) << "a count above 999 is read as 999";
    EXPECT_EQ(Table_CollectedCoins(mTable), 0x5u);
    EXPECT_EQ(Table_CoinTokens(mTable), 999) << "the table menu's special games";
    // Kinds 1 to 25 without kind 0. The value differs from the saved one, so the checks below can
    // tell the loaded table's collection from the progress block, which changes when the game
    // ends.
    T()->mCoinKinds = 0x3FFFFFE;
    T()->mTokens = 7;
    EXPECT_EQ(Table_CollectedCoins(mTable), 0x3FFFFFEu) << "the front end reads the loaded table's collection";
    T()->EndGame(0);
    EXPECT_EQ(CPBSaveData::CoinKinds(), 0x3FFFFFEu);
    EXPECT_EQ(CPBSaveData::CoinTokens(), 7);
    T()->mTokens = 8;
    T()->GameOver(1);
    EXPECT_EQ(CPBSaveData::CoinTokens(), 8);
}

TEST_F(JesmondaleTest, CoinsFollowTheShuffledListAndTheLastKindCompletesGoal8) {
    Play();
    // A reference, not a copy: after the reshuffle further down, list[249] and list[0] already
    // read the new order.
    const auto& list = T()->mCoinList;
    EXPECT_EQ(std::count(list.begin(), list.end(), 0), 1) << "kind 0 occurs once";
    // The list has 250 entries. One is kind 0, which leaves 249 for 25 kinds, nearly ten each: 24
    // kinds with ten and one with nine make 249, hence the lower limit of nine.
    for (int kind = 1; kind <= 25; ++kind) EXPECT_GE(std::count(list.begin(), list.end(), kind), 9) << kind;
    EXPECT_EQ(T()->mCoinListPos, 0);
    T()->mCoinKinds = 0;
    T()->mTokens = 0;
    const int first = list[0];
    CPBTableJesmondale::OnCoinCollected();
    EXPECT_EQ(T()->mTokens, 1);
    EXPECT_EQ(T()->mCoinKinds, 1u << first);
    EXPECT_EQ(T()->mCoinListPos, 1);
    // The 250th coin reshuffles and takes entry 249 of the new list; the next one entry 0.
    T()->mCoinListPos = 249;
    T()->mCoinKinds = 0;
    CPBTableJesmondale::OnCoinCollected();
    EXPECT_EQ(T()->mCoinListPos, 0);
    EXPECT_EQ(T()->mCoinKinds, 1u << list[249]);
    T()->mCoinKinds = 0;
    CPBTableJesmondale::OnCoinCollected();
    EXPECT_EQ(T()->mCoinKinds, 1u << list[0]);
    EXPECT_EQ(T()->mCoinListPos, 1);
    // The coin that brings the 26th kind completes goal 8; while goals are blocked a coin counts
    // for nothing.
    T()->mCoinKinds = 0x3FFFFFF & ~(1u << list[1]);
    // The position is 1 and list[1] is the one kind still missing, so the next coin that counts
    // must complete the set. The blocked coin leaves the tokens at 3, from the three coins before
    // it, and does not use up the list entry.
    gTiltMeterDisplay = 1;
    CPBTableJesmondale::OnCoinCollected();
    EXPECT_EQ(T()->mTokens, 3);
    EXPECT_EQ(T()->mCoinListPos, 1);
    gTiltMeterDisplay = 0;
    CPBTableJesmondale::OnCoinCollected();
    EXPECT_EQ(T()->mCoinKinds, 0x3FFFFFFu);
    EXPECT_TRUE(HasGoal(8));
}

TEST_F(JesmondaleTest, TheAssaultGameSpendsATokenAndPlaysOnePlayer) {
    CPBSaveData::SetCoinCollection(0, 2);
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    UseTimeline();
    EXPECT_EQ(gJesmondale.assaultGame, 0) << "the class clears it";
    // This has to come after LoadClass, which clears the flag, and before StartGame, which reads
    // it to choose the kind of game.
    TableMenu_SetSpecialMode(42, 1);
    EXPECT_EQ(gJesmondale.assaultGame, 1) << "the table menu's start action";
    StartGame(4);
    EXPECT_EQ(gNumPlayers, 1);
    EXPECT_EQ(T()->mAddPlayersRequest, 0);
    EXPECT_EQ(T()->mTokens, 1);
    EXPECT_EQ(gCabinetPresses.delayFrames, 120);
    EXPECT_EQ(gCabinetPresses.perPressDelay[0], 90);
    EXPECT_EQ(gStartButtonHold, 150);
    EXPECT_TRUE(TokenSwitch());
    Frames(9);
    EXPECT_TRUE(TokenSwitch());
    Frames(1);
    EXPECT_FALSE(TokenSwitch()) << "held for ten updates";
    T()->mTokens = 0;
    // With the flag still set but no token to spend, the start falls back to an ordinary game:
    // three players are kept, two of them still to be added after the first, and the shorter press
    // delay applies.
    StartGame(3);
    EXPECT_EQ(gJesmondale.assaultGame, 0) << "no tokens left: an ordinary game";
    EXPECT_EQ(gNumPlayers, 3);
    EXPECT_EQ(T()->mAddPlayersActive, 2);
    EXPECT_EQ(gCabinetPresses.delayFrames, 60);
    EXPECT_FALSE(TokenSwitch());
}

TEST_F(JesmondaleTest, TheAssaultGoalReadsTheFinalScoreAfterItsPicture) {
    CPBSaveData::SetCoinCollection(0, 5);
    ASSERT_EQ(LoadClass(), 1) << mTrace.Text();
    UseTimeline();
    struct Case {
        bool picture;
        const char* score;
        bool recorded;
    };
    // The goal needs picture A first and then a score of at least $500,000. The two scores on
    // either side of the limit are one dollar apart, and the third case shows that a high score
    // without the picture is not enough.
    const Case cases[] = {{true, "$500,000", true}, {true, "$499,999", false}, {false, "$900,000", false},
                          {true, "$1,250,000", true}};
    for (const Case& c : cases) {
        gJesmondale.assaultGame = 1;
        StartGame();
        ForgetGoals();
        // The display is cleared of both picture and text, so that nothing from the previous case
        // can count towards this one.
        DarkDisplay(timeline.Frame());
        Show(timeline.Frame(), "");
        if (c.picture) {
            ShowPicture(timeline.Frame(), CPBTableJesmondale::Picture('A'));
            Frames(1);
            DarkDisplay(timeline.Frame());
        }
        Step(c.score);
        EXPECT_EQ(HasGoal(9), c.recorded) << c.score << (c.picture ? "" : " without the picture");
        EXPECT_EQ(T()->mGoalProgress[9], 0);
    }
    Step("FREE GIFT");
    EXPECT_FALSE(HasGoal(0)) << "the assault game watches goal 9 only";
    timeline.Sound(timeline.Frame(), 506);
    Frames(1);
    EXPECT_TRUE(HasGoal(1)) << "the sound goal counts in either game";
}

TEST_F(JesmondaleTest, TheVaultSequenceAndTheWheelTakeTheFeatureCamera) {
    struct Case {
        std::vector<const char*> texts;
        bool recorded;
    };
    // The three texts must come in this order. Repeats are allowed, but a different text at either
    // gap breaks the sequence, and the last text alone is worth nothing. "STOP WHEEL" records the
    // same goal by itself.
    const Case cases[] = {
        {{"ENTER VAULT", "TO WIN", "A MAGIC TOKEN"}, true},
        {{"ENTER VAULT", "ENTER VAULT", "TO WIN", "TO WIN", "A MAGIC TOKEN"}, true},
        {{"ENTER VAULT", "SCORE", "TO WIN", "A MAGIC TOKEN"}, false},
        {{"ENTER VAULT", "TO WIN", "SCORE", "A MAGIC TOKEN"}, false},
        {{"A MAGIC TOKEN"}, false},
        {{"STOP WHEEL"}, true},
    };
    Play();
    for (const Case& c : cases) {
        ForgetGoals();
        Step("");
        for (const char* text : c.texts) Step(text);
        EXPECT_EQ(HasGoal(4), c.recorded) << c.texts.front() << " .. " << c.texts.back();
        EXPECT_EQ(T()->mFeatureCamera, c.recorded ? 1 : 0);
    }
    // What ends the feature camera: solenoids 2, 4 and 5, sound 284, "TNT MULTIBALL".
    const int mode = CPBPlayerInfo::Instance()->GetCameraMode(0);
    // Here 284 is sent as a sound command, -1 stands for the text, and the other values are
    // solenoid numbers. The camera mode is set to 12 each time so that the return to the player's
    // own mode can be seen.
    for (int ender : {2, 4, 5, 284, -1}) {
        T()->mFeatureCamera = 1;
        T()->mCameraMode = 12;
        if (ender == 284)
            T()->OnSoundCommand(284);
        else if (ender > 0)
            T()->OnSolenoid(ender, 1);
        else
            Step("TNT MULTIBALL");
        EXPECT_EQ(T()->mFeatureCamera, 0) << ender;
        EXPECT_EQ(T()->mCameraMode, mode) << ender;
    }
    EXPECT_TRUE(HasGoal(3));
    T()->mFeatureCamera = 1;
    T()->OnSolenoid(3, 1);
    T()->OnSolenoid(2, 0);
    EXPECT_EQ(T()->mFeatureCamera, 1) << "other solenoids and releases leave it";
}

TEST_F(JesmondaleTest, TextsPicturesLampsAndSoundsRecordTheirGoals) {
    Play();
    struct Case {
        const char* text;
        int goal;
    };
    for (const Case& c : {Case{"FREE GIFT", 0}, Case{"STASH COLLECTED", 6}, Case{"VAULT JACKPOT", 6}}) {
        ForgetGoals();
        Step(c.text);
        EXPECT_TRUE(HasGoal(c.goal)) << c.text;
    }
    Step("");
    ShowPicture(timeline.Frame(), CPBTableJesmondale::Picture('B'));
    Frames(1);
    EXPECT_TRUE(HasGoal(2));
    // The goal takes commands 505 to 508; 504 and 509 are the neighbours just outside that range.
    for (int command : {504, 505, 508, 509}) {
        ForgetGoals();
        timeline.Sound(timeline.Frame(), command);
        Frames(1);
        EXPECT_EQ(HasGoal(1), command >= 505 && command <= 508) << command;
    }
    // Lamps 26 and 7 (counted from 1) lit for more than 120 updates.
    for (const auto& [lamp, goal] : {std::pair{25, 7}, std::pair{6, 5}}) {
        ForgetGoals();
        timeline.Lamp(timeline.Frame(), lamp, true);
        // Exactly 120 updates are not yet enough; the 121st records the goal. The lamp index
        // counts from 0, so index 25 is lamp 26.
        Frames(120);
        EXPECT_FALSE(HasGoal(goal)) << lamp;
        Frames(1);
        EXPECT_TRUE(HasGoal(goal)) << lamp;
        timeline.Lamp(timeline.Frame(), lamp, false);
        Frames(1);
    }
}

TEST_F(JesmondaleTest, TheGameEndsWithFreePlayAfterTheMatch) {
    Play();
    Step("FREE PLAY");
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "without the match text";
    Step("GAME OVER");
    EXPECT_EQ(EmuHW.MachineGameOver, 0) << "the machine's game-over text does not end it here";
    // The flag is set by hand so that its clearing by "AWARD" can be seen. "ENTER INITIALS" then
    // sets it again, and the match text clears it once more and remembers that the match was
    // shown.
    EmuHW.MachineEnterInitials = 1;
    Step("AWARD");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    Step("ENTER INITIALS");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    T()->mTokens = 4;
    Step("MATCH LAST 2 DIGITS");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(gJesmondale.matchShown, 1);
    Step("FREE PLAY");
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(gJesmondale.matchShown, 0);
    EXPECT_EQ(gGameStarted, 0) << "GameOver(1) on that update";
    EXPECT_EQ(CPBSaveData::CoinTokens(), 4);
}

TEST_F(JesmondaleTest, UnplayedCommandsAnswerThroughTheirScriptsAndDuplicatesStartTheirRoots) {
    // A row of the test's own whose last value, 14, names the command that its chain ends with;
    // the script started for command 900 is looked up by that value.
    sounds.SetRow(900, table_rig::RigSample(900), 0, 1, 0, 0, 14);
    Play();
    ASSERT_NE(T()->mSoundScript.Get(), nullptr);
    struct Case {
        int command;
        int answer;
        int reply; // -1: none at once
    };
    // An answer of 0 keeps the command from playing while one reply goes out at once. Reply 0 is a
    // real reply, as command 1000 shows, so -1 has to mark "none". Command 977 passes through
    // unchanged.
    for (const Case& c : {Case{978, 0, 30}, Case{999, 0, 16}, Case{1000, 0, 0}, Case{977, 977, -1}}) {
        DcsSim.ReplyCount = 0;
        EXPECT_EQ(T()->FilterSoundCommand(c.command), c.answer) << c.command;
        EXPECT_EQ(DcsSim.ReplyCount, c.reply < 0 ? 0u : 1u) << c.command;
        if (c.reply >= 0) {
            EXPECT_EQ(DcsSim.Replies[0], c.reply) << c.command;
        }
    }
    EXPECT_EQ(T()->FilterSoundCommand(900), 900);
    EXPECT_EQ(T()->mSoundScript.Get()->mSlots[1].Key, 14) << "the script of the chain's last command";
    T()->ResetGoalState();
    EXPECT_EQ(T()->mSoundScript.Get()->mSlots[1].Key, 0) << "a new game stops the scripts";
    // The rows that play other commands' samples.
    EXPECT_EQ(RomTable_SoundRow(392)->Sample, table_rig::RigSample(284));
    EXPECT_EQ(RomTable_SoundRow(824)->Sample, table_rig::RigSample(112));
}

TEST_F(JesmondaleTest, ParkedBallsHangOutOfTheGameAndTheCamera) {
    ASSERT_EQ(LoadWithRealBalls(3, ""), 1) << mTrace.Text();
    UseTimeline();
    StartGame();
    CPBBall* a = RealBall(0);
    CPBBall* b = RealBall(1);
    ASSERT_TRUE(a && b);
    a->Activate();
    // 200 units from the centre is inside the radius of 222, so this ball is parked without being
    // exactly at the centre.
    a->SetPosition(kSphere.x, kSphere.y + 200.0f, kSphere.z);
    a->SetVelocity(CVector3{1, 1, 0});
    T()->mFeatureCamera = 1;
    Frames(1);
    EXPECT_EQ(a->mNudgeImmune, 1);
    EXPECT_EQ(a->mControlLock, 1);
    EXPECT_GT(a->mBallSoundCooldownMs, 400) << "a resting parked ball is quiet";
    EXPECT_EQ(T()->mFeatureCamera, 1) << "every ball in play is parked";
    EXPECT_EQ(T()->GetTrackedBall(), -1) << "one held, nothing remembered yet";
    EXPECT_EQ(T()->CanResetCamera(), TableForm_MultiballCameraOn() ? 0 : 1) << "a parked ball is not free";
    b->Activate();
    b->SetPosition(0, 0, 0);
    Frames(1);
    EXPECT_EQ(b->mNudgeImmune, 0);
    EXPECT_EQ(T()->mFeatureCamera, 0) << "a free ball gives the camera back";
    EXPECT_EQ(T()->CanResetCamera(), 0);
    EXPECT_EQ(T()->GetTrackedBall(), 1);
    a->SetPosition(kSphere.x + 230.0f, kSphere.y, kSphere.z);
    Frames(1);

    EXPECT_EQ(a->mNudgeImmune, 0) << "outside the radius of 222";
    EXPECT_EQ(T()->GetTrackedBall(), -1) << "two free balls";
    b->SetPosition(kSphere.x, kSphere.y + 109.08f, kSphere.z);
    // No update runs between the move and this check: GetTrackedBall judges the balls by where
    // they are now. Ball 1 is parked at a distance of 109.08, which leaves ball 0 as the one free
    // ball.
    EXPECT_EQ(T()->GetTrackedBall(), 0);
    a->SetPosition(kSphere.x, kSphere.y, kSphere.z);
    EXPECT_EQ(T()->GetTrackedBall(), 0) << "none free, two held: the remembered ball";
    // A forced index goes before the search: ball 2 was never activated in this test and is
    // returned all the same.
    T()->mForcedTrackedBall = 2;
    EXPECT_EQ(T()->GetTrackedBall(), 2);
}

TEST_F(JesmondaleTest, TheLampBoardAndTheCounterPanel) {
    std::memset(EMUIO.Lamps, 0, sizeof EMUIO.Lamps);
    // Lamps are counted from 1, eight to a byte: byte 9, bit 2 is 9 * 8 + 2 + 1 = 75, and byte 12,
    // bit 7 is 12 * 8 + 7 + 1 = 104. Two lit lamps and the board itself give the three quads.
    EMUIO.Lamps[9] = 0x04;  // lamp 75: entry 0
    EMUIO.Lamps[12] = 0x80; // lamp 104: the centre
    using Q = CPBTableJesmondale::HudQuad;
    std::vector<Q> board = CPBTableJesmondale::BoardQuads(1920, 1080, 1920, 0, 500, 520, 20, 30);
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0].bitmap, RomRsid(kPackage, 0x45));
    EXPECT_FLOAT_EQ(board[0].x, 1670.0f);
    EXPECT_FLOAT_EQ(board[0].y, 0.0f);
    EXPECT_EQ(board[1].bitmap, RomRsid(kPackage, 0x47));
    EXPECT_FLOAT_EQ(board[1].x, 1670.0f + 111.0f);
    EXPECT_FLOAT_EQ(board[1].y, 30.0f);
    EXPECT_EQ(board[2].bitmap, RomRsid(kPackage, 0x4A));
    EXPECT_FLOAT_EQ(board[2].w, 24.0f) << "2.4 times the marker";
    EXPECT_FLOAT_EQ(board[2].h, 36.0f);
    std::vector<Q> portrait = CPBTableJesmondale::BoardQuads(1080, 1920, 1080, 0, 500, 520, 20, 30);
    EXPECT_FLOAT_EQ(portrait[0].y, 87.5f) << "lower in portrait";

    auto glyphs = [](const std::vector<Q>& quads) {
        std::string text;
        // Quad 0 is the panel's background, so the text starts at quad 1. The digits are bitmaps
        // 0x3A to 0x43 in order, and 0x44, right after them, is the slash.
        for (size_t i = 1; i < quads.size(); ++i)
            text += quads[i].bitmap == RomRsid(kPackage, 0x44) ? '/' : char('0' + (quads[i].bitmap - RomRsid(kPackage, 0x3A)));
        return text;
    };
    struct Case {
        int tokens;
        uint32_t kinds;
        const char* shown;
    };
    // The token count and the number of kinds stand side by side in the text with nothing between
    // them: 42 tokens and the ten bits of 0x3FF read "4210", then "/26". Tokens above 999 are
    // shown as 999.
    const Case cases[] = {{0, 0, "00/26"}, {7, 0x3FFFFFF, "726/26"}, {42, 0x3FF, "4210/26"}, {999, 1, "9991/26"},
                          {1000, 1, "9991/26"}, {123456, 0x7, "9993/26"}};
    for (const Case& c : cases)
        EXPECT_EQ(glyphs(CPBTableJesmondale::PanelQuads(c.tokens, c.kinds, 0, 0, 1, 400, 40)), c.shown) << c.tokens;
    std::vector<Q> panel = CPBTableJesmondale::PanelQuads(5, 0, 100, 50, 0.5f, 400, 40);
    EXPECT_FLOAT_EQ(panel[1].x, 175.0f);
    EXPECT_FLOAT_EQ(panel[1].y, 55.0f);
    // Quads 1 to 3 are the 5, the 0 and the slash. The slash stays 12 units after the digit even
    // at the scale of 0.5.
    EXPECT_FLOAT_EQ(panel[2].x, 270.0f);
    EXPECT_FLOAT_EQ(panel[3].x, 282.0f) << "12 units on, not scaled";
}

} // namespace jesmondale_test
