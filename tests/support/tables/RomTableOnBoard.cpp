#include "support/tables/RomTableOnBoard.h"

#include "emu/core/EmuHW.h"
#include "boards/Sys11Board.h"
#include <cstdio>
#include <cstdlib>
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "tables/TableClasses.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace rom_table_on_board {

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.className ? info.param.className : "None";
    if (name.rfind("CPBTable", 0) == 0) name = name.substr(8);
    return name;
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

std::string OnBoardTest::PendingNote(EmuFamily family, bool needsDataFile) const {
    const GameProgram* program = GameProgram_Of(family);
    const std::string board = std::string("the ") + GameProgram_FamilyName(family) + " board";
    if (!program) return "pending: " + board + " has no game program of ours yet";
    if (needsDataFile && !program->takesDataFile)
        return "pending: " + board +
               "'s game program takes no data file: it does not show the class's states";
    return "";
}

std::string OnBoardTest::NoBoardNote(int tableId) {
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
    const std::string pending = PendingNote(family, false);
    rom_table_smoke::SmokeCase run;
    run.rows = c.rows ? c.rows() : "";
    if (c.resources) run.resources = c.resources();
    run.aside = c.aside;
    run.standIn = c.standIn;
    run.onBoard = pending.empty();
    PlaySmoke(run, made);
    if (HasFailure() || pending.empty()) return;
    GTEST_SKIP() << pending << "; the class played its 600 frames on the timeline";
}

int OnBoardTest::ScoringSwitch() const {
    const RomGameTable& t = gameTable;
    for (int n = 17; n <= 64; ++n) {
        const int m = Emu_SwitchToMatrix(n);
        if (m && std::find(t.quietSwitches.begin(), t.quietSwitches.end(), m) == t.quietSwitches.end())
            return n;
    }
    return 0;
}

void OnBoardTest::EnterInitials(int letters) {
    for (int i = 0; i < letters; ++i) {
        // The menus hold the start button while the follower sees the initials entry; a class
        // that does not follow it has the button pressed on the cabinet.
        if (EmuHW.MachineEnterInitials)
            gStartPressCountdown = gStartPressLength;
        else if (EmuHW.PressStart)
            EmuHW.PressStart(2, 100);
        Frames(30);
    }
}

void OnBoardTest::RunStates() {
    const Case& c = GetParam();
    CPBTable* made = MakeClass(c.className);
    ASSERT_NE(made, nullptr) << c.className << " is not a registered table class";
    const EmuFamily family = EmuSetup_FamilyOf(made->mTableId);
    const int id = made->mTableId;
    const std::string pending = family == EmuFamily::None ? NoBoardNote(id) : PendingNote(family, true);
    if (!pending.empty()) {
        DropClass(made);
        GTEST_SKIP() << pending;
    }
    balls = 2;
    ballsPerGame = 1;
    onBoard = true;
    if (c.resources) extraResources = c.resources();
    PBObjects_Register();
    ASSERT_EQ(LoadMade(made, c.rows ? c.rows() : ""), 1) << mTrace.Text();
    CPBRomTable* t = T();
    RomStateShow show;
    const bool tilt = t->StateShow(kRomStateTilt, &show) != 0;
    const bool initials = t->StateShow(kRomStateInitials, &show) != 0;
    const bool over = t->StateShow(kRomStateGameOver, &show) != 0;

    // The machine starts with the table's first frame; once it runs, a game of one player: the
    // machine takes the start and serves a ball.
    Frames(10);
    gNumPlayers = 1;
    gGameMode = 1;
    ASSERT_EQ(t->StartNewGame(1), 1);
    int ends = 0;
    int running = gGameRunning;
    auto countEnds = [&] {
        ends += running && !gGameRunning;
        running = gGameRunning;
    };
    ASSERT_TRUE(FramesUntil(
        [&] {
            countEnds();
            return t->CountBallsInPlay() > 0;
        },
        120))
        << "the machine served no ball";
    EXPECT_EQ(ends, 0) << "the game ended as it started";

    const int target = ScoringSwitch();
    ASSERT_GT(target, 0);
    t->SetSwitch(target, 1);
    Frames(2);
    t->SetSwitch(target, 0);
    Frames(2);
    EXPECT_EQ(EMUIO.PlayerScores[0].Value(), 1000u) << "switch " << target << " scored";

    if (tilt) {
        t->SetSwitch(t->mTiltSwitch, 1);
        Frames(2);
        t->SetSwitch(t->mTiltSwitch, 0);
        EXPECT_TRUE(FramesUntil([] { return gTilted != 0; }, 60)) << "the follower did not see the tilt";
    }
    DrainBall();
    // The score beats the empty high scores: the machine asks for initials.
    if (initials)
        EXPECT_TRUE(FramesUntil(
            [&] {
                countEnds();
                return EmuHW.MachineEnterInitials != 0;
            },
            300))
            << "the follower did not see the initials entry";
    EnterInitials();
    if (over) {
        EXPECT_TRUE(FramesUntil(
            [&] {
                countEnds();
                return t->mGameState == kPBGameNone && EmuHW.MachineGameOver;
            },
            300))
            << "the follower did not see the game over";
        for (int f = 0; f < 60; ++f) {
            Frames(1);
            countEnds();
        }
        EXPECT_EQ(ends, 1) << "the game ended once";
    }
}

} // namespace rom_table_on_board
