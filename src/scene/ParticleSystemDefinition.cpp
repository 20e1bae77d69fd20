/*
 * Reads and writes particle system definitions as text made of a header and "key=value" entries.
 * ParticleDef_Read splits the text into names and values, puts both in capitals and hands each
 * pair to ApplyKey, which finds the field through key tables or a branch of its own and stops the
 * read at the first bad entry. ParticleDef_Format goes the other way and always writes
 * gParticleDefinition. Some keys depend on earlier ones: a domain type comes before its
 * parameters, LIFE_MIN before LIFE_MAX and a control point number before its values. The writer
 * keeps that order.
 */
#include "scene/ParticleSystemDefinition.h"

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "scene/ParticleDomain.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The one definition that ParticleDef_Format and ParticleDef_Write save. ParticleDef_Read fills
// whichever definition it is given, so edits meant for saving have to end up here.
ParticleSystemDefinition gParticleDefinition = {};
// The offset from the last BITMAP_RSID_OFFSET entry. The definition itself stores the offset with
// kParticleBitmapBase added, while the writer needs the plain offset.
int32_t gParticleBitmapOffset = 0;
// Zero-based index of the control point that CONTROLPOINT_ entries fill. It stays in force until
// the next CONTROLPOINT entry, and starting a new read doesn't reset it.
int32_t gParticleControlPoint = 0;

