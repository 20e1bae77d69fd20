// Belvardine, the demo WPC machine, loaded from the packed demo data with the class the factory
// gives table 61 and played on the emulated board: the ROM program that the build assembled
// serves the balls from the trough, scores the switches with lamps and sounds, moves the flippers
// through the flipper board's coils, kicks the ball out of the kick-out hole, counts the bonus,
// asks for initials, and keeps its high-score table in the NVRAM with its checksums. Its display
// is read back as text in the program's own fonts.

#include "DemoTableFixture.h"

#include "boards/Wpc.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Random.h"
#include "menus/TableClassFactory.h"
#include "menus/screens/TableMenuFamily.h"
#include "platform/AudioVoices.h"
#include "platform/CInputInterface.h"
#include "platform/ControllerState.h"
#include "platform/ProgramEntry.h"
#include "platform/SaveFiles.h"
#include "support/DotText.h"
#include "table/CabinetButtons.h"
#include "table/CPBSaveData.h"
#include "table/TableLayers.h"
#include "table/TableLinks.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace demo_machine_test {

constexpr int kTableId = 61;
constexpr int32_t kPackage = 4275;
// Where the program keeps its game (the table's ROM adapter reads the same places).
constexpr uint16_t kStatus = 0x0383, kBall = 0x040D, kHighScores = 0x1C4D, kHighScoreSum = 0x1C6D;

class DemoMachineTest : public demo_table_fixture::DemoTableFrame<CPBTable> {
protected:
    void SetUp() override {
        DemoTableFrame::SetUp();
        if (HasFatalFailure()) return;
        Open("Belvardine");
        RegisterTableClasses();
        gNumPlayers = 1;
        gGameMode = 1;
        gGamePaused = 0;
        // No start press of an earlier test is still being made.
        gStartPressCountdown = 0;
        Cabinet_Reset();
        // The game's random draws start where they start in a process of their own, not where the
        // tests before left the generator.
        mSavedRandom = RandomGetState();
        RandomSeed(1);
        // The save holds the table's default high scores, as the front end's first start gives it.
        CPBSaveData::Reset();
        ASSERT_TRUE(HighScores_ReadTableEntries(kTableId, &CPBSaveData::Image()->highScores[kTableId]));
        ASSERT_EQ(CPBSaveData::Image()->highScores[kTableId].entries[4].score, 10000u);
    }
    void TearDown() override {
        RandomSeed(mSavedRandom);
        // The game leaves the menus' stand-in on the initials screen and the start button held.
        TableMenuStub_Reset();
        gStartPressCountdown = 0;
        Emu_StopAllSounds();
        for (int key : {kVkReturn, kVkSpace}) gKeyDown[key] = 0;
        gControllers[kSlotKeyboard].mButtons = 0;
        CInputInterface::GetInstance()->mActiveController = -1;
        PBObjects_SetHooks(mSavedHooks);
        DemoTableFrame::TearDown();
    }

    uint32_t mSavedRandom = 0;

    void LoadMachine() {
        CPBTable* table = TableFactory_Create(kTableId);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(Load(table, "Belvardine", kPackage), 1) << mTrace.Text();
        ASSERT_TRUE(mTable->mEmulationRunning) << mTrace.Text();
    }

