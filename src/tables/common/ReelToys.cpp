#include "tables/common/ReelToys.h"

#include "engine/ResourceArchive.h"
#include "objects/CPBUnique.h"
#include "platform/MeshModel.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "scene/CActor.h"
#include "scene/CSimObject.h"

#include <cmath>

namespace reel_toys {

constexpr int kPlaces = 5;

// Whose score a wheel shows.
enum WhoseScore : int32_t {
    kCurrentPlayer, // the current player (player 1 outside 1 to 4)
    kOwnPlayer,     // the player of the toy's second value
    kOwnPlayerPair, // as kOwnPlayer, two further on while player 3 or 4 plays
};

struct WheelState {
    void* places[kPlaces]; // material records, highest place first
    BitmapHeader* digits[10];
    int32_t player;
    int32_t whose;
    int32_t placeCount;
};

int SetUp(CPBUnique* toy, uint16_t package, int whose, int placeCount) {
    WheelState* state = PBUnique_MakeState<WheelState>(toy);
    if (!state) return 0;
    const int base = int(toy->params[0]);
    for (int d = 0; d < 10; ++d)
        state->digits[d] = static_cast<BitmapHeader*>(LoadResource((RSID(package) << 16) + RSID(base + d)));
    const MeshHeader* mesh = static_cast<const MeshHeader*>(toy->mModel);
    for (int p = 0; p < placeCount; ++p)
        state->places[p] = mesh ? MeshHeader_MaterialRecord(mesh, uint32_t(p)) : nullptr;
    state->whose = whose;
    state->placeCount = placeCount;
    state->player = whose == kCurrentPlayer ? 0 : int32_t(toy->params[1]);
    return 1;
}

template <uint16_t Package, int Whose, int Places> int Create(CPBUnique* toy) {
    return SetUp(toy, Package, Whose, Places);
}

template <uint16_t Package, int Whose, int Places = kPlaces> int Setter(CPBUnique* toy) {
    return ReelToys_Install(toy, Create<Package, Whose, Places>, ReelToys_UpdateWheel, nullptr);
}

int CurrentPlayer() {
    const int player = gCurrentTable ? gCurrentTable->mCurrentPlayer : 0;
    return player < 0 || player > 3 ? 0 : player;
}

int TurningReelCreate(CPBUnique* toy) {
    ReelToysTurningReel* state = PBUnique_MakeState<ReelToysTurningReel>(toy);
    if (!state) return 0;
    state->actor = toy->GetActor();
    state->target = 0;
    state->exponent = int32_t(toy->params[0]);
    state->angle = 0.0f;
    state->atRest = 1;
    return 1;
}

int TurningReelUpdate(CPBUnique* toy) {
    ReelToysTurningReel* state = PBUnique_State<ReelToysTurningReel>(toy);
    if (!state) return 1;
    const uint64_t score = CPBPlayerInfo::Instance()->GetScore(CurrentPlayer());
    uint64_t divisor = 1;
    for (int i = 0; i < state->exponent; ++i) divisor *= 10;
    const int32_t digit = int32_t((score / divisor) % 10);
    if (digit != state->target) {
        state->target = digit;
        state->atRest = 0;
    }
    if (state->atRest) return 1;
    float targetAngle = float(state->target) * 36.0f;
    float step = 4.0f;
    if (state->target == 0) {
        if (state->angle == 0.0f) {
            step = 0.0f;
            state->atRest = 1;
        } else {
            targetAngle = 360.0f;
        }
    }
    if (!state->atRest && state->angle + step >= targetAngle) {
        step = targetAngle - state->angle;
        state->atRest = 1;
    }
    state->angle += step;
    if (state->actor) {
        if (CSimObject* sim = state->actor->GetTransform()) {
            const float h = -state->angle * 0.017453292f * 0.5f;
            sim->SetOrientation({std::sin(h), 0.0f, 0.0f, std::cos(h)});
            sim->SetPosition(sim->GetPosition());
        }
    }
    if (state->angle >= 360.0f) state->angle -= 360.0f;
    return 1;
}

int Inert(CPBUnique*) {
    return 0;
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

int ReelToys_Install(CPBUnique* toy, const ReelToysCallbacks& callbacks) {
    ReelToys_Install(toy, callbacks.create, callbacks.update, callbacks.contact);
    toy->onSolenoid = callbacks.solenoid;
    if (callbacks.reset) toy->onReset = callbacks.reset;
    if (callbacks.destroy) toy->onDestroy = callbacks.destroy;
    return 1;
}

int ReelToys_ResetKind(int kind) {
    if (kind == 1 || kind == 2 || kind == 5) return 2;
    return (kind == 0 || kind == 4) && !TableMenu_CoinDoorScreenShown() ? 1 : 0;
}

int ReelToys_WheelDigits(CPBUnique* toy, int* digits) {
    const reel_toys::WheelState* state = PBUnique_State<reel_toys::WheelState>(toy);
    if (!state) return 0;
    int player = state->player;
    if (state->whose == reel_toys::kCurrentPlayer) {
        player = reel_toys::CurrentPlayer();
    } else if (state->whose == reel_toys::kOwnPlayerPair) {
        const int current = gCurrentTable ? gCurrentTable->mCurrentPlayer : 0;
        if (current == 2 || current == 3) player += 2;
    }
    const uint64_t score = CPBPlayerInfo::Instance()->GetScore(player);
    uint64_t divisor = 1;
    for (int p = state->placeCount - 1; p >= 0; --p, divisor *= 10) digits[p] = int((score / divisor) % 10);
    return state->placeCount;
}

int ReelToys_UpdateWheel(CPBUnique* toy) {
    int digits[reel_toys::kPlaces];
    const int places = ReelToys_WheelDigits(toy, digits);
    const reel_toys::WheelState* state = PBUnique_State<reel_toys::WheelState>(toy);
    for (int p = 0; p < places; ++p) {
        BitmapHeader* digit = state->digits[digits[p]];
        if (state->places[p] && digit) MeshMaterial_SetTexture(state->places[p], 0, digit);
    }
    return 1;
}

int ReelToys_ScoreWheelEstrovel(CPBUnique* toy) {
    return reel_toys::Setter<0x14B8, reel_toys::kCurrentPlayer>(toy);
}
int ReelToys_ScoreWheelPellaquin(CPBUnique* toy) {
    return reel_toys::Setter<0x1166, reel_toys::kCurrentPlayer>(toy);
}
int ReelToys_ScoreWheelPenhallow(CPBUnique* toy) {
    return reel_toys::Setter<0x149F, reel_toys::kCurrentPlayer>(toy);
}
int ReelToys_ScoreWheelAbermoss(CPBUnique* toy) {
    return reel_toys::Setter<0x1279, reel_toys::kOwnPlayer>(toy);
}
int ReelToys_ScoreWheelFerrowick(CPBUnique* toy) {
    return reel_toys::Setter<0x0DB0, reel_toys::kOwnPlayerPair>(toy);
}
int ReelToys_ScoreWheelGaldrun(CPBUnique* toy) {
    return reel_toys::Setter<0x0BD5, reel_toys::kCurrentPlayer, 4>(toy);
}
int ReelToys_TurningReel(CPBUnique* toy) {
    return ReelToys_Install(toy, reel_toys::TurningReelCreate, reel_toys::TurningReelUpdate, nullptr);
}
int ReelToys_Inert(CPBUnique* toy) {
    return ReelToys_Install(toy, reel_toys::Inert, reel_toys::Inert, nullptr);
}
