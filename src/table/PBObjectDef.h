#pragma once

#include "engine/ResourceArchive.h"
#include "engine/Vector.h"

#include <cstddef>
#include <cstdint>

// The description of one playfield object as the "PBObject" blocks of a table definition give
// it, with its sub-records, and the object type numbers. The table reads one block into its
// PBObjectDef and hands it to the object factory, which copies what each class takes.

// ---------------------------------------------------------------------------------------------
// Object type numbers
// ---------------------------------------------------------------------------------------------
enum PBObjectType : int32_t {
    PB_OBJECTTYPE_TABLE = 0,
    PB_OBJECTTYPE_BALL = 1, // no name in a definition
    PB_OBJECTTYPE_COLLISION = 2,
    PB_OBJECTTYPE_VISUAL = 3,
    PB_OBJECTTYPE_FLOOR = 4,
    PB_OBJECTTYPE_LAMP = 5, // no name in a definition
    PB_OBJECTTYPE_LAMPSET = 6,
    PB_OBJECTTYPE_PLUNGER = 7,
    PB_OBJECTTYPE_PLUNGERBUTTON = 8,
    PB_OBJECTTYPE_FLIPPER = 9,
    PB_OBJECTTYPE_KICKER = 10,
    PB_OBJECTTYPE_SPINNER = 11,
    PB_OBJECTTYPE_WIRE = 12,
    PB_OBJECTTYPE_OPTO = 13,
    PB_OBJECTTYPE_PROXIMITY = 14,
    PB_OBJECTTYPE_BUMPER = 15,
    PB_OBJECTTYPE_SLINGSHOT = 16,
    PB_OBJECTTYPE_POPBUMPER = 17,
    PB_OBJECTTYPE_GATE = 18,
    PB_OBJECTTYPE_GATE_ONEWAY = 19,
    PB_OBJECTTYPE_TARGET = 20,
    PB_OBJECTTYPE_TARGET_POPPER = 21,
    PB_OBJECTTYPE_TILE = 22,
    PB_OBJECTTYPE_POPUP_TILE = 23,
    PB_OBJECTTYPE_TRAP = 24,
    PB_OBJECTTYPE_CATAPULT = 25,
    PB_OBJECTTYPE_MAGNET = 26,
    PB_OBJECTTYPE_STOPPER = 27,
    PB_OBJECTTYPE_WHEEL = 28,
    PB_OBJECTTYPE_TRAPPED_BUMPER = 29,
    PB_OBJECTTYPE_TRAPPED_BALL = 30,
    PB_OBJECTTYPE_RAMP = 31,
    PB_OBJECTTYPE_RAMP_LIFT = 32,
    PB_OBJECTTYPE_DIVERTER = 33,
    PB_OBJECTTYPE_DIVERTER_ONOFF = 34,
    PB_OBJECTTYPE_BALLDRAIN = 35,
    PB_OBJECTTYPE_PLUNGER_EXIT = 36,
    PB_OBJECTTYPE_CAMERA_TRIGGER = 37,
    PB_OBJECTTYPE_OBJBANK = 38,
    PB_OBJECTTYPE_KICKBACK = 39,
    PB_OBJECTTYPE_SOUND_TRIGGER = 40,
    PB_OBJECTTYPE_UNIQUE = 41,
    PB_OBJECTTYPE_PALSENOR_HEAD = 42,
};
constexpr int kPBObjectTypeCount = 43;

struct PBObjectTypeName {
    const char* name; // the word of the "Object" row
    int32_t type;
};
// The named types in the order in which the "Object" row compares them; kPBObjectTypeNameCount
// entries.
extern const PBObjectTypeName kPBObjectTypeNames[];
extern const int kPBObjectTypeNameCount;
// The type of a name (compared without case); -1 for a name that is none of them.
int PBObjectType_FromName(const char* name);

// ---------------------------------------------------------------------------------------------
// Sub-records
// ---------------------------------------------------------------------------------------------

// The physics material of an object (14 fields of 32 bits).
struct PBPhysicsMaterial {
    float elasticity;
    float friction;
    float rollNormalVel;
    float rollTransferAmt;
    CVector3 gravity;
    int32_t gravitySet; // 1 when "Gravity" gave a non-zero vector
    float maxTransferVel;
    float rollNormal;
    CVector3 dampening;
    float trueElasticity;
};
static_assert(sizeof(PBPhysicsMaterial) == 56, "a physics material is 14 words");

constexpr int kPBFlipperPoints = 32;
constexpr int kPBFlipperPointValues = 8;
constexpr int kPBDeflectionMods = 11;

// Feature bits of PBFlipperPhysics::featureMask ("EnablePhysics").
enum : int32_t {
    kPBFlipperDeflectionMod = 1,
    kPBFlipperDownAccel = 2,
    kPBFlipperLiveCatch = 4,
};

