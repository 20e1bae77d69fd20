/*
 * Holds the shared state of the playfield objects and the helpers that go with it: hook
 * installation, the reset to start values, the text of the last flipper hit, random velocities and
 * pad vibration. State is read and written directly through the globals, except for the hooks,
 * which go through a setter and a getter.
 */
#include "objects/PBObjectGlobals.h"

#include "engine/Random.h"
#include "objects/BallActors.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBPalsenorHead.h"
#include "objects/PBCallbackSets.h"
#include "table/TableGlobals.h"

#include <cstdio>

int32_t gPhysicsFreeze = 0;
int32_t gBallControlMode = 0;
int32_t gMirroredView = 0;
PBObjectCounters gPBObjectCounters = {};
PBFlipperHitRecord gPBLastFlipperHit = {};

namespace pb_object_globals {
PBObjectHooks gHooks = {};
} // namespace pb_object_globals

void PBObjects_SetHooks(const PBObjectHooks& hooks) {
    // The hooks are copied as a whole, so a member left null by the caller also clears the one
    // installed before.
    pb_object_globals::gHooks = hooks;
}

const PBObjectHooks& PBObjects_Hooks() {
    return pb_object_globals::gHooks;
}

void PBObjects_ResetProcessState() {
    gPhysicsFreeze = 0;
    gStuckBallCountdown = 0;
    gStuckBallMessageTimer = 0;
    gStuckBallMessageKind = 0;
    gBallControlMode = 0;
    gMirroredView = 0;
    gPBObjectCounters = {};
    gPBLastFlipperHit = {};
    gPBFlipperCounter = 0;
    // The hooks are emptied as well, so they have to be installed again after a reset.
    pb_object_globals::gHooks = {};
    PBCallbackSet_Reset();
    PBBall_ResetVisualState();
    PBPalsenorHead_ResetShared();
    PBGameCamera_ResetGlobals();
}

int PBFlipperHit_Format(const PBFlipperHitRecord& hit, char* out, int size) {
    static const char* const kKinds[] = {"", "Elastic", "Deflection", "Rolling", "Bottom"};
    // A kind outside 1 to 4 prints an empty type instead of indexing past the names.
    const char* kind = hit.kind >= 1 && hit.kind <= 4 ? kKinds[hit.kind] : "";
    const int n = std::snprintf(out, size_t(size > 0 ? size : 0),
                                "Collision Type: %s\nCollision Percent: %.3f\nCollision Dist: %.3f\n"
                                "Collision Transfer Angle: %.3f\nCollision Transfer Speed: %.3f\n"
                                "Collision Transfer Vel: %.3f, %.3f\nCollision Final Vel: %.3f, %.3f\n",
                                kind, double(hit.percent), double(hit.distance), double(hit.transferAngle),
                                double(hit.transferSpeed), double(hit.kick[0]), double(hit.kick[1]),
                                double(hit.finalVelocity[0]), double(hit.finalVelocity[1]));
    // snprintf returns the full length it wanted, so text cut to fit the buffer still answers 1.
    return n > 0 ? 1 : 0;
}

float PBRandomBetween(float minimum, float maximum) {
    // Reversed limits return before a number is drawn, so the generator's sequence does not move
    // on. With limits 2 and 6, a draw of 0 gives 2 and one of 32767 gives 6.
    if (minimum > maximum) return 0.0f;
    const int r = RandomNext();
    return minimum + float(r) * (maximum - minimum) / 32767.0f;
}

CVector3 PBRandomVector(const CVector3& minimum, const CVector3& maximum) {
    CVector3 v;
    v.x = PBRandomBetween(minimum.x, maximum.x);
    v.y = PBRandomBetween(minimum.y, maximum.y);
    v.z = PBRandomBetween(minimum.z, maximum.z);
    return v;
}

void PBVibrate(int durationMs, float left, float right) {
    if (gPlayerVibrate) gPlayerVibrate(durationMs, left, right);
}
