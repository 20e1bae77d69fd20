#include "menus/MenuTableAccess.h"

#include "table/CPBTable.h"

int Table_HudDisplayKind(CPBTable* table) {
    const int kind = table->mDisplayType;
    return kind == kPBDisplayLcd || kind == kPBDisplayDot ? kind : kPBDisplayNone;
}

int Table_HudDisplayFlag(CPBTable* table) {
    return Table_HudDisplayKind(table) != kPBDisplayNone ? 1 : 0;
}

int Table_OtherDisplayFlag(CPBTable* table) {
    return table->mScoreHud.mVisible ? 1 : 0;
}

int Table_TakesInitialsOnOwnDisplay(CPBTable* table) {
    return table->mEmulateHighScore ? 1 : 0;
}

int Table_CurrentPlayer(CPBTable* table) {
    const int player = table->mCurrentPlayer;
    return player >= 0 && player <= 3 ? player : 0;
}

uint64_t Table_PlayerScore(CPBTable* table, int player) {
    return player >= 0 && player < 4 ? table->GetPlayerScore(player) : 0;
}

uint64_t Table_HallOfFameUnit(CPBTable*) {
    return 0;
}

int Table_NewHallOfFame(CPBTable*) {
    return 0;
}

uint32_t Table_CollectedCoins(CPBTable*) {
    return 0;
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
