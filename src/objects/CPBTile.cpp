/*
 * Runs two kinds of tile that sink when a ball hits them and rise on a solenoid. Both share the
 * states up, dropping, down and rising: contacts and solenoids choose the state, and Update moves
 * the tile a fixed step per call and settles it at the end. CPBTile rests raised and counts its
 * depth downward, while CPBPopUpTile rests lowered and counts its height upward. In both, switch
 * value 1 stands for down and 0 for fully up. The collision volume must be switched along with the
 * state, or the ball would meet a tile that is not there.
 */
#include "objects/CPBTile.h"

#include "objects/CPBBall.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjectKit.h"
#include "table/TableGlobals.h"

namespace pb_tile {

constexpr int kDropSound = 17;
constexpr int32_t kPopUpRaiseLockoutMs = 250;

} // namespace pb_tile

// ---------------------------------------------------------------------------------------------
// CPBTile
// ---------------------------------------------------------------------------------------------

int CPBTile::Create(void* m0, PBPlacement placement, float dropDepth, float dropSpeed, float riseSpeed,
                    float minimumSpeed, int dropSolenoid, int keepCollision, int direction,
                    int rearmLockoutMs) {
    mDropDepth = dropDepth;
    mDropSpeed = dropSpeed;
    mRiseSpeed = riseSpeed;
    mMinimumSpeed = minimumSpeed;
    mDropSolenoid = dropSolenoid;
    mKeepCollision = keepCollision;
    mDirection = direction;
    mLockout = rearmLockoutMs;
    mLockoutLeft = 0;
    mRestPosition = placement.position;
    return PBObject_MakeActor(this, "PBTile%d", gPBObjectCounters.tile++, m0, placement);
}

int CPBTile::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBTile>(object, contact);
}

void CPBTile::Drop() {
    mState = kPBTileDropping;
    // Without mKeepCollision the ball can pass as soon as the drop starts; otherwise the volume
    // stays until Update brings the tile to the bottom. The switch closes at the start of the drop
    // in either case.
    if (!mKeepCollision) PBActor_SetVolumeEnabled(mActor, 0);
    PBObject_ReportSwitch(*this, mSwitch, 1);
}

int CPBTile::OnBallContact(const ContactRecord* contact) {
    // An ignored contact has no effect: no push from an earlier hit either.
    PBObject_ClearPush(*this);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    // During the lockout after a raise, hits do not count, so a ball touching the rising tile
    // cannot knock it straight down again.
    if (!ball || mLockoutLeft > 0) return 1;
    const CVector3& v = ball->mVelocity;
    float s = v.x * v.x + v.y * v.y;
    switch (mDirection) {
    case 1:
    case 2:
        // With a direction set, only the speed along that axis is measured. At minimum speed 3 and
        // velocity (6, 2), direction 1 compares 4 with 9 and ignores the hit, while direction 0
        // compares 40 with 9 and drops the tile.
        s = v.y * v.y;
        if (mDirection == 1 ? v.y < 0.0f : v.y > 0.0f) return 1;
        break;
    case 3:
    case 4:
        s = v.x * v.x;
        if (mDirection == 3 ? v.x < 0.0f : v.x > 0.0f) return 1;
        break;
    default:
        break;
    }
    const bool fastEnough = mMinimumSpeed == 0.0f || mMinimumSpeed * mMinimumSpeed <= s;
    // A tile still on its way up can be hit, but one that is dropping or down ignores the ball, so
    // one drop is not started twice by contacts.
    if (!fastEnough || (mState != kPBTileUp && mState != kPBTileRising)) return 1;
    // A tilt takes away only the push on the ball; the tile still drops.
    if (!gTilted && mPhysics.maxTransferVel > 0.0f) PBObject_PushAlong(*this, Contact_Normal(*contact));
    PBObject_PlayMechOr(*this, 0, 100.0f, pb_tile::kDropSound);
    Drop();
    return 1;
}