namespace {

using Def = ParticleSystemDefinition;

// The largest bitmap offset (entries of one package), animation package index (global indices)
// and frame offset a definition may name, and the longest grow or shrink.
constexpr int32_t kBitmapOffsetMax = 0xFFFF;
// Only an upper limit: the ANIMATION_RSID_NUM entry in kIntKeys accepts any negative number.
constexpr int32_t kAnimationPackageMax = 9999;
constexpr int32_t kFrameOffsetMax = 0xFFFF;
constexpr int32_t kGrowShrinkMax = 1000000;

// A name's position here is the number stored in the definition, and the reader and the writer
// share both tables. Reordering them would change what stored numbers mean, and a new name also
// needs the count of 3 or 5 raised at every lookup.
const char* const kTransformNames[3] = {"BILLBOARD", "Z_STATIC_BILLBOARD", "STATIC_BILLBOARD"};
const char* const kBlendNames[5] = {"NORMAL", "ADDITIVE", "SUBTRACTIVE", "BRIGHTEN", "DARKEN"};

// ---- Values ----

bool ParseIntValue(const char* value, int32_t* out) {
    const char* v = value;
    int i = 0;
    // The target is written only after a successful read, so a bad value leaves the field as it
    // was.
    if (!ParseReadInt(&v, &i)) return false;
    *out = i;
    return true;
}

bool ParseFloatValue(const char* value, float* out) {
    const char* q = value;
    // Checks that the text starts like a number before the parser sees it: an optional sign, then
    // a digit, or a point followed by a digit. "-.5" and "+3" pass, while "-", "." and "ABC" are
    // refused. Only the start is checked, not what follows the number.
    if (*q == '+' || *q == '-') ++q;
    if (!((*q >= '0' && *q <= '9') || (*q == '.' && q[1] >= '0' && q[1] <= '9'))) return false;
    // Parsing restarts at the beginning of the value, so that the sign skipped by the check is
    // included.
    const char* v = value;
    return ParseReadFloat(&v, out);
}

bool Fail(const char* message) {
    // The message goes through "%s", so a percent sign in it would be printed as it stands. The
    // constant false lets callers report and refuse in a single return.
    DebugPrintf("%s", message);
    return false;
}

// ---- Key tables ----

struct FloatKey {
    const char* name;
    // Byte position of the field inside the definition. ApplyKey writes a float through it, so
    // PD_FLOAT may name only float fields or elements of float arrays; the compiler doesn't check
    // this.
    size_t offset;
    const char* message;
};

#define PD_FLOAT(key, field, message)                                                                        \
    { key, offsetof(Def, field), message }

// Names are in capitals because ParticleDef_Read converts the file's names before the lookup. In
// the six-element arrays the order is x min, x max, y min, y max, z min, z max, which kAxes in the
// writer relies on too.
const FloatKey kFloatKeys[] = {
    PD_FLOAT("ALPHA", alpha, "Can't read alpha"),
    PD_FLOAT("SIZE", size, "Can't read size"),
    PD_FLOAT("ALPHA_RATE_MIN", alphaRateMin, "Can't read alpha rate min"),
    PD_FLOAT("ALPHA_RATE_MAX", alphaRateMax, "Can't read alpha rate max"),
    PD_FLOAT("SIZE_RATE_MIN", sizeRateMin, "Can't read size rate min"),
    PD_FLOAT("SIZE_RATE_MAX", sizeRateMax, "Can't read size rate max"),
    PD_FLOAT("GRAVITY", gravity, "Can't read gravity"),
    PD_FLOAT("FRICTION_X", frictionX, "Can't read friction X"),
    PD_FLOAT("FRICTION_Y", frictionY, "Can't read friction Y"),
    PD_FLOAT("FRICTION_Z", frictionZ, "Can't read friction Z"),
    PD_FLOAT("INITIAL_ACCEL_X_MIN", initialAccel[0], "Can't read initial Accel x Min"),
    PD_FLOAT("INITIAL_ACCEL_X_MAX", initialAccel[1], "Can't read initial Accel x Max"),
    PD_FLOAT("INITIAL_ACCEL_Y_MIN", initialAccel[2], "Can't read initial Accel y Min"),
    PD_FLOAT("INITIAL_ACCEL_Y_MAX", initialAccel[3], "Can't read initial Accel y Max"),
    PD_FLOAT("INITIAL_ACCEL_Z_MIN", initialAccel[4], "Can't read initial Accel z Min"),
    PD_FLOAT("INITIAL_ACCEL_Z_MAX", initialAccel[5], "Can't read initial Accel z Max"),
    PD_FLOAT("INITIAL_VELOCITY_X_MIN", initialVelocity[0], "Can't read initial Vel x Min"),
    PD_FLOAT("INITIAL_VELOCITY_X_MAX", initialVelocity[1], "Can't read initial Vel x Max"),
    PD_FLOAT("INITIAL_VELOCITY_Y_MIN", initialVelocity[2], "Can't read initial Vel y Min"),
    PD_FLOAT("INITIAL_VELOCITY_Y_MAX", initialVelocity[3], "Can't read initial Vel y Max"),
    PD_FLOAT("INITIAL_VELOCITY_Z_MIN", initialVelocity[4], "Can't read initial Vel z Min"),
    PD_FLOAT("INITIAL_VELOCITY_Z_MAX", initialVelocity[5], "Can't read initial Vel z Max"),
    PD_FLOAT("CHANGE_IN_ACCEL_X_MIN", changeInAccel[0], "Can't read change in Accel x Min"),
    PD_FLOAT("CHANGE_IN_ACCEL_X_MAX", changeInAccel[1], "Can't read change in Accel x Max"),
    PD_FLOAT("CHANGE_IN_ACCEL_Y_MIN", changeInAccel[2], "Can't read change in Accel y Min"),
    PD_FLOAT("CHANGE_IN_ACCEL_Y_MAX", changeInAccel[3], "Can't read change in Accel y Max"),
    PD_FLOAT("CHANGE_IN_ACCEL_Z_MIN", changeInAccel[4], "Can't read change in Accel z Min"),
    PD_FLOAT("CHANGE_IN_ACCEL_Z_MAX", changeInAccel[5], "Can't read change in Accel z Max"),
    PD_FLOAT("CHANGE_IN_VELOCITY_X_MIN", changeInVelocity[0], "Can't read change in VELOCITY x Min"),
    PD_FLOAT("CHANGE_IN_VELOCITY_X_MAX", changeInVelocity[1], "Can't read change in VELOCITY x Max"),
    PD_FLOAT("CHANGE_IN_VELOCITY_Y_MIN", changeInVelocity[2], "Can't read change in VELOCITY y Min"),
    PD_FLOAT("CHANGE_IN_VELOCITY_Y_MAX", changeInVelocity[3], "Can't read change in VELOCITY y Max"),
    PD_FLOAT("CHANGE_IN_VELOCITY_Z_MIN", changeInVelocity[4], "Can't read change in VELOCITY z Min"),
    PD_FLOAT("CHANGE_IN_VELOCITY_Z_MAX", changeInVelocity[5], "Can't read change in VELOCITY z Max"),
    PD_FLOAT("INITIAL_ROTATION_MIN", initialRotationMin, "Can't read initial min rotation"),
    PD_FLOAT("INITIAL_ROTATION_MAX", initialRotationMax, "Can't read initial max rotation"),
    PD_FLOAT("CHANGE_IN_ROTATION_MIN", changeInRotationMin, "Can't read change in rotation minimum"),
    PD_FLOAT("CHANGE_IN_ROTATION_MAX", changeInRotationMax, "Can't read change in rotation maximum"),
};

// Like FloatKey, but for int32_t fields and with an inclusive range, which ApplyKey checks before
// it stores anything.
struct IntKey {
    const char* name;
    size_t offset;
    const char* message;
    int32_t minimum, maximum; // values outside are refused
};

constexpr int32_t kIntMin = INT32_MIN, kIntMax = INT32_MAX;
// For fields that accept every 32-bit value; the range check then always passes.
#define PD_INT(key, field, message)                                                                          \
    { key, offsetof(Def, field), message, kIntMin, kIntMax }
#define PD_INT_RANGE(key, field, message, lo, hi)                                                            \
    { key, offsetof(Def, field), message, lo, hi }

// Holds only integers that need no more than a range check. Keys that also compare, limit or
// change other state, such as LIFE_MAX or AUTO_DESTRUCT_SYSTEM, have their own branches in
// ApplyKey. CONTAINER_BOUNCE shares a prefix with the domain keys but is matched here first.
const IntKey kIntKeys[] = {
    PD_INT_RANGE("NUM_PARTICLES", particleCount, "Can't read num particles", 0, kParticleCountMax),
    PD_INT("AUTO_RESPAWN_PARTICLES", autoRespawnParticles, "Can't read auto respawn particles"),
    PD_INT("ALPHA_DEATH", alphaDeath, "Can't read alpha death"),
    PD_INT("INTERPOLATE", interpolate, "Can't read interpolate"),
    PD_INT("RE_EMIT", reEmit, "Can't read re-emit"),
    PD_INT_RANGE("GROW_FRAMES", growFrames, "Can't read grow frames", 0, kGrowShrinkMax),
    PD_INT_RANGE("SHRINK_FRAMES", shrinkFrames, "Can't read shrink frames", 0, kGrowShrinkMax),
    PD_INT("LIFE_MIN", lifeMin, "Can't read life min"),
    PD_INT_RANGE("ANIMATION_RSID_NUM", animationRsidNum, "Can't read animation rsid num", kIntMin,
                 kAnimationPackageMax),
    PD_INT_RANGE("ANIMATION_TEXTURE_OFFSET_MIN", animationTextureOffsetMin,
                 "Can't read animation texture offset min", 0, kFrameOffsetMax),
    PD_INT_RANGE("ANIMATION_TEXTURE_OFFSET_MAX", animationTextureOffsetMax,
                 "Can't read animation texture offset max", 0, kFrameOffsetMax),
    PD_INT("BLEND_COLOR_R", blendColorR, "Can't read Blend Color R"),
    PD_INT("BLEND_COLOR_G", blendColorG, "Can't read Blend Color G"),
    PD_INT("BLEND_COLOR_B", blendColorB, "Can't read Blend Color B"),
    PD_INT("BLEND_COLOR_R_MIN_CHANGE", blendColorMinChange[0], "Can't read Blend Color R min"),
    PD_INT("BLEND_COLOR_G_MIN_CHANGE", blendColorMinChange[1], "Can't read Blend Color G min"),
    PD_INT("BLEND_COLOR_B_MIN_CHANGE", blendColorMinChange[2], "Can't read Blend Color B min"),
    PD_INT("BLEND_COLOR_R_MAX_CHANGE", blendColorMaxChange[0], "Can't read Blend Color R max"),
    PD_INT("BLEND_COLOR_G_MAX_CHANGE", blendColorMaxChange[1], "Can't read Blend Color G max"),
    PD_INT("BLEND_COLOR_B_MAX_CHANGE", blendColorMaxChange[2], "Can't read Blend Color B max"),
    PD_INT("RENDER_FAST", renderFast, "Can't read render Fast"),
    PD_INT("CONTAINER_BOUNCE", containerBounce, "Can't read container bounce"),
};

// Domain parameter keys: the key after "GENERATOR_" or "CONTAINER_", the shape it needs, the
// parameter it fills and the words of its message.
struct DomainKey {
    const char* suffix;
    int32_t type;
    int index;
    const char* words;
};

// Each index is the position that the domain's constructor reads, so the two must change together.
// For a box, FRONT and BACK are minimum and maximum y, and TOP (4) comes before BOTTOM (5) because
// the constructor takes maximum z first. LINE_RADIUS uses index 6, so a parameter array needs at
// least 7 floats.
const DomainKey kDomainKeys[] = {
    {"BOX_LEFT", kDomainBox, 0, "box coord left"},
    {"BOX_RIGHT", kDomainBox, 1, "box coord right"},
    {"BOX_FRONT", kDomainBox, 2, "box coord front"},
    {"BOX_BACK", kDomainBox, 3, "box coord back"},
    {"BOX_TOP", kDomainBox, 4, "box coord top"},
    {"BOX_BOTTOM", kDomainBox, 5, "box coord bottom"},
    {"SPHERE_CENTER_X", kDomainSphere, 0, "sphere center x"},
    {"SPHERE_CENTER_Y", kDomainSphere, 1, "sphere center y"},
    {"SPHERE_CENTER_Z", kDomainSphere, 2, "sphere center z"},
    {"SPHERE_RADIUS", kDomainSphere, 3, "sphere radius"},
    {"RECT_LEFT", kDomainRect, 0, "rect coord left"},
    {"RECT_RIGHT", kDomainRect, 1, "rect coord right"},
    {"RECT_FRONT", kDomainRect, 2, "rect coord front"},
    {"RECT_BACK", kDomainRect, 3, "rect coord back"},
    {"RECT_Z", kDomainRect, 4, "rect coord z"},
    {"CYLINDER_BASE_X", kDomainCylinder, 0, "cylinder base x"},
    {"CYLINDER_BASE_Y", kDomainCylinder, 1, "cylinder base y"},
    {"CYLINDER_BASE_Z", kDomainCylinder, 2, "cylinder base z"},
    {"CYLINDER_HEIGHT", kDomainCylinder, 3, "cylinder height"},
    {"CYLINDER_RADIUS", kDomainCylinder, 4, "cylinder radius"},
    {"LINE_X1", kDomainLine, 0, "line x1"},
    {"LINE_Y1", kDomainLine, 1, "line y1"},
    {"LINE_Z1", kDomainLine, 2, "line z1"},
    {"LINE_X2", kDomainLine, 3, "line x2"},
    {"LINE_Y2", kDomainLine, 4, "line y2"},
    {"LINE_Z2", kDomainLine, 5, "line z2"},
    {"LINE_RADIUS", kDomainLine, 6, "line radius"},
};

// Accepts only shapes that have a domain class and parameter keys, so DISC and PLANE give -1
// although they have type numbers. The comparison is exact and expects capitals.
int32_t DomainTypeOfName(const char* value) {
    if (std::strcmp(value, "BOX") == 0) return kDomainBox;
    if (std::strcmp(value, "SPHERE") == 0) return kDomainSphere;
    if (std::strcmp(value, "RECT") == 0) return kDomainRect;
    if (std::strcmp(value, "CYLINDER") == 0) return kDomainCylinder;
    if (std::strcmp(value, "LINE") == 0) return kDomainLine;
    return -1;
}

// The position found is also the value that gets stored; -1 means that the name is not in the
// table.
int32_t IndexOfName(const char* value, const char* const* names, int count) {
    for (int k = 0; k < count; ++k)
        if (std::strcmp(value, names[k]) == 0) return k;
    return -1;
}

// Sets handled as soon as the name is known as a domain key, even if its value is then refused.
// The caller needs this to tell a bad domain entry, already reported, from a name that belongs to
// another branch, because both return false.
bool ApplyDomainKey(Def* def, const char* name, const char* value, bool* handled) {
    const bool generator = std::strncmp(name, "GENERATOR_", 10) == 0;
    const bool container = std::strncmp(name, "CONTAINER_", 10) == 0;
    *handled = false;
    if (!generator && !container) return false;
    // Both prefixes are 10 characters long, so one offset serves for either.
    // "GENERATOR_SPHERE_RADIUS" leaves "SPHERE_RADIUS", which fills generatorParams[3].
    const char* suffix = name + 10;
    for (const DomainKey& key : kDomainKeys) {
        if (std::strcmp(suffix, key.suffix) != 0) continue;
        *handled = true;
        const int32_t type = generator ? def->generatorType : def->containerType;
        char message[96];
        // All shapes share one parameter array, in which index 3 is a sphere's radius but a
        // cylinder's height. Refusing keys of another shape keeps them from overwriting each
        // other, and it is why the type entry has to come before its parameters.
        if (type != key.type) {
            StrPrintf(message, sizeof message, "%s_TYPE is not %s", generator ? "GENERATOR" : "CONTAINER",
                      ParticleDomain_TypeName(key.type));
            return Fail(message);
        }
        float* params = generator ? def->generatorParams : def->containerParams;
        if (!ParseFloatValue(value, &params[key.index])) {
            StrPrintf(message, sizeof message, "Can't read %s domain %s", generator ? "gen" : "cont",
                      key.words);
            return Fail(message);
        }
        return true;
    }
    return false;
}

// Returns true once the value is stored. Each false return has already printed its reason, so the
// caller adds only the position. Name and value must arrive in capitals.
bool ApplyKey(Def* def, const char* name, const char* value) {
    for (const FloatKey& key : kFloatKeys) {
        if (std::strcmp(name, key.name) != 0) continue;
        float* field = reinterpret_cast<float*>(reinterpret_cast<char*>(def) + key.offset);
        // Fail runs only when the parse fails, and as it returns false the whole expression is
        // then false.
        return ParseFloatValue(value, field) || Fail(key.message);
    }
    for (const IntKey& key : kIntKeys) {
        if (std::strcmp(name, key.name) != 0) continue;
        int32_t v = 0;
        if (!ParseIntValue(value, &v)) return Fail(key.message);
        // Checked on a local copy, so a refused number never reaches the definition.
        if (v < key.minimum || v > key.maximum) {
            DebugPrintf("%s out of range (%d)", key.name, static_cast<int>(v));
            return false;
        }
        *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(def) + key.offset) = v;
        return true;
    }

