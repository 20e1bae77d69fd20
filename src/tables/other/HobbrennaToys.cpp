/*
 * Builds the diverter gate from the shared sinking gate and ties it to goal 0: a deep turn opens a
 * window of 60 updates, in which sound command 2 gives the goal
 * (CPBTableHobbrenna::OnSoundCommand).
 */
#include "tables/common/GateToys.h"
#include "tables/common/ReelToys.h"
#include "tables/other/Hobbrenna.h"

namespace hobbrenna_toys {

constexpr int32_t kGoalWindow = 60;

// A gate turned deep opens goal 0's window.
void TurnedDeep(CPBUnique* toy) {
    // On a table of another class the cast gives null and the turn has no effect.
    if (auto* table = dynamic_cast<CPBTableHobbrenna*>(toy->mTable)) table->ArmGoalWindow(0, kGoalWindow);
}

constexpr SinkingGateForm kForm = {.pushedMovingUp = false, .turnSign = 1.0f, .turnedDeep = TurnedDeep};

int DiverterCreate(CPBUnique* toy) {
    return GateToys_SinkingGateCreate(toy, &kForm);
}

} // namespace hobbrenna_toys

int HobbrennaDiverterGateSet(CPBUnique* toy) {
    using namespace hobbrenna_toys;
    return ReelToys_Install(toy, {.create = DiverterCreate,
                                  .update = GateToys_SinkingGateUpdate,
                                  .contact = GateToys_SinkingGateContact});
}
