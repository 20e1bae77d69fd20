// The "PBObject" blocks of a table definition and their sub-records.

#include "engine/KeyedFile.h"
#include "platform/ILighting.h"
#include "table/CPBTable.h"
#include "table/PBDefinitionReader.h"
#include "table/PBDilData.h"
#include "table/TableGlobals.h"

#include <cstring>

namespace pb_object_block {

// True only if the whole word is a number, apart from trailing blanks. "1.5" passes; "2x" fails
// because the parser stops at the x and the end of the string is not reached.
bool IsNumber(const char* word) {
    const char* p = word;
    float value = 0.0f;
    if (!ParseReadFloat(&p, &value)) return false;
    while (*p == ' ' || *p == '\t') ++p;
    return *p == 0;
}

// A sub-key list ending with "End" (or the row's end) in which some sub-keys take optional
// numbers: a word that is not a number is kept for the next sub-key.
class SubKeys {
public:
    explicit SubKeys(CSettingsFile* file) : mFile(file) {}
    // Hands out the kept word first, so a sub-key that OptionalFloat ran into is not lost. A kept
    // "End" also ends the list here. After this call nothing is pending, so the caller may read
    // required numbers straight from the file.
    bool Next(char* word, int size) {
        if (mPending) {
            PBCopyName(word, size, mWord);
            mPending = false;
        } else if (!pb_definition_read::Word(mFile, word, size)) {
            return false;
        }
        return !StrEqualNoCase(word, "End");
    }
    // Reads one word ahead. A number goes to value; anything else is kept for Next, and value
    // stays as it was. While a word is pending, further calls answer false without reading, so
    // direct file reads must not follow a false answer, as they would skip past the kept word.
    bool OptionalFloat(float* value) {
        if (mPending || !pb_definition_read::Word(mFile, mWord, sizeof mWord)) return false;
        if (!IsNumber(mWord)) {
            mPending = true;
            return false;
        }
        const char* p = mWord;
        ParseReadFloat(&p, value);
        return true;
    }

private:
    CSettingsFile* mFile;
    char mWord[128] = {};
    bool mPending = false;
};

// Maps the start of a generic sound name to the two sound numbers stored in the definition's first
// and second fields.
struct GenericSound {
    const char* prefix;
    int32_t first;
    int32_t second;
};
// Names are matched by prefix and the first hit wins. No prefix here begins another one, so the
// order is free; a new entry that extends an existing prefix would have to stand before it.
const GenericSound kGenericSounds[] = {
    {"GEN_SOUND_HIT_WOOD", 22, 23},    {"GEN_SOUND_HIT_RUBBER", 24, 25}, {"GEN_SOUND_HIT_DEFAULT", 26, 27},
    {"GEN_SOUND_HIT_METAL", 28, 29},   {"GEN_SOUND_HIT_PLASTIC", 30, 31}, {"GEN_SOUND_HIT_GROUND", 37, 37},
    {"GEN_SOUND_BALL_HIT_BALL", 39, 39},
};

// What a side name in a flipper's "Physics" row sets: the flipper index, the left-side flag and
// the lower-flipper flag.
struct FlipperSide {
    const char* name;
    uint8_t index;
    int32_t leftSide; // -1 unchanged
    int32_t lower;
};
// For example, "UpperLeft2" gives index 4, leftSide 1 and lower 0, while "Right" gives index 1 and
// lower 1 and leaves leftSide as the definition had it.
const FlipperSide kFlipperSides[] = {
    {"Left", 0, 1, 1},        {"Right", 1, -1, 1},       {"UpperLeft", 2, 1, 0},  {"UpperRight", 3, -1, 0},
    {"UpperLeft2", 4, 1, 0},  {"UpperRight2", 5, -1, 0}, {"UpperLeft3", 6, 1, 0}, {"UpperRight3", 7, 0, 0},
};

} // namespace pb_object_block

// ---------------------------------------------------------------------------------------------
// Resource references
// ---------------------------------------------------------------------------------------------

RSID CPBTable::ReadResourceRef(CSettingsFile* file, int base, int report) {
    // Reads a name and an optional index and turns them into a resource number. The name is looked
    // up in the table's enum file; with an index the looked-up value becomes the upper 16 bits. A
    // value of 3 with index 5 gives 3 * 65536 + 5 = 196613, while 3 without an index stays 3.
    char name[128];
    pb_definition_read::Word(file, name, sizeof name);
    int32_t index = -1;
    if (pb_definition_read::Has(file)) {
        int error = 0;
        index = file->ReadInt(&error);
    }
    // The sum is made in 64 bits so that adding the base cannot overflow. A negative result counts
    // as a name that was not found.
    int64_t value = int64_t(KeyedFile_GetValueById(name, mEnumFile)) + base;
    if (value < 0) {
        // This one name has a fallback to the generic environment package, so it works without an
        // entry in the enum file. Other unknown names give 0, with a trace if report is set.
        if (std::strcmp(name, "EnvironmentModel") == 0) {
            value = kGenericEnvPackage;
        } else {
            if (report) DebugTrace("RSID |%s| does not exist in rez file.", name);
            return 0;
        }
    }
    if (index >= 0) return static_cast<RSID>((static_cast<uint32_t>(value) << 16) + static_cast<uint32_t>(index));
    return static_cast<RSID>(value);
}

