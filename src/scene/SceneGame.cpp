#include "scene/SceneGame.h"

namespace {

int Zero() {
    return 0;
}
IActorOwner* NoBall(int) {
    return nullptr;
}
int NoCollide(SContactInfo*) {
    return 1;
}
void NoOverride(float) {}
void NoRestore() {}

const SceneGameHooks kDefaults = {
    Zero, Zero, Zero, Zero, Zero, Zero, Zero, NoBall, NoBall, NoCollide, NoOverride, NoRestore,
};

SceneGameHooks gHooks = kDefaults;

} // namespace

void Scene_SetGameHooks(const SceneGameHooks* hooks) {
    if (!hooks) {
        gHooks = kDefaults;
        return;
    }
    if (hooks->appReserved12) gHooks.appReserved12 = hooks->appReserved12;
    if (hooks->guiManagerState) gHooks.guiManagerState = hooks->guiManagerState;
    if (hooks->envMapMode) gHooks.envMapMode = hooks->envMapMode;
    if (hooks->hasTable) gHooks.hasTable = hooks->hasTable;
    if (hooks->tableId) gHooks.tableId = hooks->tableId;
    if (hooks->ballCount) gHooks.ballCount = hooks->ballCount;
    if (hooks->ballArraySize) gHooks.ballArraySize = hooks->ballArraySize;
    if (hooks->ball) gHooks.ball = hooks->ball;
    if (hooks->getTableBall) gHooks.getTableBall = hooks->getTableBall;
    if (hooks->ballBallCollide) gHooks.ballBallCollide = hooks->ballBallCollide;
    if (hooks->overrideDiffuseIntensity) gHooks.overrideDiffuseIntensity = hooks->overrideDiffuseIntensity;
    if (hooks->restoreDiffuseIntensities) gHooks.restoreDiffuseIntensities = hooks->restoreDiffuseIntensities;
}

const SceneGameHooks& Scene_Game() {
    return gHooks;
}