    // Table frames (with the balls' physics when mPhysics is set); the solenoids that were on in
    // any of them, and the display's pages while mFonts are loaded.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            mTable->Update();
            if (mPhysics) {
                StepAllBalls();
                CBoundingVolumeManager::GetInstance()->Update();
            }
            for (int s = 1; s <= 32; ++s)
                if (Emu_GetSolenoid(s)) mFired.insert(s);
            if (mFonts.Ok()) LookAtTheDisplay();
        }
    }
    // The display as it stands: a dot is lit when all three of its shade planes are; empty while
    // a dot is lit in some of them only (the page is changing).
    static std::vector<int> Dots() {
        std::vector<int> dots(dot_text::kWidth * dot_text::kHeight);
        for (size_t i = 0; i < dots.size(); ++i) {
            const uint8_t* group = &EMUIO.DmdShades[3 * (i / 8)];
            const int planes =
                ((group[0] >> (i % 8)) & 1) + ((group[1] >> (i % 8)) & 1) + ((group[2] >> (i % 8)) & 1);
            if (planes != 0 && planes != 3) return {};
            dots[i] = planes == 3;
        }
        return dots;
    }
    // Reads each new page of the display; a page that is hard to read fails the test once.
    void LookAtTheDisplay() {
        const std::vector<int> dots = Dots();
        if (dots.empty() || dots == mLastDots) return;
        mLastDots = dots;
        const dot_text::Page page = dot_text::Read(dots, mFonts);
        std::string text;
        for (const dot_text::Line& l : page.lines)
            text += (text.empty() ? "" : " / ") + dot_text::Words(l.text);
        if (mPages.count(text)) return;
        mPages[text] = dot_text::Faults(page);
        if (mPages[text].empty()) return;
        std::string picture;
        for (int y = 0; y < dot_text::kHeight; ++y) {
            for (int x = 0; x < dot_text::kWidth; ++x)
                picture += dots[size_t(y * dot_text::kWidth + x)] ? '#' : '.';
            picture += '\n';
        }
        ADD_FAILURE() << "the page \"" << text << "\": " << mPages[text] << "\n" << picture;
    }
    bool Seen(const std::string& page) const { return mPages.count(page) != 0; }
    std::string PagesSeen() const {
        std::string out;
        for (const auto& p : mPages) out += "  " + p.first + "\n";
        return out;
    }
    // The ball that the trough served, or null.
    CPBBallBase* BallInPlay() const {
        for (int i = 0; i < mTable->mBallCount; ++i)
            if (mTable->mBalls[i] && mTable->mBalls[i]->mState == kPBBallInPlay) return mTable->mBalls[i];
        return nullptr;
    }
    void Close(int sw, int frames = 4) {
        mTable->SetSwitch(sw, 1);
        Frames(frames);
        mTable->SetSwitch(sw, 0);
        Frames(2);
    }
    void Drain() {
        for (int i = 0; i < mTable->mBallCount; ++i) {
            CPBBallBase* ball = mTable->mBalls[i];
            if (!ball || ball->mState != kPBBallInPlay) continue;
            ball->Deactivate();
            mTable->OnBallDrained(ball);
            return;
        }
        ADD_FAILURE() << "no ball in play to drain";
    }
    // A press of the machine's flipper button (1 left, 3 right), as the initials screen makes it;
    // the start button as the initials screen holds it.
    void Button(int button) {
        EmuHW.SetButtonSwitch(button, 1);
        Frames(2);
        EmuHW.SetButtonSwitch(button, 0);
        Frames(4);
    }
    void Start() {
        gStartPressCountdown = gStartPressLength;
        Frames(40);
    }
    // The initials "CAB" as a player enters them on the machine: right twice (C), start, start (A),
    // right (B), start.
    void EnterCab() {
        gTableMenuStub.state = kMenuEnterInitials;
        Button(3);
        Button(3);
        Start();
        Start();
        Button(3);
        Start();
    }
    // A game of one player to its initials: a target and the kick-out hole (15,000), three balls
    // drained (3,000 of bonus): 18,000, above high score 4.
    void PlayToTheInitials() {
        ASSERT_EQ(mTable->StartNewGame(1), 1);
        gTableMenuStub.state = kMenuInGame;
        Frames(10);
        Close(41);
        mTable->SetSwitch(44, 1);
        Frames(90);
        mTable->SetSwitch(44, 0);
        Frames(2);
        for (int ball = 1; ball <= 3; ++ball) {
            Drain();
            Frames(150);
        }
        ASSERT_EQ(Status(), "ENTER INITIALS");
        ASSERT_EQ(EmuHW.MachineEnterInitials, 1);
        gTableMenuStub.state = kMenuEnterInitials;
    }
    static std::string Status() { return reinterpret_cast<const char*>(&WpcAddressSpace[kStatus]); }
    static uint64_t Score() { return EMUIO.PlayerScores[0].Value(); }
    static bool Lamp(int n) { // WPC lamp 10 x column + row
        const int bit = 8 * (n / 10 - 1) + n % 10 - 1;
        return (EMUIO.Lamps[bit / 8] >> (bit % 8)) & 1;
    }
    static bool SoundPlayed(int command) {
        for (int i = 0; i < Emu_SoundHistory.Count; ++i)
            if (Emu_SoundHistory.Commands[i] == command) return true;
        return false;
    }
    static bool HighScoreSumHolds() {
        unsigned sum = 0;
        for (int i = 0; i < 32; ++i) sum += WpcAddressSpace[kHighScores + i];
        return ((~sum) & 0xFFFF) ==
               unsigned(WpcAddressSpace[kHighScoreSum] << 8 | WpcAddressSpace[kHighScoreSum + 1]);
    }

    std::set<int> mFired;
    PBObjectHooks mSavedHooks = PBObjects_Hooks();
    bool mPhysics = false;
    dot_text::Fonts mFonts;
    std::vector<int> mLastDots;
    std::map<std::string, std::string> mPages; // each page read, with what makes it hard to read
};