    if (std::strcmp(name, "GENERATOR_TYPE") == 0 || std::strcmp(name, "CONTAINER_TYPE") == 0) {
        // Only the two names tested above get here, so the first letter is enough to tell them
        // apart.
        const bool generator = name[0] == 'G';
        const int32_t type = DomainTypeOfName(value);
        if (type < 0)
            return Fail(generator ? "Invalid generator domain type" : "Invalid container domain type");
        (generator ? def->generatorType : def->containerType) = type;
        return true;
    }
    // Has to follow the TYPE branch: GENERATOR_TYPE carries the same prefix but isn't in
    // kDomainKeys.
    bool handled = false;
    const bool domainOk = ApplyDomainKey(def, name, value, &handled);
    if (handled) return domainOk;

    if (std::strcmp(name, "BITMAP_RSID_OFFSET") == 0) {
        int32_t v = 0;
        if (!ParseIntValue(value, &v)) return Fail("Can't read bitmap RSID");
        // A negative offset is raised to 0, whereas one above the limit is refused: -3 becomes 0,
        // but 70000 ends the read because the limit is 65535.
        if (v < 0) v = 0;
        if (v > kBitmapOffsetMax) {
            DebugPrintf("BITMAP_RSID_OFFSET out of range (%d)", static_cast<int>(v));
            return false;
        }
        def->bitmapRsid = kParticleBitmapBase + v;
        gParticleBitmapOffset = v;
        return true;
    }
    if (std::strcmp(name, "LIFE_MAX") == 0) {
        if (!ParseIntValue(value, &def->lifeMax)) return Fail("Can't read life max");
        // Compares with lifeMin as it stands at this moment, so LIFE_MIN has to come earlier in
        // the text. LIFE_MIN=30 followed by LIFE_MAX=20 is refused; equal values are accepted.
        if (def->lifeMax < def->lifeMin) return Fail("Error: Life max is less than Life min");
        return true;
    }
    if (std::strcmp(name, "XFORM_TYPE") == 0) {
        const int32_t t = IndexOfName(value, kTransformNames, 3);
        if (t < 0) return Fail("Invalid xform type");
        def->transformType = t;
        return true;
    }
    if (std::strcmp(name, "BLEND_MODE") == 0) {
        const int32_t m = IndexOfName(value, kBlendNames, 5);
        if (m < 0)
            return Fail(
                "Invalid blend mode type; must be NORMAL, ADDITIVE, SUBTRACTIVE, BRIGHTEN, or DARKEN");
        def->blendMode = m;
        return true;
    }
    if (std::strcmp(name, "AUTO_DESTRUCT_SYSTEM") == 0) {
        if (!ParseIntValue(value, &def->autoDestructSystem)) return Fail("Can't read auto destruct system");
        // Self-destruction and respawning exclude each other, and the later non-zero entry wins. A
        // zero leaves the other flag alone, so the pair the writer puts out, destruct first and
        // then respawn, reads back unchanged when one of them is 0.
        if (def->autoDestructSystem) def->autoRespawnSystem = 0;
        return true;
    }
    if (std::strcmp(name, "AUTO_RESPAWN_SYSTEM") == 0) {
        if (!ParseIntValue(value, &def->autoRespawnSystem)) return Fail("Can't read auto respawn system");
        if (def->autoRespawnSystem) def->autoDestructSystem = 0;
        return true;
    }
    if (std::strcmp(name, "CONTROLPOINT") == 0) {
        int32_t v = 0;
        if (!ParseIntValue(value, &v)) return Fail("Can't read control point number");
        if (v < 1) return Fail("Control point number is less than 1");
        if (v > kParticleControlPoints) {
            DebugPrintf("Control point larger than max allowed (%d)", kParticleControlPoints);
            return false;
        }
        // The text counts from 1 and the array from 0: CONTROLPOINT=3 selects index 2. The range
        // check above keeps the index valid for the CONTROLPOINT_ branch, which uses it without
        // another check.
        gParticleControlPoint = v - 1;
        return true;
    }
    // The underscore separates these value entries from the plain CONTROLPOINT selector above. The
    // 13 characters of the prefix are skipped when the rest is compared.
    if (std::strncmp(name, "CONTROLPOINT_", 13) == 0) {
        ParticleControlPoint& cp = def->controlPoints[gParticleControlPoint];
        // Maps each suffix to a field of the selected control point, so the parser writes straight
        // into the definition. A suffix not listed falls through to the unknown-name message
        // below.
        struct {
            const char* suffix;
            float* field;
        } const parts[] = {
            {"X", &cp.x}, {"Y", &cp.y}, {"Z", &cp.z}, {"RADIUS", &cp.radius}, {"STRENGTH", &cp.strength}};
        for (const auto& part : parts) {
            if (std::strcmp(name + 13, part.suffix) != 0) continue;
            if (ParseFloatValue(value, part.field)) return true;
            DebugPrintf("Can't read control point %d %s", static_cast<int>(gParticleControlPoint + 1),
                        part.suffix);
            return false;
        }
    }
    DebugPrintf("Unknown variable name \"%s\"", name);
    return false;
}

