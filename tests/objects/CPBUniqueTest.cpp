/*
 * Checks how a CPBUnique toy gets its behaviour from a named callback set. SetUp registers the
 * sets, Read sends a definition block through the table's own reader, and the "Func" row picks the
 * set that fills the toy's callback pointers. The test callbacks append a line to gCalls, so a
 * test can compare which of them ran, in what order and with what values. Other tests cover toys
 * without a set, the registry's replacement rules and switch pulses into the emulation.
 */
#include "ObjectsFixture.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/CSettingsFile.h"
#include "objects/CPBUnique.h"
#include "objects/PBCallbackSets.h"
#include "support/TempDir.h"

#include <cstring>
#include <string>

namespace unique_test {

using namespace objects_test;

// Shared by all callbacks and emptied in SetUp; tests also clear it between steps to look at one
// phase alone.
std::vector<std::string> gCalls;

struct WheelState {
    int updates = 0;
    float speed = 0.0f;
};

// Answers 1 so that a callback can log and return in one statement.
int Call(const std::string& call) {
    gCalls.push_back(call);
    return 1;
}

// Makes the state that WheelUpdate later uses, and writes what the toy already knows at this
// moment into the log line. A toy without a static actor would show "-" and priority 0.
int WheelCreate(CPBUnique* toy) {
    WheelState* s = PBUnique_MakeState<WheelState>(toy);
    s->speed = toy->params[0];
    CActor* actor = toy->GetActor();
    return Call(std::string("create ") + (actor ? actor->mName : "-") + " link " + toy->LinkName(1) +
                " switch " + std::to_string(toy->mSwitch) + " priority " +
                std::to_string(actor ? actor->mDrawPriority : 0));
}
// Needs the state made by WheelCreate, so a set that has this callback without onCreate must not
// be updated.
int WheelUpdate(CPBUnique* toy) {
    ++PBUnique_State<WheelState>(toy)->updates;
    return Call("update");
}
int WheelContact(CPBUnique*, ContactRecord* contact) {
    return Call(contact ? "contact" : "contact without record");
}
int WheelSolenoid(CPBUnique*, int state, int solenoid) {
    Call("solenoid " + std::to_string(solenoid) + " " + std::to_string(state));
    return 0; // the toy makes its own sound
}
// Releases the state made in WheelCreate and passes on the result.
int WheelDestroy(CPBUnique* toy) {
    Call("destroy");
    return FreeUniqueState(toy);
}
int WheelReset(CPBUnique*, int argument) {
    return Call("reset " + std::to_string(argument));
}

int WheelSet(CPBUnique* toy) {
    toy->onCreate = WheelCreate;
    toy->onUpdate = WheelUpdate;
    toy->onActorEvent = WheelContact;
    toy->onSolenoid = WheelSolenoid;
    toy->onDestroy = WheelDestroy;
    toy->onReset = WheelReset;
    return 1;
}
// A second set of the same name that only updates (and clears the rest).
int UpdateOnlySet(CPBUnique* toy) {
    WheelSet(toy);
    toy->onCreate = nullptr;
    toy->onActorEvent = nullptr;
    toy->onSolenoid = nullptr;
    toy->onDestroy = nullptr;
    toy->onReset = nullptr;
    return 1;
}
// Writes one pointer and leaves the others as they were, unlike UpdateOnlySet.
int OtherSet(CPBUnique* toy) {
    toy->onUpdate = WheelUpdate;
    return 1;
}

class CPBUniqueTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        gCalls.clear();
        const PBCallbackSetEntry sets[] = {{"CPBTestWheelSetCB", WheelSet}, {"CPBTestOtherSetCB", OtherSet}};
        // Registering replaces the whole registry, so sets left by an earlier test do not matter.
        PBCallbackSet_Register(sets, 2);
    }
    void TearDown() override {
        ObjectsTest::TearDown();
        // EMUIO is global; without this a pulsed switch would carry over into the next test.
        std::memset(&EMUIO, 0, sizeof EMUIO);
    }

    // Reads one "PBObject" block through the table's reader and factory.
    CPBUnique* Read(const std::string& block) {
        dir.Write("def.txt", "Table = PBObject:Wheel\n" + block + "TableEnd = PBObject:Wheel\n");
        CSettingsFile file;
        EXPECT_TRUE(file.Open(dir.File("def.txt").c_str(), 0));
        const int before = table->mObjectCount;
        int error = 0;
        table->ReadObjectSection(&file, "PBObject:Wheel", "Wheel", &error);
        return table->mObjectCount > before ? dynamic_cast<CPBUnique*>(table->mObjects[before]) : nullptr;
    }
    // The table's slot is emptied before the delete, so the table keeps no dangling pointer; the
    // object count stays the same.
    void Remove(CPBUnique* toy) {
        for (int i = 0; i < table->mObjectCount; ++i)
            if (table->mObjects[i] == toy) table->mObjects[i] = nullptr;
        delete toy;
    }

    TempDir dir;
};

