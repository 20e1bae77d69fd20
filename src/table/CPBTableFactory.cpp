// The object factory: one PBObjectDef into one live playfield object.

#include "engine/Log.h"
#include "platform/CPCApp.h"
#include "platform/CPCFactory.h"
#include "platform/IModel.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"
#include "scene/CStaticActor.h"
#include "scene/CVisibleObject.h"
#include "table/CPBTable.h"
#include "table/PBObjectRegistry.h"
#include "table/TableGlobals.h"
#include "table/TableLoadReason.h"
#include "table/TableNeeds.h"

#include <cmath>
#include <cstring>

namespace pb_factory {

// Parameter n truncated toward zero (0 for a value that no int holds).
int IntOf(float value) {
    // The range test comes first because casting a float outside int's range is undefined in C++.
    // It is written as a negated "inside" test so that a NaN, which fails both comparisons, also
    // ends in 0. Within range the fraction is dropped: 3.9 gives 3 and -3.9 gives -3.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<int>(value);
}

// Reads three consecutive floats, so first + 2 must still lie inside the parameter array; nothing
// here checks it.
CVector3 Vec(const float* p, int first) {
    return {p[first], p[first + 1], p[first + 2]};
}

// The vector at first, or the one at fallback when the first has no length.
CVector3 VecOr(const float* p, int first, int fallback) {
    // Three zero components count as "not given". VecOr(p, 10, 3), for example, takes p[10] to
    // p[12] unless all three are 0, and then p[3] to p[5].
    const CVector3 v = Vec(p, first);
    return v.LengthSquared() == 0.0f ? Vec(p, fallback) : v;
}

// The types whose actor gets the class's contact handler with a collision row.
bool BindsContactHandler(int type) {
    // The default is true, so a new object type gets the class's handler unless it is listed here.
    // Several of the listed types wire up their own contacts in CreateObjectFromDef, through
    // SetCollisionModels or the HookActorCallback calls.
    switch (type) {
    case PB_OBJECTTYPE_FLOOR:
    case PB_OBJECTTYPE_LAMPSET:
    case PB_OBJECTTYPE_FLIPPER:
    case PB_OBJECTTYPE_KICKER:
    case PB_OBJECTTYPE_GATE_ONEWAY:
    case PB_OBJECTTYPE_TARGET_POPPER:
    case PB_OBJECTTYPE_TRAPPED_BALL:
    case PB_OBJECTTYPE_PLUNGER_EXIT:
    case PB_OBJECTTYPE_CAMERA_TRIGGER:
    case PB_OBJECTTYPE_UNIQUE:
    case PB_OBJECTTYPE_PALSENOR_HEAD:
        return false;
    default:
        return true;
    }
}

// Checked downcast from the registry's object to the base a case needs. On a mismatch it returns
// null, the case then skips its creation call, and CreateObjectFromDef deletes the object because
// it was never marked as made.
template <class Base> Base* As(CPBTableObject* object, int type) {
    Base* typed = dynamic_cast<Base*>(object);
    if (!typed) DebugTrace("The class registered for object type %d does not derive from its base\n", type);
    return typed;
}

// Null stands for both "no model asked for" (id 0) and "did not load", so a caller that must tell
// them apart has to look at the id as well.
void* LoadModel(RSID rsid) {
    return rsid != 0 ? LoadResource(rsid) : nullptr;
}

// The load's reason for an object whose model does not load (the object is not made): 0.
int RefuseModel(const PBObjectDef& d, RSID rsid) {
    char id[24];
    TableNeed_FormatId(rsid, id, int(sizeof id));
    ResourceRecord* record = nullptr;
    // The tests run from the outside in: no usable record, then a record without bytes, then any
    // other failure. The order matters because storedSize may be read only once record is known to
    // be non-null.
    const char* what =
        !LookupResource(rsid, &record) || !record || !record->archive
            ? "which is in no package the load reads (the definition's Resources row must reach "
              "its package)"
        : record->storedSize == 0 ? "whose item has no bytes"
                                  : "which does not load";
    TableLoad_SetReason(
        "its definition's object \"%s\" shows the model %s (its Models row), %s: put the model "
        "there (docs/definition.md, \"A model and its texture\")",
        d.name, id, what);
    return 0;
}

// A null parent is passed on as a null transform, while an actor that is missing or has no
// transform is left as it is.
void Parent(CActor* actor, CStaticActor* parent) {
    if (!actor || !actor->GetTransform()) return;
    actor->GetTransform()->SetParent(parent ? parent->GetTransform() : nullptr);
}

} // namespace pb_factory

