/*
 * Maps the type words of a table definition to type numbers and puts an object description into
 * its starting state. The reset zeroes the whole record first and then writes the defaults for
 * which zero would be wrong, mostly -1 where 0 is a usable number. The name copy cuts text to fit
 * the fixed-size name fields.
 */
#include "table/PBObjectDef.h"

#include "engine/Str.h"

#include <cstring>

const PBObjectTypeName kPBObjectTypeNames[] = {
    {"PB_OBJECTTYPE_TABLE", PB_OBJECTTYPE_TABLE},
    {"PB_OBJECTTYPE_VISUAL", PB_OBJECTTYPE_VISUAL},
    {"PB_OBJECTTYPE_COLLISION", PB_OBJECTTYPE_COLLISION},
    {"PB_OBJECTTYPE_FLOOR", PB_OBJECTTYPE_FLOOR},
    {"PB_OBJECTTYPE_LAMPSET", PB_OBJECTTYPE_LAMPSET},
    {"PB_OBJECTTYPE_PLUNGER", PB_OBJECTTYPE_PLUNGER},
    {"PB_OBJECTTYPE_PLUNGERBUTTON", PB_OBJECTTYPE_PLUNGERBUTTON},
    {"PB_OBJECTTYPE_KICKER", PB_OBJECTTYPE_KICKER},
    {"PB_OBJECTTYPE_KICKBACK", PB_OBJECTTYPE_KICKBACK},
    {"PB_OBJECTTYPE_FLIPPER", PB_OBJECTTYPE_FLIPPER},
    {"PB_OBJECTTYPE_SPINNER", PB_OBJECTTYPE_SPINNER},
    {"PB_OBJECTTYPE_WIRE", PB_OBJECTTYPE_WIRE},
    {"PB_OBJECTTYPE_PROXIMITY", PB_OBJECTTYPE_PROXIMITY},
    {"PB_OBJECTTYPE_OPTO", PB_OBJECTTYPE_OPTO},
    {"PB_OBJECTTYPE_BUMPER", PB_OBJECTTYPE_BUMPER},
    {"PB_OBJECTTYPE_SLINGSHOT", PB_OBJECTTYPE_SLINGSHOT},
    {"PB_OBJECTTYPE_POPBUMPER", PB_OBJECTTYPE_POPBUMPER},
    {"PB_OBJECTTYPE_GATE", PB_OBJECTTYPE_GATE},
    {"PB_OBJECTTYPE_GATE_ONEWAY", PB_OBJECTTYPE_GATE_ONEWAY},
    {"PB_OBJECTTYPE_TARGET", PB_OBJECTTYPE_TARGET},
    {"PB_OBJECTTYPE_TARGET_POPPER", PB_OBJECTTYPE_TARGET_POPPER},
    {"PB_OBJECTTYPE_OBJBANK", PB_OBJECTTYPE_OBJBANK},
    {"PB_OBJECTTYPE_TILE", PB_OBJECTTYPE_TILE},
    {"PB_OBJECTTYPE_POPUP_TILE", PB_OBJECTTYPE_POPUP_TILE},
    {"PB_OBJECTTYPE_TRAP", PB_OBJECTTYPE_TRAP},
    {"PB_OBJECTTYPE_CATAPULT", PB_OBJECTTYPE_CATAPULT},
    {"PB_OBJECTTYPE_MAGNET", PB_OBJECTTYPE_MAGNET},
    {"PB_OBJECTTYPE_STOPPER", PB_OBJECTTYPE_STOPPER},
    {"PB_OBJECTTYPE_WHEEL", PB_OBJECTTYPE_WHEEL},
    {"PB_OBJECTTYPE_TRAPPED_BUMPER", PB_OBJECTTYPE_TRAPPED_BUMPER},
    {"PB_OBJECTTYPE_TRAPPED_BALL", PB_OBJECTTYPE_TRAPPED_BALL},
    {"PB_OBJECTTYPE_RAMP", PB_OBJECTTYPE_RAMP},
    {"PB_OBJECTTYPE_RAMP_LIFT", PB_OBJECTTYPE_RAMP_LIFT},
    {"PB_OBJECTTYPE_DIVERTER", PB_OBJECTTYPE_DIVERTER},
    {"PB_OBJECTTYPE_DIVERTER_ONOFF", PB_OBJECTTYPE_DIVERTER_ONOFF},
    {"PB_OBJECTTYPE_BALLDRAIN", PB_OBJECTTYPE_BALLDRAIN},
    {"PB_OBJECTTYPE_PLUNGER_EXIT", PB_OBJECTTYPE_PLUNGER_EXIT},
    {"PB_OBJECTTYPE_CAMERA_TRIGGER", PB_OBJECTTYPE_CAMERA_TRIGGER},
    {"PB_OBJECTTYPE_SOUND_TRIGGER", PB_OBJECTTYPE_SOUND_TRIGGER},
    {"PB_OBJECTTYPE_UNIQUE", PB_OBJECTTYPE_UNIQUE},
    {"PB_OBJECTTYPE_PALSENOR_HEAD", PB_OBJECTTYPE_PALSENOR_HEAD},
};
// Counted here because the header declares the array without a length, so other files cannot apply
// sizeof to it.
const int kPBObjectTypeNameCount = static_cast<int>(sizeof kPBObjectTypeNames / sizeof kPBObjectTypeNames[0]);

