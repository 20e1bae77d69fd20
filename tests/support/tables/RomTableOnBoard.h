#pragma once

// Every ROM table class on its real board. The classes are those of the class registry
// (TableClasses.cpp); a test program of a kind of tables (tests/tables/other, wpc, gottlieb) lists
// a case for each of its board families' classes, and
//   - the smoke run (RomTableSmoke.h: 600 frames of random switches, flips, drains and new
//     games, no fault, no ball lost) plays each class on its board with our game program of its
//     family (GamePrograms.h), the program reading the table's data file (tools/romgamedata);
//   - a game of one ball shows the class's follower the tilt, the initials entry and the game
//     over as the class says its machine shows them (StateShow): the follower must see each, and
//     the game ends once;
//   - a test of the program checks that every registered ROM class of its families has a case
//     and every case names one, so that a new class cannot be left out.
// A family without a program of ours yet plays its smoke run on the timeline (the machine writes
// nothing; the run or the case's stand-in serves the balls) and every test of its classes ends
// as skipped with "pending: ..." and the family's name, so that the list of pending classes shows
// in every run until the family's program lands.
//
//   const rom_table_on_board::Case kCases[] = {
//       {"CPBTableArkenfell", [] { return SmokeToy("Wheel", "CPBArkenfellWheelSetCB", {}, {}, 11); }},
//       ...};
//   class OtherOnBoard : public rom_table_on_board::OnBoardTest {};
//   TEST_P(OtherOnBoard, PlaysSixHundredFramesWithoutLosingABall) { RunSmoke(); }
//   TEST_P(OtherOnBoard, FollowerSeesTheTiltTheInitialsAndTheGameOver) { RunStates(); }
//   INSTANTIATE_TEST_SUITE_P(Tables, OtherOnBoard, ::testing::ValuesIn(kCases),
//   rom_table_on_board::CaseName); TEST_F(OtherOnBoardCases, EveryClassOfTheseBoardsHasACase) {
//   ExpectCasesCover(kCases, IsOther); }

#include "support/tables/GamePrograms.h"
#include "support/tables/RomTableSmoke.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace rom_table_on_board {

struct Case {
    const char* className = nullptr; // a registered class ("CPBTableArkenfell")
    // Definition rows of the class's toys and the objects they name (null: none).
    std::string (*rows)() = nullptr;
    // Balls the class keeps out of the trough and off the playfield (null: none).
    int (*aside)(const CPBTable& table) = nullptr;
    // Further items of the class's packages (an overlay, pictures).
    std::map<RSID, std::string> (*resources)() = nullptr;
    // The machine's stand-in on the timeline, while the family has no program: each frame within
    // the machine's step (the run itself fires the trough's eject solenoid now and then).
    void (*standIn)(CPBTable& table, int frame, int ballsOnTable) = nullptr;
    // The balls of the class's table where its machine needs more than the run's own (0: the
    // run's count).
    int balls = 0;
    // The definition's trough eject solenoid (0: none, the table's own kicker serves the balls).
    int ejectSolenoid = 1;
    // The definition's first trough switch (the others follow it): past 31 for a class that opens
    // switch 31 at a new game, which would hide a ball resting there from the machine, or drives
    // a toy's switches there.
    int troughSwitch = 31;
};
inline void PrintTo(const Case& c, std::ostream* os) {
    *os << (c.className ? c.className : "(none)");
}
// The test name of a case: its class name without "CPBTable".
std::string CaseName(const ::testing::TestParamInfo<Case>& info);

// A registered class by name, made for its own table id (not loaded); null when none has the name.
CPBTable* MakeClass(const char* className);
// Deletes a class made and never loaded: its hooks go with it.
void DropClass(CPBTable* table);

// The case of a class among the cases (a case of no class when none names it).
const Case& CaseOf(const Case* cases, size_t count, const char* className);
template <size_t N> const Case& CaseOf(const Case (&cases)[N], const char* className) {
    return CaseOf(cases, N, className);
}

// The registered ROM table classes (each made and dropped once).
struct RomClass {
    std::string name;
    int tableId = 0;
    EmuFamily family = EmuFamily::None;
};
std::vector<RomClass> RegisteredRomClasses();

// Every registered ROM class whose family ofKind takes has a case, and every case names one.
void ExpectCasesCover(const Case* cases, size_t count, bool (*ofKind)(EmuFamily family));
template <size_t N> void ExpectCasesCover(const Case (&cases)[N], bool (*ofKind)(EmuFamily family)) {
    ExpectCasesCover(cases, N, ofKind);
}

