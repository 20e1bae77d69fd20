/*
 * Ties the concrete playfield classes to the table core and the scene, which reach them through
 * function pointers. PBObjects_Register gives the registry a constructor and a contact handler for
 * each slot, fills the object services that are still open, and hands the scene its ball hooks.
 * The two lookup hooks go through gCurrentTable on each call, so they follow a change of table and
 * answer null while there is none. Balls are made by the factory functions here, chosen by render
 * quality.
 */
#include "objects/PBObjects.h"

#include "objects/BallPhysics.h"
#include "objects/CPBBall.h"
#include "objects/CPBBallDrain.h"
#include "objects/CPBBallHD.h"
#include "objects/CPBBallLow.h"
#include "objects/CPBBallMid.h"
#include "objects/CPBBumper.h"
#include "objects/CPBDiverter.h"
#include "objects/CPBFlipper.h"
#include "objects/CPBGameCamera.h"
#include "objects/CPBGate.h"
#include "objects/CPBKicker.h"
#include "objects/CPBLamp.h"
#include "objects/CPBMagnet.h"
#include "objects/CPBObjectBank.h"
#include "objects/CPBOpto.h"
#include "objects/CPBPalsenorHead.h"
#include "objects/CPBPlunger.h"
#include "objects/CPBRamp.h"
#include "objects/CPBScenery.h"
#include "objects/CPBStopper.h"
#include "objects/CPBTarget.h"
#include "objects/CPBTile.h"
#include "objects/CPBTrap.h"
#include "objects/CPBTrappedBall.h"
#include "objects/CPBUnique.h"
#include "objects/CPBWheel.h"
#include "objects/CPBWire.h"
#include "objects/PBLightingData.h"
#include "scene/SceneGame.h"
#include "table/CPBTable.h"
#include "table/PBObjectRegistry.h"
#include "table/TableGlobals.h"

namespace pb_objects {

// Turns a class with a default constructor into a plain function that fits PBConstructFn. The int
// is left unnamed because such a constructor has no use for it; a class that needs it gets its own
// function, as the trapped bumper does.
template <class T> CPBTableObject* Construct(int) {
    return new T();
}

// The trapped bumper's constructor takes "Vars" 0 (hide its ball).
CPBTableObject* ConstructTrappedBumper(int hideBall) {
    return new CPBTrappedBumper(hideBall);
}

// The ball of table slot i as the scene sees it.
IActorOwner* BallOwner(int i) {
    CPBTable* table = gCurrentTable;
    if (!table || i < 0 || i >= kPBTableBalls) return nullptr;
    // The cast gives null for an empty slot as well as for a ball that is not a CPBBall, so one
    // test covers both. The answer points into the ball itself and is valid only as long as that
    // ball lives.
    CPBBall* ball = dynamic_cast<CPBBall*>(table->mBalls[i]);
    return ball ? &ball->mOwnerRecord : nullptr;
}

// Narrower than BallOwner: it also stops at the number of balls in use. With mBallCount 2, index 2
// answers null here, whatever the slot holds. A negative index passes this test and is refused by
// BallOwner.
IActorOwner* TableBall(int i) {
    CPBTable* table = gCurrentTable;
    if (!table || i >= table->mBallCount) return nullptr;
    return BallOwner(i);
}

int BallBallHook(SContactInfo* contact) {
    return BallBall_Collide(contact);
}

} // namespace pb_objects

// Its address also serves as a mark: PBObjects_Register compares createBall with it to see whether
// the plain ball is still in place.
CPBBallBase* PBObjects_CreatePhysicsBall(int) {
    return new CPBBall();
}

// The default case takes negative values too, so an unknown quality still yields a ball and not
// null.
CPBBallBase* PBObjects_CreateBall(int quality) {
    switch (quality) {
    case 0:
        return new CPBBallLow();
    case 1:
        return new CPBBallMid();
    default:
        return new CPBBallHD();
    }
}

