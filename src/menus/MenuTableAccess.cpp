/*
 * Answers the front end's questions about a table by reading its fields at the moment of the call
 * and narrowing them to values the menus can handle. Nothing is cached here, so a setting stored
 * through a setter shows in the next read. Some answers are constants that ignore the table passed
 * in; the plain field reads dereference it unchecked.
 */
#include "menus/MenuTableAccess.h"

#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "tables/wpc/Jesmondale.h"

#include <algorithm>

int Table_HudDisplayKind(CPBTable* table) {
    // Any other type becomes none, so CMenuManager::UnloadTable, which picks the HUD picture to
    // release by this answer, releases none for it.
    const int kind = table->mDisplayType;
    return kind == kPBDisplayLcd || kind == kPBDisplayDot ? kind : kPBDisplayNone;
}

int Table_HudDisplayFlag(CPBTable* table) {
    return Table_HudDisplayKind(table) != kPBDisplayNone ? 1 : 0;
}

// A table without a display control draws its own panels (a reel table's score reels) while it is
// enabled, which the HUD switch of the pause menu sets and clears.
int Table_OtherDisplayFlag(CPBTable* table) {
    return table->mEnabled ? 1 : 0;
}

int Table_TakesInitialsOnOwnDisplay(CPBTable* table) {
    return table->mEmulateHighScore ? 1 : 0;
}

int Table_CurrentPlayer(CPBTable* table) {
    const int player = table->mCurrentPlayer;
    return player >= 0 && player <= 3 ? player : 0;
}

uint64_t Table_PlayerScore(CPBTable* table, int player) {
    // The range is tested before the table is asked: player 4 scores 0 here, whereas
    // Table_CurrentPlayer turns a current player of 4 into player 0.
    return player >= 0 && player < 4 ? table->GetPlayerScore(player) : 0;
}

uint64_t Table_HallOfFameUnit(CPBTable*) {
    return 0;
}

int Table_NewHallOfFame(CPBTable*) {
    return 0;
}

uint32_t Table_CollectedCoins(CPBTable* table) {
    constexpr int kCoinTable = 42;
    // The cast also yields null for a null table, hence the test before mTableId is read below.
    if (auto* coins = dynamic_cast<CPBTableJesmondale*>(table)) return coins->mCoinKinds;
    return table && table->mTableId == kCoinTable ? CPBSaveData::CoinKinds() : 0;
}

int Table_CoinTokens(CPBTable* table) {
    auto* coins = dynamic_cast<CPBTableJesmondale*>(table);
    // A negative count reads as 0, so -2 tokens never reach the menus.
    return coins ? std::max(coins->mTokens, 0) : 0;
}

int Table_CurrentCamera(CPBTable* table) {
    return table->mCameraMode;
}

int Table_CameraType(CPBTable*, int) {
    return 0;
}

int Table_CameraCount(CPBTable*) {
    return 0;
}

namespace menu_table_access {

constexpr int kDefaultMaxPlayers = 4;
constexpr int kDefaultStartPressMs = 500;

} // namespace menu_table_access

int Table_MaxPlayers(CPBTable*) {
    return menu_table_access::kDefaultMaxPlayers;
}

int Table_BallsPerGame(CPBTable* table) {
    return table->mBallsPerGame;
}

void Table_SetBallsPerGame(CPBTable* table, int balls) {
    table->mBallsPerGame = balls;
}

int Table_ExtraBallsOption(CPBTable* table) {
    return table->mExtraBallsOption ? 1 : 0;
}

void Table_SetExtraBallsOption(CPBTable* table, int on) {
    // Stored as exactly 0 or 1, whatever non-zero value comes in.
    table->mExtraBallsOption = on ? 1 : 0;
}

int Table_StartPressMs(CPBTable*) {
    return menu_table_access::kDefaultStartPressMs;
}

// The new count replaces what is left of the previous one: asking for 10 frames with 4 left gives
// 10, not 14.
void Table_HoldFlipper(CPBTable* table, int left, int frames) {
    (left ? table->mLeftFlipPulse : table->mRightFlipPulse) = frames;
}

int Table_MachineRestarting(CPBTable* table) {
    return table->UpdateMachineRestart() != 0 ? 1 : 0;
}

int Table_HasDotDisplay(CPBTable* table) {
    return table->mDisplayType == kPBDisplayDot ? 1 : 0;
}

void Table_WriteHighScoresToMachine() {
    CPBSaveData::WriteHighScoresToMachine();
}