// ---- Writer ----

// The parameter lines of a domain; false for a type without parameter keys.
bool WriteDomain(std::string& bytes, const char* prefix, int32_t type, const float* p) {
    // Each list is in parameter index order, so names[k] describes p[k]. The same pairs stand in
    // kDomainKeys for the reader; a change in only one place would make saved files load into the
    // wrong slots or fail.
    static const char* const kBox[] = {"BOX_LEFT", "BOX_RIGHT", "BOX_FRONT",
                                       "BOX_BACK", "BOX_TOP",   "BOX_BOTTOM"};
    static const char* const kSphere[] = {"SPHERE_CENTER_X", "SPHERE_CENTER_Y", "SPHERE_CENTER_Z",
                                          "SPHERE_RADIUS"};
    static const char* const kRect[] = {"RECT_LEFT", "RECT_RIGHT", "RECT_FRONT", "RECT_BACK", "RECT_Z"};
    static const char* const kCylinder[] = {"CYLINDER_BASE_X", "CYLINDER_BASE_Y", "CYLINDER_BASE_Z",
                                            "CYLINDER_HEIGHT", "CYLINDER_RADIUS"};
    static const char* const kLine[] = {"LINE_X1", "LINE_Y1", "LINE_Z1",    "LINE_X2",
                                        "LINE_Y2", "LINE_Z2", "LINE_RADIUS"};
    const char* const* names = nullptr;
    int count = 0;
    switch (type) {
    case kDomainBox:
        names = kBox, count = 6;
        break;
    case kDomainSphere:
        names = kSphere, count = 4;
        break;
    case kDomainRect:
        names = kRect, count = 5;
        break;
    case kDomainCylinder:
        names = kCylinder, count = 5;
        break;
    case kDomainLine:
        names = kLine, count = 7;
        break;
    default:
        return false;
    }
    // One decimal is kept, so saving rounds: a sphere radius of 12.34 becomes
    // "GENERATOR_SPHERE_RADIUS=12.3".
    for (int k = 0; k < count; ++k) StrAppendFormat(bytes, "%s_%s=%.1f\n", prefix, names[k], double(p[k]));
    return true;
}