// Builds the object described by mObjectDef in stages: load the models, refuse what cannot be
// made, construct the registered class, run the type's own creation call, apply the settings
// shared by the types, then hand over to RegisterObject. It returns 0 only when a named model does
// not load. The other refusals return 1, just as success does, so a caller cannot read 1 as "an
// object was added".
int CPBTable::CreateObjectFromDef() {
    using pb_factory::IntOf;
    using pb_factory::Vec;
    using pb_factory::VecOr;
    const PBObjectDef& d = mObjectDef;
    const float* p = d.params;

    // Both arrays start as nulls, so m0, m1 and the low models stay null where the definition
    // names none. The loops are bounded by the definition's count and by the array size.
    void* models[kPBObjectModels] = {};
    void* lows[kPBObjectModels] = {};
    for (int i = 0; i < d.modelCount && i < kPBObjectModels; ++i)
        models[i] = pb_factory::LoadModel(d.models[i]);
    // A low model that fails to load does not stop the object: the code that attaches low models
    // skips null entries.
    for (int i = 0; i < d.lowModelCount && i < kPBObjectModels; ++i)
        lows[i] = pb_factory::LoadModel(d.lowModels[i]);
    // A model the object names that is not there shows nothing: the definition's fault.
    for (int i = 0; i < d.modelCount && i < kPBObjectModels; ++i)
        if (d.models[i] != 0 && !models[i]) return pb_factory::RefuseModel(d, d.models[i]);
    void* m0 = models[0];
    void* m1 = models[1];

    const bool hasScript = d.luaScript[0] != 0 || d.luaScriptRsid != 0;
    const bool hasFlags = d.luaFlags != 0;
    // Only a warning; the object is still made with whichever of the two it has.
    if (hasScript != hasFlags) DebugTrace("Warning: Lua Script or Flags defined without the other");
    DebugTrace("Adding PBObject '%s'\n", d.name);

    // slot picks the class in the registry and can differ from d.type, which goes on choosing the
    // case in the switch below. The range is checked before slot reaches PBObjects_GetClass.
    int slot = d.type;
    if (slot == PB_OBJECTTYPE_TABLE || slot == PB_OBJECTTYPE_BALL || slot == PB_OBJECTTYPE_LAMP || slot < 0 ||
        slot >= kPBObjectTypeCount) {
        TableLoad_NoteObjectNotMade(d.name);
        return 1;
    }
    // With emulation on and a first solenoid other than -1, a drain is built from a different
    // registered class. d.type is unchanged, so the BALLDRAIN case has to test slot again to cast
    // to the right base.
    if (slot == PB_OBJECTTYPE_BALLDRAIN && mEmulated && d.solenoids[0] != -1) slot = kPBClassBallDrainOld;
    // This is the guard for the unchecked append to mObjects in RegisterObject, and it runs before
    // anything is constructed, so there is nothing to release.
    if (mObjectCount >= kPBTableObjects) {
        DebugTrace("PBObject '%s' refused: a table holds %d objects\n", d.name, kPBTableObjects);
        return 1;
    }
    const PBObjectClassEntry* entry = PBObjects_GetClass(slot);
    if (!entry) {
        DebugTrace("PBObject '%s': no class for object type %d\n", d.name, d.type);
        TableLoad_NoteObjectNotMade(d.name);
        return 1;
    }
    // The path code further down reads verts[vertCount - 1], which needs at least one vertex, and
    // it writes vertCount + 3 points, so 5 vertices give 8.
    if (d.type == PB_OBJECTTYPE_TRAPPED_BALL && (d.vertCount < 1 || d.vertCount > 5)) {
        DebugTrace("PBObject '%s' refused: a trapped ball takes 1 to 5 vertices, not %d\n", d.name,
                   d.vertCount);
        return 1;
    }
    // Only a trapped bumper passes a value from its parameters to the constructor; the other types
    // pass 0.
    CPBTableObject* object = entry->construct(d.type == PB_OBJECTTYPE_TRAPPED_BUMPER ? IntOf(p[0]) : 0);
    if (!object) return 1;
    // The script and its flags go on before the type's creation call, so they are already in place
    // while Create runs.
    object->AttachLua(d.luaScript, d.luaScriptRsid);
    object->mLuaFlags = d.luaFlags;

    const PBPlacement placement = d.Placement();
    const PBCollisionDesc& collision = d.collision;
    // A case sets one of these when it has dealt with that matter itself. The matching shared step
    // is then skipped, so that collision, low models or the environment map are not applied a
    // second time: the first flag is passed to RegisterObject, the other two are read after the
    // switch.
    int ownCollision = 0, ownLowModels = 0, ownEnvMap = 0;
    bool made = false;
    bool contactBound = false;
    auto bindContact = [&]() {
        if (contactBound) return;
        contactBound = true;
        // Three conditions must hold together: the definition has a collision row, the registry
        // entry has a handler, and the type is not one that BindsContactHandler excludes.
        if (!collision.given || !entry->contactHandler || !pb_factory::BindsContactHandler(d.type)) return;
        if (CActor* actor = object->GetActor()) {
            // The context is the table object, which lets the class's handler get from the actor
            // back to its owner.
            actor->mCallbackContext = object;
            actor->mCallback = entry->contactHandler;
        }
    };
    // The creation call, then the draw priority (all but collisions) and the contact handler.
    auto created = [&](int) {
        // The creation call is written as this lambda's argument, so it has finished before the
        // body runs, and bindContact can ask for the actor afterwards. The result of Create is
        // ignored: reaching this point is what counts as made.
        made = true;
        if (d.type != PB_OBJECTTYPE_COLLISION) object->SetDrawPriority(d.drawPriority);
        bindContact();
    };

    switch (d.type) {
    case PB_OBJECTTYPE_COLLISION:
        if (auto* o = pb_factory::As<CPBCollisionBase>(object, d.type)) {
            created(o->Create(placement, collision));
            // This case passes the collision description to Create, so RegisterObject must not
            // build a volume from it again.
            ownCollision = 1;
        }
        break;
    case PB_OBJECTTYPE_VISUAL:
        if (auto* o = pb_factory::As<CPBVisualBase>(object, d.type)) {
            created(o->Create(m0, placement));
            if (d.envMapOverride != -1 && o->GetActor()) {
                // Packs a resource id with the package number in the upper 16 bits and the item in
                // the lower ones: item 5 gives (kEnvMapOverridePackage << 16) + 5. The sum is done
                // unsigned to keep the shift out of signed overflow.
                o->GetActor()->mLightingTexture =
                    static_cast<RSID>((static_cast<uint32_t>(kEnvMapOverridePackage) << 16) +
                                      static_cast<uint32_t>(d.envMapOverride));
                o->GetActor()->mLightingIntensity = d.envMapOverrideScale;
            }
        }
        break;
    case PB_OBJECTTYPE_FLOOR:
        if (auto* o = pb_factory::As<CPBFloorBase>(object, d.type)) {
            created(o->Create(m0, placement));
            // A floor beyond the limit is still created and registered as an object; it is just
            // absent from mFloors.
            if (mFloorCount < kPBTableFloors)
                mFloors[mFloorCount++] = o;
            else
                DebugTrace("PBObject '%s': a table holds %d floors\n", d.name, kPBTableFloors);
        }
        break;
    case PB_OBJECTTYPE_LAMPSET:
        if (auto* o = pb_factory::As<CPBLampSetBase>(object, d.type)) {
            created(o->Create(m0, placement));
            if (mLampGroupCount < kPBLampGroups) mLampGroups[mLampGroupCount++] = o;
        }
        break;
    case PB_OBJECTTYPE_PLUNGER:
        if (auto* o = pb_factory::As<CPBPlungerBase>(object, d.type)) {
            // The parameters are not passed in index order. The third vector comes from p[11] to
            // p[13] and falls back to p[3] to p[5] when those are all 0.
            created(o->Create(m0, placement, Vec(p, 0), Vec(p, 3), VecOr(p, 11, 3), Vec(p, 8), p[6], p[7]));
            if (mPlungerCount < kPBPlungerSlots)
                mPlungers[mPlungerCount++] = o;
            else
                DebugTrace("PBObject '%s': a table holds %d plungers and launch buttons\n", d.name,
                           kPBPlungerSlots);
        }
        break;
    case PB_OBJECTTYPE_PLUNGERBUTTON:
        if (auto* o = pb_factory::As<CPBPlungerButtonBase>(object, d.type)) {
            created(o->Create(m0, placement, Vec(p, 0), Vec(p, 3), Vec(p, 8), p[6], IntOf(p[14])));
            // Plungers and launch buttons share one counter, so a given slot is filled in just one
            // of the two arrays. Starting from a count of 0, a plunger and then a button land in
            // mPlungers[0] and mPlungerButtons[1]. A wire's plungerWire index relies on this
            // common numbering.
            if (mPlungerCount < kPBPlungerSlots)
                mPlungerButtons[mPlungerCount++] = o;
            else
                DebugTrace("PBObject '%s': a table holds %d plungers and launch buttons\n", d.name,
                           kPBPlungerSlots);
        }
        break;
    case PB_OBJECTTYPE_FLIPPER:
        if (auto* o = pb_factory::As<CPBFlipperBase>(object, d.type)) {
            created(o->Create(m0, m1, placement, p[0], p[1], mFlipperSteps, d.flipper.leftSide, d.switchEOS,
                              d.specialRotation, d.useXAxis));
            if (d.flipperIndex < kPBFlipperSlots) mFlippers[d.flipperIndex] = o;
            o->mFlipperPhysics = d.flipper;
            // The flipper takes collision models of its own, one argument for each of two resource
            // ids, in place of the single volume RegisterObject would put on GetActor's actor.
            if (collision.given) {
                o->SetCollisionModels(collision.models[0], collision.models[1]);
                ownCollision = 1;
            }
            for (int i = 0; i < 2; ++i) {
                // A flipper has two actors, while the shared settings after the switch reach only
                // the one GetActor returns. Low models and the parent are therefore set on both
                // here.
                CActor* actor = o->mFlipperActors[i];
                if (actor && lows[i] && actor->GetVisible())
                    actor->GetVisible()->SetSecondaryModel(static_cast<MeshHeader*>(lows[i]));
                if (!d.environmentModel) pb_factory::Parent(actor, mParentActor);
            }
            ownLowModels = 1;
            o->mFeatureMask = d.flipper.featureMask;
        }
        break;
    case PB_OBJECTTYPE_KICKER:
        if (auto* o = pb_factory::As<CPBKickerBase>(object, d.type)) {
            created(o->Create(m0, placement, Vec(p, 0), VecOr(p, 7, 0), Vec(p, 3), p[6], IntOf(p[10]), p[11],
                              p[12], d.ballStack, IntOf(p[13]), IntOf(p[14])));
            // The kicker gets its collision from the first model id alone, and the flag keeps
            // RegisterObject from adding another volume.
            if (collision.given) {
                o->SetCollisionModel(collision.models[0]);
                ownCollision = 1;
            }
        }
        break;
    case PB_OBJECTTYPE_SPINNER:
        if (auto* o = pb_factory::As<CPBSpinnerBase>(object, d.type))
            created(o->Create(m0, placement, p[0], p[1], p[2], IntOf(p[3])));
        break;
    case PB_OBJECTTYPE_WIRE:
        if (auto* o = pb_factory::As<CPBWireBase>(object, d.type)) {
            created(o->Create(m0, placement, p[0], p[1], IntOf(p[2])));
            if (d.plungerWire >= 0 && d.plungerWire < kPBPlungerSlots) {
                // Both pointers are copied once, at this moment, so the plunger or button has to
                // be created before the wire that refers to it. Both arrays are read because the
                // shared slot numbering does not say which kind occupies the slot.
                o->mPlunger = mPlungers[d.plungerWire];
                o->mLaunchButton = mPlungerButtons[d.plungerWire];
            }
        }
        break;
    case PB_OBJECTTYPE_OPTO:
        if (auto* o = pb_factory::As<CPBOptoBase>(object, d.type)) {
            // Cleared before Create so that the value already holds while Create runs. A
            // definition that gives affectPhysics still replaces it in the shared settings.
            o->mAffectsPhysics = 0;
            created(o->Create(m0, d.onTexture, d.offTexture, placement));
        }
        break;
    case PB_OBJECTTYPE_PROXIMITY:
        if (auto* o = pb_factory::As<CPBProximityBase>(object, d.type)) {
            o->mAffectsPhysics = 0;
            created(o->Create(m0, placement));
        }
        break;
    case PB_OBJECTTYPE_BUMPER:
        if (auto* o = pb_factory::As<CPBBumperBase>(object, d.type)) created(o->Create(m0, placement, p[0]));
        break;
    case PB_OBJECTTYPE_SLINGSHOT:
        if (auto* o = pb_factory::As<CPBSlingshotBase>(object, d.type)) {
            created(o->Create(m0, m1, placement, p[0]));
            // Solenoid driven needs a solenoid number of 0 or more and a zero p[1]: solenoid 7
            // with p[1] = 0 gives 1, while solenoid 7 with p[1] = 1 gives 0.
            o->mSolenoidDriven = d.solenoids[0] >= 0 && p[1] == 0.0f ? 1 : 0;
        }
        break;
    case PB_OBJECTTYPE_POPBUMPER:
        if (auto* o = pb_factory::As<CPBPopBumperBase>(object, d.type)) {
            // A single model is the cap and leaves the base null. With two models the first is the
            // base and the second the cap.
            void* base = m1 ? m0 : nullptr;
            void* cap = m1 ? m1 : m0;
            created(o->Create(base, cap, placement, p[0], p[1], p[2]));
            // Light entry 1 belongs to the cap actor; entry 0 is applied to the object by
            // SetActorVector in the shared settings.
            if (o->mCapActor) {
                o->mCapActor->mLightSet = d.lights[1];
                o->mCapActor->mBlendLightSetA = d.blendLights[1];
                o->mCapActor->mBlendLightSetB = d.blendLights2[1];
            }
            o->mSolenoidDriven = d.solenoids[0] >= 0 && p[3] == 0.0f ? 1 : 0;
            if (lows[0]) o->SetActorSecondaryModel(lows[0]);
            if (lows[1] && o->mCapActor && o->mCapActor->GetVisible())
                o->mCapActor->GetVisible()->SetSecondaryModel(static_cast<MeshHeader*>(lows[1]));
            ownLowModels = 1;
            // Both calls use the same pair of lamp items and differ in the number and the last
            // argument, 0 for bumperLamp and 1 for bumperGI. A negative number means there is
            // none.
            if (d.bumperLamp >= 0) o->SetLamp(d.bumperLamp, d.bumperLampItems[0], d.bumperLampItems[1], 0);
            if (d.bumperGI >= 0) o->SetLamp(d.bumperGI, d.bumperLampItems[0], d.bumperLampItems[1], 1);
        }
        break;
    case PB_OBJECTTYPE_GATE:
        if (auto* o = pb_factory::As<CPBGateBase>(object, d.type))
            created(o->Create(m0, placement, p[0], p[1], p[2], p[3]));
        break;
    case PB_OBJECTTYPE_GATE_ONEWAY:
        if (auto* o = pb_factory::As<CPBGateOnewayBase>(object, d.type)) {
            created(o->Create(m0, placement, p[0], p[1], p[2], p[3], p[4], p[5], p[6],
                              static_cast<uint8_t>(IntOf(p[8]))));
            // p[3] is used twice, once as a float in Create and once truncated to an int for the
            // collision models.
            if (collision.given) {
                o->SetCollisionModels(collision.models[0], collision.models[1], IntOf(p[3]));
                ownCollision = 1;
            }
        }
        break;
    case PB_OBJECTTYPE_TARGET:
        if (auto* o = pb_factory::As<CPBTargetBase>(object, d.type))
            created(o->Create(m0, placement, IntOf(p[0]), IntOf(p[1]), p[2], p[3], p[4], p[5], p[6]));
        break;
    case PB_OBJECTTYPE_TARGET_POPPER:
        if (auto* o = pb_factory::As<CPBTargetPopperBase>(object, d.type)) {
            created(o->Create(m0, placement, p[0], p[1], p[2], 0));
            // The length follows the source: a whole name field from links[0] when there is a
            // link, otherwise a single byte, because the literal does not have kPBNameSize bytes
            // to read.
            std::memcpy(o->mLinkedName, d.linkCount > 0 ? d.links[0] : "", d.linkCount > 0 ? kPBNameSize : 1);
        }
        break;
    case PB_OBJECTTYPE_TILE:
        if (auto* o = pb_factory::As<CPBTileBase>(object, d.type))
            created(o->Create(m0, placement, p[0], p[1], p[2], p[3], IntOf(p[4]), IntOf(p[5]), IntOf(p[6]),
                              IntOf(p[7])));
        break;
    case PB_OBJECTTYPE_POPUP_TILE:
        if (auto* o = pb_factory::As<CPBPopUpTileBase>(object, d.type))
            created(o->Create(m0, placement, p[0], p[1], p[2], p[3], IntOf(p[4]), IntOf(p[5]), IntOf(p[6])));
        break;
    case PB_OBJECTTYPE_TRAP:
        if (auto* o = pb_factory::As<CPBTrapBase>(object, d.type)) {
            created(o->Create(m0, placement, Vec(p, 0), Vec(p, 3), p[6], p[7], IntOf(p[8]), d.ballStack,
                              IntOf(p[9]), VecOr(p, 10, 3), IntOf(p[13]), VecOr(p, 14, 3), IntOf(p[17]),
                              IntOf(p[18])));
            // Each link is tested by its first character, not by linkCount, so the second can be
            // set while the first is blank.
            if (d.links[0][0]) o->SetLinkName(d.links[0], 0);
            if (d.links[1][0]) o->SetLinkName(d.links[1], 1);
        }
        break;
    case PB_OBJECTTYPE_CATAPULT:
        if (auto* o = pb_factory::As<CPBCatapultBase>(object, d.type))
            created(o->Create(m0, placement, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]));
        break;
    case PB_OBJECTTYPE_MAGNET:
        if (auto* o = pb_factory::As<CPBMagnetBase>(object, d.type)) {
            created(o->Create(m0, placement, p[0], p[1], p[2], p[3], p[4], IntOf(p[6]), IntOf(p[7])));
            o->mMagnetFlag = p[5] != 0.0f ? 1 : 0;
        }
        break;
    case PB_OBJECTTYPE_STOPPER:
        if (auto* o = pb_factory::As<CPBStopperBase>(object, d.type))
            created(o->Create(m0, placement, p[0], p[1], p[2], IntOf(p[3]), p[4], d.useXAxis, IntOf(p[5])));
        break;
    case PB_OBJECTTYPE_WHEEL:
        if (auto* o = pb_factory::As<CPBWheelBase>(object, d.type)) {
            created(o->Create(m0, placement, p[0], p[1], IntOf(p[2]), IntOf(p[3]), p[4]));
            // RegisterObject enters only GetActor's actor in the draw lists, so the wheel's second
            // actor is added here under the same flags and priority.
            if (o->mSecondActor) {
                if (d.envMapReflection) AddToEnvRenderList(o->mSecondActor, d.drawPriority);
                if (d.backglassRender) AddToPriorityListB(o->mSecondActor, d.drawPriority);
            }
            o->mParentActor = mParentActor;
        }
        break;
    case PB_OBJECTTYPE_TRAPPED_BUMPER:
    case PB_OBJECTTYPE_TRAPPED_BALL: {
        // Both trapped types end in the same base, which lets the linked name, the environment map
        // and the parent be handled once below. It stays null if the cast fails.
        CPBBallActorHolder* holder = nullptr;
        if (d.type == PB_OBJECTTYPE_TRAPPED_BUMPER) {
            if (auto* o = pb_factory::As<CPBTrappedBumperBase>(object, d.type)) {
                created(o->Create(mParentActor, placement));
                holder = o;
            }
        } else if (auto* o = pb_factory::As<CPBTrappedBallBase>(object, d.type)) {
            // The path doubles both ends: the object's position twice, the vertices, then the last
            // vertex again. With 2 vertices that is position, position, v0, v1, v1, which makes
            // the 5 points passed as n + 3.
            CVector3 path[kPBObjectVerts];
            const int n = d.vertCount;
            path[0] = d.position;
            path[1] = d.position;
            for (int i = 0; i < n; ++i) path[2 + i] = d.verts[i];
            path[n + 2] = d.verts[n - 1];
            created(o->Create(nullptr, placement, n + 3, path, p[0], p[1], p[2], IntOf(p[3]), p[4], p[5]));
            o->mEnvMapIndex = d.envMapIndex;
            holder = o;
        }
        if (holder) {
            if (d.type == PB_OBJECTTYPE_TRAPPED_BUMPER)
                std::memcpy(holder->mLinkedName, d.linkCount > 0 ? d.links[0] : "",
                            d.linkCount > 0 ? kPBNameSize : 1);
            if (holder->HasBallActor()) {
                holder->SetBallActorEnvMap(d.envMapIndex, d.position + d.envMapOffset, d.envMapValue);
                holder->SetBallActorParent(mParentActor);
            }
            // Set even when there is no ball actor, so BindEnvMap is never called for a trapped
            // type that was made.
            ownEnvMap = 1;
        }
        break;
    }
    case PB_OBJECTTYPE_RAMP:
        // The last argument depends on the second solenoid: 0 when its number is above 0,
        // otherwise 100.
        if (auto* o = pb_factory::As<CPBRampBase>(object, d.type))
            created(o->Create(m0, placement, d.solenoids[0], p[0], p[1], IntOf(p[2]), IntOf(p[3]),
                              IntOf(p[4]), d.solenoids[1] > 0 ? 0 : 100));
        break;
    case PB_OBJECTTYPE_RAMP_LIFT:
        if (auto* o = pb_factory::As<CPBRampLiftBase>(object, d.type))
            created(o->Create(m0, placement, p[0], p[1]));
        break;
    case PB_OBJECTTYPE_DIVERTER:
        if (auto* o = pb_factory::As<CPBDiverterBase>(object, d.type)) {
            // A link name changes the sixth argument of Create from 1 to 0, and the names
            // themselves are handed over after creation.
            const bool linked = d.links[0][0] != 0;
            created(o->Create(m0, placement, p[0], p[1], p[2], linked ? 0 : 1, IntOf(p[5]), IntOf(p[6])));
            if (linked) o->SetLinkNames(d.links[0]);
        }
        break;
    case PB_OBJECTTYPE_DIVERTER_ONOFF:
        if (auto* o = pb_factory::As<CPBDiverterOnOffBase>(object, d.type)) {
            o->mAffectsPhysics = 0;
            created(o->Create(m0, placement, IntOf(p[2]), p[3] == 0.0f ? 1 : 0, p[4] != 0.0f ? 1 : 0));
        }
        break;
    case PB_OBJECTTYPE_BALLDRAIN:
        // Both drain classes share one d.type, so the choice made in slot decides which base to
        // cast to. Casting to the other one would yield null unless the class derived from both.
        if (slot == kPBClassBallDrainOld) {
            if (auto* o = pb_factory::As<CPBBallDrainOldBase>(object, d.type))
                created(o->Create(m0, placement));
        } else if (auto* o = pb_factory::As<CPBBallDrainBase>(object, d.type)) {
            created(o->Create(m0, placement, IntOf(p[0])));
        }
        break;
    case PB_OBJECTTYPE_PLUNGER_EXIT:
        if (auto* o = pb_factory::As<CPBPlungerExitBase>(object, d.type)) {
            created(o->Create(m0, placement, IntOf(p[9])));
            // The trigger volume is built from the parameters and the callbacks are hooked by the
            // object itself, since BindsContactHandler excludes this type. The flag then stops
            // RegisterObject from adding a second volume.
            o->CreateTriggerVolume(p);
            o->HookActorCallbacks();
            ownCollision = 1;
        }
        break;
    case PB_OBJECTTYPE_CAMERA_TRIGGER:
        if (auto* o = pb_factory::As<CPBCameraTriggerBase>(object, d.type)) {
            created(o->Create(m0, placement));
            o->CreateTriggerVolume(p);
            o->HookActorCallbacks();
            ownCollision = 1;
        }
        break;
    case PB_OBJECTTYPE_OBJBANK:
        if (auto* o = pb_factory::As<CPBObjectBankBase>(object, d.type)) {
            created(o->Create(m0, placement, IntOf(p[0]), IntOf(p[1]), p[2], p[3], IntOf(p[4]), p[5], p[6]));
            for (int i = 0; i < d.linkCount && i < kPBObjectLinks; ++i) o->AddTarget(d.links[i]);
        }
        break;
    case PB_OBJECTTYPE_KICKBACK:
        if (auto* o = pb_factory::As<CPBKickBackBase>(object, d.type)) {
            o->mAffectsPhysics = 0;
            created(o->Create(m0, placement, Vec(p, 0), VecOr(p, 3, 0), Vec(p, 6)));
        }
        break;
    case PB_OBJECTTYPE_SOUND_TRIGGER:
        if (auto* o = pb_factory::As<CPBSoundTriggerBase>(object, d.type)) {
            o->mAffectsPhysics = 0;
            created(o->Create(m0, placement, IntOf(p[0])));
        }
        break;
    case PB_OBJECTTYPE_UNIQUE:
        if (auto* o = pb_factory::As<CPBUniqueBase>(object, d.type)) {
            // Unlike in the other cases, nearly all of the setup here comes before Create:
            // animations, callback set, links and switch number are in place when it runs. mSwitch
            // is set early for that reason, as RegisterObject writes the same value only
            // afterwards.
            if (d.animCount > 0) {
                for (int i = 0; i < d.animCount && i < kPBObjectAnims; ++i) o->mAnimations[i] = d.anims[i];
                o->mHasAnimations = 1;
            }
            o->ApplyCallbackSet(d.callbackSet);
            for (int i = 0; i < d.linkCount && i < kPBObjectLinks; ++i)
                if (d.links[i][0]) std::memcpy(o->mUniqueLinks[i], d.links[i], kPBNameSize);
            o->mSwitch = d.switchNumber;
            created(o->Create(m0, placement, d.movingActor, p));
            // ownCollision stays 0 for this type: the object hooks its own callback, but its
            // collision volume still comes from RegisterObject.
            if (collision.given) o->HookActorCallback();
        }
        break;
    case PB_OBJECTTYPE_PALSENOR_HEAD:
        if (auto* o = pb_factory::As<CPBPalsenorHeadBase>(object, d.type)) {
            created(o->Create(m0, m1, placement));
            // The second actor takes light entry 1 directly, because SetActorVector below passes
            // only entry 0.
            if (o->mSecondActor) o->mSecondActor->mLightSet = d.lights[1];
            if (collision.given) {
                o->SetCollisionModels(collision.models, collision.modelCount);
                ownCollision = 1;
            }
            o->SetParentActor(mParentActor);
        }
        break;
    default:
        break;
    }
    // Reached when the class did not match the expected base or the type has no case. Deleting is
    // possible here because the table's own lists are filled only after creation, so none of them
    // holds the pointer yet.
    if (!made) {
        delete object;
        return 1;
    }

    // Common settings.
    CActor* actor = object->GetActor();
    if (actor) {
        if (CVisibleObject* visible = actor->GetVisible()) {
            visible->SetFlags(kVisNoDepthTest, d.zWrite ? 0 : 1);
            visible->SetFlags(kVisNoDepthWrite, d.zTest ? 0 : 1);
            visible->SetFlags(kVisNoBackCull, d.noBackCull);
            visible->SetFlags(kVisDrawMode2, d.anisotropic);
            visible->SetFlags(kVisPlainDraw, d.pointFilter);
            visible->SetFlags(kVisAlphaTest, d.alphaTest);
            visible->SetAlphaTestLevel(static_cast<float>(d.alphaTestLevel));
            visible->mBlendMode = d.blendMode;
        }
        // An object marked as environment model keeps its transform unparented; the others follow
        // the table's parent actor.
        if (!d.environmentModel) pb_factory::Parent(actor, mParentActor);
    }
    // An index of -1 means no environment map. The offset is relative to the object's position, so
    // the map is bound at their sum.
    if (!ownEnvMap && d.envMapIndex != -1) {
        const CVector3 at = d.position + d.envMapOffset;
        object->BindEnvMap(d.envMapIndex, at.x, at.y, at.z, d.envMapValue);
    }
    if (!ownLowModels && lows[0]) object->SetActorSecondaryModel(lows[0]);
    // An object gets a lamp or a flasher, not both: with both numbers given the lamp wins. The
    // textures are passed with entry 1 first and entry 0 second.
    if (d.objectLamp >= 0)
        object->AttachLamp(d.objectLamp, d.objectLampTextures[1], d.objectLampTextures[0]);
    else if (d.objectFlasher >= 0)
        object->AttachFlasher(d.objectFlasher, d.objectLampTextures[1], d.objectLampTextures[0]);
    object->mExclusion = d.exclusion;
    object->mSound = d.sound;
    for (int i = 0; i < kPBObjectMechSounds; ++i) object->mMechSounds[i] = d.mechSounds[i];
    object->mSolenoidSound = d.solenoidSound;
    object->mCollisionVibration = d.collisionVibration;
    object->mSolenoidVibration = d.solenoidVibration;
    object->mPhysics = d.physics;
    // Without power ball values of its own, an object uses the normal physics for both.
    object->mPowerBallPhysics = d.powerBallGiven ? d.powerBallPhysics : d.physics;
    // Comes after the switch so that an explicit value overrides the 0 some cases set before
    // Create.
    if (d.affectPhysicsGiven) object->mAffectsPhysics = d.affectPhysics;
    if (d.lights[0] > 0) object->SetActorVector(d.lights[0], d.blendLights[0], d.blendLights2[0]);
    if (d.groupNumber >= 0 && d.groupNumber < kPBObjectGroups) {
        PBObjectGroup& group = mObjectGroups[d.groupNumber];
        // A full group leaves the object out without a message; the object itself is still
        // registered.
        if (group.count < kPBTableObjects) group.objects[group.count++] = object;
    }
    // Registration comes last, when the object has its final actor and settings. ownCollision
    // tells it whether the collision is already taken care of.
    RegisterObject(object, ownCollision);
    return 1;
}

