#pragma once

#include "objects/CPBTrap.h"
#include "table/CPBTable.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

// A saucer or scoop that catches every slow ball that enters (after a number of slow contacts)
// and kicks all of them out at once, each with its own random velocity. Its kicker part moves
// while the solenoid is on. The contacts arrive on a model-less collision actor.
class CPBKicker : public CPBKickerBase {
public:
    const char* GetClassName() const override { return "CPBKicker"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_KICKER; }
    int Reset(int kind) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;

    // ejectMin "Vars" 0-2, ejectMax 7-9, kickOffset 3-5, captureThreshold 6 (a squared speed),
    // contactsNeeded 10, heldRestitution 11, freeFlightMs 12, passToLinked 13, soundByLoad 14.
    int Create(void* m0, PBPlacement placement, CVector3 ejectMin, CVector3 ejectMax, CVector3 kickOffset,
               float captureThreshold, int contactsNeeded, float heldRestitution, float freeFlightMs,
               const PBBallStackDef& ballStack, int passToLinked, int soundByLoad) override;
    // The collision mesh on the collision actor, with the contact handler.
    int SetCollisionModel(RSID model) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* kicker, void* contact);

    CActor* mCollisionActor = nullptr;
    CPBBall* mHeld[kPBTableBalls] = {};
    int32_t mHeldCount = 0;
    int32_t mPreviousCount = 0;
    CVector3 mRestPosition = {};
    CVector3 mEjectMin = {};
    CVector3 mEjectMax = {};
    CVector3 mKickOffset = {};
    PBBallQueue mQueue;
    float mCaptureThreshold = 0.0f;
    int32_t mSlowContacts = 0;
    int32_t mContactsNeeded = 0;
    float mHeldRestitution = 0.5f;
    float mFreeFlightMs = 0.0f;
    int32_t mPassToLinked = 0;
    int32_t mSoundByLoad = 0;

private:
    bool Holds(const CPBBall* ball) const;
};

// A kicker that hits the last ball that touched it with a random velocity, then rests 200 ms.
class CPBKickBack : public CPBKickBackBase {
public:
    CPBKickBack();

    const char* GetClassName() const override { return "CPBKickBack"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_KICKBACK; }
    int Reset(int kind) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // ejectMin "Vars" 0-2, ejectMax 3-5, kickOffset 6-8.
    int Create(void* m0, PBPlacement placement, CVector3 ejectMin, CVector3 ejectMax,
               CVector3 kickOffset) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* kickBack, void* contact);

    CPBBall* mLastBall = nullptr;
    CVector3 mRestPosition = {};
    CVector3 mEjectMin = {};
    CVector3 mEjectMax = {};
    CVector3 mKickOffset = {};
    int32_t mCooldown = 0;
};