// ---------------------------------------------------------------------------------------------
// Blocks and rows
// ---------------------------------------------------------------------------------------------

int CPBTable::ReadObjectSection(CSettingsFile* file, const char* fullName, const char* blockName, int* error) {
    // mObjectDef is one record reused for each block, so it is reset first; otherwise values from
    // the previous object would carry over into this one.
    PBObjectDef_Reset(&mObjectDef, mDefaultPhysics);
    PBCopyName(mObjectDef.name, kPBNameSize, blockName);
    int e = 0;
    int rows = 0;
    if (file->OpenTable(fullName, &e)) rows = file->GetTableRowCount(&e);
    // A table that cannot be opened or counted is treated as one with no rows, which leaves the
    // defaults and the name in the record.
    if (e != 0) rows = 0;
    for (int i = 0; i < rows; ++i) {
        e = 0;
        // A failed row ends the reading of this block, so the rows after it are not applied.
        if (!ReadObjectRow(file, &e)) break;
    }
    // The object is created from whatever was read, even after a failed row. The error is then
    // cleared and 1 returned, so one bad block does not stop the rest of the table definition.
    CreateObjectFromDef();
    file->SkipToLineEnd();
    if (error) *error = 0;
    return 1;
}

bool CPBTable::ReadObjectRow(CSettingsFile* file, int* error) {
    using namespace pb_definition_read;
    char key[512];
    // A negative kind fails the row. Zero means there is nothing to handle, and the block goes on
    // with the next row.
    const int kind = pb_definition_read::ReadRowKey(file, key, sizeof key, error);
    if (kind < 0) return false;
    if (kind == 0) return true;

    PBObjectDef& d = mObjectDef;
    auto is = [&](const char* name) { return StrEqualNoCase(key, name); };

    // The readers called below return a bool that is not used here; only *error decides whether
    // the block goes on. A refused count or number therefore costs its own row but not the
    // following ones. A key needs a branch even if its values are ignored, because the final else
    // reports it as unknown and that ends the block.
    if (is("Object")) {
        ReadObjectType(file, error);
    } else if (is("Pos")) {
        ReadObjectPos(file, error);
    } else if (is("Switch")) {
        Int(file, &d.switchNumber);
        // In version 1 definitions a switch number of 0 means that the object has no switch, so it
        // is changed to the number that RouteObjectSwitch ignores.
        if (mDefinitionVersion == 1 && d.switchNumber == 0) d.switchNumber = kPBNoSwitch;
    } else if (is("EnvMapReflection")) {
        Bool(file, &d.envMapReflection);
    } else if (is("BackglassRender")) {
        Bool(file, &d.backglassRender);
    } else if (is("EnvMap")) {
        Int(file, &d.envMapIndex);
        Float(file, &d.envMapValue);
        Vector(file, &d.envMapOffset);
    } else if (is("Solenoid")) {
        // Read into a local first, so that a refused number never reaches the definition. The
        // limit is the count of solenoid numbers, which makes the highest accepted one
        // kPBSolenoidNumbers - 1. "GroupNumber" works the same way.
        int32_t solenoid = d.solenoids[0];
        if (Int(file, &solenoid) && solenoid >= kPBSolenoidNumbers)
            Refuse(key, "solenoid", solenoid, kPBSolenoidNumbers - 1);
        else
            d.solenoids[0] = solenoid;
    } else if (is("PlungerWire")) {
        Int(file, &d.plungerWire);
    } else if (is("HideInCabinet")) {
        Bool(file, &d.hideInCabinet);
    } else if (is("GroupNumber")) {
        int32_t group = d.groupNumber;
        if (Int(file, &group) && group >= kPBObjectGroups)
            Refuse(key, "group", group, kPBObjectGroups - 1);
        else
            d.groupNumber = group;
    } else if (is("SwitchEOS")) {
        Int(file, &d.switchEOS);
    } else if (is("UseSpecialRotation")) {
        Bool(file, &d.specialRotation);
    } else if (is("UseXAxis")) {
        Bool(file, &d.useXAxis);
    } else if (is("Solenoids")) {
        int32_t count = 0;
        if (Int(file, &count)) {
            // The list is taken as a whole or not at all. Numbers are collected in a local array,
            // each starting from the current value of its slot, and copied only after all of them
            // passed. One number that is too high leaves the earlier solenoids in place.
            int32_t numbers[kPBObjectSolenoids];
            bool refused = false;
            if (count > kPBObjectSolenoids) refused = !Refuse(key, "solenoid count", count, kPBObjectSolenoids);
            for (int i = 0; !refused && i < count; ++i) {
                numbers[i] = d.solenoids[i];
                Int(file, &numbers[i]);
                if (numbers[i] >= kPBSolenoidNumbers)
                    refused = !Refuse(key, "solenoid", numbers[i], kPBSolenoidNumbers - 1);
            }
            for (int i = 0; !refused && i < count; ++i) d.solenoids[i] = numbers[i];
        }
    } else if (is("DilPos")) {
        ReadObjectDilPos(file, error);
    } else if (is("EnvironmentModel2")) {
    } else if (is("EnvMapOverride")) {
        Int(file, &d.envMapOverride);
    } else if (is("EnvMapOverrideScale")) {
        Float(file, &d.envMapOverrideScale);
    } else if (is("EnvironmentModel")) {
        int32_t item = 0;
        Int(file, &item);
        // The row gives only an item number, which goes into the lower 16 bits below the generic
        // environment package. It replaces the first model and sets the model count to 1, whatever
        // an earlier "Models" row had set.
        d.models[0] = static_cast<RSID>((static_cast<uint32_t>(kGenericEnvPackage) << 16) + static_cast<uint32_t>(item));
        d.modelCount = 1;
        d.environmentModel = 1;
    } else if (is("Models")) {
        ReadObjectModels(file, error);
    } else if (is("LowModels")) {
        ReadObjectLowModels(file, error);
    } else if (is("LuaFlags")) {
        ReadObjectLuaFlags(file, error);
    } else if (is("Lua")) {
        ReadObjectLua(file, error);
    } else if (is("Collision")) {
        ReadCollision(file, error);
    } else if (is("Verts")) {
        ReadVerts(file, error);
    } else if (is("Vars")) {
        ReadVars(file, error);
    } else if (is("Anims")) {
        ReadAnims(file, error);
    } else if (is("MovingActor")) {
        Bool(file, &d.movingActor);
    } else if (is("OnOffTextures")) {
        d.onTexture = ReadResourceRef(file, 0, 1);
        d.offTexture = ReadResourceRef(file, 0, 1);
    } else if (is("LiveCatchPhysics")) {
        ReadLiveCatchPhysics(file, error);
    } else if (is("DeflectionModPhysics")) {
        ReadDeflectionModPhysics(file, error);
    } else if (is("DownAccelPhysics")) {
        ReadDownAccelPhysics(file, error);
    } else if (is("EnablePhysics")) {
        ReadEnablePhysics(file, error);
    } else if (is("UseAccurateLength")) {
        d.flipper.accurateLength = 1;
    } else if (is("Physics")) {
        // The same key has two layouts, chosen by the object type, so the "Object" row has to come
        // before "Physics". A flipper read before its type is known would be parsed as a plain
        // material.
        if (d.type == PB_OBJECTTYPE_FLIPPER)
            ReadFlipperPhysics(file, error);
        else
            ReadPhysicsMaterial(file, error, 0);
    } else if (is("PowerBallPhysics")) {
        // Flippers have no separate power ball material; for them the row is accepted and its
        // values are skipped.
        if (d.type != PB_OBJECTTYPE_FLIPPER) ReadPhysicsMaterial(file, error, 1);
    } else if (is("Lights")) {
        ReadLightSets(file, error, 0);
    } else if (is("BlendLights")) {
        ReadLightSets(file, error, 1);
    } else if (is("BlendLights2")) {
        ReadLightSets(file, error, 2);
    } else if (is("AffectPhysics")) {
        // Noted separately so that an explicit value can be told from the default, even if both
        // are equal.
        d.affectPhysicsGiven = 1;
        Bool(file, &d.affectPhysics);
    } else if (is("Flags")) {
        ReadRenderFlags(file, error);
    } else if (is("Link")) {
        char name[kPBNameSize];
        if (Word(file, name, sizeof name)) {
            d.linkCount = 1;
            PBCopyName(d.links[0], kPBNameSize, name);
        }
    } else if (is("Links")) {
        int32_t count = 0;
        if (Int(file, &count)) {
            // The count is checked before anything is stored because the link array has a fixed
            // size. A refused row keeps the links read earlier.
            if (count > kPBObjectLinks) {
                Refuse(key, "link count", count, kPBObjectLinks);
            } else {
                d.linkCount = count;
                for (int i = 0; i < count; ++i) Word(file, d.links[i], kPBNameSize);
            }
        }
    } else if (is("Func")) {
        Word(file, d.callbackSet, kPBNameSize);
    } else if (is("Lamp")) {
        ReadLampRow(file, error, 0);
    } else if (is("LampCombo")) {
        ReadLampRow(file, error, 1);
    } else if (is("BumperLamp")) {
        ReadBumperLampRow(file, error, 0);
    } else if (is("BumperGI")) {
        ReadBumperLampRow(file, error, 1);
    } else if (is("ObjLamp")) {
        ReadObjectLampRow(file, error, 0);
    } else if (is("ObjFlasher")) {
        ReadObjectLampRow(file, error, 1);
    } else if (is("BallStack")) {
        ReadBallStack(file, error, 0);
    } else if (is("BallQueue")) {
        ReadBallStack(file, error, 1);
    } else if (is("Sound")) {
        ReadObjectSound(file, error, 0, -1);
    } else if (is("SolenoidSound")) {
        ReadObjectSound(file, error, 1, -1);
    } else if (is("MechSound")) {
        // Starts at -1, so a row without an index changes no sound. The index is checked here
        // because ReadObjectSound uses it on the array directly.
        int32_t index = -1;
        Int(file, &index);
        if (index > kPBObjectMechSounds - 1)
            Refuse(key, "mechanism sound", index, kPBObjectMechSounds - 1);
        else if (index >= 0)
            ReadObjectSound(file, error, 0, index);
    } else if (is("Vibrate")) {
        ReadVibrate(file, error);
    } else if (is("Exclusion")) {
        ReadExclusion(file, error);
    } else {
        *error = kPBReadUnknownKey;
    }
    file->SkipToLineEnd();
    return *error == 0;
}