int CPBTile::Update() {
    bool moved = false;
    if (mState == kPBTileDropping) {
        mDepth += mDropSpeed;
        // The last step is cut to the full depth: with depth 12 and speed 5 the tile goes through
        // 5, 10, 12.
        if (mDepth >= mDropDepth) {
            mDepth = mDropDepth;
            mState = kPBTileDown;
            // The other half of the choice in Drop: a volume kept during the drop goes off at the
            // bottom.
            if (mKeepCollision) PBActor_SetVolumeEnabled(mActor, 0);
            PBObject_PlayMechOr(*this, 0, 100.0f, pb_tile::kDropSound);
        }
        moved = true;
    } else if (mState == kPBTileRising) {
        mDepth -= mRiseSpeed;
        if (mDepth <= 0.0f) {
            mDepth = 0.0f;
            mState = kPBTileUp;
            // The switch opens only when the tile is fully up, not when the rise begins.
            PBObject_ReportSwitch(*this, mSwitch, 0);
        }
        moved = true;
    }
    PBCountDown(&mLockoutLeft);
    if (moved) PBActor_PlaceZ(mActor, mRestPosition.z - mDepth);
    // The base Update is not called in this class, so the guard is counted down here.
    PBCountDown(&mSolenoidSoundGuard);
    return 1;
}

int CPBTile::OnSolenoid(int state, int solenoid) {
    if (state != 1) return 1;
    CPBTableObject::OnSolenoid(state, solenoid);
    // The drop solenoid works without the speed, direction and lockout tests that a ball must
    // pass.
    if (solenoid == mDropSolenoid) {
        if (mState != kPBTileDown) Drop();
        return 1;
    }
    if (mState == kPBTileUp) return 1;
    PBObject_PlayMech(*this, 1, 100.0f);
    mLockoutLeft = mLockout;
    // The depth is left as it is, so a tile caught in mid-drop turns round where it stands. The
    // volume is enabled at the start of the rise, before the tile is up.
    mState = kPBTileRising;
    PBActor_SetVolumeEnabled(mActor, 1);
    return 1;
}