void PBObjects_Register() {
    using namespace pb_objects;
    struct Entry {
        int slot;
        PBConstructFn construct;
        PBContactHandler handler;
    };
    // A null handler registers the slot without a contact function. Each row pairs slot, class and
    // handler by hand, and the compiler cannot catch a mismatch, since every Construct function
    // has the same type.
    const Entry entries[] = {
        {PB_OBJECTTYPE_COLLISION, Construct<CPBCollision>, CPBCollision::OnBallContact},
        {PB_OBJECTTYPE_VISUAL, Construct<CPBVisual>, PBObject_FlagContact},
        {PB_OBJECTTYPE_FLOOR, Construct<CPBFloor>, nullptr},
        {PB_OBJECTTYPE_PLUNGER, Construct<CPBPlunger>, CPBPlunger::ContactCallback},
        {PB_OBJECTTYPE_PLUNGERBUTTON, Construct<CPBPlungerButton>, CPBPlungerButton::OnBallContact},
        {PB_OBJECTTYPE_FLIPPER, Construct<CPBFlipper>, nullptr},
        {PB_OBJECTTYPE_WIRE, Construct<CPBWire>, CPBWire::OnBallContact},
        {PB_OBJECTTYPE_WHEEL, Construct<CPBWheel>, CPBWheel::OnBallContact},
        {PB_OBJECTTYPE_RAMP, Construct<CPBRamp>, PBObject_FlagContact},
        {PB_OBJECTTYPE_BALLDRAIN, Construct<CPBBallDrain>, CPBBallDrain::OnBallContact},
        {kPBClassBallDrainOld, Construct<CPBBallDrainOld>, CPBBallDrainOld::OnBallContact},
        {PB_OBJECTTYPE_PLUNGER_EXIT, Construct<CPBPlungerExit>, nullptr},
        {PB_OBJECTTYPE_CAMERA_TRIGGER, Construct<CPBCameraTrigger>, nullptr},
        {PB_OBJECTTYPE_SOUND_TRIGGER, Construct<CPBSoundTrigger>, CPBSoundTrigger::ContactCallback},
        {PB_OBJECTTYPE_LAMPSET, Construct<CPBLampSet>, nullptr},
        {PB_OBJECTTYPE_TRAP, Construct<CPBTrap>, CPBTrap::ContactCallback},
        {PB_OBJECTTYPE_CATAPULT, Construct<CPBCatapult>, CPBCatapult::ContactCallback},
        {PB_OBJECTTYPE_KICKER, Construct<CPBKicker>, nullptr},
        {PB_OBJECTTYPE_KICKBACK, Construct<CPBKickBack>, CPBKickBack::ContactCallback},
        {PB_OBJECTTYPE_TRAPPED_BALL, Construct<CPBTrappedBall>, nullptr},
        {PB_OBJECTTYPE_TRAPPED_BUMPER, ConstructTrappedBumper, CPBTrappedBumper::ContactCallback},
        {PB_OBJECTTYPE_MAGNET, Construct<CPBMagnet>, CPBMagnet::ContactCallback},
        {PB_OBJECTTYPE_STOPPER, Construct<CPBStopper>, PBObject_FlagContact},
        {PB_OBJECTTYPE_RAMP_LIFT, Construct<CPBRampLift>, PBObject_FlagContact},
        {PB_OBJECTTYPE_DIVERTER, Construct<CPBDiverter>, CPBDiverter::ContactCallback},
        {PB_OBJECTTYPE_DIVERTER_ONOFF, Construct<CPBDiverterOnOff>, PBObject_FlagContact},
        {PB_OBJECTTYPE_OPTO, Construct<CPBOpto>, CPBOpto::ContactCallback},
        {PB_OBJECTTYPE_PROXIMITY, Construct<CPBProximity>, CPBProximity::ContactCallback},
        {PB_OBJECTTYPE_TARGET, Construct<CPBTarget>, CPBTarget::ContactCallback},
        {PB_OBJECTTYPE_TARGET_POPPER, Construct<CPBTargetPopper>, nullptr},
        {PB_OBJECTTYPE_TILE, Construct<CPBTile>, CPBTile::ContactCallback},
        {PB_OBJECTTYPE_POPUP_TILE, Construct<CPBPopUpTile>, CPBPopUpTile::ContactCallback},
        {PB_OBJECTTYPE_OBJBANK, Construct<CPBObjectBank>, CPBObjectBank::ContactCallback},
        {PB_OBJECTTYPE_BUMPER, Construct<CPBBumper>, CPBBumper::ContactCallback},
        {PB_OBJECTTYPE_POPBUMPER, Construct<CPBPopBumper>, CPBPopBumper::ContactCallback},
        {PB_OBJECTTYPE_SLINGSHOT, Construct<CPBSlingshot>, CPBSlingshot::ContactCallback},
        {PB_OBJECTTYPE_GATE, Construct<CPBGate>, CPBGate::ContactCallback},
        {PB_OBJECTTYPE_GATE_ONEWAY, Construct<CPBGateOneway>, nullptr},
        {PB_OBJECTTYPE_SPINNER, Construct<CPBSpinner>, CPBSpinner::ContactCallback},
        {PB_OBJECTTYPE_UNIQUE, Construct<CPBUnique>, nullptr},
        {PB_OBJECTTYPE_PALSENOR_HEAD, Construct<CPBPalsenorHead>, nullptr},
    };
    for (const Entry& e : entries) PBObjects_RegisterClass(e.slot, e.construct, e.handler);

    // This is a local copy: the changes below reach the registry only through
    // PBObjects_SetServices, and services set earlier by others are carried through unchanged.
    PBObjectServices services = PBObjects_GetServices();
    // The plain physics ball counts as a placeholder and gives way to the rendered balls; a
    // different factory set beforehand stays. The three services below are filled only when empty.
    if (!services.createBall || services.createBall == PBObjects_CreatePhysicsBall)
        services.createBall = PBObjects_CreateBall;
    if (!services.createGameCamera) services.createGameCamera = PBObjects_CreateGameCamera;
    if (!services.loadLighting) services.loadLighting = PBLighting_Load;
    if (!services.createLamp) services.createLamp = PBLamp_Create;
    PBObjects_SetServices(services);

    // Zeroed first, so a hook that is not set here is null and not garbage.
    SceneGameHooks hooks = {};
    hooks.ball = BallOwner;
    hooks.getTableBall = TableBall;
    hooks.ballBallCollide = BallBallHook;
    Scene_SetGameHooks(&hooks);
}
