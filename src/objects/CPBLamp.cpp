/*
 * Shows lamps by swapping the texture of a material in a model. Each lamp takes its state from the
 * emulator's lamp, solenoid or GI outputs, from script values or from a callback, as its source
 * field selects. CPBLampSet owns the lamps in three arrays indexed by number, and its Update
 * drives them once per call. A state change passes through ApplyState, which picks the texture,
 * and Show, which puts it on the material.
 */
#include "objects/CPBLamp.h"

#include "emu/core/EmuHW.h"
#include "engine/Log.h"
#include "objects/PBObjectActors.h"
#include "objects/PBObjectGlobals.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "scene/CActor.h"
#include "scene/CVisibleObject.h"

namespace pb_lamp {

constexpr int kLampBits = EMU_LAMPS;         // lamp numbers 0..191
constexpr int kSolenoidBits = EMU_SOLENOIDS; // solenoid numbers 0..63

// An id of -1 stands for no texture; Show ignores the resulting null and leaves the material as it
// is.
void* LoadTexture(RSID rsid) {
    return rsid == -1 ? nullptr : LoadResource(rsid);
}

// Bits count from the lowest of each byte: number 10 is bit 2 of byte 1. There is no range check
// here, so callers test InRange first.
int Bit(const uint8_t* bytes, int number) {
    return (bytes[number / 8] >> (number % 8)) & 1;
}

bool InRange(int number, int count) {
    return number >= 0 && number < count;
}

// The lamp, flasher or GI slot of a lamp set for a number; null (with the log line) outside it.
CPBLampBase** Slot(CPBLampBase** slots, int count, int number, const char* what) {
    if (InRange(number, count)) return &slots[number];
    DebugTrace("Lamp set: %s number %d is outside 0..%d\n", what, number, count - 1);
    return nullptr;
}

} // namespace pb_lamp

// ---------------------------------------------------------------------------------------------
// CPBLamp
// ---------------------------------------------------------------------------------------------

CPBLamp& CPBLamp::operator=(const CPBLamp& other) {
    // Textures and material are copied as pointers, so both lamps then draw on the same material.
    // The combo texture, second number, smoothing and GI level are not copied and stay the
    // target's own.
    if (this == &other) return *this;
    onTexture = other.onTexture;
    offTexture = other.offTexture;
    material = other.material;
    value = other.value;
    state = other.state;
    blinkPhase = other.blinkPhase;
    override = other.override;
    onTime = other.onTime;
    offTime = other.offTime;
    blinkTimer = other.blinkTimer;
    number = other.number;
    source = other.source;
    return *this;
}

void CPBLamp::Show(void* texture) const {
    if (material && texture) MeshMaterial_SetTexture(material, 0, static_cast<BitmapHeader*>(texture));
}

// A null materialList keeps the current material. A bad index leaves the lamp without one: it
// still tracks its state, but Show does nothing, and the result is 1 all the same.
int CPBLamp::Init(int lampNumber, void* materialList, int materialIndex, RSID on, RSID off, uint8_t kind) {
    if (materialList) {
        material = materialIndex >= 0
                       ? MeshHeader_MaterialRecord(static_cast<const MeshHeader*>(materialList),
                                                   uint32_t(materialIndex))
                       : nullptr;
        if (!material) DebugTrace("Lamp %d: the model has no material %d\n", lampNumber, materialIndex);
    }
    onTexture = pb_lamp::LoadTexture(on);
    offTexture = pb_lamp::LoadTexture(off);
    number = lampNumber;
    value = 0;
    state = kPBLampOff;
    ApplyState();
    source = kind;
    return 1;
}

int CPBLamp::InitCombo(int lampNumber, int solenoid, void* materialList, int materialIndex, RSID on, RSID off,
                       RSID alternate, uint8_t kind) {
    alternateTexture = pb_lamp::LoadTexture(alternate);
    secondNumber = solenoid;
    return Init(lampNumber, materialList, materialIndex, on, off, kind);
}

// Resets the running state but not the textures, material, number or source. The picture stays as
// it was until the next ApplyState or Refresh.
void CPBLamp::Clear() {
    value = 0;
    state = kPBLampOff;
    blinkPhase = 0;
    override = kPBLampScriptNone;
    onTime = offTime = blinkTimer = 0;
}

int CPBLamp::ApplyState() {
    switch (state) {
    case kPBLampOff:
        Show(offTexture);
        break;
    case kPBLampOn:
        Show(onTexture);
        break;
    case kPBLampBlinking:
        Show(BlinkTexture());
        break;
    case kPBLampAlternate:
        // A lamp without an on texture ignores the alternate state, even if it has an alternate
        // texture.
        if (onTexture) Show(alternateTexture);
        break;
    default:
        break;
    }
    return 1;
}

