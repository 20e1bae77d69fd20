/*
 * Installs two toys on a table's model objects: a gate turned by the ball and a pair of lamps
 * driven by solenoids. The gate's behaviour comes from the shared sinking-gate functions, given
 * the form defined here. The lamps are made once at create, kept in the toy's state, and given a
 * new picture at each update.
 */
#include "objects/CPBLamp.h"
#include "objects/CPBUnique.h"
#include "table/CPBTable.h"
#include "tables/common/GateToys.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Lambrecourt.h"

namespace lambrecourt_toys {

// A ball moving along +y pushes the gate, which turns the other way from Hobbrenna's.
constexpr SinkingGateForm kForm = {.pushedMovingUp = true, .turnSign = -1.0f, .turnedDeep = nullptr};
constexpr RSID kFlasherBase[2] = {0x162E0062, 0x162E0065};
constexpr int kFlasherSolenoid[2] = {4, 5};
constexpr int kLightSolenoid = 10;

int DiverterCreate(CPBUnique* toy) {
    return GateToys_SinkingGateCreate(toy, &kForm);
}

int FlasherCreate(CPBUnique* toy) {
    LambrecourtFlasherState* s = PBUnique_MakeState<LambrecourtFlasherState>(toy);
    if (!s) return 0;
    for (int i = 0; i < 2; ++i) {
        auto* lamp = new CPBMultiLamp();
        lamp->textureBase = int32_t(kFlasherBase[i]);
        // Three textures from the base match the states 0 to 2 that FlasherUpdate sets.
        lamp->textureCount = 3;
        lamp->Init(i, toy->mModel, i, kFlasherBase[i] + 1, kFlasherBase[i], kPBLampMultiLamp);
        s->lamps[i] = lamp;
    }
    return 1;
}

int FlasherUpdate(CPBUnique* toy) {
    LambrecourtFlasherState* s = PBUnique_State<LambrecourtFlasherState>(toy);
    if (!s) return 1;
    for (int i = 0; i < 2; ++i) {
        if (!s->lamps[i]) continue;
        // The lamp's own solenoid wins over solenoid 10: with solenoid 4 on, lamp 0 shows picture
        // 2 whatever solenoid 10 does. With 4 off it shows picture 0 while 10 is on and picture 1
        // otherwise.
        const int picture = CPBTable::IsSolenoidOn(kFlasherSolenoid[i]) ? 2 : CPBTable::IsSolenoidOn(kLightSolenoid) ? 0 : 1;
        s->lamps[i]->state = uint8_t(picture);
        s->lamps[i]->ApplyState();
        s->lamps[i]->Update();
    }
    return 1;
}

} // namespace lambrecourt_toys

// The state owns the lamps that FlasherCreate made with new, so they are freed with it.
LambrecourtFlasherState::~LambrecourtFlasherState() {
    for (CPBLampBase* lamp : lamps) delete lamp;
}

int LambrecourtDiverterGateSet(CPBUnique* toy) {
    using namespace lambrecourt_toys;
    return ReelToys_Install(toy, {.create = DiverterCreate,
                                  .update = GateToys_SinkingGateUpdate,
                                  .contact = GateToys_SinkingGateContact});
}

int LambrecourtFlasherSet(CPBUnique* toy) {
    using namespace lambrecourt_toys;
    return ReelToys_Install(toy, {.create = FlasherCreate, .update = FlasherUpdate});
}