TEST_F(DemoMachineTest, TheProgramPlaysAGameOnTheMachine) {
    LoadMachine();
    Frames(30);
    EXPECT_EQ(Status(), "GAME OVER");
    EXPECT_TRUE(Lamp(45)) << "the game over lamp";

    // The front end starts a game: the program serves a ball, which the table launches.
    ASSERT_EQ(mTable->StartNewGame(1), 1);
    Frames(10);
    EXPECT_EQ(Status(), "BALL IN PLAY");
    EXPECT_EQ(WpcAddressSpace[kBall], 1);
    EXPECT_TRUE(mFired.count(1)) << "the trough eject";
    EXPECT_EQ(mTable->CountBallsInPlay(), 1);
    EXPECT_EQ(mTable->mTrough.BallCount, 2);
    EXPECT_TRUE(Lamp(41)) << "player 1 up";

    // The player's left flipper button goes to the machine, whose program fires the left
    // flipper's coils, which raise the table's left flipper.
    gTableMenuStub.state = kMenuInGame;
    mFired.clear();
    mTable->mLeftFlipPulse = 8;
    Frames(8);
    EXPECT_TRUE(mFired.count(31) && mFired.count(32)) << "the left flipper's coils";
    EXPECT_FALSE(mFired.count(29) || mFired.count(30)) << "the right flipper's coils";
    ASSERT_NE(mTable->mFlippers[0], nullptr);
    EXPECT_GT(mTable->mFlippers[0]->mRaiseFraction, 0.0f) << "the left flipper follows its coils";
    EXPECT_EQ(mTable->mFlippers[1]->mRaiseFraction, 0.0f);
    Frames(20);

    // A stand-up target: 5,000, its lamp, its sound (a command with a sample of the table's own).
    Close(41);
    EXPECT_EQ(Score(), 5000u);
    EXPECT_TRUE(Lamp(11));
    EXPECT_TRUE(SoundPlayed(2));
    // The kick-out hole scores and kicks the ball out a second later.
    mFired.clear();
    mTable->SetSwitch(44, 1);
    Frames(40);
    EXPECT_EQ(Score(), 15000u);
    EXPECT_FALSE(mFired.count(3)) << "the ball is held a moment";
    Frames(40);
    EXPECT_TRUE(mFired.count(3)) << "the kick-out's solenoid";
    mTable->SetSwitch(44, 0);
    Frames(2);

    // The ball drains: a bonus of three counts at 1,000, then the second ball.
    Drain();
    Frames(150);
    EXPECT_EQ(Score(), 18000u);
    EXPECT_EQ(WpcAddressSpace[kBall], 2);
    EXPECT_EQ(mTable->CountBallsInPlay(), 1);
    for (int ball = 2; ball <= 3; ++ball) {
        Drain();
        Frames(150);
    }

    // Above high score 4 (10,000): the program asks for initials, entered with the flipper
    // buttons and start.
    ASSERT_EQ(Status(), "ENTER INITIALS");
    EXPECT_EQ(EmuHW.MachineEnterInitials, 1);
    EnterCab();
    Frames(5);
    EXPECT_EQ(Status(), "GAME OVER");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WpcAddressSpace[kHighScores + 24]), 3), "CAB");
    EXPECT_EQ(WpcAddressSpace[kHighScores + 24 + 5], 0x01) << "18,000 in BCD";
    EXPECT_EQ(WpcAddressSpace[kHighScores + 24 + 6], 0x80);
    EXPECT_TRUE(HighScoreSumHolds());
    // The table followed the game to its end and took the machine's table into the save.
    EXPECT_EQ(mTable->mGameState, kPBGameNone);
    const PBHighScoreRecord& saved = CPBSaveData::Image()->highScores[kTableId];
    EXPECT_TRUE(
        std::any_of(std::begin(saved.entries), std::end(saved.entries), [](const PBHighScoreEntry& e) {
            return e.score == 18000u && std::memcmp(e.initials, "CAB", 3) == 0;
        }));
}

