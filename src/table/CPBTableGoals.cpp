// The table's goals: whether goals may be recorded, the completed goals per table in the
// progress save, the goals of the current game and the two achievements at five and ten goals.

#include "platform/SaveFiles.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"
#include "table/TableLinks.h"

#include <bit>

bool CPBTable::GoalsBlocked() {
    if (gGameMode == 5 || gGameMode == 6) return true;
    if (gTiltMeterDisplay || gSpecialBallMode) return true;
    if (mTiltDisabled || gOperatorMode) return true;
    if (gTableOnlineLink.tournamentActive && gTableOnlineLink.tournamentActive()) return true;
    return mBalls[0] && TableRules_BallKindBlocksGoals(mTableId, mBalls[0]->mKind);
}

int CPBTable::CompleteGoal(int tableId, int goal) {
    if (GoalsBlocked()) return 1;
    PBTableOptionRecord* options = CPBSaveData::TableOptions(tableId);
    uint32_t* goals = CPBSaveData::Goals(tableId);
    if (!options || !goals || goal < 0 || goal >= kPBGoals) return 1;
    // Goals 5 to 9 count once the first five were done in an earlier game.
    if (!gTestGoals && goal > 4 && (!options->wizard1 || gFiveGoalsThisGame)) return 1;
    const uint32_t bit = 1u << goal;
    if (*goals & bit) return 1;
    *goals |= bit;
    gProgressChanged = 1;
    gSaveDirty = 1;
    RefreshGoalFlags();
    for (int32_t& recent : gRecentGoals) {
        if (recent != -1) continue;
        recent = goal;
        break;
    }
    const int count = std::popcount(*goals & 0x3FFu);
    if (count == 5) {
        gFiveGoalsThisGame = 1;
        options->wizard1 = 1;
        if (gTableAchievements.unlockGoals) gTableAchievements.unlockGoals(tableId);
    } else if (count == 10) {
        gTenGoalsThisGame = 1;
        options->wizard2 = 1;
        if (gTableAchievements.unlockWizard) gTableAchievements.unlockWizard(tableId);
    }
    return 1;
}

void CPBTable::RefreshGoalFlags() {
    const uint32_t* goals = CPBSaveData::Goals(mTableId);
    for (int g = 0; g < kPBGoals; ++g) mGoalCompleted[g] = goals && (*goals >> g) & 1 ? 1 : 0;
}

void CPBTable::ResetGoalProgress() {
    for (int32_t& progress : mGoalProgress) progress = 0;
}