const char kWheel[] = "Object, PB_OBJECTTYPE_UNIQUE, 300\n"
                      "Pos, 10, 20, 30, 1, 1, 1, 0, 0, 45\n"
                      "Func, CPBTestWheelSetCB\n"
                      "Vars, 3, 1.5, 2, 7\n"
                      "Links, 2, Post, Ramp\n"
                      "Switch, 42\n"
                      "Solenoid, 5\n"
                      "Collision, Sphere, Manual, 0, 0, 0, 50\n";

TEST_F(CPBUniqueTest, ADefinitionsFuncGivesTheToyItsSixCallbacks) {
    CPBUnique* toy = Read(kWheel);
    ASSERT_NE(toy, nullptr);
    EXPECT_STREQ(toy->GetClassName(), "CPBUnique");
    EXPECT_EQ(toy->GetObjectType(), 41);
    // OnCreate saw the parameters, links, switch and actor, but not yet the draw priority.
    ASSERT_EQ(gCalls.size(), 1u);
    // Links count from 0, so LinkName(1) is "Ramp", the second of the two.
    EXPECT_EQ(gCalls[0], "create PBUnique0 link Ramp switch 42 priority 0");
    EXPECT_EQ(toy->GetActor()->mDrawPriority, 300u);
    EXPECT_FLOAT_EQ(PBUnique_State<WheelState>(toy)->speed, 1.5f);
    EXPECT_FLOAT_EQ(toy->params[2], 7.0f);
    EXPECT_EQ(toy->IsEnabled(), 0);
    gCalls.clear();

    table->UpdateObjects();
    table->OnSolenoid(5, 1);
    table->ResetObjects(4);
    ContactRecord contact = {};
    // Fires the actor's callback directly, so no ball or collision step is needed to reach
    // onActorEvent.
    toy->GetActor()->FireCallback(&contact);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"update", "solenoid 5 1", "reset 4", "contact"}));
    EXPECT_EQ(PBUnique_State<WheelState>(toy)->updates, 1);
    EXPECT_EQ(gSounds.size(), 0u) << "OnSolenoid answering 0 skips the solenoid sound";
    EXPECT_EQ(toy->mSolenoidSoundGuard, 0);

    gCalls.clear();
    Remove(toy);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"destroy"}));
}