// A script override wins over the lamp's own state, which is not changed and shows again once the
// override is none.
int CPBLamp::Refresh() {
    if (disabled) return 1;
    switch (override) {
    case kPBLampScriptNone:
        ApplyState();
        break;
    case kPBLampScriptOn:
        Show(onTexture);
        break;
    case kPBLampScriptOff:
        Show(offTexture);
        break;
    case kPBLampScriptBlink:
        Show(BlinkTexture());
        break;
    default:
        break;
    }
    return 1;
}

// Follows lit at once when holdFrames is 0. Otherwise a lit frame reloads holdLeft, and the lamp
// goes off after holdFrames unlit calls in a row: with 3, the third one turns it off. Shorter gaps
// in the emulator's output therefore do not flicker.
void CPBLamp::Smooth(uint8_t lit) {
    if (holdFrames == 0 || lit != 0) {
        if (lit != state) {
            state = lit;
            ApplyState();
        }
        if (holdFrames != 0) holdLeft = holdFrames;
        return;
    }
    if (holdLeft == 0) return;
    if (--holdLeft == 0) {
        state = kPBLampOff;
        ApplyState();
    }
}

int CPBLamp::Update() {
    using pb_lamp::Bit;
    using pb_lamp::InRange;
    switch (source) {
    case kPBLampScripted:
        if (override != kPBLampScriptBlink && state != kPBLampBlinking) return 1;
        blinkTimer += gFrameTimeMs;
        // Phase 1 shows the on texture for onTime, phase 0 the off texture for offTime. The time
        // is subtracted rather than zeroed so the rest carries over: with onTime 200 and a timer
        // of 210, the off phase starts at 10. One call changes the phase at most once.
        if (blinkTimer >= onTime && blinkPhase == 1) {
            blinkTimer -= onTime;
            blinkPhase = 0;
            Show(offTexture);
        } else if (blinkTimer >= offTime && blinkPhase == 0) {
            blinkTimer -= offTime;
            value = 1;
            blinkPhase = 1;
            Show(onTexture);
        }
        return 1;
    case kPBLampMultiLamp:
        return GetCallbackState();
    case kPBLampEmuLamp:
        if (!InRange(number, pb_lamp::kLampBits)) return 0;
        // The raw bit is used as the state, so kPBLampOff and kPBLampOn have to be 0 and 1.
        Smooth(uint8_t(Bit(EMUIO.Lamps, number)));
        return 1;
    case kPBLampEmuFlasher:
        if (!InRange(number, pb_lamp::kSolenoidBits)) return 0;
        Smooth(uint8_t(Bit(EMUIO.Solenoids, number)));
        return 1;
    case kPBLampEmuCombo:
        if (!InRange(number, pb_lamp::kLampBits) || !InRange(secondNumber, pb_lamp::kSolenoidBits)) return 0;
        // The solenoid takes precedence: while it is on, the alternate texture shows whatever the
        // lamp bit says.
        Smooth(Bit(EMUIO.Solenoids, secondNumber) ? uint8_t(kPBLampAlternate)
                                                  : uint8_t(Bit(EMUIO.Lamps, number)));
        return 1;
    case kPBLampEmuGI: {
        if (!InRange(number, EMU_GI_STRINGS)) return 0;
        // The level must exceed giLevel: with giLevel 2, level 3 lights the lamp and level 2 does
        // not. Smoothing is not applied to GI.
        const uint8_t lit = EMUIO.GI[number] > giLevel ? kPBLampOn : kPBLampOff;
        if (lit != state) {
            state = lit;
            ApplyState();
        }
        return 1;
    }
    default:
        return 1;
    }
}

// ---------------------------------------------------------------------------------------------
// CPBMultiLamp
// ---------------------------------------------------------------------------------------------

void CPBMultiLamp::Clear() {
    CPBLamp::Clear();
    textureBase = 0;
    textureCount = 0;
}

