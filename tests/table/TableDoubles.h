/*
 * Turns what a table load does into lines of text that a test can compare, and builds the bytes
 * that such a load reads. RegisterDoubles puts the recording classes behind the object registry
 * and the ball and lamp services, so the calls the core makes on them end up in gLog, which Logged
 * searches. The log is shared by the whole process and nothing here empties it, so a test must
 * clear it before the calls it wants to check. The byte builders write fixed offsets through Put32
 * and PutFloat, and TableFiles and TableArchive join their output with the definition text.
 * Definition, enum file and manifest refer to each other by number, so a change to one usually
 * needs a matching change in the others.
 */
#pragma once

// Doubles for the table core's tests and benchmark: recording doubles of the playfield-object
// classes, balls and lamps (every creation call and type-specific call goes into one log), a test
// table class, and the bytes of the resources a table package holds.

#include "engine/CPCHeapManager.h"
#include "engine/CSettingsFile.h"
#include "engine/KeyedFile.h"
#include "engine/ResourceArchive.h"
#include "scene/CActor.h"
#include "scene/CBoundingVolume.h"
#include "table/CPBTable.h"
#include "table/PBObjectRegistry.h"
#include "table/TableGlobals.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace table_test {

// Being an inline variable, it is one object across all translation units that include this
// header, so lines logged in one are visible in another.
inline std::vector<std::string> gLog;

// The attribute makes the compiler check the arguments against the format string, with the format
// as parameter 1 and the variable arguments starting at 2.
inline void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Log(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // The size bound cuts a longer line to 511 characters, and an expected string for Logged would
    // have to be cut the same way.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    gLog.emplace_back(buffer);
}

// Matches a whole line exactly, at any position. It proves neither order nor count; a test that
// cares about those has to look at gLog itself.
inline bool Logged(const std::string& line) {
    for (const std::string& l : gLog)
        if (l == line) return true;
    return false;
}

// %g drops trailing zeros and keeps six significant digits, so (50, 60, 0) becomes "(50,60,0)" and
// 0.1f prints as 0.1. Expected lines must be written in that form.
inline std::string V(CVector3 v) {
    char b[96];
    std::snprintf(b, sizeof b, "(%g,%g,%g)", v.x, v.y, v.z);
    return b;
}
// Joins position, scale and rotation without a separator: a placement at (50, 60, 0) with unit
// scale and no rotation gives "(50,60,0)(1,1,1)(0,0,0)".
inline std::string P(const PBPlacement& p) {
    return V(p.position) + V(p.scale) + V(p.rotation);
}

// A playfield object double: a static actor of its own (no model), its calls logged.
template <class Base, int Type> class Rec : public Base {
public:
    const char* GetClassName() const override { return "Rec"; }
    int GetObjectType() const override { return Type; }
    int Reset(int kind) override {
        // The base class is a template parameter, so its members are found only through this->.
        Log("%s Reset %d", this->mName, kind);
        return 1;
    }
    int OnSolenoid(int state, int solenoid) override {
        Log("%s OnSolenoid %d %d", this->mName, state, solenoid);
        return 1;
    }
    void LinkObjects() override { Log("Link %d", Type); }
    // Runs after the destructor of the derived double, so a lamp set has already deleted its lamps
    // when this line appears. It logs the type number, not the object's name.
    ~Rec() override { Log("Delete %d", Type); }

protected:
    // Gives the double an actor with a unique name within its own class. The derived Create
    // methods call it after logging their arguments.
    void MakeActor(const PBPlacement& placement) {
        // Each instantiation of Rec has its own counter, and it runs on for the life of the
        // process. A test should therefore not expect a fresh table to start again at 0. DrainRec
        // and DrainOldRec share a type number but not a counter, so both begin with the same name.
        static int counter = 0;
        char name[32];
        std::snprintf(name, sizeof name, "Rec%d_%d", Type, counter++);
        this->CreateActor(name, nullptr, placement);
    }
};

class FloorRec : public Rec<CPBFloorBase, PB_OBJECTTYPE_FLOOR> {
public:
    int Create(void* m0, PBPlacement p) override {
        // Logs whether the model pointer was given rather than its address, so the line is the
        // same on every run.
        Log("Floor %s m0=%d", P(p).c_str(), m0 != nullptr);
        MakeActor(p);
        return 1;
    }
};

