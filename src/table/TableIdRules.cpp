/*
 * Answers questions about single tables by comparing the table id with fixed lists, so an id that
 * no list names falls through to the ordinary result at the end of its function. The functions do
 * not call one another; they share the In helper and keep nothing between calls. Two answers also
 * depend on a mode variable defined here, which is read afresh at each call.
 */
#include "table/TableIdRules.h"

#include "engine/Str.h"

#include <cstring>
#include <initializer_list>

int32_t gTable58GoldMode = 0;
int32_t gTable73GameOption = 0;
void (*gTableScoreTracker)(uint64_t score) = nullptr;

namespace table_id_rules {

// Linear scan; an empty list gives false. The values need not be table ids: the ball kinds below
// go through it too.
bool In(int id, std::initializer_list<int> ids) {
    for (int i : ids)
        if (i == id) return true;
    return false;
}

} // namespace table_id_rules

bool TableRules_RunsOutsideCore(int id) {
    return table_id_rules::In(id, {79, 85, 89, 91, 92, 93, 99, 102, 103, 104, 105});
}

int TableRules_BootWaitMs(int id) {
    return id == 27 ? 10000 : 8000;
}

// The mode matters only together with id 58: with the mode on, id 58 gives "TableGold58", while id
// 7 still gives "Table7". The name therefore changes when the mode is switched, so set the mode
// before asking.
void TableRules_NvramName(int id, char* out, int size) {
    StrPrintf(out, size, id == 58 && gTable58GoldMode ? "TableGold%d" : "Table%d", id);
}

// For the ids in the first two tests operator mode suppresses everything, while 19, 4, 90 and 98
// restart in both modes. Id 59 gives kNewGameResetRestart with operatorMode 0 and kNewGameNothing
// with 1.
PBNewGameBalls TableRules_NewGameBalls(int id, int operatorMode) {
    using table_id_rules::In;
    if (id == 53) return operatorMode ? kNewGameNothing : kNewGameResetBalls;
    if (In(id, {32, 59, 72})) return operatorMode ? kNewGameNothing : kNewGameResetRestart;
    if (In(id, {19, 4, 90, 98})) return kNewGameResetRestart;
    if (id == 22) return kNewGameNothing;
    return kNewGameResetBalls;
}

// Chosen separately from the ball rule above, so a change to one id usually means checking both:
// outside operator mode id 53 pairs kNewGameResetBalls with kTroughBallBackIntoTrap.
PBNewGameTrough TableRules_NewGameTrough(int id, int operatorMode) {
    using table_id_rules::In;
    if (id == 32) return operatorMode ? kTroughFill : kTroughTrapRefillThenFill;
    if (id == 74) return operatorMode ? kTroughNothing : kTroughTrapRefill;
    if (In(id, {72, 53})) return operatorMode ? kTroughNothing : kTroughBallBackIntoTrap;
    if (In(id, {22, 52, 59})) return kTroughNothing;
    return kTroughFill;
}

bool TableRules_EndGameKeepsBalls(int id) {
    return table_id_rules::In(id, {32, 59, 72});
}

bool TableRules_MouseClearsFlipperPair(int id) {
    return table_id_rules::In(id, {15, 64, 70, 80, 98, 99, 104});
}

int TableRules_FlipPulseFrames(int id) {
    if (id == 64) return 12;
    if (id == 80) return 2;
    if (id == 98 || id == 113) return 10;
    return 4;
}

bool TableRules_TwoFlipperSets(int id) {
    return id == 114;
}

bool TableRules_StartOnSwitch44(int id) {
    return id == 73 && gTable73GameOption;
}

bool TableRules_DisablesOnInitials(int id) {
    return id == 102;
}

bool TableRules_QuietPlayerChangeOnInitials(int id) {
    return table_id_rules::In(id, {55, 15, 62, 80});
}

bool TableRules_NoTenBillionRollover(int id) {
    return id == 64 || id == 80;
}

bool TableRules_ClearsTenBillionCounter(int id) {
    return id == 64;
}

bool TableRules_OwnScoreTracker(int id) {
    return id == 106;
}

int GetHighScoreCount(int id) {
    return table_id_rules::In(id, {2, 3, 6, 9, 28, 29, 41, 51, 54, 57, 60, 61, 65, 70, 75, 101, 114}) ? 4 : 5;
}

bool TableRules_MergesMachineHighScores(int id) {
    return table_id_rules::In(id, {4, 14, 86});
}

bool TableRules_AlwaysWritesHighScores(int id) {
    return id == 108;
}

bool TableRules_ClearsPlayerScoresBeforeHighScores(int id) {
    return id == 58;
}

// Both ends count: 0 and 117 pass, -1 and 118 do not.
bool TableRules_HasHighScoreDefaults(int id) {
    return id >= 0 && id <= 117;
}

PBInitialsCharset TableRules_InitialsCharset(int id) {
    if (id == 55 || id == 62) return kInitialsBracketBlank;
    if (id == 41) return kInitialsPunctuation;
    return kInitialsPlain;
}

// Kind 62 is left out of the general list because it blocks on id 58 alone; the listed kinds block
// whatever the id.
bool TableRules_BallKindBlocksGoals(int id, int kind) {
    if (table_id_rules::In(kind, {58, 59, 60, 61, 63, 64})) return true;
    return kind == 62 && id == 58;
}

bool TableRules_NeverTiltsInCode(int id) {
    return id == 71;
}

bool TableRules_DrawsAllActorsInReflection(int id) {
    return id == 81;
}

bool TableRules_NoDisplayMaterial(int id) {
    return id == 16;
}

void TableRules_DotFrameColours(int id, uint8_t colours[4][3]) {
    static const uint8_t k103[4][3] = {{255, 117, 54}, {141, 49, 7}, {124, 51, 26}, {69, 21, 2}};
    static const uint8_t k102[4][3] = {{255, 255, 255}, {242, 242, 242}, {230, 230, 230}, {217, 217, 217}};
    static const uint8_t kOther[4][3] = {{255, 7, 58}, {180, 6, 54}, {140, 5, 52}, {100, 4, 48}};
    const uint8_t(*source)[3] = id == 103 ? k103 : (id == 102 ? k102 : kOther);
    // The size comes from k103 because colours, as a parameter, is only a pointer. The three
    // sources share one shape, 4 rows of 3 bytes, so 12 bytes are copied whichever was picked.
    std::memcpy(colours, source, sizeof k103);
}
