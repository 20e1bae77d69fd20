// The particle editor's sub menus: properties, domain coordinates, control points, colours and
// motion, and the lines they share with the editor's root.

#include "scene/ParticleDomain.h"
#include "scene/ParticleSystemDefinition.h"
#include "scene/ParticleSystemManager.h"
#include "testmode/ParticleEditor.h"
#include "testmode/TestModeState.h"

#include <algorithm>

namespace particle_menus {

// Hands out the one shared definition by reference, so an edit made through any line here is what
// the next RestartTestSystem builds from.
ParticleSystemDefinition& Def() {
    return gParticleDefinition;
}

// Accept handlers return an int, so this wraps the void restart and answers 1. Lines that set it
// as their accept rebuild the test systems from the values as they stand at that moment.
int Restart() {
    RestartTestSystem();
    return 1;
}

// A float of the definition found anew at each use (the domain or control point it belongs to
// may change while the menu is open).
using FloatField = std::function<float*()>;

// Builds a float line around a function that finds the field, not around the field itself. Reading
// and writing both call that function again, so they follow a change of control point or edited
// domain made after the menu was built. The range behaviour, the reset and the accept action stay
// at the defaults of the spec until the caller sets them.
TestFloatLine::Spec FloatSpec(const char* format, FloatField field, float step, float min, float max) {
    TestFloatLine::Spec spec{
        format, [field] { return *field(); }, [field](float v) { *field() = v; }, step, min, max};
    return spec;
}

// ---- Properties ----

struct FloatRow {
    const char* format;
    // A pointer to member lets one constant table describe lines for the definition; the menu
    // binds it to the shared object with d.*row.field when it adds the line.
    float ParticleSystemDefinition::*field;
    float min, max;
};
struct IntRow {
    const char* format;
    int32_t ParticleSystemDefinition::*field;
    int32_t min, max;
};
struct FlagRow {
    const char* format;
    // The flags are stored as int32_t, not bool, so the toggle lines can read and write them
    // through a plain int32_t pointer.
    int32_t ParticleSystemDefinition::*field;
};

using D = ParticleSystemDefinition;
// The table order is the order of the lines on screen, as the constructor walks it from first to
// last. A new row also adds a line to the menu's total.
const FloatRow kLooks[] = {
    {"ALPHA: %.1f", &D::alpha, 0.0f, 255.0f},
    {"ALPHA RATE MIN: %.1f", &D::alphaRateMin, -255.0f, 255.0f},
    {"ALPHA RATE MAX: %.1f", &D::alphaRateMax, -255.0f, 255.0f},
    {"SIZE: %.1f", &D::size, 0.1f, 200.0f},
    {"SIZE RATE MIN: %.1f", &D::sizeRateMin, -100.0f, 100.0f},
    {"SIZE RATE MAX: %.1f", &D::sizeRateMax, -100.0f, 100.0f},
};
const IntRow kLife[] = {
    {"LIFE MIN: %d", &D::lifeMin, 0, 100},
    {"LIFE MAX: %d", &D::lifeMax, 0, 100},
    {"GROW FRAMES: %d", &D::growFrames, 0, 100},
    {"SHRINK FRAMES: %d", &D::shrinkFrames, 0, 100},
};
const FlagRow kFlags[] = {
    {"AUTO DESTROY SYSTEM: %s", &D::autoDestructSystem},
    {"RESPAWN PARTICLES: %s", &D::autoRespawnParticles},
    {"ALPHA DEATH: %s", &D::alphaDeath},
    {"INTERPOLATE: %s", &D::interpolate},
};
const FloatRow kRotations[] = {
    {"INITIAL ROTATION MIN: %.1f", &D::initialRotationMin, -359.9f, 359.9f},
    {"INITIAL ROTATION MAX: %.1f", &D::initialRotationMax, -359.9f, 359.9f},
    {"CHANGE IN ROTATION MIN: %.1f", &D::changeInRotationMin, -359.9f, 359.9f},
    {"CHANGE IN ROTATION MAX: %.1f", &D::changeInRotationMax, -359.9f, 359.9f},
};

// Indexed directly by transformType, so the order must follow its values, and the count of 3 given
// to the choice line must match the length of this table.
const char* const kTransformNames[3] = {"BILLBOARD", "Z STATIC BILLBOARD", "STATIC_BILLBOARD"};
// Indexed directly by blendMode; the choice line in PColorMenu gives 5 as its count, which has to
// change together with this table.
const char* const kBlendNames[5] = {"NORMAL", "ADDITIVE", "SUBTRACTIVE", "BRIGHTEN", "DARKEN"};

// ---- Domains: the label and parameter index of each line, by domain type ----

struct DomainLines {
    int32_t type;
    // The position of a label is also the index of the parameter it edits. Types with fewer than
    // seven parameters leave the remaining entries null, which ends their list.
    const char* formats[7];
};
// Reordering labels within a row would bind them to other parameters. For a sphere, RADIUS stands
// at position 3 and so edits parameter 3, while for a cylinder position 3 is HEIGHT and RADIUS
// edits parameter 4.
const DomainLines kDomainLines[] = {
    {kDomainBox, {"LEFT: %.1f", "RIGHT: %.1f", "FRONT: %.1f", "BACK: %.1f", "TOP: %.1f", "BOTTOM: %.1f"}},
    {kDomainSphere, {"CENTER X: %.1f", "CENTER Y: %.1f", "CENTER Z: %.1f", "RADIUS: %.1f"}},
    {kDomainCylinder, {"BASE X: %.1f", "BASE Y: %.1f", "BASE Z: %.1f", "HEIGHT: %.1f", "RADIUS: %.1f"}},
    {kDomainRect, {"LEFT: %.1f", "RIGHT: %.1f", "FRONT: %.1f", "BACK: %.1f", "Z: %.1f"}},
    // The radius of a line has always been labelled with a value of its own in front.
    {kDomainLine,
     {"X1: %.1f", "Y1: %.1f", "Z1: %.1f", "X2: %.1f", "Y2: %.1f", "Z2: %.1f", "RADIUS: 0.0 %.1f"}},
};
// Applied in both directions, so a coordinate runs from -99000 to 99000. Radii and heights share
// the same range, negative values included.
constexpr float kDomainLimit = 99000.0f;

// ---- Control points ----

const struct {
    const char* format;
    // Names the member only; which of the control points it is taken from is decided each time the
    // line reads or writes.
    float ParticleControlPoint::*field;
} kControlPointValues[] = {
    {"CENTER X: %.1f", &ParticleControlPoint::x},
    {"CENTER Y: %.1f", &ParticleControlPoint::y},
    {"CENTER Z: %.1f", &ParticleControlPoint::z},
    {"CENTER RADIUS: %.1f", &ParticleControlPoint::radius},
    {"CENTER STRENGTH: %.1f", &ParticleControlPoint::strength},
};
constexpr float kControlPointLimit = 9000.0f;

// ---- Colours: per channel the start colour and the range of its change; the minimum of the
//      range stays at or below its maximum ----

enum ColourKind { kChangeMin, kChangeMax, kColour };

// Gives a reference that serves both reading and writing. The changes are arrays indexed by
// channel, but the start colours are three separate members, so a small table of pointers makes
// them selectable by channel 0 to 2 (R, G, B). The channel is not checked.
int32_t& ColourField(int channel, ColourKind kind) {
    ParticleSystemDefinition& d = Def();
    int32_t* const colours[3] = {&d.blendColorR, &d.blendColorG, &d.blendColorB};
    return kind == kChangeMin   ? d.blendColorMinChange[channel]
           : kind == kChangeMax ? d.blendColorMaxChange[channel]
                                : *colours[channel];
}

TestIntLine::Spec ColourLine(const char* format, int channel, ColourKind kind) {
    // The limits of the spec are left at the full int32_t range because the real bounds depend on
    // the kind of line and on its partner's value; the stepper below applies them.
    TestIntLine::Spec spec{format,
                           [=] { return ColourField(channel, kind); },
                           [=](int32_t v) { ColourField(channel, kind) = v; },
                           1,
                           INT32_MIN,
                           INT32_MAX};
    // The bounds are read at each step, so a change line's partner bound is the partner's value now.
    spec.stepper = [=](int32_t v, int direction) {
        // A maximum may not go below its minimum, a start colour not below 0 and a minimum not
        // below -255. With a minimum of -20, stepping the maximum down from -20 leaves it at -20.
        const int64_t lower = kind == kChangeMax ? ColourField(channel, kChangeMin)
                              : kind == kColour  ? 0
                                                 : -255;
        const int64_t upper = kind == kChangeMin ? ColourField(channel, kChangeMax) : 255;
        // Computed in 64 bits so that a step from INT32_MAX or INT32_MIN cannot overflow before it
        // is bounded.
        const int64_t next = int64_t(v) + direction;
        // Only the bound in the direction of the step is applied. At 255 a step up gives min(256,
        // 255) = 255; a value of 300 would go to 299 on a step down but to 255 on a step up.
        return int32_t(direction > 0 ? std::min(next, upper) : std::max(next, lower));
    };
    spec.accept = Restart;
    return spec;
}

// ---- Motion: a value moves by 0.01 within its range; it prints with 0.001 away from 0 added so
//      a value reached in steps of 0.01 shows the two decimals expected ----

TestFloatLine::Spec MotionLine(const char* format, float* field, float min, float max) {
    // The field is fixed here, so the pointer must outlive the line; the callers pass members of
    // the shared definition.
    TestFloatLine::Spec spec = FloatSpec(
        format, [field] { return field; }, 0.01f, min, max);
    spec.resettable = true;
    // Changes only the number that is printed, never the stored one, so the offset does not build
    // up over steps. A stored 0.29 is printed from 0.291 and a stored -0.29 from -0.291, both with
    // two decimals as expected; exactly 0 stays 0.
    spec.shown = [](float v) {
        return v > 0.0f ? float(double(v) + 0.001) : v < 0.0f ? float(double(v) - 0.001) : v;
    };
    return spec;
}

} // namespace particle_menus