// The program ends while the machine asks for initials ("B" on its first letter, nothing taken): as
// when nobody types, the machine runs on until its entry ends by itself and enters the score with
// the letters as they stand ("B" and two blanks) into its table; the game's end follows as at any
// game over: the save's high scores hold the machine's table (the progress owes it), and the score
// goes to the leaderboards. Before, the end left the entry as it was and the score was lost.
TEST_F(DemoMachineTest, AnEndAtTheInitialsEntersTheScoreAsTheMachineDoesWhenNobodyTypes) {
    LoadMachine();
    Frames(30);
    ASSERT_NO_FATAL_FAILURE(PlayToTheInitials());
    Button(3);
    static uint64_t submitted;
    submitted = 0;
    gTableOnlineLink.submitScore = [](int, uint64_t score) { submitted = score; };
    gSaveDirty = 0;
    EXPECT_EQ(mTable->FinishInitialsAtEnd(), 1);
    gTableOnlineLink.submitScore = nullptr;
    EXPECT_EQ(Status(), "GAME OVER");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WpcAddressSpace[kHighScores + 24]), 3), "B  ");
    EXPECT_TRUE(HighScoreSumHolds());
    EXPECT_EQ(mTable->mGameState, kPBGameNone);
    const PBHighScoreRecord& saved = CPBSaveData::Image()->highScores[kTableId];
    EXPECT_EQ(saved.entries[4].score, 18000u);
    EXPECT_EQ(std::string(saved.entries[4].initials, 3), "B  ");
    EXPECT_EQ(gSaveDirty, 1) << "the progress does not owe the table";
    EXPECT_EQ(submitted, 18000u) << "the score did not go to the leaderboards";
    // Nothing asks any more: a second end runs nothing.
    EXPECT_EQ(mTable->FinishInitialsAtEnd(), 0);
}