class FlipperRec : public Rec<CPBFlipperBase, PB_OBJECTTYPE_FLIPPER> {
public:
    int Create(void* m0, void* m1, PBPlacement p, float p0, float p1, int steps, int left, int eos, int special,
               int useX) override {
        Log("Flipper %s %g %g steps=%d left=%d eos=%d special=%d x=%d", P(p).c_str(), p0, p1, steps, left, eos,
            special, useX);
        MakeActor(p);
        // MakeActor has to come first, because it is what sets mActor. Only the first flipper
        // actor is filled in, and it is the same actor as the object's own.
        mFlipperActors[0] = mActor;
        return 1;
    }
    int SetCollisionModels(RSID a, RSID b) override {
        // Resource ids are logged in hexadecimal without leading zeros: entry 3 of package 3000 is
        // (3000 << 16) + 3 and prints as BB80003.
        Log("Flipper collision %X %X", unsigned(a), unsigned(b));
        return 1;
    }
};

class OptoRec : public Rec<CPBOptoBase, PB_OBJECTTYPE_OPTO> {
public:
    int Create(void* m0, RSID on, RSID off, PBPlacement p) override {
        Log("Opto on=%X off=%X %s", unsigned(on), unsigned(off), P(p).c_str());
        MakeActor(p);
        return 1;
    }
};

class KickerRec : public Rec<CPBKickerBase, PB_OBJECTTYPE_KICKER> {
public:
    int Create(void* m0, PBPlacement p, CVector3 v0, CVector3 v7, CVector3 v3, float p6, int p10, float p11,
               float p12, const PBBallStackDef& stack, int p13, int p14) override {
        // The vectors appear in parameter order, v0, v7, v3, not in numeric order. The ball stack
        // is reduced to its switch count and mode.
        Log("Kicker %s %s %s %g %d %g %g stack=%d/%d %d %d", V(v0).c_str(), V(v7).c_str(), V(v3).c_str(), p6, p10,
            p11, p12, stack.switchCount, stack.mode, p13, p14);
        MakeActor(p);
        return 1;
    }
    int SetCollisionModel(RSID model) override {
        Log("Kicker collision %X", unsigned(model));
        return 1;
    }
};

class DrainRec : public Rec<CPBBallDrainBase, PB_OBJECTTYPE_BALLDRAIN> {
public:
    int Create(void* m0, PBPlacement p, int p0) override {
        Log("Drain %d", p0);
        MakeActor(p);
        return 1;
    }
};

// Reports the same object type as DrainRec and logs the same "Delete" line. The two are told apart
// by their registration key and by their "Drain" and "DrainOld" lines.
class DrainOldRec : public Rec<CPBBallDrainOldBase, PB_OBJECTTYPE_BALLDRAIN> {
public:
    int Create(void* m0, PBPlacement p) override {
        Log("DrainOld");
        MakeActor(p);
        return 1;
    }
};

class LampRec : public CPBLampBase {
public:
    void Clear() override {}
    int ApplyState() override { return 1; }
    // Keeps only the number and the kind; the model, material and textures are dropped here, since
    // AddLamp has already logged what a test needs of them.
    int Init(int n, void* list, int material, RSID on, RSID off, uint8_t kind) override {
        number = n;
        source = kind;
        return 1;
    }
    int Refresh() override {
        // override is an inherited data member here. The word is special only after a member
        // function's declarator, so it can be used as an ordinary name in an expression.
        Log("Lamp %d refresh %d", number, override);
        return 1;
    }
    int Update() override { return 1; }
};

