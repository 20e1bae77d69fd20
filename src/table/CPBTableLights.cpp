// Light levels of the machine's lamps, flashers and GI strings, and the table's lighting pass:
// every lit light row, the ball glows and the special-ball glows go to the renderer's dynamic
// lights each frame.

#include "emu/core/EmuHW.h"
#include "platform/CPCApp.h"
#include "platform/DynamicLights.h"
#include "platform/ILighting.h"
#include "platform/CPCRenderState.h"
#include "platform/LumenorRenderer.h"
#include "platform/MeshModel.h"
#include "platform/RenderQuality.h"
#include "platform/SaveFiles.h"
#include "scene/CActorManager.h"
#include "scene/CStaticActor.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <algorithm>

// Turns the machine's output bytes into smoothed levels from 0 to 1, and those levels into one
// list of lights to draw. UpdateTableLighting drives the path: on an emulated table it first runs
// UpdateLightLevels, then scales the lighting rows by GetLightLevel, gathers rows and ball glows
// in mFrameLights through Add, and draws the list last. The levels stay in the table between
// calls, so a fade takes a number of updates, not a length of time. ApplyAllLamps and
// DebugDrawSelectedLight stand outside this path.
int32_t gLightMarkerModelRsid = 0;

namespace table_lights {

constexpr int kMachineLamps = 192;
constexpr float kAheadDistance = 30.0f;

// The point is taken as a row vector, so the translation sits in elements 12 to 14, the layout
// ComputePlayfieldFrame also writes. An unrotated matrix with translation (0, 0, 5) takes (1, 2,
// 3) to (1, 2, 8).
CVector3 Transform(const CMatrix4& m, CVector3 p) {
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
            p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

float Rise(float level, float rate) {
    return std::min(level + rate, 1.0f);
}
float Fall(float level, float rate) {
    return std::max(level - rate, 0.0f);
}

// Adds a light with the record's colour, slot and limits at a position and an intensity (nothing
// when it does not shine).
void Add(PBFrameLights& lights, const PBLightRecord& r, CVector3 at, float intensity) {
    // A full list drops further lights silently. Rows are added first, so the ball glows would be
    // the ones to go.
    if (intensity <= 0.0f || lights.count >= kPBFrameLightMax) return;
    PBFrameLight& l = lights.lights[lights.count++];
    l = {at.x,       at.y,       at.z,
         intensity,  r.colour.x, r.colour.y,
         r.colour.z, r.handle,   {r.scaledColour[0], r.scaledColour[1], r.scaledColour[2]}};
}

// The special ball kinds: colour (or keep the record's), intensity factor, whether the light needs
// the ball's own glow and whether it shines ahead of the ball.
struct SpecialGlow {
    int kind;
    bool colour;
    float r, g, b;
    float factor;
    bool ownGlow;
    bool ahead;
};
// The factor scales the record's base intensity: with a base of 0.5, kind 68 shines at 0.25 and
// kind 74 at 0.2.
constexpr SpecialGlow kSpecialGlows[] = {
    {68, true, 4.0f, 1.5f, 1.0f, 0.5f, false, false}, {69, true, 1.0f, 2.5f, 5.0f, 0.5f, false, false},
    {70, true, 4.0f, 1.0f, 2.0f, 0.5f, false, false}, {71, true, 2.5f, 2.5f, 1.0f, 0.5f, false, false},
    {72, true, 0.5f, 4.0f, 0.5f, 0.5f, false, false}, {73, true, 2.0f, 2.0f, 2.0f, 0.5f, false, false},
    {74, true, 1.0f, 6.0f, 1.0f, 0.4f, false, false}, {77, true, 1.0f, 4.0f, 5.0f, 0.25f, true, true},
    {67, false, 0.0f, 0.0f, 0.0f, 1.0f, true, false}, {66, false, 0.0f, 0.0f, 0.0f, 0.15f, true, true},
};

} // namespace table_lights

PBLightRecord PBLight_DefaultBallGlow() {
    PBLightRecord r{};
    r.colour = {1.0f, 1.0f, 1.0f};
    // The intensity must start above zero, because the lighting pass hands it to Add as it stands
    // and works out none for this light.
    r.baseIntensity = r.intensity = 0.25f;
    r.handle = r.secondHandle = -1;
    r.scale = 1.0f;
    r.scaledColour[0] = r.scaledColour[1] = r.scaledColour[2] = 0.25f;
    r.kind = kPBLightOn;
    return r;
}

PBLightRecord PBLight_DefaultSpecialBall() {
    PBLightRecord r{};
    // The same colour is put back after a kind with a colour of its own, so change both places
    // together.
    r.colour = {5.0f, 5.0f, 5.0f};
    r.baseIntensity = 0.5f;
    r.intensity = 0.0f;
    r.handle = r.secondHandle = -1;
    r.scale = 1.0f;
    r.scaledColour[0] = r.scaledColour[1] = r.scaledColour[2] = 0.5f;
    r.kind = kPBLightOn;
    return r;
}

int CPBTable::UpdateLightLevels() {
    using namespace table_lights;
    const float* rate = mLightFadeRates;
    for (int i = 0; i < kPBLightLamps; ++i) {
        // Lamp 10 is bit 2 of byte 1. The range test comes first, so lamps from 192 up count as
        // off without their byte being read.
        const bool on = i < kMachineLamps && ((EMUIO.Lamps[i / 8] >> (i % 8)) & 1);
        mLampLevels[i] = on ? Rise(mLampLevels[i], rate[0]) : Fall(mLampLevels[i], rate[1]);
    }
    for (int i = 0; i < kPBLightFlashers; ++i) {
        const bool on = (EMUIO.Solenoids[i / 8] >> (i % 8)) & 1;
        const bool inverted = mInvertedFlashers[i] != 0;
        float& level = mFlasherLevels[i];
        bool rise = inverted ? !on : on;
        // With smoothing, an inverted flasher must stay off for a while before it lights. Each
        // update with the solenoid on sets the hold to 4; off updates count it 3, 2, 1, 0, so the
        // level starts to rise on the fourth one and short pulses leave it dark.
        if (mFlasherSmoothing) {
            int32_t& hold = mFlasherHold[i];
            if (on) {
                hold = inverted ? 4 : 3;
            } else if (hold > 0) {
                --hold;
            }
            rise = inverted ? hold == 0 : on;
        }
        level = rise ? Rise(level, rate[2]) : Fall(level, rate[3]);
    }
    for (int s = 0; s < kPBLightGIStrings; ++s) {
        // The GI byte holds 1 (dark) to 8 (full); 0 counts as dark.
        const int value = std::clamp<int>(EMUIO.GI[s], 1, 8);
        // A GI value of 8 gives 1.0, 4 gives 3/7 and 1 gives 0. The level then steps towards this
        // target and is clamped at it, so it cannot swing around the value.
        const float target = float(value - 1) / 7.0f;
        float& level = mGILevels[s];
        if (level > target)
            level = std::max(level - rate[5], target);
        else if (level < target)
            level = std::min(level + rate[4], target);
    }
    return 1;
}

float CPBTable::GetLightLevel(int kind, int index) {
    // This comes before the checks of kind and index, so even an unknown kind reads as fully lit
    // while the switch is on.
    if (gLightsForcedOn) return 1.0f;
    switch (kind) {
    case kPBLightLamp:
        if (index < 0 || index >= kPBLightLamps) return 0.0f;
        // Inversion is applied here, to the stored level. Flashers differ: theirs was applied
        // while the level was being updated, so it must not be applied again below.
        return mInvertedLamps[index] ? 1.0f - mLampLevels[index] : mLampLevels[index];
    case kPBLightFlasher:
        return index >= 0 && index < kPBLightFlashers ? mFlasherLevels[index] : 0.0f;
    case kPBLightGI1:
    case kPBLightGI1 + 1:
    case kPBLightGI1 + 2:
    case kPBLightGI1 + 3:
    case kPBLightGI1 + 4:
        return mGILevels[kind - kPBLightGI1];
    case kPBLightUnique:
        return mLighting.GetUniqueLight(index) ? 1.0f : 0.0f;
    case kPBLightOn:
        return 1.0f;
    default:
        return 0.0f;
    }
}

void CPBTable::UpdateTableLighting() {
    using namespace table_lights;
    if (mEmulated) UpdateLightLevels();
    PBFrameLights& lights = mFrameLights;
    lights.count = 0;
    CMatrix4 world;
    CActorManager::GetInstance()->GetWorldMatrix(&world);
    const CVector3 parent = mParentActor ? mParentActor->GetPosition() : CVector3{};

    const int rows = std::clamp(mLighting.recordCount, 0, kPBLightRecords);
    for (int i = 0; i < rows; ++i) {
        PBLightRecord& r = mLighting.records[i];
        // The product is written back to the record also when it is zero, so a dark row does not
        // keep the intensity of an earlier frame.
        r.intensity = r.baseIntensity * GetLightLevel(r.kind, r.index);
        if (r.intensity > 0.0f) Add(lights, r, Transform(world, r.position + parent), r.intensity);
    }
    const int balls = std::clamp(mBallCount, 0, kPBTableBalls);
    if (gBallGlowEnabled)
        for (int i = 0; i < balls; ++i)
            if (mBalls[i] && mBalls[i]->mState != kPBBallNone)
                Add(lights, mBallGlowLight, Transform(world, mBalls[i]->GetPosition()),
                    mBallGlowLight.intensity);

    // The first ball's kind picks the glow for all balls in play; a kind without a row in the
    // table adds no light.
    const int kind = mBalls[0] ? mBalls[0]->mKind : 0;
    for (const SpecialGlow& g : kSpecialGlows) {
        if (g.kind != kind) continue;
        PBLightRecord& r = mSpecialBallLight;
        if (g.colour) r.colour = {g.r, g.g, g.b};
        for (int i = 0; i < balls; ++i) {
            CPBBallBase* ball = mBalls[i];
            if (!ball || ball->mState == kPBBallNone) continue;
            r.intensity = !g.ownGlow || ball->HasOwnGlow() ? r.baseIntensity * g.factor : 0.0f;
            CVector3 at = Transform(world, ball->GetPosition());
            const CVector3 v = ball->GetVelocity();
            const float length = v.Length();
            // The length test avoids a division by zero for a ball at rest. A velocity of (3, 4,
            // 0) has length 5 and moves the light by (18, 24); the height stays the ball's.
            if (g.ahead && length > 0.0f) {
                at.x += kAheadDistance * v.x / length;
                at.y += kAheadDistance * v.y / length;
            }
            Add(lights, r, at, r.intensity);
        }
        // The record is shared by the kinds, and those without a colour use what it holds, so a
        // colour set above must not outlast this pass.
        if (g.colour) {
            r.colour = {5.0f, 5.0f, 5.0f};
            r.intensity = 0.0f;
        }
    }

    // The list is complete by now, so mFrameLights and the row intensities are up to date even
    // when nothing is drawn.
    if (!LumenorRenderer::Instance()->IsDeviceReady()) return;
    // At low detail the lights' pass and its bloom are post-processing, drawn only when that is on.
    if (gRenderQuality.lowDetail && !GameSettings.postProcessing) return;
    BeginDynamicLights();
    for (int i = 0; i < lights.count; ++i) {
        const PBFrameLight& l = lights.lights[i];
        const DynamicLight light{l.x, l.y, l.z, l.radius, l.r, l.g, l.b};
        DrawDynamicLight(&light, l.slot, 0, 0, 0, l.limits);
    }
    FinishDynamicLights();
}

int CPBTable::ApplyAllLamps() {
    const int groups = std::clamp(mLampGroupCount, 0, kPBLampGroups);
    for (int g = 0; g < groups; ++g) {
        CPBLampSetBase* set = mLampGroups[g];
        if (!set) continue;
        for (CPBLampBase* lamp : set->lamps)
            if (lamp) lamp->ApplyState();
        for (CPBLampBase* lamp : set->flashers)
            if (lamp) lamp->ApplyState();
        for (CPBLampBase* lamp : set->gis)
            if (lamp) lamp->ApplyState();
    }
    return 1;
}


void CPBTable::DebugDrawSelectedLight() {
    using namespace table_lights;
    if (!gLightDebug) return;
    static MeshHeader* marker = nullptr;
    static int32_t markerRsid = 0;
    // The model is loaded again only when its id changes. Both ids start at 0, so nothing is
    // loaded until one is set.
    if (markerRsid != gLightMarkerModelRsid) {
        markerRsid = gLightMarkerModelRsid;
        marker = markerRsid ? static_cast<MeshHeader*>(LoadResource(RSID(markerRsid))) : nullptr;
    }
    ILighting* lighting = Table_GetLighting();
    if (!lighting || !lighting->ApplyLightSet(0) || gLightDebugDepthMode == 0 || !marker) return;
    const int index = gLightDebugIndex;
    if (index < 0 || index >= std::clamp(mLighting.recordCount, 0, kPBLightRecords)) return;
    const PBLightRecord& r = mLighting.records[index];
    // Scales the marker by 50 and places it at the row's position, with the translation in the
    // last four elements.
    CMatrix4 m = {{50, 0, 0, 0, 0, 50, 0, 0, 0, 0, 50, 0, r.position.x, r.position.y, r.position.z, 1}};
    SetWorldMatrix(&m);
    IRenderState* state = gApp ? gApp->mRenderState : nullptr;
    if (state) {
        state->SetColour(r.colour.x * 255.0f, r.colour.y * 255.0f, r.colour.z * 255.0f);
        state->SetAlphaFloat(0.5f);
    }
    LumenorRenderer* renderer = LumenorRenderer::Instance();
    // The flag is shared renderer state, so mode 2 saves it, draws without depth writes and puts
    // the old value back.
    const uint8_t depthWrite = renderer->mDepthWrite;
    if (gLightDebugDepthMode == 2) {
        renderer->mDepthWrite = 0;
        renderer->ApplyDepthState();
    }
    DrawMeshHierarchy(marker);
    if (gLightDebugDepthMode == 2) {
        renderer->mDepthWrite = depthWrite;
        renderer->ApplyDepthState();
    }
    if (state) state->SetAlphaFloat(1.0f);
}
