#pragma once

#include "table/PBObjectClasses.h"

#include <cstdint>

// Lamps: one material of a model whose texture follows a source (the emulated lamp matrix, a
// flasher output, both, a GI string, or the table's own calls), and the lamp sets that own the
// lamps of a table's inserts, flashers and GI strings.

// One lamp. The look on the model changes only through ApplyState, Refresh and the blink step.
class CPBLamp : public CPBLampBase {
public:
    CPBLamp() = default;
    CPBLamp(const CPBLamp&) = delete;
    // Copies the look and its state (textures, material, value, state, blink and script fields,
    // number, source); the alternate texture, disabled flag, smoothing, GI level and second number
    // stay. The player lamp store saves and restores lamps this way.
    CPBLamp& operator=(const CPBLamp& other);

    void Clear() override;
    int ApplyState() override;
    // Binds the lamp to material index of a model (its material list; null keeps the material)
    // with its on and off texture resources (-1: none), then shows the off look. Answers 1.
    int Init(int number, void* materialList, int materialIndex, RSID onTexture, RSID offTexture,
             uint8_t source) override;
    // The same with the alternate texture of state 12 and the solenoid of an EmuCombo lamp.
    int InitCombo(int number, int secondNumber, void* materialList, int materialIndex, RSID onTexture,
                  RSID offTexture, RSID alternateTexture, uint8_t source);
    int Refresh() override;
    // The per-frame step by source; 0 when the number lies outside its source's range.
    int Update() override;

protected:
    // The material shows a texture (nothing while either is missing).
    void Show(void* texture) const;
    // The look of the current blink half.
    void* BlinkTexture() const { return blinkPhase ? onTexture : offTexture; }
    // The smoothing step of the emulated sources.
    void Smooth(uint8_t lit);
};

// A lamp with a row of textures: state s shows resource textureBase + s.
class CPBMultiLamp : public CPBLamp {
public:
    void Clear() override;
    int ApplyState() override;

    int32_t textureBase = 0;
    uint8_t textureCount = 0;
};

// A lamp set (type 6): up to 128 lamps, 128 flashers and 5 GI strings on its own model. It owns
// its lamps. Numbers outside those arrays are refused with a log line.
class CPBLampSet : public CPBLampSetBase {
public:
    CPBLampSet() = default;
    ~CPBLampSet() override;

    const char* GetClassName() const override { return "CPBLampSet"; }
    int GetObjectType() const override { return PB_OBJECTTYPE_LAMPSET; }
    int Reset(int kind) override { return 1; }
    // Steps every lamp (ascending number), then every flasher, then every GI string. Answers 1.
    int Update() override;

    int Create(void* model, PBPlacement placement) override;
    int AddLamp(int number, int materialIndex, RSID onTexture, RSID offTexture, uint8_t kind,
                uint8_t smoothing, uint8_t giLevel) override;
    int AddComboLamp(int number, int secondNumber, int materialIndex, RSID onTexture, RSID offTexture,
                     RSID comboTexture, uint8_t kind, uint8_t smoothing) override;
    int AddMultiLamp(int number, int materialIndex, RSID textureBase, int frameCount) override;
    // Sets the flasher (with the flasher flag) and the lamp of that number on or off; 1 when at
    // least one was set.
    int SetLampState(int number, int value, int flasher) override;
};

// A plain lamp for the registry's lamp service.
CPBLampBase* PBLamp_Create();