// ---- Lines shared with the root ----

TestActionLine::Spec ParticleLines_Start() {
    return {"START SYSTEM", particle_menus::Restart};
}

TestActionLine::Spec ParticleLines_Kill() {
    // The comma expression discards whatever the removal gives and answers 1, as the other actions
    // do. The definition is not touched, so the same system can be started again.
    return {"KILL SYSTEMS", [] { return ParticleSystemManager::Instance()->RemoveTestSystems(), 1; }};
}

TestIntLine::Spec ParticleLines_Bitmap() {
    TestIntLine::Spec spec{"BITMAP NUM: %d",
                           [] { return gParticleBitmapOffset; },
                           [](int32_t offset) {
                               // The offset and the resource index are written together: the line
                               // shows the offset while the definition carries the index, and
                               // setting only one would make them disagree.
                               gParticleBitmapOffset = offset;
                               gParticleDefinition.bitmapRsid = kParticleBitmapBase + offset;
                           },
                           1,
                           0,
                           INT32_MAX};
    // At most the package's last entry; with no package loaded the first (an offset below 0
    // would name an entry of another package).
    spec.stepper = [](int32_t v, int direction) {
        // Takes the step in 64 bits, so the sum cannot overflow.
        const int64_t next = int64_t(v) + direction;
        const int64_t last = gTestModeState.particleBitmapCount - 1;
        // The outer max with 0 covers both a step below the first entry and an empty package. With
        // 12 entries the last offset is 11, and a step up from 11 stays there; with a count of 0
        // the last offset is -1, the step up gives -1 and the max brings it back to 0.
        return int32_t(std::max<int64_t>(direction > 0 ? std::min(next, last) : next, 0));
    };
    spec.shown = [](int32_t v) { return v + 1; };
    spec.accept = particle_menus::Restart;
    return spec;
}

