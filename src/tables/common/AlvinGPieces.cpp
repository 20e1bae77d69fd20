/*
 * Decides by one sphere of the playfield whether a ball rests, and derives the camera's and the
 * resets' choices. AlvinG_InRestZone is the shared test: AlvinG_RestBalls turns it into flags on
 * balls in play, and AlvinG_BallKind into the reading that AlvinG_CanResetCamera scans.
 */
#include "tables/common/AlvinGPieces.h"

#include "objects/CPBBall.h"
#include "table/CPBTableObject.h"
#include "tables/common/BallToys.h"
#include "tables/common/TableForms.h"

namespace alvin_g_pieces {
constexpr CVector3 kRestCentre = {994.0f, -32.0f, 13.0f};
// 222 squared, which saves the square root; a ball exactly 222 units away is outside.
constexpr float kRestRadiusSq = 49284.0f;
} // namespace alvin_g_pieces

bool AlvinG_InRestZone(const CPBBallBase* ball) {
    if (!ball) return false;
    const CVector3 d = ball->GetPosition() - alvin_g_pieces::kRestCentre;
    return d.Dot(d) < alvin_g_pieces::kRestRadiusSq;
}

void AlvinG_RestBalls(CPBTable& table) {
    for (int i = 0; i < table.mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(table.mBalls[i]);
        // Balls outside are passed too, since that call clears their flags.
        if (ball && ball->mState == kPBBallInPlay) BallToys_RestInZone(ball, AlvinG_InRestZone(ball));
    }
}

int AlvinG_BallKind(const CPBBallBase* ball) {
    if (!ball) return kRomBallOut;
    const bool resting = AlvinG_InRestZone(ball);
    if (ball->mState == kPBBallInPlay && !resting) return kRomBallFree;
    // A resting ball is held whatever its state.
    if (ball->mState == kPBBallTrapping || ball->mState == kPBBallCaptive || resting) return kRomBallHeld;
    return kRomBallOut;
}

int AlvinG_CanResetCamera(CPBTable& table) {
    for (int i = 0; i < table.mBallCount && i < kPBTableBalls; ++i)
        if (AlvinG_BallKind(table.mBalls[i]) == kRomBallFree) return 0;
    return TableForm_MultiballCameraOn() ? 0 : 1;
}

void AlvinG_ResetObjects(CPBTable& table, int kind) {
    for (CPBTableObject* object : table.mObjects)
        if (object && !(kind == 4 && object->GetObjectType() == PB_OBJECTTYPE_BALLDRAIN)) object->Reset(kind);
}