// Keeps an out-of-range number from indexing past the table. "UNKNOWN" is in neither name table,
// so a file that contains it is refused when read back.
const char* NameOr(int32_t value, const char* const* names, int count) {
    return value >= 0 && value < count ? names[value] : "UNKNOWN";
}

} // namespace

// Returns 1 only when every entry was accepted. Success releases the text through FreeTextFile,
// while each failure leaves it with the caller. The definition is reset before parsing, so a
// failed read doesn't keep its earlier contents but may leave it partly filled.
int ParticleDef_Read(ParticleSystemDefinition* definition, char** text) {
    if (!definition || !text || !*text) return 0;
    *definition = {};
    const char* p = *text;
    if (!ParseMatch(&p, "ParticleSystemDefinition")) {
        ReportParseError(p, "Expected \"ParticleSystemDefinition \" at beggining of file");
        return 0;
    }
    {
        ParseSkipBlanks(&p);
        float version = 0.0f;
        // This call only checks, as it works on its own copy of the position. The ParseReadFloat
        // below then moves p past the number. The version has to be a number, but its value is not
        // compared with anything.
        if (!ParseFloatValue(p, &version)) {
            ReportParseError(p, "Can't read particle system version");
            return 0;
        }
        ParseReadFloat(&p, &version);
    }
    for (;;) {
        if (!ParseSkipBlanks(&p)) break;
        // Comment lines start with "//" or "*". They have to be skipped before a name is read, or
        // they would be reported as bad names.
        if ((p[0] == '/' && p[1] == '/') || p[0] == '*') {
            ParseSkipLine(&p);
            continue;
        }
        // Remembers where the entry starts, because p will have moved beyond the value by the time
        // ApplyKey can refuse it.
        const char* at = p;
        char name[96], value[96];
        if (!ParseReadIdentifier(&p, name, 64) || name[0] == 0) {
            ReportParseError(at, "Can't read variable name");
            return 0;
        }
        if (!ParseMatch(&p, "=")) {
            ReportParseError(p, "Expected \"=\" after variable name");
            return 0;
        }
        if (!ParseReadName(&p, value, 64)) {
            ReportParseError(p, "Can't read variable value");
            return 0;
        }
        // Makes names and values independent of case, so the mixed-case keys of the writer, such
        // as "num_Particles", match the capital names in the tables.
        StrToUpper(name);
        StrToUpper(value);
        if (!ApplyKey(definition, name, value)) {
            // ApplyKey has already printed what is wrong; this call supplies the place, the start
            // of the entry.
            ReportParseError(at, "%s", "");
            return 0;
        }
    }
    FreeTextFile(text);
    return 1;
}