// The line keeps the pointer and uses it at each read and write, so the field must live as long as
// the menu does.
TestIntLine::Spec ParticleLines_Int(const char* format, int32_t* field, int32_t min, int32_t max) {
    TestIntLine::Spec spec{format,
                           [field] { return *field; },
                           [field](int32_t v) { *field = v; },
                           1,
                           min,
                           max,
                           TestRange::kJump,
                           true,
                           0};
    return spec;
}

// Wraps a fixed pointer as a field function so that it can share FloatSpec, then adds the jump
// between the ends and the reset, which the domain lines do not ask for.
TestFloatLine::Spec ParticleLines_Float(const char* format, float* field, float min, float max) {
    TestFloatLine::Spec spec = particle_menus::FloatSpec(
        format, [field] { return field; }, 0.1f, min, max);
    spec.range = TestRange::kJump;
    spec.resettable = true;
    return spec;
}

// ---- Properties ----

ParticlePropertiesMenu::ParticlePropertiesMenu() {
    using namespace particle_menus;
    // The lines below keep pointers into this object after the constructor returns, which works
    // because it is the shared definition and not a copy.
    ParticleSystemDefinition& d = Def();
    Add<TestActionLine>(ParticleLines_Start());
    Add<TestIntLine>(ParticleLines_Bitmap());
    // The lines come to 23: start and bitmap, 6 looks, 4 life values, the transform, 4 flags,
    // re-emission, 4 rotations and kill. That is the figure in kLines, so adding a row to a table
    // means changing it too.
    for (const FloatRow& row : kLooks)
        Add<TestFloatLine>(ParticleLines_Float(row.format, &(d.*row.field), row.min, row.max));
    for (const IntRow& row : kLife)
        Add<TestIntLine>(ParticleLines_Int(row.format, &(d.*row.field), row.min, row.max));

    TestChoiceLine::Spec transform{
        "XFORM TYPE: %s", [] { return int(Def().transformType); },  [](int v) { Def().transformType = v; },
        [] { return 3; }, [](int i) { return kTransformNames[i]; }, TestRange::kClamp};
    transform.accept = [](int) { return Restart(); };
    transform.text = "XFORM TYPE: Z STATIC BILLBOARD";
    Add<TestChoiceLine>(transform);

    for (const FlagRow& row : kFlags) {
        // Copied out of the loop row so that the handlers hold a plain pointer to the field and
        // need neither d nor the row.
        int32_t* field = &(d.*row.field);
        TestToggleLine::Spec flag{
            row.format, [field] { return *field; },     [field](int v) { *field = v; }, "TRUE",
            "FALSE",    TestToggleLine::kEitherSwitches};
        flag.accept = [](int) { return Restart(); };
        Add<TestToggleLine>(flag);
    }
    Add<TestIntLine>(ParticleLines_Int("RE-EMIT: %d", &d.reEmit, 0, 4));
    for (const FloatRow& row : kRotations)
        Add<TestFloatLine>(ParticleLines_Float(row.format, &(d.*row.field), row.min, row.max));
    Add<TestActionLine>(ParticleLines_Kill());
    Finish();
}