bool CPBTable::ReadObjectType(CSettingsFile* file, int* error) {
    char name[128];
    if (pb_definition_read::Word(file, name, sizeof name)) {
        const int type = PBObjectType_FromName(name);
        // An unknown type name leaves the type as it was. The draw priority that follows is read
        // in either case.
        if (type < 0)
            DebugTrace("ObjectType is invalid");
        else
            mObjectDef.type = type;
    }
    pb_definition_read::Int(file, &mObjectDef.drawPriority);
    return *error == 0;
}

bool CPBTable::ReadObjectPos(CSettingsFile* file, int* error) {
    pb_definition_read::Vector(file, &mObjectDef.position);
    pb_definition_read::Vector(file, &mObjectDef.scale);
    pb_definition_read::Vector(file, &mObjectDef.rotation);
    return *error == 0;
}

bool CPBTable::ReadObjectDilPos(CSettingsFile* file, int* error) {
    char name[128];
    pb_definition_read::Word(file, name, sizeof name);
    int32_t instance = 0;
    pb_definition_read::Int(file, &instance);
    // Takes position and rotation from exported placement data instead of numbers in the row. The
    // first set is searched before the second, and a set that was not loaded is skipped.
    const void* sets[2] = {mDilData, mDil2Data};
    const uint32_t sizes[2] = {mDilSize, mDil2Size};
    for (int s = 0; s < 2; ++s) {
        if (!sets[s]) continue;
        int count = -1;
        const float* v = PBDil_FindInstance(sets[s], sizes[s], name, instance, &count);
        // A count still below 0 means that this set does not know the name, so the next one is
        // tried. A known name with a null result means the instance number is too high; that ends
        // the search without looking in the other set.
        if (count < 0) continue;
        if (!v) {
            DebugTrace("Instance number is greater then the number of instances in Dil file!");
            return false;
        }
        mObjectDef.position = {v[0], v[1], v[2]};
        // The angles are converted from radians to degrees, so 1.5708 becomes about 90. The second
        // and third values change places: v[5] goes to y and v[4] to z. The position is taken in
        // its stored order.
        mObjectDef.rotation = {v[3] * 57.29578f, v[5] * 57.29578f, v[4] * 57.29578f};
        // The scale is set to 1, which overwrites the scale of an earlier "Pos" row.
        mObjectDef.scale = {1.0f, 1.0f, 1.0f};
        return *error == 0;
    }
    DebugTrace("Dil object |%s| Not found!!!", name);
    return false;
}