// Enters a finished object in the table: object list, switch routing, solenoid lists, collision
// volume and draw lists. It reads mObjectDef again, so the definition must still be the one the
// object was built from. The caller must have checked that mObjects has room.
void CPBTable::RegisterObject(CPBTableObject* object, int ownCollision) {
    const PBObjectDef& d = mObjectDef;
    mObjects[mObjectCount++] = object;
    // Copies the whole fixed-size field, not just the text, so both name arrays need at least
    // kPBNameSize bytes.
    std::memcpy(object->mName, d.name, kPBNameSize);
    object->mTable = this;
    // RouteObjectSwitch is installed with the table as its context, so switch events from the
    // object are routed by way of the table.
    object->mSwitchContext = this;
    object->mSwitchCallback = RouteObjectSwitch;
    object->mSwitch = d.switchNumber;
    // Numbers out of range, such as the -1 of an unused entry, are skipped, while 0 is a valid
    // solenoid. A full list drops only that one number and the loop goes on. A number given twice
    // enters the object twice.
    for (int32_t solenoid : d.solenoids) {
        if (solenoid < 0 || solenoid >= kPBSolenoidNumbers) continue;
        PBSolenoidObjects& list = mSolenoidObjects[solenoid];
        if (list.count >= kPBSolenoidObjects) {
            DebugTrace(" Setting solenoid %d to many times, increase MAX_SOLENOIDS_PER_OBJ", solenoid);
            continue;
        }
        list.objects[list.count++] = object;
    }

    CActor* actor = object->GetActor();
    const PBCollisionDesc& c = d.collision;
    if (!ownCollision && c.given && actor) {
        // The volume has three possible sources, tried in this order: a mesh named by resource id
        // for shape 5, a volume fitted from a loaded model, or the manual description. Shape 5
        // therefore wins even if fromModel is set.
        if (c.shape == 5) {
            actor->CreateBoundingMesh(c.models[0]);
        } else if (c.fromModel) {
            void* data = c.models[0] != 0 ? LoadResource(c.models[0]) : nullptr;
            IModel* model = nullptr;
            // Missing data, application or factory all leave model null and end in the trace
            // below; the object then stays registered without a volume.
            if (data && gApp && gApp->mFactory)
                model = gApp->mFactory->CreateModel(static_cast<MeshHeader*>(data));
            if (model) {
                actor->CreateBoundingVolume(c.shape, model, 1);
                // The model serves only to build the volume and belongs to this function, so it is
                // released straight after.
                delete model;
            } else {
                DebugTrace("PBObject '%s': no model for its collision volume\n", d.name);
            }
        } else {
            actor->CreateBoundingVolumeFromDesc(c.shape, c.manual, c.shape);
        }
    }
    if (actor && d.envMapReflection) AddToEnvRenderList(actor, d.drawPriority);
    if (actor && d.backglassRender) AddToPriorityListB(actor, d.drawPriority);
    // Hiding comes last, after the actor has joined its draw lists, so a hidden object keeps its
    // places there.
    if (d.hideInCabinet) object->SetVisible(0);
}

