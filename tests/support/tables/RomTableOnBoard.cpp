#include "support/tables/RomTableOnBoard.h"

#include "boards/BoardCommon.h"
#include "boards/BoardFlipperCoils.h"
#include "boards/Corvexa.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundCommands.h"
#include "table/CPBSaveData.h"
#include "table/CabinetButtons.h"
#include "table/TableLinks.h"
#include "table/TableGlobals.h"
#include "tables/TableClasses.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace rom_table_on_board {

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.className ? info.param.className : "None";
    if (name.rfind("CPBTable", 0) == 0) name = name.substr(8);
    return name;
}

const Case& CaseOf(const Case* cases, size_t count, const char* className) {
    static const Case kNone;
    for (size_t i = 0; i < count; ++i)
        if (cases[i].className && std::strcmp(cases[i].className, className) == 0) return cases[i];
    return kNone;
}

CPBTable* MakeClass(const char* className) {
    for (int i = 0; className && i < TableClasses_Count(); ++i)
        if (std::strcmp(TableClasses_Entry(i)->className, className) == 0)
            return TableClasses_Entry(i)->create(0);
    return nullptr;
}

void DropClass(CPBTable* table) {
    // A class removes its hooks only while it is the current table.
    CPBTable* const current = gCurrentTable;
    gCurrentTable = table;
    delete table;
    gCurrentTable = current == table ? nullptr : current;
}

std::vector<RomClass> RegisteredRomClasses() {
    std::vector<RomClass> classes;
    for (int i = 0; i < TableClasses_Count(); ++i) {
        CPBTable* made = TableClasses_Entry(i)->create(0);
        if (!made) continue;
        if (dynamic_cast<CPBRomTable*>(made))
            classes.push_back(
                {TableClasses_Entry(i)->className, made->mTableId, EmuSetup_FamilyOf(made->mTableId)});
        DropClass(made);
    }
    return classes;
}

void ExpectCasesCover(const Case* cases, size_t count, bool (*ofKind)(EmuFamily family)) {
    std::set<std::string> named;
    for (size_t i = 0; i < count; ++i) named.insert(cases[i].className ? cases[i].className : "");
    std::set<std::string> registered;
    for (const RomClass& c : RegisteredRomClasses()) {
        if (!ofKind(c.family)) continue;
        registered.insert(c.name);
        EXPECT_TRUE(named.count(c.name))
            << c.name << " (table " << c.tableId << ", " << GameProgram_FamilyName(c.family)
            << ") is a registered ROM table class without a case here";
    }
    for (const std::string& name : named)
        EXPECT_TRUE(registered.count(name))
            << "the case " << name << " names no registered ROM table class of these boards";
    EXPECT_EQ(named.size(), count) << "a class has two cases";
}

std::string OnBoardRig::PendingNote(int tableId) {
    const EmuFamily family = EmuSetup_FamilyOf(tableId);
    const GameProgram* program = GameProgram_Of(family);
    const std::string board = std::string("the ") + GameProgram_FamilyName(family) + " board";
    return program ? "" : "pending: " + board + " has no game program of ours yet";
}

std::string OnBoardRig::NoBoardNote(int tableId) {
    return "no board is set up for table " + std::to_string(tableId) +
           ": the class cannot start a machine, and no test plays it";
}

void OnBoardTest::RunSmoke() {
    const Case& c = GetParam();
    CPBTable* made = MakeClass(c.className);
    ASSERT_NE(made, nullptr) << c.className << " is not a registered table class";
    const EmuFamily family = EmuSetup_FamilyOf(made->mTableId);
    if (family == EmuFamily::None) {
        const int id = made->mTableId;
        DropClass(made);
        GTEST_SKIP() << NoBoardNote(id);
    }
    const std::string pending = PendingNote(made->mTableId);
    rom_table_smoke::SmokeCase run;
    run.rows = c.rows ? c.rows() : "";
    if (c.resources) run.resources = c.resources();
    run.aside = c.aside;
    run.standIn = c.standIn;
    run.balls = c.balls;
    run.ejectSolenoid = c.ejectSolenoid;
    run.troughSwitch = c.troughSwitch;
    run.onBoard = pending.empty();
    PlaySmoke(run, made);
    if (HasFailure() || pending.empty()) return;
    GTEST_SKIP() << pending << "; the class played its 600 frames on the timeline";
}