class LampSetRec : public Rec<CPBLampSetBase, PB_OBJECTTYPE_LAMPSET> {
public:
    // The set owns the lamps that AddLamp created and frees them from all three arrays. Slots that
    // were never filled are null, and deleting null does nothing.
    ~LampSetRec() override {
        for (CPBLampBase*& l : lamps) delete l;
        for (CPBLampBase*& l : flashers) delete l;
        for (CPBLampBase*& l : gis) delete l;
    }
    int Create(void* m0, PBPlacement p) override {
        Log("LampSet m0=%d", m0 != nullptr);
        MakeActor(p);
        // AddLamp hands this model to each new lamp, so Create has to run before the first
        // AddLamp.
        mModel = m0;
        return 1;
    }
    // Files the lamp by kind: flashers and GI lamps have arrays of their own, and every other kind
    // goes to lamps. The same number can thus exist once in each array. The number is used
    // directly as an index, so it must lie within the array.
    int AddLamp(int n, int material, RSID on, RSID off, uint8_t kind, uint8_t smoothing, uint8_t gi) override {
        Log("AddLamp %d mat=%d on=%X off=%X kind=%d smooth=%d gi=%d", n, material, unsigned(on), unsigned(off),
            kind, smoothing, gi);
        CPBLampBase** slot = kind == kPBLampEmuFlasher ? &flashers[n] : (kind == kPBLampEmuGI ? &gis[n] : &lamps[n]);
        // A second lamp of the same number and kind group is refused with 0 and the first one
        // stays. The call is already in the log by then, so an AddLamp line alone does not prove
        // that a lamp was added.
        if (*slot) return 0;
        *slot = new LampRec;
        (*slot)->Init(n, mModel, material, on, off, kind);
        // Counts entries of the lamps array only; flashers and GI lamps leave lampCount unchanged.
        if (slot == &lamps[n]) ++lampCount;
        return 1;
    }
    // Logged only: no LampRec is created and no slot is taken, so a later AddLamp with the same
    // number still succeeds. The smoothing value is not part of the line.
    int AddComboLamp(int n, int second, int material, RSID on, RSID off, RSID combo, uint8_t kind,
                     uint8_t smoothing) override {
        Log("AddComboLamp %d %d mat=%d on=%X off=%X combo=%X kind=%d", n, second, material, unsigned(on),
            unsigned(off), unsigned(combo), kind);
        return 1;
    }
    int AddMultiLamp(int n, int material, RSID base, int frames) override {
        Log("AddMultiLamp %d mat=%d base=%X frames=%d", n, material, unsigned(base), frames);
        return 1;
    }
    // Records the request without touching any lamp, so a test checks the log line and not the
    // state of a LampRec.
    int SetLampState(int n, int value, int flasher) override {
        Log("SetLampState %d %d %d", n, value, flasher);
        return 1;
    }
};

class UniqueRec : public Rec<CPBUniqueBase, PB_OBJECTTYPE_UNIQUE> {
public:
    int Create(void* m0, PBPlacement p, int moving, const float* params) override {
        // The links and the switch are read from the object's members, not from the arguments, so
        // this line also shows whether they were set before Create was called. params must hold at
        // least one value.
        Log("Unique %s moving=%d p0=%g links=%s,%s switch=%d", P(p).c_str(), moving, params[0], mUniqueLinks[0],
            mUniqueLinks[1], mSwitch);
        MakeActor(p);
        return 1;
    }
    int ApplyCallbackSet(const char* name) override {
        Log("ApplyCallbackSet %s", name);
        return 1;
    }
    int HookActorCallback() override {
        Log("HookActorCallback");
        return 1;
    }
};

class PlungerRec : public Rec<CPBPlungerBase, PB_OBJECTTYPE_PLUNGER> {
public:
    int Create(void* m0, PBPlacement p, CVector3 v0, CVector3 v3, CVector3 v11, CVector3 v8, float p6,
               float p7) override {
        Log("Plunger %s %s %s %s %g %g", V(v0).c_str(), V(v3).c_str(), V(v11).c_str(), V(v8).c_str(), p6, p7);
        MakeActor(p);
        return 1;
    }
};

class ButtonRec : public Rec<CPBPlungerButtonBase, PB_OBJECTTYPE_PLUNGERBUTTON> {
public:
    int Create(void* m0, PBPlacement p, CVector3 v0, CVector3 v3, CVector3 v8, float p6, int p14) override {
        Log("Button %g %d", p6, p14);
        MakeActor(p);
        return 1;
    }
};

class WireRec : public Rec<CPBWireBase, PB_OBJECTTYPE_WIRE> {
public:
    int Create(void* m0, PBPlacement p, float p0, float p1, int p2) override {
        Log("Wire %g %g %d", p0, p1, p2);
        MakeActor(p);
        return 1;
    }
};

class SlingshotRec : public Rec<CPBSlingshotBase, PB_OBJECTTYPE_SLINGSHOT> {
public:
    int Create(void* m0, void* m1, PBPlacement p, float p0) override {
        Log("Slingshot %g", p0);
        MakeActor(p);
        return 1;
    }
};