bool CPBTable::ReadObjectModels(CSettingsFile* file, int* error) {
    int32_t count = mObjectDef.modelCount;
    // The count is checked before it is stored, since the loop below writes that many entries into
    // a fixed array. If refused, the earlier count and models both stay.
    if (pb_definition_read::Int(file, &count) && (count < 0 || count > kPBObjectModels))
        return pb_definition_read::Refuse("Models", "model count", count, kPBObjectModels);
    mObjectDef.modelCount = count;
    for (int i = 0; i < count; ++i) mObjectDef.models[i] = ReadResourceRef(file, 0, 1);
    return *error == 0;
}

bool CPBTable::ReadObjectLowModels(CSettingsFile* file, int* error) {
    int32_t count = mObjectDef.lowModelCount;
    if (pb_definition_read::Int(file, &count) && (count < 0 || count > kPBObjectModels))
        return pb_definition_read::Refuse("LowModels", "low-detail model count", count, kPBObjectModels);
    mObjectDef.lowModelCount = count;
    for (int i = 0; i < mObjectDef.modelCount && i < kPBObjectModels; ++i)
        mObjectDef.lowModels[i] = ReadResourceRef(file, 0, 1);
    return *error == 0;
}

bool CPBTable::ReadObjectLua(CSettingsFile* file, int* error) {
    pb_definition_read::Word(file, mObjectDef.luaScript, kPBLuaScriptNameSize);
    mObjectDef.luaScriptRsid = ReadResourceRef(file, 0, 1);
    return *error == 0;
}

bool CPBTable::ReadObjectLuaFlags(CSettingsFile* file, int* error) {
    static const char* const kWords[] = {"Init", "Update", "Solenoid", "Collision", "Reset", "Exit"};
    // Each row starts from no flags, so a second row replaces the first instead of adding to it.
    // The bit is the word's place in the list: "Init" is 1, "Update" 2 and "Solenoid" 4, so "Init
    // Solenoid" gives 5. Words not in the list are ignored, and reordering the list would change
    // the meaning of the stored flags.
    mObjectDef.luaFlags = 0;
    char word[64];
    while (ReadSubKeyWord(file, word, sizeof word)) {
        for (int i = 0; i < 6; ++i)
            if (StrEqualNoCase(word, kWords[i])) mObjectDef.luaFlags |= 1 << i;
    }
    return *error == 0;
}

