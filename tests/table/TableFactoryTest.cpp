// The object factory: classes by type, the arguments of their creation, the table's lists.

#include "TableFixture.h"

#include "platform/ILighting.h"
#include "scene/CVisibleObject.h"

#include <functional>

namespace table_factory_test {

using namespace table_test;

// Creates table objects from short text definitions and checks what each block produced. The
// helper wraps the given rows in a PBObject block, has the table read it and hands back the newest
// object. Results show in three places: the fields of the object and table, the global gLog that
// the doubles write to, and the captured trace with the program's own messages. The log and trace
// gather lines until a test clears them, so the order of clears, creations and checks matters. The
// lighting double answers fixed indices, so that light rows resolve to known numbers.
class Lights : public ILighting {
public:
    int32_t IndexOfLightSet(const char* name) override { return std::strcmp(name, "Warm") == 0 ? 3 : 0; }
};

class FactoryTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapObject), 1);
        RegisterDoubles();
        Table_SetLighting(&mLights);
        // The log is global: lines left by an earlier test could satisfy a Logged check here.
        gLog.clear();
        mTable = new TestTable;
        ASSERT_NE(mTable, nullptr);
    }
    void TearDown() override {
        // The table goes first, while the lighting, the registry and the heap it was made with are
        // still in place.
        delete mTable;
        Table_SetLighting(nullptr);
        PBObjects_ClearRegistry();
        CPCHeapManager::GetInstance()->PopHeap();
    }

    // The counts before and after are compared because the last array entry is an older object
    // when creation adds nothing; null means that no object was added. The reader is gone on
    // return, so checks see only what the table and object kept.
    CPBTableObject* Create(const std::string& name, const std::string& rows) {
        TextReader reader(mDir, "Table = PBObject:" + name + "\n" + rows + "\nTableEnd = PBObject:" + name + "\n");
        EXPECT_TRUE(reader.opened);
        int error = -1;
        const int before = mTable->mObjectCount;
        mTable->ReadObjectSection(reader.file, ("PBObject:" + name).c_str(), name.c_str(), &error);
        return mTable->mObjectCount > before ? mTable->mObjects[mTable->mObjectCount - 1] : nullptr;
    }

    TempDir mDir;
    LogCapture mTrace;
    Lights mLights;
    TestTable* mTable = nullptr;
};

TEST_F(FactoryTest, FlipperSlotsFollowTheSideWord) {
    Create("F", "Object, PB_OBJECTTYPE_FLIPPER\nPhysics, UpperRight2, 400\nEnablePhysics, LiveCatch, DownAccel, End");
    // The side word alone picks the index: UpperRight2 is slot 5 although this is the table's
    // first flipper.
    ASSERT_NE(mTable->mFlippers[5], nullptr);
    EXPECT_STREQ(mTable->mFlippers[5]->mName, "F");
    EXPECT_EQ(mTable->mFlippers[5]->mFeatureMask, kPBFlipperLiveCatch | kPBFlipperDownAccel);
    // A later flipper of the same side takes the slot.
    Create("G", "Object, PB_OBJECTTYPE_FLIPPER\nPhysics, UpperRight2, 400");
    EXPECT_STREQ(mTable->mFlippers[5]->mName, "G");
}

TEST_F(FactoryTest, PlungersButtonsAndWiresShareOneCount) {
    // The leading 9 is the count, so #0 to #8 are 1 to 9 and later values read as zero. That gives
    // (1,2,3), (4,5,6) and the 9 followed by two zeros, with #6 and #7 last as 7 and 8.
    Create("P", "Object, PB_OBJECTTYPE_PLUNGER\nVars, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9");
    EXPECT_TRUE(Logged("Plunger (1,2,3) (4,5,6) (4,5,6) (9,0,0) 7 8")) << "#3-#5 stand in for a zero #11-#13";
    Create("B", "Object, PB_OBJECTTYPE_PLUNGERBUTTON");
    EXPECT_EQ(mTable->mPlungerCount, 2);
    EXPECT_STREQ(mTable->mPlungers[0]->mName, "P");
    // Both arrays are indexed by the shared count, so the first button sits at 1, after the
    // plunger at 0.
    EXPECT_STREQ(mTable->mPlungerButtons[1]->mName, "B");
    auto* wire = dynamic_cast<CPBWireBase*>(Create("W", "Object, PB_OBJECTTYPE_WIRE\nPlungerWire, 0"));
    ASSERT_NE(wire, nullptr);
    // The wire's 0 is an index into those shared slots. Slot 0 holds a plunger, so the launch
    // button stays null.
    EXPECT_EQ(wire->mPlunger, mTable->mPlungers[0]);
    EXPECT_EQ(wire->mLaunchButton, nullptr);

    // A third plunger-type object is made but takes no slot.
    Create("P2", "Object, PB_OBJECTTYPE_PLUNGER");
    EXPECT_EQ(mTable->mPlungerCount, 2);
    EXPECT_NE(mTrace.Text().find("a table holds 2 plungers and launch buttons"), std::string::npos);
}