// The player skips the machine's own entry ("B" on its first letter): its screen's Skip and
// Backspace both press the entry's skip. Before the table's next frame the machine runs on as when
// nobody types, until its entry ends by itself and enters the score with the letters as they
// stand; the game's end follows with the machine's table, which holds the score at its rank, and
// asks for the high scores; nothing asks for initials again. Before, the skip ended the game at
// once: the list taken from the machine lacked the score, and the machine, still asking, brought
// its entry back over the high scores.
TEST_F(DemoMachineTest, ASkippedEntryEndsAsTheMachineEndsItAndTheListHoldsTheScoreInOrder) {
    LoadMachine();
    Frames(30);
    ASSERT_NO_FATAL_FAILURE(PlayToTheInitials());
    Button(3);
    gTableMenuStub.requested = -1;
    EnterName_Skip();
    TableLayer_Update(); // the table's next frame, as the program runs it
    EXPECT_EQ(Status(), "GAME OVER");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WpcAddressSpace[kHighScores + 24]), 3), "B  ");
    EXPECT_EQ(mTable->mGameState, kPBGameNone);
    EXPECT_EQ(gTableMenuStub.requested, kMenuHighScores);
    std::vector<std::pair<uint64_t, std::string>> list;
    for (const PBHighScoreEntry& e : CPBSaveData::Image()->highScores[kTableId].entries)
        list.emplace_back(e.score, std::string(e.initials, 3));
    EXPECT_EQ(list, (std::vector<std::pair<uint64_t, std::string>>{
                        {500000, "EEE"}, {250000, "AAA"}, {100000, "BBB"}, {50000, "CCC"}, {18000, "B  "}}));
    gTableMenuStub.requested = -1;
    Frames(300);
    EXPECT_EQ(EmuHW.MachineEnterInitials, 0);
    EXPECT_EQ(gTableMenuStub.requested, -1) << "the table asked for menu " << gTableMenuStub.requested;
}

// The voices the program holds (the menus' effect voice, on which Play's sound tells the table's
// box that the table menu may come) stay its own through the machine's run over a skipped entry:
// that run gave every record back, a held record no longer told the end of its sound, and the
// next Play from a table's box waited for ever with the box taking no input.
TEST_F(DemoMachineTest, ASkippedEntryLeavesTheVoicesTheProgramHoldsItsOwn) {
    LoadMachine();
    Frames(30);
    ASSERT_NO_FATAL_FAILURE(PlayToTheInitials());
    struct Sound {
        Sound() {
            Audio_UseManualMixing(8000);
            ok = Audio_Init() == 1;
        }
        ~Sound() {
            Emu_StopAllSounds(); // the machine's channels give their records back before the table goes
            Audio_Shutdown();
            Audio_UseManualMixing(0);
        }
        bool ok = false;
    } sound;
    ASSERT_TRUE(sound.ok);
    VoiceRecord* held = nullptr;
    ASSERT_EQ(Audio_AllocVoice(&held), 1);
    Button(3);
    EnterName_Skip();
    TableLayer_Update(); // the table's next frame runs the machine through its entry
    ASSERT_EQ(mTable->mGameState, kPBGameNone);
    EXPECT_EQ(held->mInUse, 1u) << "the record held was given back";
    VoiceRecord* next = nullptr;
    ASSERT_EQ(Audio_AllocVoice(&next), 1);
    EXPECT_NE(next, held) << "the record held went to another sound";
}

TEST_F(DemoMachineTest, TheNvramKeepsAHighScoreTableWhoseChecksumHoldsAndResetsOneThatFails) {
    LoadMachine();
    Frames(10);
    // A table the save wrote into the machine survives the machine's restart ...
    std::memcpy(&WpcAddressSpace[kHighScores], "ZZZ", 3);
    ASSERT_TRUE(EmuHW.ReadGameStatus && EmuHW.WriteGameStatus);
    EmuHW.ReadGameStatus();
    EmuHW.WriteGameStatus(); // with its checksums
    Emu_Reset();
    Frames(10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WpcAddressSpace[kHighScores]), 3), "ZZZ");
    // ... one whose checksum fails is replaced by the factory table.
    WpcAddressSpace[kHighScores + 4] ^= 0x11;
    Emu_Reset();
    Frames(10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WpcAddressSpace[kHighScores]), 3), "AAA");
    EXPECT_EQ(WpcAddressSpace[kHighScores + 5], 0x25) << "250,000";
    EXPECT_TRUE(HighScoreSumHolds());
}

