#pragma once

// The fixture of the playfield-object tests: a clean emulated I/O block and table flags, objects
// made through the factory from a type, "Vars" and a switch, contacts handed straight to a
// handler, and a ball rolled across the generated floor.

#include "ObjectsFixture.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/PBContact.h"
#include "scene/CSimObject.h"

#include <cstring>
#include <initializer_list>

namespace object_kit_test {

using namespace objects_test;

class ObjectKitTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        CleanGlobals();
    }
    void TearDown() override {
        CleanGlobals();
        ObjectsTest::TearDown();
    }
    static void CleanGlobals() {
        std::memset(&EMUIO, 0, sizeof EMUIO);
        EmuHW.MachineGameOver = 0;
        gOperatorMode = 0;
        gKickOffFlag = 0;
        gGameOverDisable = 0;
        gTilted = 0;
        gCurrentTableId = 0;
    }

    // A fresh playfield and table (for a table of cases in one test).
    void Reload() {
        field.reset();
        field = std::make_unique<Playfield>([]() -> CPBTable* { return new RecordingTable(); });
        table = static_cast<RecordingTable*>(field->table);
        CleanGlobals();
        gEvents.clear();
        gSounds.clear();
        RandomSeed(1);
    }

    // A description of the type with its "Vars", switch and first solenoid.
    static PBObjectDef Describe(int type, const char* name, std::initializer_list<float> vars,
                                int switchNumber = 7, int solenoid = -1) {
        PBObjectDef d = Def(type, name);
        int i = 0;
        for (float v : vars) d.params[i++] = v;
        d.switchNumber = switchNumber;
        d.solenoids[0] = solenoid;
        return d;
    }
    // The description with a mesh collision.
    PBObjectDef WithMesh(PBObjectDef d, const std::vector<Tri>& faces) {
        d.collision.given = 1;
        d.collision.shape = kVolumeMesh;
        d.collision.models[0] = field->Mesh(faces);
        d.collision.modelCount = 1;
        return d;
    }
    template <class T> T* Make(const PBObjectDef& d) {
        T* object = dynamic_cast<T*>(field->Make(d));
        EXPECT_NE(object, nullptr) << d.name;
        return object;
    }

    // A ball at the position with the velocity (in play).
    CPBBall* BallAt(CVector3 position, CVector3 velocity = {}) {
        CPBBall* ball = field->AddBall(position);
        ball->SetVelocity(velocity);
        return ball;
    }
    // Hands the object's handler a contact of the ball with the normal.
    static int Touch(PBContactHandler handler, CPBTableObject* object, CPBBall* ball,
                     CVector3 normal = {0, -1, 0}) {
        ContactRecord contact =
            Contact_Make(ball->GetPosition(), normal, ball->BallActor(), object->GetActor());
        return handler(object, &contact);
    }

    // True while the matrix switch is closed with its open timer at ms (a pulse of that length).
    static bool Pulsed(int n, int ms) { return Emu_GetSwitch(n) == 1 && EMUIO.SwitchOpenTimer[n - 1] == ms; }

    // A lane: a level floor and the object with a mesh box across y 0..40 (x -150..150, 150 high),
    // then a ball from y = -300 rolling toward +y at the speed. Answers the ball.
    CPBBall* RollInto(const PBObjectDef& d, float speed, CPBTableObject** made = nullptr) {
        field->MakeWithMesh(PB_OBJECTTYPE_FLOOR, "Floor", Floor(-2000, -2000, 2000, 2000, 0));
        CPBTableObject* object = field->Make(WithMesh(d, Box({-150, 0, 0}, {150, 40, 150})));
        EXPECT_NE(object, nullptr) << d.name;
        if (made) *made = object;
        field->Finish();
        return BallAt({0, -300, 72}, {0, speed, 0});
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) field->Frame();
    }
    static CVector3 Position(const CPBTableObject* object) {
        return const_cast<CPBTableObject*>(object)->GetActor()->GetPosition();
    }
    static CVector3 Rotation(const CPBTableObject* object) {
        return *const_cast<CPBTableObject*>(object)->GetActor()->GetTransform()->GetRotation();
    }
};

} // namespace object_kit_test