class RampRec : public Rec<CPBRampBase, PB_OBJECTTYPE_RAMP> {
public:
    int Create(void* m0, PBPlacement p, int solenoid, float p0, float p1, int p2, int p3, int p4,
               int value) override {
        Log("Ramp %d %g %g %d %d %d %d", solenoid, p0, p1, p2, p3, p4, value);
        MakeActor(p);
        return 1;
    }
};

// Derives from the ball base directly, not from Rec, so it has no actor and no object type, and
// its destructor logs a line of its own.
class BallRec : public CPBBallBase {
public:
    ~BallRec() override { Log("Delete ball"); }
    int Setup(CVector3 start, CVector3 velocity, float limit, const PBBallRenderDesc& render) override {
        Log("Ball setup %s %s %g blend=%d", V(start).c_str(), V(velocity).c_str(), limit, render.reflectionBlendMode);
        return 1;
    }
    void SetGravity(CVector3 g, CVector3 g2, float blend, float slope) override {
        Log("Ball gravity %s %s %g %g", V(g).c_str(), V(g2).c_str(), blend, slope);
    }
    void SetRollSound(float level) override { Log("Ball roll %g", level); }
    void SetRadius(float factor) override { Log("Ball radius %g", factor); }
    // A null parent is logged as "none", which lets a test tell a detach from an attach.
    void AttachTo(CActor* parent) override { Log("Ball attach %s", parent ? parent->mName : "none"); }
    void SetTexture(int index) override { Log("Ball texture %d", index); }
    void SetVisible(int visible) override { Log("Ball visible %d", visible); }
};

// Ignores both arguments, reports 1 and writes nothing to the log. It is registered as the contact
// function of each class below.
inline int RecordContact(void*, void*) {
    return 1;
}

// Each instantiation has the same signature, so one function template serves as the constructor
// function for every double. The argument is ignored.
template <class T> CPBTableObject* Construct(int) {
    return new T;
}

// Installs the doubles as the object classes, balls and lamps.
inline void RegisterDoubles() {
    // Clearing first means that a repeated call begins from an empty registry instead of
    // registering on top of earlier entries.
    PBObjects_ClearRegistry();
    PBObjects_RegisterClass(PB_OBJECTTYPE_FLOOR, Construct<FloorRec>, RecordContact);
    PBObjects_RegisterClass(PB_OBJECTTYPE_FLIPPER, Construct<FlipperRec>, RecordContact);
    PBObjects_RegisterClass(PB_OBJECTTYPE_OPTO, Construct<OptoRec>, RecordContact);
    PBObjects_RegisterClass(PB_OBJECTTYPE_KICKER, Construct<KickerRec>, RecordContact);
    PBObjects_RegisterClass(PB_OBJECTTYPE_BALLDRAIN, Construct<DrainRec>, RecordContact);
    PBObjects_RegisterClass(kPBClassBallDrainOld, Construct<DrainOldRec>, RecordContact);
    PBObjects_RegisterClass(PB_OBJECTTYPE_LAMPSET, Construct<LampSetRec>, RecordContact);
    PBObjects_RegisterClass(PB_OBJECTTYPE_UNIQUE, Construct<UniqueRec>, RecordContact);
    PBObjects_RegisterClass(PB_OBJECTTYPE_PLUNGER, Construct<PlungerRec>, RecordContact);
    PBObjects_RegisterClass(PB_OBJECTTYPE_PLUNGERBUTTON, Construct<ButtonRec>, RecordContact);
    PBObjects_RegisterClass(PB_OBJECTTYPE_WIRE, Construct<WireRec>, RecordContact);
    PBObjects_RegisterClass(PB_OBJECTTYPE_SLINGSHOT, Construct<SlingshotRec>, RecordContact);
    PBObjects_RegisterClass(PB_OBJECTTYPE_RAMP, Construct<RampRec>, RecordContact);
    // The braces zero every service, so those not assigned below have a defined empty value.
    PBObjectServices services = {};
    // The explicit return type makes the lambda return the base pointer; left to deduction it
    // would be BallRec*, which does not match the signature of a factory for the base class.
    services.createBall = [](int quality) -> CPBBallBase* {
        Log("New ball %d", quality);
        return new BallRec;
    };
    services.createLamp = []() -> CPBLampBase* { return new LampRec; };
    PBObjects_SetServices(services);
}