// The display's pages read back through the program's fonts: the attract pages, the play and
// bonus pages, the entry of initials and the last game's scores. Every line is whole, inside the
// display's edge and apart from the next, and no page holds more than three lines of letters.
TEST_F(DemoMachineTest, EveryPageOfTheDisplayReadsAsWholeLinesInsideItsFrame) {
    LoadMachine();
    mFonts = dot_text::FontsFromListing(PB_BINARY_DIR "/data_stage/table_Belvardine/TBelvardine.lst",
                                        WpcAddressSpace);
    ASSERT_TRUE(mFonts.Ok()) << "the program's listing names no fonts";
    Frames(1300); // the attract pages, each once
    for (const char* page :
         {"BELVARDINE / FREE PLAY / PRESS START", "GRAND CHAMPION / 500,000 / EEE",
          "HIGH SCORES / 1 AAA 250,000 / 2 BBB 100,000", "HIGH SCORES / 3 CCC 50,000 / 4 DDD 10,000"})
        EXPECT_TRUE(Seen(page)) << page << " was not shown; the pages:\n" << PagesSeen();

    // A game: the play page, a message under the score, the bonus.
    ASSERT_NO_FATAL_FAILURE(PlayToTheInitials());
    EnterCab();
    Frames(2000); // the last game's scores, then round the attract pages again
    for (const char* page :
         {"PLAYER 1 BALL 1 / 0", "PLAYER 1 BALL 1 / 5,000", "PLAYER 1 BALL 1 / 15,000 / KICK-OUT 10,000",
          "END OF BALL / 15,000 / BONUS 3 X 1", "PLAYER 1 / ENTER INITIALS / A _ _ 18,000",
          "PLAYER 1 / ENTER INITIALS / C A _ 18,000", "GAME OVER / 1 18,000",
          "HIGH SCORES / 3 CCC 50,000 / 4 CAB 18,000"})
        EXPECT_TRUE(Seen(page)) << page << " was not shown; the pages:\n" << PagesSeen();
}

// A served ball waits on the plunger until the player plunges it: ten seconds with no input leave
// it there, and so does an Enter of a keyboard player (the menus' select key, which the keyboard's
// record holds as the pad's A, the pad's launch button); the plunger key launches it.
TEST_F(DemoMachineTest, AServedBallWaitsOnThePlungerUntilThePlayerPlungesIt) {
    LoadMachine();
    Frames(30);
    // The front end's plunger input: the table's own reading of the bindings.
    PBObjectHooks hooks = PBObjects_Hooks();
    hooks.plungerInput = [](float* amount) { return gCurrentTable->GetPlungerInput(amount); };
    hooks.launchKeyHeld = [] {
        const PBSaveImage* save = CPBSaveData::Image();
        return CPBTable::IsInputHeld(save->padBindings[kActionLaunch]) ||
                       CPBTable::IsInputHeld(save->keyBindings[kActionLaunch])
                   ? 1
                   : 0;
    };
    PBObjects_SetHooks(hooks);
    CInputInterface::GetInstance()->mActiveController = kSlotKeyboard;
    ASSERT_EQ(mTable->StartNewGame(1), 1);
    gTableMenuStub.state = kMenuInGame;
    mPhysics = true;
    auto onThePlunger = [&](const char* when) {
        CPBBallBase* ball = BallInPlay();
        ASSERT_NE(ball, nullptr) << when;
        const CVector3 p = ball->GetPosition();
        EXPECT_GT(p.x, 1020.0f) << when << ": the ball left the plunger lane";
        EXPECT_LT(p.y, -2000.0f) << when << ": the ball left the plunger";
        EXPECT_EQ(Score(), 0u) << when;
    };
    Frames(625);
    onThePlunger("10 s after the start");
    gKeyDown[kVkReturn] = 1;
    gControllers[kSlotKeyboard].mButtons = BUTTON_A;
    Frames(10);
    gKeyDown[kVkReturn] = 0;
    gControllers[kSlotKeyboard].mButtons = 0;
    Frames(120);
    onThePlunger("after an Enter");
    gKeyDown[kVkSpace] = 1;
    Frames(30);
    gKeyDown[kVkSpace] = 0;
    Frames(60);
    ASSERT_NE(BallInPlay(), nullptr);
    EXPECT_GT(BallInPlay()->GetPosition().y, -1500.0f) << "the plunger key launches the ball";
}

} // namespace demo_machine_test