// ---------------------------------------------------------------------------------------------
// Sub-records
// ---------------------------------------------------------------------------------------------

bool CPBTable::ReadCollision(CSettingsFile* file, int* error) {
    PBCollisionDesc& c = mObjectDef.collision;
    c.given = 1;
    char shape[128];
    pb_definition_read::Word(file, shape, sizeof shape);
    // "Mesh" and "OOBB" are always built from models and have no source word. The other shapes are
    // followed by one, and only "Manual" makes the row carry the shape's numbers; any other source
    // word means models.
    bool fromModel = true;
    if (StrEqualNoCase(shape, "Mesh")) {
        c.shape = 5;
    } else if (StrEqualNoCase(shape, "OOBB")) {
        c.shape = 2;
    } else {
        if (StrEqualNoCase(shape, "AABB"))
            c.shape = 1;
        else if (StrEqualNoCase(shape, "Capsule"))
            c.shape = 6;
        else
            c.shape = 3;
        char source[128];
        pb_definition_read::Word(file, source, sizeof source);
        fromModel = !StrEqualNoCase(source, "Manual");
    }
    c.fromModel = fromModel ? 1 : 0;
    // What is left of the row depends on the source: a model count with references, or plain
    // numbers whose layout follows from c.shape. The shape must therefore be set before this call.
    return fromModel ? ReadCollisionModels(file, error) : ReadCollisionShape(file, error);
}

bool CPBTable::ReadCollisionModels(CSettingsFile* file, int* error) {
    PBCollisionDesc& c = mObjectDef.collision;
    int32_t count = c.modelCount;
    if (pb_definition_read::Int(file, &count) && (count < 0 || count > kPBObjectCollisionModels))
        return pb_definition_read::Refuse("Collision", "collision model count", count, kPBObjectCollisionModels);
    c.modelCount = count;
    for (int i = 0; i < count; ++i) c.models[i] = ReadResourceRef(file, 0, 1);
    return *error == 0;
}

bool CPBTable::ReadCollisionShape(CSettingsFile* file, int* error) {
    PBCollisionDesc& c = mObjectDef.collision;
    float* v = c.manual;
    // The shapes share one array. Shape 1 fills slots 0 to 5 and shape 3 slots 6 to 9. Shape 6
    // takes six numbers for slots 0 to 5 and a seventh for slot 9, the same slot that shape 3
    // fills last. Code that reads the array has to look at the shape first.
    switch (c.shape) {
    case 1:
        for (int i = 0; i <= 5; ++i) pb_definition_read::Float(file, &v[i]);
        break;
    case 3:
        for (int i = 6; i <= 9; ++i) pb_definition_read::Float(file, &v[i]);
        break;
    case 6:
        for (int i = 0; i <= 5; ++i) pb_definition_read::Float(file, &v[i]);
        pb_definition_read::Float(file, &v[9]);
        break;
    default:
        break;
    }
    return *error == 0;
}

bool CPBTable::ReadVerts(CSettingsFile* file, int* error) {
    int32_t count = mObjectDef.vertCount;
    // The upper limit itself is allowed; one more is refused before the count is stored, so
    // vertCount never goes past the array through this row.
    if (pb_definition_read::Int(file, &count) && (count < 0 || count > kPBObjectVerts))
        return pb_definition_read::Refuse("Verts", "vertex count", count, kPBObjectVerts);
    mObjectDef.vertCount = count;
    for (int i = 0; i < count; ++i) pb_definition_read::Vector(file, &mObjectDef.verts[i]);
    return *error == 0;
}

bool CPBTable::ReadVars(CSettingsFile* file, int* error) {
    int32_t count = 0;
    pb_definition_read::Int(file, &count);
    if (count < 0 || count > kPBObjectParams)
        return pb_definition_read::Refuse("Vars", "parameter count", count, kPBObjectParams);
    // All parameters are cleared first, so those beyond the given count are 0 and not left over
    // from an earlier row. A refused count returns before this and keeps the old values.
    for (float& p : mObjectDef.params) p = 0.0f;
    for (int i = 0; i < count; ++i) pb_definition_read::Float(file, &mObjectDef.params[i]);
    return *error == 0;
}

bool CPBTable::ReadAnims(CSettingsFile* file, int* error) {
    for (RSID& a : mObjectDef.anims) a = 0;
    int32_t count = 0;
    pb_definition_read::Int(file, &count);
    // Unlike the other lists, too many animations leave the object with none: the array was
    // cleared above and the count is set to 0, with a trace. A negative count is treated as 0.
    if (count >= kPBObjectAnims + 1) {
        DebugTrace("More animations (%d) than allowed (%d).", count, kPBObjectAnims);
        mObjectDef.animCount = 0;
        return *error == 0;
    }
    if (count < 0) count = 0;
    mObjectDef.animCount = count;
    for (int i = 0; i < count; ++i) mObjectDef.anims[i] = ReadResourceRef(file, 0, 1);
    return *error == 0;
}