// ---- Domain coordinates ----

CoordinatesMenu::CoordinatesMenu(int32_t domainType) {
    using namespace particle_menus;
    // The first step picks the row of the given type; a type that is not in the table matches
    // nothing and leaves the menu without coordinate lines.
    for (const DomainLines& lines : kDomainLines) {
        if (lines.type != domainType) continue;
        // Both conditions are needed: shorter rows stop at their first null label, while the line
        // domain fills all seven entries and has no null to stop at.
        for (int index = 0; index < 7 && lines.formats[index]; ++index) {
            // Which block is edited is read at each use: the generator's, or the container's.
            TestFloatLine::Spec spec = FloatSpec(
                lines.formats[index],
                [index] {
                    ParticleSystemDefinition& d = Def();
                    // A nonzero editedDomain selects the container's block, zero the generator's.
                    // The labels were fixed by the type given to the constructor, so the choice
                    // should be made before the menu is built.
                    return &(gTestModeState.editedDomain ? d.containerParams : d.generatorParams)[index];
                },
                0.1f, -kDomainLimit, kDomainLimit);
            spec.accept = Restart;
            Add<TestFloatLine>(spec);
        }
    }
    Finish();
}

// ---- Control points ----

ParticleControlPointMenu::ParticleControlPointMenu() {
    using namespace particle_menus;
    // The number is kept from 0 and shown from 1, and it wraps: from the last point a step up goes
    // to the first.
    TestIntLine::Spec number{"CONTROL POINT NUM: %d",
                             [] { return gTestModeState.currentControlPoint; },
                             [](int32_t v) { gTestModeState.currentControlPoint = v; },
                             1,
                             0,
                             kParticleControlPoints - 1,
                             TestRange::kWrap};
    number.shown = [](int32_t v) { return v + 1; };
    number.accept = Restart;
    number.refresh = true; // the value lines show the newly chosen point
    Add<TestIntLine>(number);
    for (const auto& value : kControlPointValues) {
        const auto field = value.field;
        TestFloatLine::Spec spec = FloatSpec(
            value.format,
            [field] {
                const int32_t point =
                    std::clamp(gTestModeState.currentControlPoint, 0, kParticleControlPoints - 1);
                return &(Def().controlPoints[point].*field);
            },
            0.1f, -kControlPointLimit, kControlPointLimit);
        // Accept is the reset on these lines, so a restart is made from the number line above.
        spec.resettable = true;
        Add<TestFloatLine>(spec);
    }
    Finish();
}

