/*
 * Switches the double-buffered environment maps of balls and reflecting objects. A flip makes the
 * slot's other render target its current texture, and all slots live in the one gSlots record.
 * Objects flip together while a refresh count lasts or singly on request, whereas balls flip by
 * the environment-map mode, either one per call in turn or all that qualify.
 */
#include "scene/EnvMap.h"

#include "scene/RenderServices.h"
#include "scene/SceneGame.h"

namespace {

EnvMapSlots gSlots{};

void FlipSlot(int slot) {
    gSlots.bufferChoice[slot] = 1 - gSlots.bufferChoice[slot];
    gSlots.currentTexture[slot] = gSlots.renderTargets[gSlots.bufferChoice[slot] ? 1 : 0][slot];
}

// A ball in play whose slot has environment maps.
bool Qualifies(const SceneGameHooks& game, int slot, IActorOwner** out) {
    if (slot < 0 || slot >= kEnvMapBallSlots || slot >= game.ballArraySize()) return false;
    IActorOwner* ball = game.ball(slot);
    if (!ball || ball->GetState() != 1) return false;
    *out = ball;
    return true;
}

} // namespace

EnvMapSlots* EnvMap_GetSlots() {
    return &gSlots;
}

uint32_t EnvMap_FlipObjectSlot(int k) {
    if (k < 0 || k >= kEnvMapObjectSlots) return 0;
    FlipSlot(kEnvMapBallSlots + k);
    return gSlots.currentTexture[kEnvMapBallSlots + k];
}

void EnvMap_ArmObjectRefresh(int frames) {
    gSlots.objectRefreshCount = frames;
}

int EnvMap_AdvanceFaces() {
    Scene_Renderer().resetDrawColour(0, 255);
    // A count of 3 therefore gives three calls that flip the object slots, after which they keep
    // their textures until the count is armed again.
    if (gSlots.objectRefreshCount <= 0) return 1;
    --gSlots.objectRefreshCount;
    for (int k = 0; k < kEnvMapObjectSlots; ++k) FlipSlot(kEnvMapBallSlots + k);
    return 1;
}

int EnvMap_SwapBall(IActorOwner* ball, int slot) {
    if (!ball || !ball->GetActor()) return 1;
    if (slot < 0 || slot >= kEnvMapBallSlots) return 1;
    FlipSlot(slot);
    gSlots.currentSlot = slot;
    Scene_Renderer().resetDrawColour(0, 255);
    ball->SetEnvironmentTexture(gSlots.currentTexture[slot]);
    return 1;
}

int EnvMap_SelectNextBall() {
    const SceneGameHooks& game = Scene_Game();
    if (!game.hasTable()) return 1;
    const int n = game.ballCount();
    const int mode = game.envMapMode();
    if (gSlots.ballCursor >= n) gSlots.ballCursor = n - 1;
    // A cursor left below 0 by a table without balls starts again at slot 0.
    if (gSlots.ballCursor < 0) gSlots.ballCursor = 0;

    IActorOwner* chosen = nullptr;
    int chosenSlot = 0;
    for (int i = 0; i < n; ++i) {
        int slot = gSlots.ballCursor + i;
        // The search wraps round the ball count: with four balls and the cursor at 3, the third
        // try is 5 - 4 = slot 1.
        if (slot >= n) slot -= n;
        IActorOwner* ball = nullptr;
        if (!Qualifies(game, slot, &ball)) continue;
        if (mode == 2) {
            // Since chosen stays null in this mode, the cursor does not move.
            EnvMap_SwapBall(ball, slot);
            continue;
        }
        chosen = ball;
        chosenSlot = slot;
        break;
    }
    if (chosen) {
        ++gSlots.ballCursor;
        if (gSlots.ballCursor >= n) gSlots.ballCursor = 0;
    }
    // Without a qualifying ball chosen is null, and EnvMap_SwapBall returns without a flip.
    if (mode == 1) EnvMap_SwapBall(chosen, chosenSlot);

    // This swap depends on neither the mode nor the ball's state, and index 5 needs an array of at
    // least six.
    if (game.tableId() == 36 && game.ballArraySize() >= 6) EnvMap_SwapBall(game.ball(5), 5);
    return 1;
}