bool CPBTable::ReadPhysicsMaterial(CSettingsFile* file, int* error, int powerBall) {
    using pb_definition_read::Float;
    // Works on a copy of the normal material for both keys. A "PowerBallPhysics" row thus needs to
    // name only what differs from "Physics", provided that the "Physics" row came earlier.
    PBPhysicsMaterial m = mObjectDef.physics;
    pb_object_block::SubKeys keys(file);
    char word[128];
    while (keys.Next(word, sizeof word)) {
        auto is = [&](const char* name) { return StrEqualNoCase(word, name); };
        if (is("Elasticity")) {
            Float(file, &m.elasticity);
        } else if (is("TrueElasticity")) {
            Float(file, &m.trueElasticity);
        } else if (is("Friction")) {
            Float(file, &m.friction);
        } else if (is("RollNormalVel")) {
            Float(file, &m.rollNormalVel);
        } else if (is("RollTransferAmt")) {
            Float(file, &m.rollTransferAmt);
        } else if (is("MaxTransferVel")) {
            Float(file, &m.maxTransferVel);
        } else if (is("RollNormal")) {
            Float(file, &m.rollNormal);
        } else if (is("Dampening")) {
            // One to three numbers may follow. In "Dampening 0.5 Friction 0.2" x becomes 0.5, then
            // "Friction" is kept as the next sub-key; the && chain stops there, and y and z keep
            // their values.
            keys.OptionalFloat(&m.dampening.x) && keys.OptionalFloat(&m.dampening.y) &&
                keys.OptionalFloat(&m.dampening.z);
        } else if (is("Gravity")) {
            CVector3 g = {};
            Float(file, &g.x);
            Float(file, &g.y);
            Float(file, &g.z);
            float angle = 0.0f;
            keys.OptionalFloat(&angle);
            // A zero vector switches the object's own gravity off again instead of setting a
            // gravity of zero.
            if (g.x == 0.0f && g.y == 0.0f && g.z == 0.0f) {
                m.gravitySet = 0;
                m.gravity = {0.0f, 0.0f, 0.0f};
            } else {
                CMatrix4 r;
                Matrix4RotationX(&r, angle);
                // The vector is multiplied as a row with the upper 3x3 part of the matrix, which
                // turns it about the x axis. Without an angle the rotation is by 0 and the gravity
                // is the vector as given.
                m.gravity = {g.x * r.m[0] + g.y * r.m[4] + g.z * r.m[8], g.x * r.m[1] + g.y * r.m[5] + g.z * r.m[9],
                             g.x * r.m[2] + g.y * r.m[6] + g.z * r.m[10]};
                m.gravitySet = 1;
            }
        }
    }
    if (powerBall) {
        mObjectDef.powerBallPhysics = m;
        mObjectDef.powerBallGiven = 1;
    } else {
        mObjectDef.physics = m;
    }
    return *error == 0;
}

bool CPBTable::ReadFlipperPhysics(CSettingsFile* file, int* error) {
    using pb_definition_read::Float;
    // Edits a copy that is stored at the end, so a refused point count leaves the flipper in the
    // definition untouched, including side and length.
    PBFlipperPhysics f = mObjectDef.flipper;
    uint8_t index = mObjectDef.flipperIndex;
    f.length = 400.0f;
    f.lowerFlipper = 0;
    char side[32];
    pb_definition_read::Word(file, side, sizeof side);
    // An unknown side name keeps the index and left-side flag that the definition already had; the
    // lower-flipper flag is then 0 from above.
    for (const pb_object_block::FlipperSide& s : pb_object_block::kFlipperSides)
        if (StrEqualNoCase(side, s.name)) {
            index = s.index;
            if (s.leftSide >= 0) f.leftSide = s.leftSide;
            f.lowerFlipper = s.lower;
            break;
        }
    Float(file, &f.length);
    Float(file, &f.fallingSpeed);
    Float(file, &f.bounce);
    Float(file, &f.heldBounce);
    Float(file, &f.undersideKick);
    // Without a value in the second slot, the falling speed fills slots 1 and 2. A
    // "DownAccelPhysics" row read earlier with a non-zero second value is kept, and one read later
    // overwrites what is filled in here.
    if (f.downAccel[1] == 0.0f) {
        f.downAccel[1] = f.fallingSpeed;
        f.downAccel[2] = f.fallingSpeed;
    }
    int32_t count = f.pointCount;
    if (pb_definition_read::Int(file, &count)) {
        if (count < 0 || count > kPBFlipperPoints)
            return pb_definition_read::Refuse("Physics", "flipper point count", count, kPBFlipperPoints);
        f.pointCount = count;
        bool eight = false;
        for (int i = 0; i < count; ++i) {
            char name[128];
            pb_definition_read::Word(file, name, sizeof name);
            // The flag stays set for the points that follow. With three points of which the second
            // is "TransferPoint2", the rows of numbers are 6, 8 and 8 long. The point names are
            // not stored, so the order of the points carries their meaning.
            if (StrEqualNoCase(name, "TransferPoint2")) eight = true;
            const int values = eight ? 8 : 6;
            for (int k = 0; k < values; ++k) Float(file, &f.points[i][k]);
        }
    }
    mObjectDef.flipper = f;
    mObjectDef.flipperIndex = index;
    return *error == 0;
}

