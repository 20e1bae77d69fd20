#pragma once

#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

// Tile states (both classes).
enum : int32_t {
    kPBTileDown = 0,
    kPBTileUp = 1,
    kPBTileDropping = 2, // the pop-up tile: lowering
    kPBTileRising = 3,
};

// A drop target: falls into the playfield when hit hard enough from an allowed direction (or
// when its drop solenoid fires) and is raised by its reset coil. Its switch is closed while it
// is down.
class CPBTile : public CPBTileBase {
public:
    const char* GetClassName() const override { return "CPBTile"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_TILE; }
    int Reset(int kind) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // dropDepth "Vars" 0, dropSpeed 1, riseSpeed 2, minimumSpeed 3, dropSolenoid 4,
    // keepCollision 5, direction 6 (0 any, 1 +y, 2 -y, 3 +x, 4 -x), rearmLockout 7 (ms).
    int Create(void* m0, PBPlacement placement, float dropDepth, float dropSpeed, float riseSpeed,
               float minimumSpeed, int dropSolenoid, int keepCollision, int direction,
               int rearmLockoutMs) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* tile, void* contact);

    int32_t mDropSolenoid = 0;
    int32_t mState = kPBTileUp;
    float mDepth = 0.0f;
    float mDropDepth = 0.0f;
    float mDropSpeed = 0.0f;
    float mRiseSpeed = 0.0f;
    float mMinimumSpeed = 0.0f;
    CVector3 mRestPosition = {};
    int32_t mKeepCollision = 0;
    int32_t mDirection = 0;
    int32_t mLockoutLeft = 0;
    int32_t mLockout = 0;

private:
    void Drop();
};

// A target that rises out of the playfield while its holding coil pulls and drops when hit, when
// the coil lets go or when its down solenoid fires. Its switch is closed while it is down.
class CPBPopUpTile : public CPBPopUpTileBase {
public:
    const char* GetClassName() const override { return "CPBPopUpTile"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_POPUP_TILE; }
    int Reset(int kind) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // fullHeight "Vars" 0, lowerSpeed 1, raiseSpeed 2, minimumSpeed 3, downSolenoid 4,
    // keepCollision 5, direction 6 (1: only balls moving toward +y).
    int Create(void* m0, PBPlacement placement, float fullHeight, float lowerSpeed, float raiseSpeed,
               float minimumSpeed, int downSolenoid, int keepCollision, int direction) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* tile, void* contact);

    int32_t mDownSolenoid = 0;
    int32_t mState = kPBTileUp;
    float mHeight = 0.0f;
    float mFullHeight = 0.0f;
    float mLowerSpeed = 0.0f;
    float mRaiseSpeed = 0.0f;
    float mMinimumSpeed = 0.0f;
    CVector3 mRestPosition = {};
    int32_t mKeepCollision = 0;
    int32_t mRaiseLockout = 0;
    int32_t mDirection = 0;

private:
    void Lower(bool keepCollisionCounts);
};