int OnBoardRig::ScoringSwitch() const {
    const RomGameTable& t = gameTable;
    for (int n = 17; n <= 64; ++n) {
        const int m = Emu_SwitchToMatrix(n);
        // (A switch a resting ball holds closed scores nothing.)
        if (m && std::find(t.quietSwitches.begin(), t.quietSwitches.end(), m) == t.quietSwitches.end() &&
            !Emu_GetSwitch(n))
            return n;
    }
    return 0;
}

int OnBoardRig::LoadOnBoard(CPBTable* made, const Case& c, int trough, int perGame) {
    balls = c.balls ? c.balls : trough;
    ballsPerGame = perGame;
    ejectSolenoid = c.ejectSolenoid;
    troughSwitch = c.troughSwitch;
    onBoard = true;
    if (c.resources) extraResources = c.resources();
    PBObjects_Register();
    if (LoadMade(made, c.rows ? c.rows() : "") != 1) return 0;
    // The machine starts with the table's first frame.
    Frames(10);
    return 1;
}

void OnBoardRig::Hit(int switchNumber) {
    mTable->SetSwitch(switchNumber, 1);
    Frames(2);
    mTable->SetSwitch(switchNumber, 0);
    Frames(2);
}

bool OnBoardRig::FlippersEnabled() {
    int left = 1, right = 1, extra1 = 1, extra2 = 1;
    if (EmuHW.FilterFlipperButtons) EmuHW.FilterFlipperButtons(&left, &right, &extra1, &extra2);
    if (left && right) return true;
    if (EmuHW.FilterFlipperButtons != Corvexa_FlipperButtonsFromCoils &&
        EmuHW.FilterFlipperButtons != Board_FlipperButtonsFromCoils)
        return false;
    // (The table hands the held buttons to the machine every frame.)
    mTable->mLeftFlipPulse = mTable->mRightFlipPulse = 3;
    Frames(2);
    EmuHW.FilterFlipperButtons(&left, &right, &extra1, &extra2);
    mTable->mLeftFlipPulse = mTable->mRightFlipPulse = 0;
    Frames(2);
    return left && right;
}

void OnBoardRig::EnterInitials(int letters) {
    for (int i = 0; i < letters; ++i) {
        // The menus hold the start button while the follower sees the initials entry; a class
        // that does not follow it has the button pressed on the cabinet, and let go again (a
        // board's own press holds it).
        if (EmuHW.MachineEnterInitials)
            gStartPressCountdown = gStartPressLength;
        else
            Cabinet_ArmCoinPulses(1);
        Frames(30);
    }
}