bool CPBTable::ReadLiveCatchPhysics(CSettingsFile* file, int* error) {
    for (float& v : mObjectDef.flipper.liveCatch) pb_definition_read::Float(file, &v);
    return *error == 0;
}

bool CPBTable::ReadDeflectionModPhysics(CSettingsFile* file, int* error) {
    for (float& v : mObjectDef.flipper.deflectionMods) pb_definition_read::Float(file, &v);
    return *error == 0;
}

bool CPBTable::ReadDownAccelPhysics(CSettingsFile* file, int* error) {
    for (float& v : mObjectDef.flipper.downAccel) pb_definition_read::Float(file, &v);
    return *error == 0;
}

bool CPBTable::ReadEnablePhysics(CSettingsFile* file, int* error) {
    int32_t& mask = mObjectDef.flipper.featureMask;
    // Cleared first, so the row lists the complete set of features; an empty list turns them all
    // off. Unknown words are skipped.
    mask = 0;
    char word[64];
    while (ReadSubKeyWord(file, word, sizeof word)) {
        if (StrEqualNoCase(word, "DeflectionMod"))
            mask |= kPBFlipperDeflectionMod;
        else if (StrEqualNoCase(word, "DownAccel"))
            mask |= kPBFlipperDownAccel;
        else if (StrEqualNoCase(word, "LiveCatch"))
            mask |= kPBFlipperLiveCatch;
    }
    return *error == 0;
}

bool CPBTable::ReadObjectSound(CSettingsFile* file, int* error, int solenoid, int mechIndex) {
    // A mechanism index of 0 or more takes precedence over the solenoid flag. Callers pass -1 to
    // choose between the object's solenoid sound and its ordinary one.
    PBSoundDef* sound = mechIndex >= 0 ? &mObjectDef.mechSounds[mechIndex]
                                       : (solenoid ? &mObjectDef.solenoidSound : &mObjectDef.sound);
    sound->fullVolume = 0;
    char kind[64];
    pb_definition_read::Word(file, kind, sizeof kind);
    int32_t fullVolume = 0;
    if (StrEqualNoCase(kind, "Generic")) {
        sound->kind = kPBSoundGeneric;
        char name[128];
        pb_definition_read::Word(file, name, sizeof name);
        bool matched = false;
        for (const pb_object_block::GenericSound& g : pb_object_block::kGenericSounds)
            if (StrStartsWithNoCase(name, g.prefix)) {
                sound->first = g.first;
                sound->second = g.second;
                matched = true;
                break;
            }
        // With no match the kind is already generic, but the two sound numbers keep the values
        // they had.
        if (!matched) DebugTrace("Sound command %s not implemented\n", name);
    } else if (StrEqualNoCase(kind, "Unique")) {
        sound->kind = kPBSoundUnique;
        sound->first = ReadResourceRef(file, 0, 1);
        sound->second = ReadResourceRef(file, 0, 1);
    } else {
        // "Ignore" and unknown kinds return here, as no volume flag or value is read for them. An
        // unknown kind leaves the previous kind in force.
        if (StrEqualNoCase(kind, "Ignore")) sound->kind = kPBSoundIgnore;
        return *error == 0;
    }
    // Read through a 32-bit local because the field is only one byte wide.
    if (pb_definition_read::Bool(file, &fullVolume)) sound->fullVolume = static_cast<uint8_t>(fullVolume);
    // For an object's solenoid sound, OnSolenoid uses this value as the time in milliseconds
    // before the sound may play again.
    pb_definition_read::Int(file, &sound->value);
    return *error == 0;
}

bool CPBTable::ReadVibrate(CSettingsFile* file, int* error) {
    char word[64];
    while (ReadSubKeyWord(file, word, sizeof word)) {
        PBVibration* v = nullptr;
        if (StrEqualNoCase(word, "Collision"))
            v = &mObjectDef.collisionVibration;
        else if (StrEqualNoCase(word, "Solenoid"))
            v = &mObjectDef.solenoidVibration;
        // The numbers after an unknown word are then taken as words themselves and skipped one by
        // one, until a known word or the end of the list comes.
        if (!v) continue;
        pb_definition_read::Float(file, &v->left);
        pb_definition_read::Float(file, &v->right);
        pb_definition_read::Int(file, &v->durationMs);
    }
    return *error == 0;
}

