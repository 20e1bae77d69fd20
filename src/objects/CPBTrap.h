#pragma once

#include "emu/core/BallQueue.h"
#include "objects/PBContact.h"
#include "table/PBObjectClasses.h"

#include <cstdint>

class CPBBall;

// The ball queue of a trap or kicker: the emulation's ball-queue record, whose position switches
// the machine reads, and the balls that sit in it. A position's tag names a slot of balls (1 to
// 6; 0 none), so the balls follow the tags as the queue moves them.
struct PBBallQueue {
    BallQueue queue = {};
    CPBBall* balls[BALLQUEUE_MAX_POSITIONS] = {};
    int32_t hasQueue = 0;

    // From a "BallQueue"/"BallStack" description: none for 0 positions; else positions and
    // capacity n (0..6), first in first out for a "BallQueue", the switches of the first six
    // positions, all positions empty (switches applied), the roll flag and period.
    void Build(const PBBallStackDef& desc);
    // Room for one more ball; with rolling, also no ball still rolling in.
    bool HasRoom(bool rolling) const;
    // The ball takes the next position: without rolling the switches are applied at once, with
    // the roll flag the ball rolls in from the top position (its switch closed, 100 ms to the
    // first step). Answers the switch of the new position.
    int32_t Add(CPBBall* ball, bool rolling);
    // The ball that leaves next (first position when first in first out, else the last occupied
    // one); null when empty.
    CPBBall* Next() const;
    // Takes the next ball out (BallQueue_Eject); 1 when a ball left.
    int Eject();
    // Every position empty, count 0, switches applied.
    void Clear();
};

// A saucer, kicker hole, ball lock or up-kicker: catches a slow ball and holds it (or up to six
// in a queue) until its solenoid ejects it into a random velocity box. Table modules create
// traps in code and drive them through TrapBall, ReleaseBall, IsHoldingBall, GetTrappedBall and
// OnBallContact.
class CPBTrap : public CPBTrapBase {
public:
    CPBTrap();

    const char* GetClassName() const override { return "CPBTrap"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_TRAP; }
    int Reset(int kind) override;
    void LinkObjects() override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;

    // holdOffset "Vars" 0-2, ejectMin 3-5, captureSpeed 6, freeFlightMs 7, holdOffMs 8,
    // keepSphere 9, fixedEject 10-12, keepOverResets 13, ejectMax 14-16, singleLinkIsSecond 17,
    // muteEjectSound 18. Table modules pass a model of none at the origin.
    int Create(void* m0, PBPlacement placement, CVector3 holdOffset, CVector3 ejectMin, float captureSpeed,
               float freeFlightMs, int holdOffMs, const PBBallStackDef& ballStack, int keepSphere,
               CVector3 fixedEject, int keepOverResets, CVector3 ejectMax, int singleLinkIsSecond,
               int muteEjectSound) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* trap, void* contact);
    // Puts a ball in at once, without the speed test. Answers 1.
    int TrapBall(CPBBall* ball);
    // Forgets the held ball (or takes the next one out of the queue) without moving it. 1.
    int ReleaseBall();
    // The balls in the queue; without a queue 1 while a ball is held (state 2 or 3).
    int IsHoldingBall() override;
    // The held ball, or the queue's next ball; it stays in the trap.
    CPBBall* GetTrappedBall() const;

    // Where an ejected ball leaves from: the actor's position plus the hold offset.
    CVector3 HoldPoint() const;

    CPBBall* mHeldBall = nullptr;
    CVector3 mHoldOffset = {};
    CVector3 mEjectMin = {};
    CVector3 mEjectMax = {};
    CVector3 mFixedEject = {};
    int32_t mRearmPending = 0;
    float mCaptureSpeedSq = 0.0f;
    int32_t mSecondBallCountdown = 0;
    PBBallQueue mQueue;
    float mFreeFlightMs = 0.0f;
    int32_t mEjectHoldOffLeft = 0;
    int32_t mEjectHoldOff = 0;
    int32_t mKeepSphere = 0;
    int32_t mReleaseOnNewGame = 1;
    CPBTableObject* mFirstLink = nullptr;
    CPBTableObject* mSecondLink = nullptr;
    int32_t mSingleLinkIsSecond = 0;
    int32_t mSecondLinkTimer = 0;
    int32_t mMuteEjectSound = 0;
    int32_t mRearmAfterEject = 0;

private:
    // The eject velocity of a ball: the fixed one for the power ball, else random in the box.
    CVector3 EjectVelocity(const CPBBall* ball) const;
    // Holds a captured ball by table kind (stopped with its sphere, or held without).
    void HoldBall(CPBBall* ball, bool keepSphere);
    // The next queue position for a ball, then the hold and the report by table kind.
    void Enqueue(CPBBall* ball, bool rolling);
    void SetLink(CPBTableObject* link, int affects);
};

// A one-ball trap with a fixed eject velocity: no queue, links, randomness or eject hold-off.
class CPBCatapult : public CPBCatapultBase {
public:
    const char* GetClassName() const override { return "CPBCatapult"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_CATAPULT; }
    int Reset(int kind) override;
    int Update() override;
    int OnSolenoid(int state, int solenoid) override;
    // Hold offset "Vars" 0-2, eject velocity 3-5, capture speed 6, free-flight time 7.
    int Create(void* m0, PBPlacement placement, float p0, float p1, float p2, float p3, float p4, float p5,
               float p6, float p7) override;

    int OnBallContact(const ContactRecord* contact);
    static int ContactCallback(void* catapult, void* contact);
    CVector3 HoldPoint() const;

    CPBBall* mHeldBall = nullptr;
    CVector3 mHoldOffset = {};
    CVector3 mEjectVelocity = {};
    int32_t mRearmPending = 0;
    float mCaptureSpeedSq = 0.0f;
    int32_t mSecondBallCountdown = 0;
    float mFreeFlightMs = 0.0f;
};

// The generic eject sound (table sound 19).
constexpr int kPBEjectSound = 19;

// The forms traps and the catapult share.
// The ball of a contact, or null when the contact ends there: a trap made passable by an eject
// only notes that it re-arms, and a record without a ball does nothing.
CPBBall* PBTrap_ContactBall(CPBTableObject& trap, int32_t* rearmPending, const ContactRecord* contact);
// Another ball at an occupied trap: true when it is thrown out now, which on a table without
// emulation happens on every second contact (an emulated table ignores it).
bool PBTrap_ThrowsSecondBall(int32_t* countdown);
// A ball that touches a trap is "trapping" for two frames (state 2); the contact flag is set.
void PBTrap_Enter(CPBTableObject& trap, CPBBall* ball);
// True while the held ball moves slower than the capture speed in the playfield plane; *slowAll
// tells whether it also does counting its vertical speed.
bool PBTrap_IsSlow(const CPBBall* ball, float captureSpeedSq, bool* slowAll);
// Closes the trap's switch once (while its switch state is open and it has a switch).
void PBTrap_CloseSwitch(CPBTableObject& trap);
// The end of a trap's frame: a held ball that left (state neither 2 nor 3) is forgotten, the
// contact flag cleared, and a pending re-arm makes the trap solid again.
void PBTrap_EndFrame(CPBTableObject& trap, CPBBall** held, int32_t* rearmPending);
// Where a ball leaves a trap: the actor's position plus the hold offset.
CVector3 PBTrap_HoldPoint(const CPBTableObject& trap, const CVector3& offset);
// Throws a ball out of a trap: moved to the point with the velocity (ball, post-contact record
// and simulation).
void PBTrap_Throw(CPBBall* ball, const CVector3& point, const CVector3& velocity);