int CPBTile::Reset(int kind) {
    if (!PBReset_Acts(kind, PBResetRule::Holding)) return 1;
    // Cleared too, so the tile takes hits again right after the reset instead of waiting out an
    // earlier raise.
    mLockoutLeft = 0;
    mDepth = 0.0f;
    mState = kPBTileUp;
    PBObject_ReportSwitch(*this, mSwitch, 0);
    PBActor_PlaceZ(mActor, mRestPosition.z);
    PBActor_SetVolumeEnabled(mActor, 1);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBPopUpTile
// ---------------------------------------------------------------------------------------------

int CPBPopUpTile::Create(void* m0, PBPlacement placement, float fullHeight, float lowerSpeed,
                         float raiseSpeed, float minimumSpeed, int downSolenoid, int keepCollision,
                         int direction) {
    mFullHeight = fullHeight;
    mLowerSpeed = lowerSpeed;
    mRaiseSpeed = raiseSpeed;
    mMinimumSpeed = minimumSpeed;
    mDownSolenoid = downSolenoid;
    mKeepCollision = keepCollision;
    mDirection = direction;
    // This is the lowered position; a raised tile stands mFullHeight above it.
    mRestPosition = placement.position;
    return PBObject_MakeActor(this, "PBPopUpTile%d", gPBObjectCounters.popUpTile++, m0, placement);
}

int CPBPopUpTile::ContactCallback(void* object, void* contact) {
    return PBContact_Forward<CPBPopUpTile>(object, contact);
}

void CPBPopUpTile::Lower(bool keepCollisionCounts) {
    PBObject_PlayMech(*this, 0, 150.0f);
    mState = kPBTileDropping;
    // Passing false overrides mKeepCollision and switches the volume off at once. The switch is
    // not reported here: a ball hit reports it immediately, while a solenoid lowering leaves it to
    // Update at the bottom.
    if (!keepCollisionCounts || !mKeepCollision) PBActor_SetVolumeEnabled(mActor, 0);
}

int CPBPopUpTile::OnBallContact(const ContactRecord* contact) {
    PBObject_ClearPush(*this);
    const CPBBall* ball = contact ? Contact_Ball(*contact) : nullptr;
    if (!ball) return 1;
    const CVector3& v = ball->mVelocity;
    // Only direction 1 filters here. Other values accept a ball from any side, and the speed test
    // uses x and y together whatever the direction.
    if (mDirection == 1 && v.y < 0.0f) return 1;
    const bool fastEnough = mMinimumSpeed == 0.0f || mMinimumSpeed * mMinimumSpeed <= v.x * v.x + v.y * v.y;
    if (!fastEnough || (mState != kPBTileUp && mState != kPBTileRising)) return 1;
    if (!gTilted && mPhysics.maxTransferVel > 0.0f) PBObject_PushAlong(*this, Contact_Normal(*contact));
    Lower(true);
    PBObject_ReportSwitch(*this, mSwitch, 1);
    // Unlike the lockout of CPBTile, which holds off hits after a raise, this one holds off the
    // raising solenoid for 250 ms after a hit.
    mRaiseLockout = pb_tile::kPopUpRaiseLockoutMs;
    return 1;
}

int CPBPopUpTile::Update() {
    bool moved = false;
    if (mState == kPBTileDropping) {
        mHeight -= mLowerSpeed;
        if (mHeight <= 0.0f) {
            mHeight = 0.0f;
            // After a ball hit this repeats the 1 already sent; after a solenoid lowering it is
            // the first report.
            PBObject_ReportSwitch(*this, mSwitch, 1);
            mState = kPBTileDown;
            if (mKeepCollision) PBActor_SetVolumeEnabled(mActor, 0);
        }
        moved = true;
    } else if (mState == kPBTileRising) {
        mHeight += mRaiseSpeed;
        if (mHeight >= mFullHeight) {
            mHeight = mFullHeight;
            mState = kPBTileUp;
            PBObject_ReportSwitch(*this, mSwitch, 0);
        }
        moved = true;
    }
    if (moved) PBActor_PlaceZ(mActor, mRestPosition.z + mHeight);
    PBCountDown(&mRaiseLockout);
    PBCountDown(&mSolenoidSoundGuard);
    return 1;
}

int CPBPopUpTile::OnSolenoid(int state, int solenoid) {
    if (state == 1) CPBTableObject::OnSolenoid(state, solenoid);
    if (solenoid == mDownSolenoid) {
        if (state == 1 && mState != kPBTileDown) Lower(true);
        // The down solenoid never reaches the code below, so its going off has no effect on the
        // tile.
        return 1;
    }
    if (state == 0) {
        // The raising solenoid holds the tile up: when it goes off the tile sinks, and the volume
        // goes off at once even with mKeepCollision set.
        if (mState != kPBTileDown) Lower(false);
    } else if (state == 1 && mState != kPBTileUp && mRaiseLockout == 0) {
        // Reached only once the lockout has run out. A firing during it is dropped rather than
        // remembered, so the solenoid must fire again.
        PBObject_PlayMech(*this, 1, 150.0f);
        mState = kPBTileRising;
        PBActor_SetVolumeEnabled(mActor, 1);
    }
    return 1;
}

int CPBPopUpTile::Reset(int kind) {
    if (!PBReset_Acts(kind, PBResetRule::Holding)) return 1;
    // The reset pose is lowered, with the switch at 1 and the volume off, the reverse of CPBTile.
    mHeight = 0.0f;
    mState = kPBTileDown;
    PBObject_ReportSwitch(*this, mSwitch, 1);
    PBActor_PlaceZ(mActor, mRestPosition.z);
    PBActor_SetVolumeEnabled(mActor, 0);
    mRaiseLockout = 0;
    return 1;
}