const char* ParticleDef_Path(int32_t slot) {
    static const char* const kPaths[4] = {"Dev\\TestMode\\TestSystem.txt", "Dev\\TestMode\\TestSystem1.txt",
                                          "Dev\\TestMode\\TestSystem2.txt", "Dev\\TestMode\\TestSystem3.txt"};
    // Slots 1 to 3 have their own file, and any other number, negative ones included, falls back
    // to the first path. The strings are static, so the caller must not free them.
    return kPaths[slot >= 1 && slot <= 3 ? slot : 0];
}

int ParticleDef_Write(int32_t slot) {
    std::string bytes;
    // The whole text is built in memory first, so a definition that can't be formatted leaves the
    // existing file untouched.
    if (!ParticleDef_Format(bytes)) return 0;
    return SysFile_WriteWhole(ParticleDef_Path(slot), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Appends to bytes without clearing it, so the caller passes an empty string to get just the
// definition. On false, the text up to the domain that couldn't be written has already been added.
bool ParticleDef_Format(std::string& bytes) {
    const Def& d = gParticleDefinition;

    StrAppendFormat(bytes, "ParticleSystemDefinition 1.0\n");
    StrAppendFormat(bytes, "num_Particles=%d\n", static_cast<int>(d.particleCount));
    const char* generatorName = ParticleDomain_TypeName(d.generatorType);
    // The type line has to stand before the parameter lines, because the reader checks each
    // parameter key against the type it has already stored.
    StrAppendFormat(bytes, "generator_Type=%s\n", generatorName ? generatorName : "UNKNOWN");
    bool ok = WriteDomain(bytes, "GENERATOR", d.generatorType, d.generatorParams);
    // A generator type without parameter keys ends the output here: neither the container nor the
    // remaining settings follow.
    if (ok) {
        const char* containerName = ParticleDomain_TypeName(d.containerType);
        StrAppendFormat(bytes, "Container_Type=%s\n", containerName ? containerName : "UNKNOWN");
        ok = WriteDomain(bytes, "CONTAINER", d.containerType, d.containerParams);
    }
    if (ok) {
        // Written from the global, since the reader adds kParticleBitmapBase to this number again.
        StrAppendFormat(bytes, "bitmap_RSID_Offset=%d\n", static_cast<int>(gParticleBitmapOffset));
        StrAppendFormat(bytes, "Alpha=%.1f\n", d.alpha);
        StrAppendFormat(bytes, "Size=%.1f\n", d.size);
        StrAppendFormat(bytes, "Alpha_Rate_Min=%.1f\n", d.alphaRateMin);
        StrAppendFormat(bytes, "Alpha_Rate_Max=%.1f\n", d.alphaRateMax);
        StrAppendFormat(bytes, "Size_Rate_Min=%.1f\n", d.sizeRateMin);
        StrAppendFormat(bytes, "Size_Rate_Max=%.1f\n", d.sizeRateMax);
        // Minimum first, because the reader compares the maximum with the minimum it has by then.
        StrAppendFormat(bytes, "Life_Min=%d\n", static_cast<int>(d.lifeMin));
        StrAppendFormat(bytes, "Life_Max=%d\n", static_cast<int>(d.lifeMax));
        StrAppendFormat(bytes, "xform_Type=%s\n", NameOr(d.transformType, kTransformNames, 3));
        // Forces and motion values keep two decimals, where sizes and alpha keep one: a gravity of
        // 0.128 is saved as 0.13.
        StrAppendFormat(bytes, "gravity=%.2f\n", d.gravity);
        StrAppendFormat(bytes, "friction_X=%.2f\n", d.frictionX);
        StrAppendFormat(bytes, "friction_Y=%.2f\n", d.frictionY);
        StrAppendFormat(bytes, "friction_Z=%.2f\n", d.frictionZ);

        // Matches the index order of the four motion arrays, so element 3 is written as "Y_Max",
        // just as kFloatKeys reads it.
        static const char* const kAxes[6] = {"X_Min", "X_Max", "Y_Min", "Y_Max", "Z_Min", "Z_Max"};
        for (int k = 0; k < 6; ++k)
            StrAppendFormat(bytes, "initial_Accel_%s=%.2f\n", kAxes[k], d.initialAccel[k]);
        for (int k = 0; k < 6; ++k)
            StrAppendFormat(bytes, "Change_in_Accel_%s=%.2f\n", kAxes[k], d.changeInAccel[k]);
        for (int k = 0; k < 6; ++k) {
            // The last of these lines has always been written with blanks around "=".
            StrAppendFormat(bytes, k == 5 ? "initial_Velocity_%s = %.2f\n" : "initial_Velocity_%s=%.2f\n",
                            kAxes[k], d.initialVelocity[k]);
        }
        for (int k = 0; k < 6; ++k)
            StrAppendFormat(bytes, "Change_in_Velocity_%s=%.2f\n", kAxes[k], d.changeInVelocity[k]);

        StrAppendFormat(bytes, "Animation_RSID_Num=%d\n", static_cast<int>(d.animationRsidNum));
        StrAppendFormat(bytes, "Animation_Texture_Offset_Min=%d\n",
                        static_cast<int>(d.animationTextureOffsetMin));
        StrAppendFormat(bytes, "Animation_Texture_Offset_Max=%d\n",
                        static_cast<int>(d.animationTextureOffsetMax));
        StrAppendFormat(bytes, "auto_Destruct_System = %d\n", static_cast<int>(d.autoDestructSystem));
        StrAppendFormat(bytes, "auto_Respawn_System = %d\n", static_cast<int>(d.autoRespawnSystem));
        StrAppendFormat(bytes, "auto_Respawn_Particles = %d\n", static_cast<int>(d.autoRespawnParticles));
        StrAppendFormat(bytes, "alpha_Death = %d\n", static_cast<int>(d.alphaDeath));
        StrAppendFormat(bytes, "interpolate = %d\n", static_cast<int>(d.interpolate));
        StrAppendFormat(bytes, "re_Emit = %d\n", static_cast<int>(d.reEmit));

        // Every control point is written, used or not. The number line comes first because it
        // selects the point that the five lines after it fill when read, and it counts from 1, so
        // index 0 becomes "controlPoint=1".
        for (int k = 0; k < kParticleControlPoints; ++k) {
            const ParticleControlPoint& cp = d.controlPoints[k];
            StrAppendFormat(bytes, "controlPoint=%d\n", k + 1);
            StrAppendFormat(bytes, "controlPoint_x=%.1f\n", cp.x);
            StrAppendFormat(bytes, "controlPoint_y=%.1f\n", cp.y);
            StrAppendFormat(bytes, "controlPoint_z=%.1f\n", cp.z);
            StrAppendFormat(bytes, "controlPoint_radius=%.1f\n", cp.radius);
            StrAppendFormat(bytes, "controlPoint_strength=%.1f\n", cp.strength);
        }

        StrAppendFormat(bytes, "grow_Frames=%d\n", static_cast<int>(d.growFrames));
        StrAppendFormat(bytes, "shrink_Frames=%d\n", static_cast<int>(d.shrinkFrames));
        StrAppendFormat(bytes, "initial_Rotation_Min=%.1f\n", d.initialRotationMin);
        StrAppendFormat(bytes, "initial_Rotation_Max=%.1f\n", d.initialRotationMax);
        StrAppendFormat(bytes, "change_in_Rotation_Min=%.1f\n", d.changeInRotationMin);
        StrAppendFormat(bytes, "change_in_Rotation_Max=%.1f\n", d.changeInRotationMax);
        StrAppendFormat(bytes, "blend_Mode=%s\n", NameOr(d.blendMode, kBlendNames, 5));
        StrAppendFormat(bytes, "blend_Color_R=%d\n", static_cast<int>(d.blendColorR));
        StrAppendFormat(bytes, "blend_Color_G=%d\n", static_cast<int>(d.blendColorG));
        StrAppendFormat(bytes, "blend_Color_B=%d\n", static_cast<int>(d.blendColorB));
        // Same order as the elements of the two colour change arrays in kIntKeys: red 0, green 1,
        // blue 2.
        static const char* const kRgb[3] = {"R", "G", "B"};
        for (int k = 0; k < 3; ++k)
            StrAppendFormat(bytes, "blend_Color_%s_Min_Change=%d\n", kRgb[k],
                            static_cast<int>(d.blendColorMinChange[k]));
        for (int k = 0; k < 3; ++k)
            StrAppendFormat(bytes, "blend_Color_%s_Max_Change=%d\n", kRgb[k],
                            static_cast<int>(d.blendColorMaxChange[k]));
        StrAppendFormat(bytes, "render_Fast=%d\n", static_cast<int>(d.renderFast));
        StrAppendFormat(bytes, "container_Bounce=%d\n", static_cast<int>(d.containerBounce));
    }
    // False only when one of the two domain types has no parameter keys; an unknown transform or
    // blend number doesn't count as a failure.
    return ok;
}

#undef PD_FLOAT
#undef PD_INT
#undef PD_INT_RANGE