// What the tests of a class on its board share: the class made from the registry, frames until
// a condition holds, a switch that scores, the initials entry and the notes of what is not played.
class OnBoardRig : public rom_table_smoke::SmokeTest<CPBRomTable> {
protected:
    // Frames until the condition holds (at most `limit`); whether it held. The ends of games in
    // them are counted (mGameEnds).
    template <class Condition> bool FramesUntil(Condition condition, int limit) {
        for (int f = 0; f < limit; ++f) {
            CountGameEnds();
            if (condition()) return true;
            Frames(1);
        }
        CountGameEnds();
        return condition();
    }
    // The count of ends of games (the game-running flag falling) from here on.
    void WatchGameEnds() {
        mGameEnds = 0;
        mGameRunning = gGameRunning;
    }
    void CountGameEnds() {
        mGameEnds += mGameRunning && !gGameRunning;
        mGameRunning = gGameRunning;
    }
    // The follower sees the machine's game over (within 300 frames and those the show waits):
    // the table's game ends, and only once in the frames that follow.
    void ExpectGameOverOnce(int settleFrames, int showFrames = 0);
    // The frames a show waits in all.
    static int ShowWaits(const RomStateShow& show);
    // Loads the class on its board with our game program of its family; balls in the trough (the
    // case's own count, where it has one) and per game. 1 when loaded and the machine has booted.
    int LoadOnBoard(CPBTable* made, const Case& c, int trough, int perGame);
    // A switch that scores in our game program (none of the table's quiet switches).
    int ScoringSwitch() const;
    // A closing and opening of the switch, two frames each.
    void Hit(int switchNumber);
    // The start presses of the initials entry: one a letter.
    void EnterInitials(int letters = 3);
    // The flipper buttons reach the flippers: the machine's flipper relay is on, or (a board that
    // fires the flipper coils itself) both buttons held for two frames fire their coils.
    bool FlippersEnabled();
    int mGameEnds = 0;
    int mGameRunning = 0;

    // The pending note of a family without a program of ours ("" when it has one).
    static std::string PendingNote(int tableId);
    // Why a class of a table id without a board is not played.
    static std::string NoBoardNote(int tableId);

    // A whole game of the case's class on its board (one family's full game): the saved high
    // scores in the machine and its attract lamps; a start, three balls served by the trough's
    // solenoid with the flipper relay on, switches that score, a bonus at the end of a ball, a
    // tilt the follower sees (the flippers off, no score, no bonus) and the drains; then a
    // machine that keeps initials asks for them (the follower and the menus see it) and takes
    // three letters from the start button; its game over ends the game once; the front end shows
    // the high scores and the save block holds the new one (with its initials, where the machine
    // keeps them; as high score 1, where it keeps one top score). showsScore, when given, reads
    // the family's display: whether it shows the score while a ball is played.
    void PlayFullGame(const Case& c, bool (*showsScore)(uint64_t score) = nullptr);
};

class OnBoardTest : public OnBoardRig, public ::testing::WithParamInterface<Case> {
protected:
    // The case's smoke run: on the board with the family's program, or on the timeline (pending).
    void RunSmoke();
    // A game of one ball in which our program shows the class's tilt, initials entry and game
    // over; the class's follower sees each, and the game ends once.
    void RunStates();
};

// The fixture of the test that checks the cases against the registry.
class OnBoardCases : public rom_table_smoke::SmokeTest<CPBRomTable> {};

// Text row 0 of our dot-matrix display programs (gsys3_dmd_game.s, alving_dmd_game.a51: dot rows
// 4 to 10, a glyph every eight dots) shows the score's digits after a blank, at full shade.
bool DmdShowsScore(uint64_t score);

} // namespace rom_table_on_board

// The tests of a program's cases (an array of rom_table_on_board::Case): each case's smoke run
// and game of its states (Suite.PlaysSixHundredFramesWithoutLosingABall/Class and
// Suite.FollowerSeesTheTiltTheInitialsAndTheGameOver/Class), and the check of the cases against
// the class registry for the families ofKind takes (SuiteCases.EveryClassOfItsBoardsHasACase).
#define ROM_TABLES_ON_BOARD(Suite, cases, ofKind)                                                            \
    class Suite : public rom_table_on_board::OnBoardTest {};                                                 \
    TEST_P(Suite, PlaysSixHundredFramesWithoutLosingABall) {                                                 \
        RunSmoke();                                                                                          \
    }                                                                                                        \
    TEST_P(Suite, FollowerSeesTheTiltTheInitialsAndTheGameOver) {                                            \
        RunStates();                                                                                         \
    }                                                                                                        \
    INSTANTIATE_TEST_SUITE_P(Tables, Suite, ::testing::ValuesIn(cases), rom_table_on_board::CaseName);       \
    class Suite##Cases : public rom_table_on_board::OnBoardCases {};                                         \
    TEST_F(Suite##Cases, EveryClassOfItsBoardsHasACase) {                                                    \
        rom_table_on_board::ExpectCasesCover(cases, ofKind);                                                 \
    }