namespace pb_factory {

// Inserts by priority, highest first: the new entry takes the first slot whose priority is at
// most (newestFirst) or below the new one, or the first empty slot, or the last slot; the entries
// from there move down and the last falls off a full list.
int InsertSorted(PBDrawList& list, CActor* actor, int priority, bool newestFirst) {
    // Clamps a count outside the array's size, so the search and the final update work with a
    // usable number.
    const int count = list.count < 0 ? 0 : list.count > kPBDrawListSize ? kPBDrawListSize : list.count;
    int at = kPBDrawListSize - 1;
    for (int i = 0; i < kPBDrawListSize; ++i) {
        const int p = list.priorities[i];
        // Priorities 9, 5, 5, 2 and a new 5 show the two modes: newestFirst stops at slot 1, ahead
        // of its equals, and the other mode stops at slot 3, behind them. Slots from count onward
        // are treated as empty whatever they contain.
        if (i >= count || (newestFirst ? p <= priority : p < priority)) {
            at = i;
            break;
        }
    }
    // Runs from the end towards the insertion point, so each entry is copied before its slot is
    // overwritten.
    for (int i = kPBDrawListSize - 1; i > at; --i) {
        list.actors[i] = list.actors[i - 1];
        list.priorities[i] = list.priorities[i - 1];
    }
    list.actors[at] = actor;
    list.priorities[at] = priority;
    list.count = count < kPBDrawListSize ? count + 1 : kPBDrawListSize;
    return 1;
}

} // namespace pb_factory

// Among equal priorities the actor added last comes first.
int CPBTable::AddToEnvRenderList(CActor* actor, int priority) {
    return pb_factory::InsertSorted(mEnvRenderList, actor, priority, true);
}

// Among equal priorities the actors keep the order in which they were added.
int CPBTable::AddToPriorityListB(CActor* actor, int priority) {
    return pb_factory::InsertSorted(mPriorityListB, actor, priority, false);
}

// The argument is ignored; the choice comes from gTestModeSelectedObject, an index into mObjects
// in order of registration. With -1 every object is shown, including any that RegisterObject had
// hidden.
int CPBTable::ShowOnlyObject(int) {
    for (int i = 0; i < mObjectCount && i < kPBTableObjects; ++i) {
        CPBTableObject* object = mObjects[i];
        if (!object) continue;
        object->SetVisible(gTestModeSelectedObject == -1 || gTestModeSelectedObject == i ? 1 : 0);
    }
    return 1;
}