void OnBoardTest::RunStates() {
    const Case& c = GetParam();
    CPBTable* made = MakeClass(c.className);
    ASSERT_NE(made, nullptr) << c.className << " is not a registered table class";
    const EmuFamily family = EmuSetup_FamilyOf(made->mTableId);
    const int id = made->mTableId;
    const std::string pending = family == EmuFamily::None ? NoBoardNote(id) : PendingNote(id);
    if (!pending.empty()) {
        DropClass(made);
        GTEST_SKIP() << pending;
    }
    ASSERT_EQ(LoadOnBoard(made, c, 2, 1), 1) << mTrace.Text();
    CPBRomTable* t = T();
    RomStateShow shows[3];
    const bool tilt = t->StateShow(kRomStateTilt, &shows[kRomStateTilt]) != 0;
    const bool initials = t->StateShow(kRomStateInitials, &shows[kRomStateInitials]) != 0;
    const bool over = t->StateShow(kRomStateGameOver, &shows[kRomStateGameOver]) != 0;

    // A game of one player: the machine takes the start and serves a ball.
    gNumPlayers = 1;
    gGameMode = 1;
    ASSERT_EQ(t->StartNewGame(1), 1);
    WatchGameEnds();
    // (A class may press the start a while after the new game.)
    ASSERT_TRUE(FramesUntil([&] { return t->CountBallsInPlay() > 0; }, 240)) << "the machine served no ball";
    EXPECT_EQ(mGameEnds, 0) << "the game ended as it started";

    // (The switches of a launch have closed.)
    Frames(10);
    const int target = ScoringSwitch();
    ASSERT_GT(target, 0);
    const uint64_t before = EMUIO.PlayerScores[0].Value();
    Hit(target);
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), before + 1000u) << "switch " << target << " scored";

    if (tilt) {
        // (A class may not heed its tilt for a while after a launch: the machine's tilt stays.)
        Hit(t->mTiltSwitch);
        EXPECT_TRUE(FramesUntil([] { return gTilted != 0; }, 300 + ShowWaits(shows[kRomStateTilt])))
            << "the follower did not see the tilt";
    }
    DrainBall();
    // The score beats the empty high scores: a machine that keeps initials asks for them.
    if (initials) {
        EXPECT_TRUE(FramesUntil([] { return EmuHW.MachineEnterInitials != 0; },
                                300 + ShowWaits(shows[kRomStateInitials])))
            << "the follower did not see the initials entry";
    }
    // A machine that keeps no initials asks for none (a start press would add a player). Where the
    // follower cannot see the machine ask, the machine first takes the drain: a press in the frame
    // it sees the ball home would add a player to the game.
    if (!initials && gameTable.places.HighScoreInitials) Frames(30);
    if (initials || gameTable.places.HighScoreInitials) EnterInitials();
    if (over) ExpectGameOverOnce(60, ShowWaits(shows[kRomStateGameOver]));
}

int OnBoardRig::ShowWaits(const RomStateShow& show) {
    int frames = 0;
    for (int i = 0; i < show.count; ++i)
        if (show.steps[i].kind == kShowWait) frames += show.steps[i].value;
    return frames;
}

void OnBoardRig::ExpectGameOverOnce(int settleFrames, int showFrames) {
    EXPECT_TRUE(FramesUntil([this] { return mTable->mGameState == kPBGameNone && EmuHW.MachineGameOver; },
                            300 + showFrames))
        << "the follower did not see the game over";
    for (int f = 0; f < settleFrames; ++f) {
        Frames(1);
        CountGameEnds();
    }
    EXPECT_EQ(mGameEnds, 1) << "the game ended once";
}

