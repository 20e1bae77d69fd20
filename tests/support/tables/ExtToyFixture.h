#pragma once

// The toys of an outside-library table made from their definitions' "Func" on a small playfield
// of the table's class (whose constructor registers the sets): toys with links, balls, contacts,
// and the emulated switches read back without a switch map.

#include "ReelTableFixture.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "objects/PBContact.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"

#include <cstring>
#include <vector>

namespace ext_toy_fixture {

template <class Table> class ExtToyTest : public reel_table_test::ReelTableTest<Table> {
protected:
    using Base = reel_table_test::ReelTableTest<Table>;
    void SetUp() override {
        Base::SetUp();
        this->table->mEmulated = 1;
        std::memset(&EMUIO, 0, sizeof EMUIO);
        std::memset(EmuHW.SwitchPolarity, 0, sizeof EmuHW.SwitchPolarity);
        EmuHW.SwitchMap = nullptr;
        reel_table_test::gChimes.clear();
    }
    // A toy with its set ("Func"), its values, the objects its links name, its place and its switch.
    CPBUnique* ToyWith(const char* name, const char* set, std::vector<float> vars,
                       std::vector<const char*> links, CVector3 at = {}, int switchNumber = kPBNoSwitch) {
        return this->MakeToy(name, set, at, vars, links, switchNumber);
    }
    // A toy with its set ("Func"), its values and the object its first link names.
    CPBUnique* Toy(const char* name, const char* set, std::vector<float> vars = {},
                   const char* link = nullptr, CVector3 at = {}) {
        return ToyWith(name, set, vars, link ? std::vector<const char*>{link} : std::vector<const char*>{},
                       at);
    }
    // A ball in play at the start position.
    CPBBall* BallInPlay() {
        this->MakeBall();
        auto* ball = static_cast<CPBBall*>(this->table->mBalls[this->table->mBallCount - 1]);
        ball->Activate();
        return ball;
    }
    // A ball out of play.
    CPBBall* Ball(CVector3 at = {0, -500, 30}) {
        CPBBall* ball = this->field->AddBall(at);
        ball->Deactivate();
        return ball;
    }
    // The ball touches the toy (the ball's actor first).
    static void Touch(CPBUnique* toy, CPBBall* ball) {
        ContactRecord c = Contact_Make({}, {0, 0, 1}, ball->BallActor(), toy->GetActor());
        toy->onActorEvent(toy, &c);
    }
    // The ball, at this velocity, touches the toy.
    static void Touch(CPBUnique* toy, CPBBall* ball, CVector3 velocity) {
        ball->SetVelocity(velocity);
        Touch(toy, ball);
    }
    static CVector3 At(CPBTableObject* object) { return Sim(object)->GetPosition(); }
    static CQuaternion Facing(CPBTableObject* object) { return *Sim(object)->GetOrientation(); }
    static CSimObject* Sim(CPBTableObject* object) { return object->GetActor()->GetTransform(); }
    static CVector3 Rotation(CPBTableObject* object) { return *Sim(object)->GetRotation(); }
    static void Updates(CPBUnique* toy, int n) {
        for (int i = 0; i < n; ++i) toy->onUpdate(toy);
    }
};

} // namespace ext_toy_fixture