// A flipper's physics, copied whole into the flipper object.
struct PBFlipperPhysics {
    int32_t accurateLength;
    int32_t leftSide;
    int32_t lowerFlipper;
    float length;            // second value of the "Physics" row (400 at each such row)
    float bounce;            // fourth value
    float heldBounce;        // fifth value
    float undersideKick;     // sixth value
    int32_t pointCount;      // transfer points given by the row
    float points[kPBFlipperPoints][kPBFlipperPointValues];
    float liveCatch[3];
    float fallingSpeed;      // third value
    float deflectionMods[kPBDeflectionMods];
    int32_t featureMask;     // kPBFlipper* bits
    float downAccel[3];
};
static_assert(sizeof(PBFlipperPhysics) == 1132, "the flipper physics block");

// Sound record kinds.
enum : uint8_t {
    kPBSoundNone = 0,
    kPBSoundGeneric = 1,
    kPBSoundUnique = 2,
    kPBSoundIgnore = 3,
};

// A sound record: for kind 1 the first and last of a range of generic table sounds, for kind 2
// two sound resource ids.
struct PBSoundDef {
    uint8_t kind;
    int32_t first;
    int32_t second;
    uint8_t fullVolume; // an audible impact plays at full volume whatever the speed
    int32_t value;      // handed to the object's sound handling (its repeat guard in ms)
};

// Exclusion tests of an object: 0 none, 1 below the value, 2 above the value.
struct PBExclusionDef {
    int32_t xTest;
    float xValue;
    int32_t yTest;
    float yValue;
    int32_t zTest;
    float zValue;
    int32_t combine;    // "And": every given test must hold
    int32_t ball;       // only this table ball touches the object; -1 any
    int32_t ignoreBall; // this table ball never touches it; -1 none
};
static_assert(sizeof(PBExclusionDef) == 36, "an exclusion record is nine words");

constexpr int kPBBallStackSwitches = 8;

// A ball stack ("BallStack", mode 0, last in first out) or queue ("BallQueue", mode 1).
struct PBBallStackDef {
    int32_t switchCount;
    int32_t switches[kPBBallStackSwitches];
    int32_t values[2];
    int32_t mode;
};
static_assert(sizeof(PBBallStackDef) == 48, "a ball stack record is twelve words");

// Pad vibration: strengths 0 to 1 of the two motors and a duration in ms.
struct PBVibration {
    float left;
    float right;
    int32_t durationMs;
};

// Position, scale and rotation (degrees), passed by value to the creation operations.
struct PBPlacement {
    CVector3 position;
    CVector3 scale;
    CVector3 rotation;
};

// Blend modes of the render flags and of the ball render settings.
enum : int32_t {
    kPBBlendNormal = 0,
    kPBBlendAdditive = 1,
    kPBBlendSubtractive = 2,
    kPBBlendBrighten = 3,
    kPBBlendDarken = 4,
    kPBBlendOpaque = 5,
};

// Lua callback flag words ("LuaFlags").
enum : int32_t {
    kPBLuaInit = 0x1,
    kPBLuaUpdate = 0x2,
    kPBLuaSolenoid = 0x4,
    kPBLuaCollision = 0x8,
    kPBLuaReset = 0x10,
    kPBLuaExit = 0x20,
    kPBLuaCheckForGoals = 0x40,
    kPBLuaCheckEmuState = 0x80,
    kPBLuaEmuSoundSelected = 0x100,
};

constexpr int kPBObjectCollisionModels = 8;
constexpr int kPBObjectManualValues = 10;

// The collision of an object ("Collision"): a shape from its collision models or from ten manual
// values (0-2 and 3-5 the two corners of a box or the two ends of a capsule, 6-8 a sphere's
// centre, 9 the radius).
struct PBCollisionDesc {
    int32_t given;
    int32_t shape; // a BoundingVolumeType: 1 AABB, 2 OOBB, 3 sphere, 5 mesh, 6 capsule
    int32_t fromModel;
    RSID models[kPBObjectCollisionModels];
    int32_t modelCount;
    float manual[kPBObjectManualValues];
};

// ---------------------------------------------------------------------------------------------
// PBObjectDef
// ---------------------------------------------------------------------------------------------
constexpr int kPBObjectSolenoids = 16;
constexpr int kPBObjectModels = 8;
constexpr int kPBObjectParams = 24;
constexpr int kPBObjectLinks = 8;
constexpr int kPBObjectVerts = 8;
constexpr int kPBObjectAnims = 8;
constexpr int kPBObjectMechSounds = 4;
constexpr int kPBObjectLightSets = 8;
constexpr int kPBNameSize = 64;        // names of at most 63 characters
constexpr int kPBLuaScriptNameSize = 128; // an object's script name: at most 127 characters
constexpr int kPBFlipperSlots = 8;
constexpr int kPBObjectGroups = 4;
constexpr int kPBSolenoidNumbers = 200;
constexpr int kPBNoSwitch = -1000;