void OnBoardRig::PlayFullGame(const Case& c, bool (*showsScore)(uint64_t score)) {
    CPBTable* made = MakeClass(c.className);
    ASSERT_NE(made, nullptr) << (c.className ? c.className : "(no class)")
                             << " is not a registered table class";
    const int id = made->mTableId;
    const std::string pending = PendingNote(id);
    if (!pending.empty()) {
        DropClass(made);
        FAIL() << "a full game needs the family's program: " << pending;
    }
    // What the machine keeps: four high scores (with or without their initials) or one top score.
    BoardGamePlaces places;
    ASSERT_EQ(EmuSetup_GamePlaces(id, &places), 1);
    const bool topScoreOnly = places.HighScoreCount == 1;
    const bool initialsKept = places.HighScoreInitials != 0;
    // The save block's high scores: a grand champion and four. The game takes the third place, or
    // the machine's one top score (which its adapter reads and writes as high score 1 or as the
    // grand champion).
    const uint64_t before[5] = {topScoreOnly ? 5000u : 900000u, topScoreOnly ? 5000u : 500000u, 400000, 3000,
                                2000};
    table_play::SaveHighScores(id, before);
    const PBHighScoreRecord& saved = CPBSaveData::Image()->highScores[id];
    ASSERT_EQ(LoadOnBoard(made, c, 3, 3), 1) << mTrace.Text();
    CPBRomTable* t = T();
    RomStateShow tilt;
    t->StateShow(kRomStateTilt, &tilt);

    // The machine holds the saved high scores and plays its attract mode.
    EXPECT_EQ(EMUIO.HighScores[0].Value(), before[1]);
    EXPECT_STREQ(EMUIO.HighScoreInitials[0], "AAA");
    if (!topScoreOnly) {
        EXPECT_EQ(EMUIO.HighScores[3].Value(), 2000u);
    }
    EXPECT_TRUE(FramesUntil(
        [] {
            for (uint8_t lamps : EMUIO.Lamps)
                if (lamps) return true;
            return false;
        },
        60))
        << "the attract mode lights lamps";
    EXPECT_FALSE(FlippersEnabled()) << "the flipper relay is off in attract mode";
    // (An adapter that keeps the last player it read may have read one before the machine booted.)
    if (!places.PlayerKeptAfterGame) { EXPECT_EQ(EMUIO.CurrentPlayer, 0); }

    gNumPlayers = 1;
    gGameMode = 1;
    Emu_SoundHistory = {};
    ASSERT_EQ(t->StartNewGame(1), 1);
    WatchGameEnds();
    const int target = ScoringSwitch();
    ASSERT_GT(target, 0);
    // Ball 1: four switches and their bonus; ball 2: a tilt; ball 3: two switches and their bonus.
    const int hits[4] = {0, 4, 0, 2};
    uint64_t expected = 0;
    bool askedForInitials = false;
    for (int ball = 1; ball <= 3; ++ball) {
        ASSERT_TRUE(
            FramesUntil([&] { return t->CountBallsInPlay() == 1 && EMUIO.PlayerBall[0] == ball; }, 240))
            << "ball " << ball << " was served";
        EXPECT_EQ(EMUIO.CurrentPlayer, 1);
        // An adapter that reads no balls per game answers 0; one whose players byte is no RAM of its
        // board (or that reads none) cannot tell the players.
        const int maxBalls = EmuHW.GetMaxBalls ? EmuHW.GetMaxBalls() : 0;
        EXPECT_TRUE(maxBalls == 3 || (maxBalls == 0 && !places.MaxBalls)) << maxBalls;
        if (places.Players) {
            EXPECT_EQ(EmuHW.GetNumPlayers ? EmuHW.GetNumPlayers() : 0, 1);
        }
        EXPECT_TRUE(FlippersEnabled()) << "the flipper relay is on while ball " << ball << " is played";
        EXPECT_EQ(gTilted, 0) << "ball " << ball;
        for (int i = 0; i < hits[ball]; ++i) Hit(target);
        expected += 1000u * uint64_t(hits[ball]);
        if (ball == 2) {
            Hit(t->mTiltSwitch);
            EXPECT_TRUE(FramesUntil([] { return gTilted != 0; }, 60 + ShowWaits(tilt)))
                << "the follower did not see the tilt";
            // (Boards keep the flippers a few frames after the relay drops.)
            EXPECT_TRUE(FramesUntil([this] { return !FlippersEnabled(); }, 15))
                << "the tilt turns the flipper relay off";
            Hit(target);
        }
        EXPECT_EQ(EMUIO.PlayerScores[0].Value(), expected) << "ball " << ball;
        // (A tilted ball shows the tilt.)
        if (showsScore && ball != 2) {
            // (A display board that takes its characters one by one shows them a few frames later.)
            EXPECT_TRUE(FramesUntil([&] { return showsScore(expected); }, 10))
                << "the display shows the score " << expected;
        }
        DrainBall();
        expected += 1000u * uint64_t(hits[ball]); // the bonus
        askedForInitials = askedForInitials || EmuHW.MachineEnterInitials;
    }
    EXPECT_GT(Emu_SoundHistory.Count, 0) << "the machine sends sound commands";

    if (initialsKept) {
        // The score beats the third high score: the machine asks for initials.
        ASSERT_TRUE(FramesUntil([] { return EmuHW.MachineEnterInitials != 0; }, 300))
            << "the follower did not see the initials entry";
        Frames(1);
        EXPECT_EQ(EMUIO.PlayerScores[0].Value(), expected);
        EXPECT_EQ(gTableMenuStub.requested, kMenuEnterInitials);
        EXPECT_EQ(gGameStarted, 1);
        EXPECT_EQ(mGameEnds, 0);
        EnterInitials(3);
    }

    // The machine's game over ends the game once; the front end shows the high scores.
    RomStateShow over;
    t->StateShow(kRomStateGameOver, &over);
    ExpectGameOverOnce(120, ShowWaits(over));
    if (!initialsKept) {
        EXPECT_FALSE(askedForInitials) << "a machine without initials asks for none";
    }
    EXPECT_EQ(EmuHW.MachineGameOver, 1);
    EXPECT_EQ(gGameStarted, 0);
    if (!places.PlayerKeptAfterGame) {
        EXPECT_EQ(EMUIO.CurrentPlayer, 0);
    }
    EXPECT_FALSE(FlippersEnabled()) << "the flipper relay is off after the game";
    EXPECT_EQ(gTableMenuStub.requested, kMenuHighScores);
    if (topScoreOnly) {
        // The machine's one top score is the game's; the front end keeps it as high score 1.
        EXPECT_EQ(EMUIO.HighScores[0].Value(), expected);
        EXPECT_EQ(saved.entries[1].score, expected);
        return;
    }
    // A machine whose grand champion slot takes high score 1 gives it back as the grand champion;
    // one without initials leaves them where they were.
    const bool champion = places.Champion != 0;
    const uint64_t after[5] = {champion ? 500000u : 900000u, 500000, 400000, expected, 3000};
    const char* afterInitials[5] = {champion ? "AAA" : "GCH", "AAA", "BBB", initialsKept ? "ABC" : "CCC",
                                    initialsKept ? "CCC" : "DDD"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(saved.entries[i].score, after[i]) << "saved entry " << i;
        EXPECT_EQ(std::string(saved.entries[i].initials, 3), afterInitials[i]) << "saved entry " << i;
    }
}

