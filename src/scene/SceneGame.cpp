/*
 * Keeps one table of function pointers through which the scene queries the game above it. The
 * table starts out filled with stubs, Scene_SetGameHooks lays a caller's non-null entries over it,
 * and Scene_Game hands out a reference to the live table. Since null is never stored, callers may
 * call through an entry without testing it.
 */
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

const SceneGameHooks kDefaultGameHooks = {
    Zero, Zero, Zero, Zero, Zero, Zero, Zero, NoBall, NoBall, NoCollide, NoOverride, NoRestore,
};

SceneGameHooks gGameHooks = kDefaultGameHooks;

} // namespace

void Scene_SetGameHooks(const SceneGameHooks* hooks) {
    if (!hooks) {
        gGameHooks = kDefaultGameHooks;
        return;
    }
    // An entry left null keeps what is installed now, which may come from an earlier call.
    if (hooks->appReserved12) gGameHooks.appReserved12 = hooks->appReserved12;
    if (hooks->guiManagerState) gGameHooks.guiManagerState = hooks->guiManagerState;
    if (hooks->envMapMode) gGameHooks.envMapMode = hooks->envMapMode;
    if (hooks->hasTable) gGameHooks.hasTable = hooks->hasTable;
    if (hooks->tableId) gGameHooks.tableId = hooks->tableId;
    if (hooks->ballCount) gGameHooks.ballCount = hooks->ballCount;
    if (hooks->ballArraySize) gGameHooks.ballArraySize = hooks->ballArraySize;
    if (hooks->ball) gGameHooks.ball = hooks->ball;
    if (hooks->getTableBall) gGameHooks.getTableBall = hooks->getTableBall;
    if (hooks->ballBallCollide) gGameHooks.ballBallCollide = hooks->ballBallCollide;
    if (hooks->overrideDiffuseIntensity)
        gGameHooks.overrideDiffuseIntensity = hooks->overrideDiffuseIntensity;
    if (hooks->restoreDiffuseIntensities)
        gGameHooks.restoreDiffuseIntensities = hooks->restoreDiffuseIntensities;
}

const SceneGameHooks& Scene_Game() {
    return gGameHooks;
}