bool CPBTable::ReadExclusion(CSettingsFile* file, int* error) {
    PBExclusionDef& x = mObjectDef.exclusion;
    struct Test {
        const char* word;
        int32_t* test;
        float* value;
        int32_t mode;
    };
    // Both tests of an axis write to the same two fields, so an axis holds one test and the later
    // one wins: "<X 10 >X 50" leaves mode 2 with 50. GetCollisionFilter passes these modes on as
    // they are, so the numbers 1 and 2 must agree in both places.
    const Test tests[] = {{"<X", &x.xTest, &x.xValue, 1}, {">X", &x.xTest, &x.xValue, 2},
                          {"<Y", &x.yTest, &x.yValue, 1}, {">Y", &x.yTest, &x.yValue, 2},
                          {"<Z", &x.zTest, &x.zValue, 1}, {">Z", &x.zTest, &x.zValue, 2}};
    char word[64];
    while (ReadSubKeyWord(file, word, sizeof word)) {
        bool done = false;
        for (const Test& t : tests)
            if (StrEqualNoCase(word, t.word)) {
                *t.test = t.mode;
                pb_definition_read::Float(file, t.value);
                done = true;
                break;
            }
        if (done) continue;
        if (StrEqualNoCase(word, "And"))
            pb_definition_read::Bool(file, &x.combine);
        else if (StrEqualNoCase(word, "Ball"))
            pb_definition_read::Int(file, &x.ball);
        else if (StrEqualNoCase(word, "IgnoreBall"))
            pb_definition_read::Int(file, &x.ignoreBall);
    }
    return *error == 0;
}

bool CPBTable::ReadBallStack(CSettingsFile* file, int* error, int mode) {
    // Works on a copy so that a refused switch count changes nothing, not even the mode. If the
    // row has no count, only the mode is changed. The two closing values are read after the
    // switches, so the count must match the numbers listed.
    PBBallStackDef stack = mObjectDef.ballStack;
    stack.mode = mode;
    int32_t count = stack.switchCount;
    if (pb_definition_read::Int(file, &count)) {
        if (count < 0 || count > kPBBallStackSwitches)
            return pb_definition_read::Refuse(mode ? "BallQueue" : "BallStack", "switch count", count,
                                              kPBBallStackSwitches);
        stack.switchCount = count;
        for (int i = 0; i < count; ++i) pb_definition_read::Int(file, &stack.switches[i]);
        pb_definition_read::Int(file, &stack.values[0]);
        pb_definition_read::Int(file, &stack.values[1]);
    }
    mObjectDef.ballStack = stack;
    return *error == 0;
}

bool CPBTable::ReadLightSets(CSettingsFile* file, int* error, int list) {
    int32_t* sets = list == 0 ? mObjectDef.lights : (list == 1 ? mObjectDef.blendLights : mObjectDef.blendLights2);
    ILighting* lighting = Table_GetLighting();
    // A name that is not found, or a missing lighting object, leaves the slot's former value and
    // writes a trace; the other names keep their own positions.
    auto store = [&](const char* name, int position) {
        const int index = lighting ? lighting->IndexOfLightSet(name) : -1;
        if (index < 0)
            DebugTrace(" Light set %s not found\n", name);
        else
            sets[position] = index;
    };
    char first[32];
    if (!pb_definition_read::Word(file, first, sizeof first)) return *error == 0;
    // The row has two forms, told apart by the length of the first word. A single character is
    // taken as a count, so "2 SetA SetB" fills slots 0 and 1, while "SetA" alone fills slot 0.
    // Counts thus have one digit, and a light set with a one-letter name cannot be given in the
    // short form.
    if (std::strlen(first) == 1) {
        const char* p = first;
        int count = 1;
        if (!ParseReadInt(&p, &count)) count = 1;
        // A count above the array size drops the whole row before any slot is written.
        if (count > kPBObjectLightSets) return *error == 0;
        for (int i = 0; i < count; ++i) {
            char name[32];
            if (!pb_definition_read::Word(file, name, sizeof name)) break;
            store(name, i);
        }
    } else {
        store(first, 0);
    }
    return *error == 0;
}

bool CPBTable::ReadRenderFlags(CSettingsFile* file, int* error) {
    PBObjectDef& d = mObjectDef;
    struct BoolKey {
        const char* name;
        int32_t* field;
    };
    // Sub-keys that take a plain on or off value go straight to their field through this table;
    // those that need more handling are tested after it.
    const BoolKey bools[] = {{"zWrite", &d.zWrite},           {"zTest", &d.zTest},
                             {"NoBackCull", &d.noBackCull},   {"Anisotropic", &d.anisotropic},
                             {"PointFilter", &d.pointFilter}, {"AlphaTest", &d.alphaTest}};
    char word[64];
    while (ReadSubKeyWord(file, word, sizeof word)) {
        bool done = false;
        for (const BoolKey& k : bools)
            if (StrEqualNoCase(word, k.name)) {
                pb_definition_read::Bool(file, k.field);
                done = true;
                break;
            }
        if (done) continue;
        if (StrEqualNoCase(word, "BlendMode")) {
            char mode[64];
            pb_definition_read::Word(file, mode, sizeof mode);
            const int value = pb_definition_read::BlendModeOf(mode);
            // A negative answer stands for an unknown mode name, and the blend mode then stays as
            // it was.
            if (value >= 0) d.blendMode = value;
        } else if (StrEqualNoCase(word, "AlphaTestLevel")) {
            int32_t level = 0;
            pb_definition_read::Int(file, &level);
            // The level is limited to 0 to 255, so 300 becomes 255. It is stored only if alpha
            // testing is already on, so "AlphaTest" must come before "AlphaTestLevel" in the row.
            // The number is read in any case, or it would be taken for the next sub-key.
            if (d.alphaTest) d.alphaTestLevel = level < 0 ? 0 : (level > 255 ? 255 : level);
        }
    }
    return *error == 0;
}