// The font of our dot-matrix display programs (tests/fixtures/roms/dmdfont.inc): blank, 0-9 and
// A-Z, eight bytes a glyph from its top dot row, bit 7 the leftmost dot.
namespace {

const std::vector<uint8_t>& DmdFont() {
    static const std::vector<uint8_t> font = [] {
        std::vector<uint8_t> bytes;
        std::ifstream in(PB_SOURCE_DIR "/tests/fixtures/roms/dmdfont.inc");
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find_first_not_of(" \t");
            if (at == std::string::npos || line.compare(at, 5, ".byte") != 0) continue;
            std::stringstream values(line.substr(at + 5, line.find(';') - at - 5));
            std::string value;
            while (std::getline(values, value, ',')) bytes.push_back(uint8_t(std::stoi(value)));
        }
        return bytes;
    }();
    return font;
}

} // namespace

bool DmdShowsScore(uint64_t score) {
    const std::vector<uint8_t>& font = DmdFont();
    if (font.size() < 37 * 8) return false;
    auto shows = [&](int cell, char c) {
        const int glyph = c == ' ' ? 0 : c - '0' + 1;
        for (int y = 0; y < 7; ++y) {
            const int group = (4 + y) * 16 + cell;
            // Every dot of the glyph at full shade, no other (the shades' bit 0 is the leftmost dot).
            const uint8_t dots = Emu_ReverseBits8(font[size_t(glyph * 8 + y)]);
            for (int plane = 0; plane < 3; ++plane)
                if (EMUIO.DmdShades[3 * group + plane] != dots) return false;
        }
        return true;
    };
    const std::string digits = std::to_string(score);
    for (int first = 0; first + int(digits.size()) <= 16; ++first) {
        if (first > 0 && !shows(first - 1, ' ')) continue;
        size_t i = 0;
        while (i < digits.size() && shows(first + int(i), digits[i])) ++i;
        if (i == digits.size()) return true;
    }
    return false;
}

} // namespace rom_table_on_board