TEST_F(FactoryTest, TypeSpecificArguments) {
    struct Case {
        const char* rows;
        std::function<void(CPBTableObject*)> check;
    };
    // A slingshot is solenoid-driven when it names a solenoid and its second Vars value is 0: (7,
    // 0) gives 1, (7, 1) gives 0. A ramp takes the first solenoid of its list, 20, and cuts
    // fractions toward zero, so 3.9 and -4.9 arrive as 3 and -4. Its last argument is 100 when the
    // Vars row is absent.
    const Case cases[] = {
        {"Object, PB_OBJECTTYPE_SLINGSHOT\nSolenoid, 12\nVars, 2, 7, 0",
         [](CPBTableObject* o) { EXPECT_EQ(dynamic_cast<CPBSlingshotBase*>(o)->mSolenoidDriven, 1); }},
        {"Object, PB_OBJECTTYPE_SLINGSHOT\nSolenoid, 12\nVars, 2, 7, 1",
         [](CPBTableObject* o) { EXPECT_EQ(dynamic_cast<CPBSlingshotBase*>(o)->mSolenoidDriven, 0); }},
        {"Object, PB_OBJECTTYPE_SLINGSHOT",
         [](CPBTableObject* o) { EXPECT_EQ(dynamic_cast<CPBSlingshotBase*>(o)->mSolenoidDriven, 0); }},
        {"Object, PB_OBJECTTYPE_RAMP\nSolenoids, 2, 20, 21\nVars, 5, 1, 2, 3.9, -4.9, 5",
         [](CPBTableObject*) { EXPECT_TRUE(Logged("Ramp 20 1 2 3 -4 5 0")); }},
        {"Object, PB_OBJECTTYPE_RAMP\nSolenoid, 20", [](CPBTableObject*) { EXPECT_TRUE(Logged("Ramp 20 0 0 0 0 0 100")); }},
        {"Object, PB_OBJECTTYPE_OPTO\nLights, Warm\nBlendLights, 1, Warm\nAffectPhysics, TRUE",
         [](CPBTableObject* o) {
             EXPECT_EQ(o->GetActor()->mLightSet, 3);
             EXPECT_EQ(o->GetActor()->mBlendLightSetA, 3);
             EXPECT_EQ(o->mAffectsPhysics, 1) << "the row's value over the class's 0";
         }},
        {"Object, PB_OBJECTTYPE_OPTO\nLights, Cold",
         [](CPBTableObject* o) { EXPECT_EQ(o->GetActor()->mBlendLightSetA, -1) << "light set 0 counts as none"; }},
        {"Object, PB_OBJECTTYPE_OPTO\nHideInCabinet, TRUE\nFlags, zWrite, FALSE, NoBackCull, TRUE, BlendMode, "
         "Additive, End",
         [](CPBTableObject* o) {
             CVisibleObject* v = o->GetActor()->GetVisible();
             EXPECT_EQ(v->IsVisible(), 0);
             // "zWrite, FALSE" sets the no-depth-test flag and leaves no-depth-write clear;
             // checking both catches a swap of the two.
             EXPECT_EQ(v->TestFlags(kVisNoDepthTest), 1);
             EXPECT_EQ(v->TestFlags(kVisNoDepthWrite), 0);
             EXPECT_EQ(v->TestFlags(kVisNoBackCull), 1);
             EXPECT_EQ(v->mBlendMode, 1);
         }},
        {"Object, PB_OBJECTTYPE_OPTO\nCollision, AABB, Manual, -1, -2, -3, 1, 2, 3",
         [](CPBTableObject* o) {
             // A failed ASSERT returns from this lambda only, which keeps the null volume from
             // being read and lets the next case run.
             ASSERT_NE(o->GetActor()->mBoundingVolume, nullptr);
             EXPECT_EQ(o->GetActor()->mBoundingVolume->mType, 1);
             EXPECT_EQ(o->GetActor()->mCallback, RecordContact);
             // The object is its own callback context, which is how a contact finds its way back
             // to it.
             EXPECT_EQ(o->GetActor()->mCallbackContext, o);
         }},
        {"Object, PB_OBJECTTYPE_BALLDRAIN\nSolenoid, 3\nVars, 1, 6",
         [](CPBTableObject*) { EXPECT_TRUE(Logged("Drain 6")) << "a table without emulation takes the new drain"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Two cases log a "Ramp" line, so each must start from an empty log.
        gLog.clear();
        CPBTableObject* object = Create("X", c.rows);
        ASSERT_NE(object, nullptr);
        c.check(object);
    }
}

TEST_F(FactoryTest, SolenoidListsHoldSixteen) {
    for (int i = 0; i < 17; ++i) Create("S" + std::to_string(i), "Object, PB_OBJECTTYPE_OPTO\nSolenoids, 2, 7, 7");
    EXPECT_EQ(mTable->mSolenoidObjects[7].count, 16) << "an object naming a solenoid twice is entered twice";
    // Object Si fills entries 2i and 2i+1, so entry 15 is the second one of S7. S8 to S16 find the
    // list full but are still created.
    EXPECT_STREQ(mTable->mSolenoidObjects[7].objects[15]->mName, "S7");
    EXPECT_EQ(mTable->mObjectCount, 17);
    EXPECT_NE(mTrace.Text().find(" Setting solenoid 7 to many times, increase MAX_SOLENOIDS_PER_OBJ"),
              std::string::npos);
}

TEST_F(FactoryTest, LuaScriptAndFlagsGoTogether) {
    Create("A", "Object, PB_OBJECTTYPE_OPTO\nLua, script, TestTable\nLuaFlags, Init, Update, End");
    // Checked before B is made, since the trace is not cleared and B does log this warning.
    EXPECT_EQ(mTrace.Text().find("Warning: Lua Script or Flags defined without the other"), std::string::npos);
    EXPECT_EQ(mTable->mObjects[0]->mLuaFlags, 3);
    Create("B", "Object, PB_OBJECTTYPE_OPTO\nLuaFlags, Init, End");
    EXPECT_NE(mTrace.Text().find("Warning: Lua Script or Flags defined without the other"), std::string::npos);
    EXPECT_EQ(mTable->mObjectCount, 2);
}

TEST_F(FactoryTest, TypesWithoutAClassMakeNothing) {
    for (const char* rows : {"Object, PB_OBJECTTYPE_TABLE", "Object, PB_OBJECTTYPE_NOPE", "Object, PB_OBJECTTYPE_GATE"}) {
        SCOPED_TRACE(rows);
        mTrace.Clear();
        EXPECT_EQ(Create("N", rows), nullptr);
        EXPECT_NE(mTrace.Text().find("Adding PBObject 'N'"), std::string::npos);
    }
    // A class that does not derive from its type's base is refused and deleted.
    PBObjects_RegisterClass(PB_OBJECTTYPE_GATE, Construct<OptoRec>, nullptr);
    gLog.clear();
    // Null here means the object count did not grow, so the refused object never entered the
    // table.
    EXPECT_EQ(Create("Wrong", "Object, PB_OBJECTTYPE_GATE"), nullptr);
    EXPECT_TRUE(Logged("Delete 13"));
    EXPECT_NE(mTrace.Text().find("does not derive from its base"), std::string::npos);
}

TEST_F(FactoryTest, ATableHolds200Objects) {
    std::string text;
    // The names run from O0 to O200, one block more than the table takes.
    for (int i = 0; i < 201; ++i) {
        const std::string n = "O" + std::to_string(i);
        text += "Table = PBObject:" + n + "\nObject, PB_OBJECTTYPE_OPTO\nTableEnd = PBObject:" + n + "\n";
    }
    TextReader reader(mDir, text);
    int error = 0;
    // Sections are read between the two find calls, so reading one must not lose the walk's place
    // in the file.
    for (const char* name = reader.file->FindFirstTableOfType("PBObject", &error); name;
         name = reader.file->FindNextTableOfType(&error)) {
        char full[128], type[99], shortName[99];
        std::snprintf(full, sizeof full, "%s", name);
        SplitTableName(full, type, shortName);
        mTable->ReadObjectSection(reader.file, full, shortName, &error);
    }
    EXPECT_EQ(mTable->mObjectCount, 200);
    EXPECT_NE(mTrace.Text().find("PBObject 'O200' refused: a table holds 200 objects"), std::string::npos);
}

TEST_F(FactoryTest, DrawListsSortByPriority) {
    Create("A", "Object, PB_OBJECTTYPE_OPTO, 5\nEnvMapReflection, TRUE\nBackglassRender, TRUE");
    Create("B", "Object, PB_OBJECTTYPE_OPTO, 9\nEnvMapReflection, TRUE\nBackglassRender, TRUE");
    // A and C tie at 5 around B's 9, which shows both the sort, highest first, and how each list
    // breaks a tie.
    Create("C", "Object, PB_OBJECTTYPE_OPTO, 5\nEnvMapReflection, TRUE\nBackglassRender, TRUE");
    CActor* a = mTable->FindObject("A")->GetActor();
    CActor* b = mTable->FindObject("B")->GetActor();
    CActor* c = mTable->FindObject("C")->GetActor();
    const PBDrawList& env = mTable->mEnvRenderList;
    const PBDrawList& back = mTable->mPriorityListB;
    ASSERT_EQ(env.count, 3);
    EXPECT_EQ(env.actors[0], b);
    EXPECT_EQ(env.actors[1], c) << "the newest first among equal priorities";
    EXPECT_EQ(env.actors[2], a);
    EXPECT_EQ(back.actors[1], a) << "the second list keeps the order of insertion";
    EXPECT_EQ(back.actors[2], c);
}

} // namespace table_factory_test