struct PBObjectDef {
    CVector3 position;
    CVector3 rotation; // degrees about x, y and z
    CVector3 scale;
    int32_t solenoids[kPBObjectSolenoids]; // 0 to 199; -1 none
    int32_t switchNumber;                  // -1000 none; negative: dedicated switch
    RSID models[kPBObjectModels];
    RSID lowModels[kPBObjectModels];
    RSID onTexture;
    RSID offTexture;
    int32_t modelCount;
    int32_t lowModelCount;
    int32_t type;
    int32_t drawPriority;

    PBCollisionDesc collision;

    float params[kPBObjectParams]; // "Vars"
    char name[kPBNameSize];

    PBPhysicsMaterial physics;
    PBPhysicsMaterial powerBallPhysics;
    int32_t powerBallGiven;

    PBFlipperPhysics flipper;

    int32_t lights[kPBObjectLightSets];       // primary light sets [0 each]
    int32_t blendLights[kPBObjectLightSets];  // [-1 each]
    int32_t blendLights2[kPBObjectLightSets]; // [-1 each]

    int32_t affectPhysicsGiven;
    int32_t affectPhysics;

    // Render flags ("Flags").
    int32_t zWrite;
    int32_t zTest;
    int32_t noBackCull;
    int32_t anisotropic;
    int32_t pointFilter;
    int32_t alphaTest;
    int32_t alphaTestLevel; // 0 to 255

    char links[kPBObjectLinks][kPBNameSize];
    int32_t linkCount;
    char callbackSet[kPBNameSize]; // "Func"
    uint8_t flipperIndex;          // 0 to 7

    PBSoundDef sound;
    PBSoundDef solenoidSound;
    PBVibration collisionVibration;
    PBVibration solenoidVibration;

    int32_t vertCount;
    CVector3 verts[kPBObjectVerts];

    int32_t plungerWire;     // -1 none
    int32_t blendMode;       // kPBBlend*
    int32_t switchEOS;       // end-of-stroke switch (flippers)
    int32_t specialRotation; // flippers
    int32_t groupNumber;     // 0 to 3; -1 none
    int32_t envMapReflection;
    int32_t backglassRender;
    int32_t envMapIndex; // -1 none
    float envMapValue;
    CVector3 envMapOffset;

    RSID anims[kPBObjectAnims];
    int32_t animCount;

    int32_t bumperLamp; // -1 none
    int32_t bumperGI;   // -1 none
    RSID bumperLampItems[2];

    PBExclusionDef exclusion;

    char luaScript[kPBLuaScriptNameSize];
    RSID luaScriptRsid;
    int32_t luaFlags;

    PBSoundDef mechSounds[kPBObjectMechSounds];

    int32_t objectLamp;    // -1 none
    int32_t objectFlasher; // -1 none
    RSID objectLampTextures[2]; // off, on

    int32_t movingActor;
    int32_t hideInCabinet;
    int32_t environmentModel;
    int32_t envMapOverride; // -1 none
    float envMapOverrideScale;
    int32_t useXAxis;

    PBBallStackDef ballStack;

    PBPlacement Placement() const { return {position, scale, rotation}; }
};

// The names that piece of the object layer uses for the same records.
using PBObjectDesc = PBObjectDef;
using PBSoundDesc = PBSoundDef;
using PBExclusion = PBExclusionDef;

// Copies a name into a field of size bytes, cut to size - 1 characters (null gives "").
void PBCopyName(char* dest, int size, const char* source);

// Clears the description and sets its defaults; the physics material starts from the table's
// four default physics values and the power-ball material is a copy of it.
void PBObjectDef_Reset(PBObjectDef* def, const float defaultPhysics[4]);

// ---------------------------------------------------------------------------------------------
// Lamp rows ("Lamp", "LampCombo") of the table definition
// ---------------------------------------------------------------------------------------------

// Lamp kinds (the kind word of a lamp row).
enum : uint8_t {
    kPBLampScripted = 0,
    kPBLampMultiLamp = 1,
    kPBLampEmuLamp = 2,
    kPBLampEmuFlasher = 3,
    kPBLampEmuCombo = 4,
    kPBLampEmuGI = 5,
};

struct PBLampDef {
    int32_t lamp;
    int32_t secondLamp; // combo rows
    int32_t firstItem;  // -1: no texture of its own
    int32_t secondItem;
    int32_t comboItem;       // combo rows
    int32_t substituteFirst; // plain rows whose first item is -1
    int32_t substituteSecond;
    int32_t group; // value of the group name (a resource package index)
    uint8_t kind;
    uint8_t smoothing;
    uint8_t giLevel;
};

constexpr int kPBLampGroups = 32;
constexpr int kPBLampsPerGroup = 128;