// Compares entry by entry, ignoring case. Failure is -1 because 0 is a real type, the table
// itself; balls and lamps have no entry, so their names also give -1.
int PBObjectType_FromName(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kPBObjectTypeNameCount; ++i)
        if (StrEqualNoCase(name, kPBObjectTypeNames[i].name)) return kPBObjectTypeNames[i].type;
    return -1;
}

void PBCopyName(char* dest, int size, const char* source) {
    if (!dest || size <= 0) return;
    // One byte is kept for the terminator: with size 4, "abcdef" becomes "abc". A null source
    // skips the loop and leaves an empty string.
    int n = 0;
    if (source)
        for (; n < size - 1 && source[n]; ++n) dest[n] = source[n];
    dest[n] = 0;
}

void PBObjectDef_Reset(PBObjectDef* def, const float defaultPhysics[4]) {
    std::memset(def, 0, sizeof *def);
    for (int32_t& s : def->solenoids) s = -1;
    // Not -1 as for the solenoids, since negative switch numbers stand for dedicated switches.
    def->switchNumber = kPBNoSwitch;

    PBPhysicsMaterial& m = def->physics;
    // Without table defaults these four values stay zero from the memset.
    if (defaultPhysics) {
        m.elasticity = defaultPhysics[0];
        m.friction = defaultPhysics[1];
        m.rollNormalVel = defaultPhysics[2];
        m.rollTransferAmt = defaultPhysics[3];
    }
    m.rollNormal = 2.0f;
    m.dampening = {1.0f, 1.0f, 1.0f};
    m.trueElasticity = -1.0f;
    // Must follow every write to m, or the power-ball material would miss those defaults.
    def->powerBallPhysics = m;

    // The memset left these at 0; each modifier starts at 1.0 instead.
    for (float& d : def->flipper.deflectionMods) d = 1.0f;
    for (int i = 0; i < kPBObjectLightSets; ++i) {
        def->lights[i] = 0;
        def->blendLights[i] = -1;
        def->blendLights2[i] = -1;
    }
    def->affectPhysics = 1;
    def->zWrite = 1;
    def->zTest = 1;
    def->plungerWire = -1;
    def->groupNumber = -1;
    def->envMapIndex = -1;
    def->bumperLamp = -1;
    def->bumperGI = -1;
    // With the axis tests left at 0 (none), -1 in both ball fields means the object starts with no
    // exclusion.
    def->exclusion.ball = -1;
    def->exclusion.ignoreBall = -1;
    def->objectLamp = -1;
    def->objectFlasher = -1;
    def->envMapOverride = -1;
    def->envMapOverrideScale = -1.0f;
}