// ---- Colours ----

PColorMenu::PColorMenu() {
    using namespace particle_menus;
    Add<TestChoiceLine>(TestChoiceLine::Spec{"ALPHA BLEND MODE : %s", [] { return int(Def().blendMode); },
                                             [](int v) { Def().blendMode = v; }, [] { return 5; },
                                             [](int i) { return kBlendNames[i]; }});
    // The first label of each row is the start colour, the second the minimum and the third the
    // maximum of the change; the calls below rely on that order. The table is static because the
    // channel loop only hands out pointers to its strings.
    static const char* const kFormats[3][3] = {
        {"BLEND COLOR R: %d", "   COLOR R CHANGE MIN: %d", "   COLOR R CHANGE MAX: %d"},
        {"BLEND COLOR G: %d", "   COLOR G CHANGE MIN: %d", "   COLOR G CHANGE MAX: %d"},
        {"BLEND COLOR B: %d", "   COLOR B CHANGE MIN: %d", "   COLOR B CHANGE MAX: %d"},
    };
    for (int channel = 0; channel < 3; ++channel) {
        Add<TestIntLine>(ColourLine(kFormats[channel][0], channel, kColour));
        Add<TestIntLine>(ColourLine(kFormats[channel][1], channel, kChangeMin));
        Add<TestIntLine>(ColourLine(kFormats[channel][2], channel, kChangeMax));
    }
    Finish();
}

// ---- Motion ----

MainMotionMenu::MainMotionMenu() {
    using namespace particle_menus;
    // The second argument is the test-menu event that opens the range menu, so it must agree with
    // the events those menus are registered for.
    Add<TestSubMenuLine>("INITIAL ACCEL.", 6);
    Add<TestSubMenuLine>("INITIAL VELOCITY", 8);
    Add<TestSubMenuLine>("CHANGE IN ACCEL.", 7);
    Add<TestSubMenuLine>("CHANGE IN VELOCITY", 9);
    ParticleSystemDefinition& d = Def();
    Add<TestFloatLine>(MotionLine("GRAVITY: %.2f", &d.gravity, 0.0f, 100.0f));
    Add<TestFloatLine>(MotionLine("FRICTION IN X: %.2f", &d.frictionX, 0.0f, 100.0f));
    Add<TestFloatLine>(MotionLine("FRICTION IN Y: %.2f", &d.frictionY, 0.0f, 100.0f));
    Add<TestFloatLine>(MotionLine("FRICTION IN Z: %.2f", &d.frictionZ, 0.0f, 100.0f));
    Finish();
}

PMotionMenu::PMotionMenu(int32_t variant) {
    using namespace particle_menus;
    ParticleSystemDefinition& d = Def();
    // The array itself is local, but its entries point into the definition's own arrays, so the
    // addresses taken below stay valid after the constructor ends.
    float* const ranges[4] = {d.changeInAccel, d.initialAccel, d.changeInVelocity, d.initialVelocity};
    static const char* const kAccel[6] = {"X ACCEL MIN: %.2f", "X ACCEL MAX: %.2f", "Y ACCEL MIN: %.2f",
                                          "Y ACCEL MAX: %.2f", "Z ACCEL MIN: %.2f", "Z ACCEL MAX: %.2f"};
    static const char* const kVelocity[6] = {"X VEL MIN: %.2f", "X VEL MAX: %.2f", "Y VEL MIN: %.2f",
                                             "Y VEL MAX: %.2f", "Z VEL MIN: %.2f", "Z VEL MAX: %.2f"};
    // An unknown variant falls back to the change in acceleration, which keeps the index into
    // ranges valid.
    if (variant < 0 || variant > 3) variant = 0;
    // The variants are ordered so that 0 and 1 are accelerations and 2 and 3 velocities; this one
    // test picks both the labels and the limit, 15 or 150 either way.
    const bool velocity = variant >= 2;
    const float limit = velocity ? 150.0f : 15.0f;
    // Six values per quantity, in pairs of minimum and maximum for x, y and z: k = 3 is the Y
    // maximum in the labels as well as in the range array.
    for (int k = 0; k < 6; ++k)
        Add<TestFloatLine>(
            MotionLine((velocity ? kVelocity : kAccel)[k], &ranges[variant][k], -limit, limit));
    Finish();
}