TEST_F(CPBUniqueTest, WithoutACallbackSetTheToyIsAPlainObject) {
    // The set name is not registered, so the callback pointers stay null and the built-in handling
    // applies.
    CPBUnique* toy =
        Read("Object, PB_OBJECTTYPE_UNIQUE, 10\nFunc, CPBNoSuchSetCB\nSolenoid, 6\nMovingActor, TRUE\n"
             "Collision, Sphere, Manual, 0, 0, 0, 50\n");
    ASSERT_NE(toy, nullptr);
    EXPECT_EQ(toy->onUpdate, nullptr);
    EXPECT_EQ(toy->onSolenoid, nullptr);
    // A moving toy has no static actor; its moving actor is the hooked one.
    EXPECT_EQ(toy->GetActor(), nullptr);
    ASSERT_NE(toy->GetMovingActor(), nullptr);
    EXPECT_EQ(toy->GetMovingActor()->mCallbackContext, toy);
    // The default solenoid handling plays the solenoid sound within its guard.
    toy->mSolenoidSound = {kPBSoundUnique, TableSoundId(40), TableSoundId(40), 1, 300};
    table->OnSolenoid(6, 1);
    // No update runs between the two calls, so the guard of 300 set by the first is still up and
    // the second stays silent.
    table->OnSolenoid(6, 1);
    EXPECT_EQ(CountSound(TableSoundId(40)), 1);
    EXPECT_EQ(toy->mSolenoidSoundGuard, 300);
    table->UpdateObjects();
    table->ResetObjects(0);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(CPBUniqueTest, TheRegistryHoldsTheSetsOfTheLatestTableOnly) {
    // A later entry of the same name overwrites what the earlier one wrote.
    const PBCallbackSetEntry twice[] = {{"CPBTestWheelSetCB", WheelSet},
                                        {"CPBTestWheelSetCB", UpdateOnlySet}};
    // Both entries match and are applied in order: WheelSet fills all six pointers, then
    // UpdateOnlySet nulls five of them and leaves onUpdate.
    PBCallbackSet_Register(twice, 2);
    CPBUnique* toy = Read(kWheel);
    ASSERT_NE(toy, nullptr);
    EXPECT_NE(toy->onUpdate, nullptr);
    EXPECT_EQ(toy->onCreate, nullptr);
    EXPECT_EQ(toy->onSolenoid, nullptr);
    EXPECT_EQ(toy->onDestroy, nullptr);
    EXPECT_TRUE(gCalls.empty());

    // The next table's registrar replaces the count and the entries.
    PBCallbackSetEntry eight[8];
    for (PBCallbackSetEntry& e : eight) e = {"CPBAOneSetCB", OtherSet};
    PBCallbackSet_Register(eight, 8);
    const PBCallbackSetEntry three[] = {
        {"CPBBOneSetCB", OtherSet}, {"CPBBTwoSetCB", OtherSet}, {nullptr, WheelSet}};
    PBCallbackSet_Register(three, 3);
    EXPECT_EQ(PBCallbackSet_Count(), 3);
    // Index 3 held an entry of the eight before; past the new count it answers null.
    EXPECT_EQ(PBCallbackSet_Entry(3), nullptr);
    CPBUnique bare;
    // The name belonged to the replaced eight, so nothing matches and the toy is left untouched.
    PBCallbackSet_Apply(&bare, "CPBAOneSetCB");
    EXPECT_EQ(bare.onUpdate, nullptr);
    PBCallbackSet_Apply(&bare, "cpbbonesetcb");
    EXPECT_EQ(bare.onUpdate, nullptr) << "names match exactly";
    PBCallbackSet_Apply(&bare, nullptr);
    EXPECT_NE(bare.onCreate, nullptr) << "a null name matches only null names";

    // A table with more sets than the registry holds is refused.
    std::vector<PBCallbackSetEntry> many(kPBCallbackSetEntries + 1,
                                         PBCallbackSetEntry{"CPBCManySetCB", OtherSet});
    // One entry too many refuses the whole list, and the three sets registered before are gone as
    // well.
    EXPECT_EQ(PBCallbackSet_Register(many.data(), int(many.size())), 0);
    EXPECT_EQ(PBCallbackSet_Count(), 0);
}

TEST_F(CPBUniqueTest, SetSwitchPulsesOnlyARealSwitchOfAnEmulatedTable) {
    CPBUnique* toy = Read(kWheel);
    ASSERT_NE(toy, nullptr);
    toy->SetSwitch(100);
    EXPECT_EQ(Emu_GetSwitch(42), 0) << "no emulation";
    table->mEmulated = 1;
    toy->SetSwitch(100);
    EXPECT_EQ(Emu_GetSwitch(42), 1);
    // Switch numbers start at 1 and the timers at 0, so switch 42 uses slot 41; the value is the
    // argument of SetSwitch.
    EXPECT_EQ(EMUIO.SwitchOpenTimer[41], 100);
    for (int number : {kPBNoSwitch, 1000, -3, 0}) {
        // Clears the timer left in slot 41 by the pulse above, or the loop below would find it.
        std::memset(&EMUIO, 0, sizeof EMUIO);
        toy->mSwitch = number;
        toy->SetSwitch(200);
        for (int i = 0; i < 96; ++i) EXPECT_EQ(EMUIO.SwitchOpenTimer[i], 0) << number;
    }
}

} // namespace unique_test