// A table class with an Init of its own.
class TestTable : public CPBTable {
public:
    // The default id 5 is the table number used in kHighScores, and the file name is the one that
    // TestTableEnums supplies the content for. Keep them in step.
    explicit TestTable(int id = 5) : CPBTable(id) { std::strcpy(mEnumFileName, "TestTable_Enums.csv"); }
    const char* GetClassName() const override { return "TestTable"; }
    // Does not call CPBTable::Init. A test reads initCalls to see whether and how often it ran,
    // and sets initResult beforehand to choose what it reports.
    int Init() override {
        ++initCalls;
        return initResult;
    }
    // Replaces the base behaviour with a log line, so switch changes are seen by the test but not
    // passed on.
    int SetSwitch(int n, int closed) override {
        Log("SetSwitch %d %d", n, closed);
        return 1;
    }
    int SetDedicatedSwitch(int n, int closed) override {
        Log("SetDedicatedSwitch %d %d", n, closed);
        return 1;
    }
    int initCalls = 0;
    int initResult = 1;
};

// ---------------------------------------------------------------------------------------------
// Resource bytes
// ---------------------------------------------------------------------------------------------

inline void Put32(std::string& s, size_t at, uint32_t v) {
    if (s.size() < at + 4) s.resize(at + 4);
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void PutFloat(std::string& s, size_t at, float f) {
    uint32_t bits;
    // Copying the bytes takes the float's bit pattern without breaking the aliasing rules; it
    // relies on float being 32 bits wide.
    std::memcpy(&bits, &f, 4);
    Put32(s, at, bits);
}

// A collision mesh of triangles (three vertices each): header of 32 bytes, faces of 148.
inline std::string CollisionMesh(const std::vector<CVector3>& vertices) {
    // One or two vertices left over after the last full triangle are dropped.
    const size_t faces = vertices.size() / 3;
    std::string s(32 + 148 * faces, '\0');
    Put32(s, 16, uint32_t(faces));
    for (size_t f = 0; f < faces; ++f) {
        const size_t at = 32 + 148 * f;
        const CVector3& a = vertices[3 * f];
        // The normal follows from the vertex order, so swapping two vertices of a triangle turns
        // the face over.
        const CVector3 n = Normalized((vertices[3 * f + 1] - a).Cross(vertices[3 * f + 2] - a));
        PutFloat(s, at + 16, n.x);
        PutFloat(s, at + 20, n.y);
        PutFloat(s, at + 24, n.z);
        for (int k = 0; k < 3; ++k) {
            const CVector3& v = vertices[3 * f + k];
            // The three vertices start at 68, 80 and 92 within the face. Whatever this function
            // does not set, in the header or the face, stays zero.
            PutFloat(s, at + 68 + 12 * k, v.x);
            PutFloat(s, at + 72 + 12 * k, v.y);
            PutFloat(s, at + 76 + 12 * k, v.z);
        }
    }
    return s;
}

// A mesh node whose material list holds these first-texture ids (stored layout: the material
// table's field holds its offset from the node).
inline std::string MaterialModel(const std::vector<uint32_t>& textures) {
    // Each material takes 24 bytes, of which only the first four, the texture id, are set. Three
    // textures give 264 + 72 = 336 bytes.
    std::string s(264 + 24 * textures.size(), '\0');
    Put32(s, 4, uint32_t(textures.size()));
    Put32(s, 8, 264);
    for (size_t i = 0; i < textures.size(); ++i) Put32(s, 264 + 24 * i, textures[i]);
    return s;
}

struct DilObject {
    std::string name;
    // DilBytes reads exactly nine values from each instance without checking, so a shorter inner
    // vector is not allowed.
    std::vector<std::vector<float>> instances; // nine floats each
};

// Dil data (type 42): record table at 288, records of 44 bytes and their instances.
inline std::string DilBytes(const std::vector<DilObject>& objects) {
    // The four bytes reserved for each object between the count and the first record stay zero.
    // With one object named "Post" and one instance, the record starts at 300, its instance count
    // is at 332, its floats begin at 344 and the data ends at 380.
    std::string s(296 + 4 * objects.size(), '\0');
    Put32(s, 288, uint32_t(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i) {
        const size_t at = s.size();
        s.resize(at + 44 + 36 * objects[i].instances.size(), '\0');
        // At most 31 characters are copied into the 32-byte field, so the name always ends with a
        // zero byte.
        std::memcpy(&s[at], objects[i].name.c_str(), std::min<size_t>(objects[i].name.size(), 31));
        Put32(s, at + 32, uint32_t(objects[i].instances.size()));
        for (size_t k = 0; k < objects[i].instances.size(); ++k)
            for (size_t f = 0; f < 9; ++f) PutFloat(s, at + 44 + 36 * k + 4 * f, objects[i].instances[k][f]);
    }
    return s;
}

// One step of a script blob.
struct StepSpec {
    // The specs are written as brace lists, so the order of these fields is part of their use: {0,
    // kScriptStepLamp, 5, 1} means time 0, target 5, value 1. Time and kind have no default and
    // must be given; the rest may be left out.
    uint32_t time;
    uint8_t kind;
    uint16_t target = 0;
    int32_t value = 0;
    uint32_t extra = 0;
    uint8_t flag = 0;
    CVector3 position = {};
    float nearDistance = 0.0f, farDistance = 0.0f;
};
struct ScriptSpec {
    std::string name;
    std::vector<StepSpec> steps;
};

// A script blob: header, steps, the lamp groups (members counted from 1), the script tables and
// the names.
inline std::string ScriptBlob(const std::vector<ScriptSpec>& scripts, const std::vector<std::vector<uint16_t>>& groups) {
    // The 56 header bytes are reserved first and filled in later, once the offsets of the parts
    // are known. Header words that are not written below stay zero.
    std::string s(56, '\0');
    std::vector<uint32_t> first, count;
    for (const ScriptSpec& sc : scripts) {
        // A script's start is stored as a step index, not a byte offset. Steps of all scripts lie
        // in one run of 36-byte records, so two scripts of two steps each start at 0 and 2.
        first.push_back(uint32_t((s.size() - 56) / 36));
        count.push_back(uint32_t(sc.steps.size()));
        for (const StepSpec& st : sc.steps) {
            const size_t at = s.size();
            s.resize(at + 36, '\0');
            Put32(s, at, st.time);
            Put32(s, at + 4, uint32_t(st.value));
            Put32(s, at + 8, st.extra);
            s[at + 12] = char(st.target & 0xFF);
            s[at + 13] = char(st.target >> 8);
            s[at + 14] = char(st.kind);
            s[at + 15] = char(st.flag);
            PutFloat(s, at + 16, st.position.x);
            PutFloat(s, at + 20, st.position.y);
            PutFloat(s, at + 24, st.position.z);
            PutFloat(s, at + 28, st.nearDistance);
            PutFloat(s, at + 32, st.farDistance);
        }
    }
    // Appends the words at the end of the blob and returns the offset where they begin. Since it
    // grows s, the order of the calls below decides the layout.
    auto table = [&](const std::vector<uint32_t>& words) {
        const size_t at = s.size();
        for (size_t i = 0; i < words.size(); ++i) Put32(s, at + 4 * i, words[i]);
        if (words.empty()) s.resize(at);
        return uint32_t(at);
    };
    std::vector<uint32_t> groupFirst, groupSize, memberWords;
    std::vector<uint16_t> members;
    for (const auto& g : groups) {
        // Also an index, counted in members: groups {5, 6} and {7} give starts 0 and 2 with sizes
        // 2 and 1.
        groupFirst.push_back(uint32_t(members.size()));
        groupSize.push_back(uint32_t(g.size()));
        members.insert(members.end(), g.begin(), g.end());
    }
    Put32(s, 0, uint32_t(groups.size()));
    Put32(s, 4, table(groupFirst));
    Put32(s, 8, table(groupSize));
    const size_t memberAt = s.size();
    for (size_t i = 0; i < members.size(); ++i) {
        // Members are 16 bits wide, low byte first, so Put32 cannot be used for them.
        s.push_back(char(members[i] & 0xFF));
        s.push_back(char(members[i] >> 8));
    }
    Put32(s, 12, uint32_t(memberAt));
    Put32(s, 16, uint32_t(scripts.size()));
    Put32(s, 20, table(first));
    Put32(s, 24, table(count));
    Put32(s, 28, 56);
    std::vector<uint32_t> names;
    for (const ScriptSpec& sc : scripts) {
        // The offset is taken before the name is appended and counts from the start of the blob.
        names.push_back(uint32_t(s.size()));
        s += sc.name;
        s.push_back('\0');
    }
    while (s.size() % 4) s.push_back('\0');
    // The padding above puts this table of 32-bit offsets on a multiple of four.
    Put32(s, 48, table(names));
    // Has to be the last write, because each part added before it changes the size.
    Put32(s, 52, uint32_t(s.size()));
    return s;
}

// ---------------------------------------------------------------------------------------------
// The test table: a definition of our own and the resources of its package
// ---------------------------------------------------------------------------------------------
constexpr RSID kPackage = 3000;
// A resource id has the package in the upper 16 bits and the entry's index in the lower ones, so
// this is entry 0, the definition itself.
constexpr RSID kDefinition = kPackage << 16;

// The numbers after TestTable are entry indexes in the table's package: 2 the Dil data, 3 the
// floor mesh, 4 the lamp set's model, 5 the flipper model. The objects differ on purpose in what
// they state: the right flipper has no Models line, the kicker names a Dil entry instead of a Pos,
// and the spinner links to two other objects.
inline const char kDefinitionText[] = R"(// A small table of our own.
Table = PBTable:TestTable
Version, 2
Balls, 3, 3, 7, 10, 20, 30, 0, 0, 0, 4000, 1.5
Gravity, 0, -9.8, 0, 0, -5, 0, 6.5, 100
BallRender, Reflection, BlendMode, Additive, End
DefaultPhysics, 0.5, 0.2, 1, 0.3
Emulated
Dil, TestTable, 2
TableScript, TestScripts, 0
Controls, FlipperLeft, 11, FlipperRight, 12
FlipperSteps, 6
Lamp, 0, 5, 10, 11, TestTable, EmuLamp
Lamp, 0, 6, -1, 12, 20, TestTable, EmuFlasher, Smoothing, 3
Lamp, 0, 2, 30, 31, TestTable, EmuGI
Lamp, 0, 1, 40, 3, TestTable, MultiLamp
Display, Dot
MiniDMDColor, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120
TableEnd = PBTable:TestTable

Table = PBObject:Floor
Object, PB_OBJECTTYPE_FLOOR, 1
Pos, 0, 0, 0, 1, 1, 1, 0, 0, 0
Collision, Mesh, 1, TestTable, 3
TableEnd = PBObject:Floor

Table = PBObject:LeftFlipper
Object, PB_OBJECTTYPE_FLIPPER, 3
Models, 2, TestTable, 5, TestTable, 5
Pos, -100, -800, 0, 1, 1, 1, 0, 0, 0
Physics, Left, 450, 10, 0.5, 0.3, 0.1, 0
Vars, 2, 30, 45
TableEnd = PBObject:LeftFlipper

Table = PBObject:RightFlipper
Object, PB_OBJECTTYPE_FLIPPER, 3
Pos, 100, -800, 0, 1, 1, 1, 0, 0, 0
Physics, Right, 450, 10, 0.5, 0.3, 0.1, 0
SwitchEOS, 48
TableEnd = PBObject:RightFlipper

Table = PBObject:Opto
Object, PB_OBJECTTYPE_OPTO, 2
Pos, 0, 500, 0, 1, 1, 1, 0, 0, 0
Switch, 23
TableEnd = PBObject:Opto

Table = PBObject:Kicker
Object, PB_OBJECTTYPE_KICKER, 2
DilPos, Post, 0
Solenoid, 5
Switch, 31
Vars, 15, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 10, 11, 12, 13, 14
BallStack, 2, 31, 32, 0, 0
Collision, Mesh, 1, TestTable, 3
TableEnd = PBObject:Kicker

Table = PBObject:Drain
Object, PB_OBJECTTYPE_BALLDRAIN, 1
Solenoid, 1
Switch, 9
GroupNumber, 2
TableEnd = PBObject:Drain

Table = PBObject:Lamps
Object, PB_OBJECTTYPE_LAMPSET, 5
Models, 1, TestTable, 4
TableEnd = PBObject:Lamps

Table = PBObject:Spinner
Object, PB_OBJECTTYPE_UNIQUE, 4
Pos, 50, 60, 0, 1, 1, 1, 0, 0, 0
Func, CPBTestSpinnerSetCB
Links, 2, Kicker, Drain
Switch, 40
Solenoid, 5
Vars, 1, 2.5
Collision, Sphere, Manual, 0, 0, 0, 50
EnvMapReflection, TRUE
TableEnd = PBObject:Spinner
)";

// The playfield: two triangles over x -500..500, y -1000..1000, rising 0.1 per unit of y.
inline std::string FloorMesh() {
    // Both triangles turn the same way, so they share one normal. For a, b, c the edges (1000, 0,
    // 0) and (1000, 2000, 200) have the cross product (0, -200000, 2000000), which normalizes to
    // about (0, -0.0995, 0.995), pointing up.
    const CVector3 a = {-500, -1000, -100}, b = {500, -1000, -100}, c = {500, 1000, 100}, d = {-500, 1000, 100};
    return CollisionMesh({a, b, c, a, c, d});
}

inline std::string ScriptsOfTheTable() {
    // Targets 5 and 6 are lamp numbers from kDefinitionText. The four steps end at byte 200, the
    // names start at 216, and the whole blob is 248 bytes long.
    return ScriptBlob({{"AUTOSTART", {{0, kScriptStepLamp, 5, 1}, {0, kScriptStepEnd}}},
                       {"TABLE RESET", {{0, kScriptStepLamp, 6, 0}, {50, kScriptStepEnd}}}},
                      {});
}

inline const char kHighScores[] = "Table = HighScoreTable:T5\n"
                           "TableNum, 5, GC, 5000000, AB, 4000000, CDE, 3000000, FGH, 2000000, IJK, 1000000\n"
                           "TableEnd = HighScoreTable:T5\n";

// The table's enum file ("PC11\\Resource\\Tables\\TestTable_Enums.csv").
inline std::string TestTableEnums() {
    // TestTable stands for a bare package number, while TestScripts is a full resource id: (3000
    // << 16) + 1 = 196608001, the script blob's place in the package.
    return "TestTable, 3000\nTestScripts, " + std::to_string((kPackage << 16) + 1) + "\n";
}

struct ArchiveSpec {
    std::string name;
    // Names its content by the file names of GlobalFiles or TableFiles, so renaming a file there
    // means changing the manifest too.
    std::string manifest;
};

// The files and manifests of the global resources a table load takes (table sounds, generic
// environment, default high scores); write each file, then pack each archive.
inline std::vector<std::pair<std::string, std::string>> GlobalFiles() {
    return {{"one", "1"}, {"hs.txt", kHighScores}};
}
inline std::vector<ArchiveSpec> GlobalArchives() {
    // Only the starting number is written in a manifest, so the order of its lines matters and new
    // lines belong at the end.
    return {{"gen.rez", "first 150\nentry 1 0 one\npackage\n entry 1 0 one\n entry 1 0 one\nend\n"
                        "entry 1 0 one\nentry 1 0 one\n"},
            {"gen2.rez", "first 8505\nentry 1 0 one\nentry 1 0 one\n"},
            {"env.rez", "first 1500\nentry 1 0 one\nentry 1 0 one\npackage\n entry 1 0 one\nend\n"
                        "package\n entry 1 0 one\nend\n"},
            {"hs.rez", "first 1601\nentry 1 0 hs.txt\n"}};
}

// The files and manifest of the table's package at 3000: the definition, the script blob, the
// Dil data, the floor's collision mesh, the lamp set's model and a flipper model.
inline std::vector<std::pair<std::string, std::string>> TableFiles(const std::string& definition,
                                                                    const std::string& script) {
    // The definition and the script blob come from the caller, so a test can vary them while the
    // other files stay fixed. Textures 10, 12 and 40 of the lamp model also occur in the
    // definition's Lamp lines, whereas 30 and 31 of the EmuGI line have no material here.
    return {{"def.txt", definition},
            {"script.bin", script},
            {"dil.bin", DilBytes({{"Post", {{30, 40, 0, 0, 0, 0, 0, 0, 0}}}})},
            {"floor.bin", FloorMesh()},
            {"lamps.bin", MaterialModel({(3000u << 16) + 10, (3000u << 16) + 12, (3000u << 16) + 40})},
            {"flipper.bin", "flipper model"}};
}
inline ArchiveSpec TableArchive() {
    // The line order gives the entry indexes 0 to 5 that the definition and the enum file use, so
    // moving a line would make them point at other files.
    return {"table.rez", "first 3000\npackage\n entry 1 0 def.txt\n entry 1 0 script.bin\n entry 42 0 dil.bin\n"
                         " entry 1 0 floor.bin\n entry 1 0 lamps.bin\n entry 1 0 flipper.bin lz\nend\n"};
}

} // namespace table_test