// States other than off, on and blinking are frame numbers added to textureBase: base 100 and
// state 5 load resource 105. A number at or above textureCount, or a failed load, returns 0 and
// keeps the old picture.
int CPBMultiLamp::ApplyState() {
    if (state == kPBLampOff || state == kPBLampOn || state == kPBLampBlinking) return CPBLamp::ApplyState();
    if (state >= textureCount) return 0;
    void* texture = LoadResource(RSID(textureBase + state));
    if (!texture) return 0;
    Show(texture);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPBLampSet
// ---------------------------------------------------------------------------------------------

CPBLampSet::~CPBLampSet() {
    for (CPBLampBase*& lamp : lamps) delete lamp, lamp = nullptr;
    for (CPBLampBase*& lamp : flashers) delete lamp, lamp = nullptr;
    for (CPBLampBase*& lamp : gis) delete lamp, lamp = nullptr;
}

// Run this before adding lamps, because it clears the lamp pointers without deleting what they
// point to.
int CPBLampSet::Create(void* model, PBPlacement placement) {
    for (CPBLampBase*& lamp : lamps) lamp = nullptr;
    lampCount = 0;
    if (!PBObject_MakeActor(this, "PBLampSet%d", gPBObjectCounters.lampSet++, model, placement)) return 0;
    if (mActor->GetVisible()) mActor->GetVisible()->SetDepthMode(1);
    return 1;
}

// The kind selects the array, so a lamp, a flasher and a GI may share a number. A second one in
// the same slot is logged and refused, and the first stays.
int CPBLampSet::AddLamp(int number, int materialIndex, RSID on, RSID off, uint8_t kind, uint8_t smoothing,
                        uint8_t giLevel) {
    const bool flasher = kind == kPBLampEmuFlasher;
    const bool gi = kind == kPBLampEmuGI;
    CPBLampBase** slot = flasher ? pb_lamp::Slot(flashers, kPBLampSetFlashers, number, "flasher")
                         : gi    ? pb_lamp::Slot(gis, kPBLampSetGIs, number, "GI")
                                 : pb_lamp::Slot(lamps, kPBLampSetLamps, number, "lamp");
    if (!slot) return 0;
    if (*slot) {
        DebugTrace(flasher ? "This flasher[%d] is already added!"
                   : gi    ? "This GI[%d] is already added!"
                           : "This lamp[%d] is already added!",
                   number);
        return 0;
    }
    CPBLamp* lamp = new CPBLamp();
    *slot = lamp;
    lamp->Init(number, mModel, materialIndex, on, off, kind);
    lamp->holdFrames = smoothing;
    // A level of 0 selects the default threshold of 2.
    if (gi) lamp->giLevel = giLevel != 0 ? giLevel : 2;
    if (!flasher && !gi) ++lampCount;
    return 1;
}

// The combo lamp is filed among the flashers under its solenoid number, so the lamp slot of the
// same lamp number stays free and lampCount does not change.
int CPBLampSet::AddComboLamp(int number, int secondNumber, int materialIndex, RSID on, RSID off,
                             RSID comboTexture, uint8_t kind, uint8_t smoothing) {
    if (kind != kPBLampEmuCombo) return 0;
    CPBLampBase** slot = pb_lamp::Slot(flashers, kPBLampSetFlashers, secondNumber, "flasher");
    if (!slot) return 0;
    if (*slot) {
        DebugTrace("This flasher[%d] is already added!", secondNumber);
        return 0;
    }
    CPBLamp* lamp = new CPBLamp();
    *slot = lamp;
    lamp->InitCombo(number, secondNumber, mModel, materialIndex, on, off, comboTexture, kPBLampEmuCombo);
    lamp->holdFrames = smoothing;
    return 1;
}

int CPBLampSet::AddMultiLamp(int number, int materialIndex, RSID textureBase, int frameCount) {
    CPBLampBase** slot = pb_lamp::Slot(lamps, kPBLampSetLamps, number, "lamp");
    if (!slot) return 0;
    if (*slot) {
        DebugTrace("This lamp[%d] is already added!", number);
        return 0;
    }
    CPBMultiLamp* lamp = new CPBMultiLamp();
    *slot = lamp;
    // Without a texture base or frames the slot is still taken, but the lamp gets no material and
    // shows nothing. Otherwise the first two frames serve as its off and on textures.
    if (textureBase != -1 && frameCount != 0) {
        lamp->textureBase = textureBase;
        lamp->textureCount = uint8_t(frameCount);
        lamp->Init(number, mModel, materialIndex, textureBase + 1, textureBase, kPBLampMultiLamp);
    }
    ++lampCount;
    return 1;
}

// With flasher set, both the flasher and the lamp of that number are changed; without it, just the
// lamp. Storing a plain on or off state ends a blink held in state, but a script override stays in
// place. Returns 1 if at least one was found.
int CPBLampSet::SetLampState(int number, int value, int flasher) {
    int set = 0;
    auto apply = [&](CPBLampBase* lamp) {
        if (!lamp) return;
        lamp->onTime = lamp->offTime = 0;
        lamp->blinkPhase = 0;
        lamp->state = value != 0 ? kPBLampOn : kPBLampOff;
        lamp->value = value;
        lamp->ApplyState();
        set = 1;
    };
    if (flasher && pb_lamp::InRange(number, kPBLampSetFlashers)) apply(flashers[number]);
    if (pb_lamp::InRange(number, kPBLampSetLamps)) apply(lamps[number]);
    return set;
}

int CPBLampSet::Update() {
    for (CPBLampBase* lamp : lamps)
        if (lamp) lamp->Update();
    for (CPBLampBase* lamp : flashers)
        if (lamp) lamp->Update();
    for (CPBLampBase* lamp : gis)
        if (lamp) lamp->Update();
    return 1;
}

// The caller owns the new lamp, which has no material or textures until Init runs.
CPBLampBase* PBLamp_Create() {
    return new CPBLamp();
}
