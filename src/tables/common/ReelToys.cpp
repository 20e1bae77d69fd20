#include "tables/common/ReelToys.h"

#include "engine/ResourceArchive.h"
#include "objects/CPBUnique.h"
#include "platform/MeshModel.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

namespace reel_toys {

constexpr int kPlaces = 5;

struct WheelState {
    void* places[kPlaces]; // material records, highest place first
    BitmapHeader* digits[10];
    int32_t player; // -1: the current player
};

int SetUp(CPBUnique* toy, uint16_t package, bool ownPlayer) {
    WheelState* state = PBUnique_MakeState<WheelState>(toy);
    if (!state) return 0;
    const int base = int(toy->params[0]);
    for (int d = 0; d < 10; ++d)
        state->digits[d] = static_cast<BitmapHeader*>(LoadResource((RSID(package) << 16) + RSID(base + d)));
    const MeshHeader* mesh = static_cast<const MeshHeader*>(toy->mModel);
    for (int p = 0; p < kPlaces; ++p)
        state->places[p] = mesh ? MeshHeader_MaterialRecord(mesh, uint32_t(p)) : nullptr;
    state->player = ownPlayer ? int32_t(toy->params[1]) : -1;
    return 1;
}

template <uint16_t Package, bool OwnPlayer> int Create(CPBUnique* toy) {
    return SetUp(toy, Package, OwnPlayer);
}

template <uint16_t Package, bool OwnPlayer> int Setter(CPBUnique* toy) {
    return ReelToys_Install(toy, Create<Package, OwnPlayer>, ReelToys_UpdateWheel, nullptr);
}

} // namespace reel_toys

int ReelToys_Install(CPBUnique* toy, int (*create)(CPBUnique*), int (*update)(CPBUnique*),
                     int (*contact)(CPBUnique*, ContactRecord*)) {
    toy->onCreate = create;
    toy->onUpdate = update;
    toy->onActorEvent = contact;
    toy->onSolenoid = nullptr;
    toy->onDestroy = FreeUniqueState;
    toy->onReset = [](CPBUnique*, int) { return 1; };
    return 1;
}

int ReelToys_UpdateWheel(CPBUnique* toy) {
    const reel_toys::WheelState* state = PBUnique_State<reel_toys::WheelState>(toy);
    if (!state) return 1;
    int player = state->player;
    if (player < 0) {
        player = gCurrentTable ? gCurrentTable->mCurrentPlayer : 0;
        if (player < 0 || player > 3) player = 0;
    }
    const uint64_t score = CPBPlayerInfo::Instance()->GetScore(player);
    uint64_t divisor = 1;
    for (int p = reel_toys::kPlaces - 1; p >= 0; --p, divisor *= 10) {
        BitmapHeader* digit = state->digits[(score / divisor) % 10];
        if (state->places[p] && digit) MeshMaterial_SetTexture(state->places[p], 0, digit);
    }
    return 1;
}

int ReelToys_ScoreWheelEstrovel(CPBUnique* toy) {
    return reel_toys::Setter<0x14B8, false>(toy);
}
int ReelToys_ScoreWheelPellaquin(CPBUnique* toy) {
    return reel_toys::Setter<0x1166, false>(toy);
}
int ReelToys_ScoreWheelPenhallow(CPBUnique* toy) {
    return reel_toys::Setter<0x149F, false>(toy);
}
int ReelToys_ScoreWheelAbermoss(CPBUnique* toy) {
    return reel_toys::Setter<0x1279, true>(toy);
}
