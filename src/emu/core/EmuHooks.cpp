/*
 * Keeps the core's links to its surroundings: the current table, the voice layer and the platform
 * calls. The hook table starts as a copy of the defaults, and installing hooks replaces null
 * members by defaults, so callers can use a slot without testing it. The table and voice layer
 * pointers have no such fallback: they start null and are returned just as last set.
 */
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuCore.h"
#include "emu/core/EmuVoiceLayer.h"

namespace {

// Neither pointer is owned here; a setter replaces it without deleting the old object.
IEmuTable* gCurrentTable = nullptr;
IEmuVoiceLayer* gVoiceLayer = nullptr;

int DefaultFrameTimeMs() {
    return 16;
}
int DefaultLocalTime(std::tm* out) {
    const std::time_t now = std::time(nullptr);
    // localtime_r fills the caller's record instead of a shared static one, and its null result
    // becomes 0.
    return localtime_r(&now, out) != nullptr ? 1 : 0;
}
int DefaultVolume() {
    return 100;
}
int DefaultZero() {
    return 0;
}
void DefaultScreenSize(float* w, float* h) {
    *w = 1920.0f;
    *h = 1080.0f;
}
void DefaultOverlayOrigin(float* x, float* y) {
    *x = 0.0f;
    *y = 0.0f;
}
void DefaultSetDrawColour(uint8_t, uint8_t, uint8_t) {}
void DefaultDrawScreenRect(float, float, float, float) {}
void DefaultSelectStyle() {}
float DefaultLineHeight() {
    return 16.0f;
}
void DefaultSetTextFlags(int) {}
void DefaultSetTextColour(uint8_t, uint8_t, uint8_t) {}
void DefaultDrawText(float, float, const char*) {}

// Filled by position, so the order must follow the members of EmuPlatformHooks; swapping two
// entries of the same signature would still compile.
const EmuPlatformHooks kDefaults = {
    DefaultFrameTimeMs, DefaultLocalTime,  DefaultVolume,        DefaultVolume,        DefaultZero,
    DefaultZero,        DefaultScreenSize, DefaultOverlayOrigin, DefaultSetDrawColour, DefaultDrawScreenRect,
    DefaultSelectStyle, DefaultLineHeight, DefaultSetTextFlags,  DefaultSetTextColour, DefaultDrawText,
};

EmuPlatformHooks gHooks = kDefaults;

template <class T> void Take(T& slot, T value, T fallback) {
    // A null value brings back the default, not the hook installed earlier, so a second partial
    // table resets whatever it leaves out.
    slot = value ? value : fallback;
}

} // namespace

int ButtonIdLeftFlipper = 1;
int ButtonIdRightFlipper = 3;
int ButtonIdExtra1 = 5;
int ButtonIdExtra2 = 7;

EmuDebugOptions Emu_DebugOptions = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

void Emu_SetCurrentTable(IEmuTable* table) {
    gCurrentTable = table;
}

IEmuTable* Emu_GetCurrentTable() {
    return gCurrentTable;
}

void Emu_SetPlatformHooks(const EmuPlatformHooks* hooks) {
    Emu_RefreshMachineClock(); // the clock may come from elsewhere now
    if (!hooks) {
        gHooks = kDefaults;
        return;
    }
    // The slots are copied one by one, so the caller's struct need not outlive the call. A member
    // added to the struct needs its own line here, or its installed hook is ignored.
    Take(gHooks.frameTimeMs, hooks->frameTimeMs, kDefaults.frameTimeMs);
    Take(gHooks.localTime, hooks->localTime, kDefaults.localTime);
    Take(gHooks.soundEffectsVolume, hooks->soundEffectsVolume, kDefaults.soundEffectsVolume);
    Take(gHooks.musicVolume, hooks->musicVolume, kDefaults.musicVolume);
    Take(gHooks.gamePaused, hooks->gamePaused, kDefaults.gamePaused);
    Take(gHooks.displaySizeClass, hooks->displaySizeClass, kDefaults.displaySizeClass);
    Take(gHooks.screenSize, hooks->screenSize, kDefaults.screenSize);
    Take(gHooks.overlayOrigin, hooks->overlayOrigin, kDefaults.overlayOrigin);
    Take(gHooks.setDrawColour, hooks->setDrawColour, kDefaults.setDrawColour);
    Take(gHooks.drawScreenRect, hooks->drawScreenRect, kDefaults.drawScreenRect);
    Take(gHooks.selectDebugTextStyle, hooks->selectDebugTextStyle, kDefaults.selectDebugTextStyle);
    Take(gHooks.lineHeight, hooks->lineHeight, kDefaults.lineHeight);
    Take(gHooks.setTextFlags, hooks->setTextFlags, kDefaults.setTextFlags);
    Take(gHooks.setTextColour, hooks->setTextColour, kDefaults.setTextColour);
    Take(gHooks.drawText, hooks->drawText, kDefaults.drawText);
}

const EmuPlatformHooks& Emu_Platform() {
    // Refers to the live table, so a reference kept by a caller sees hooks installed later.
    return gHooks;
}

int Emu_FrameTimeMs() {
    return gHooks.frameTimeMs();
}

int Emu_DisplaySizeClass() {
    return gHooks.displaySizeClass();
}

void Emu_SetVoiceLayer(IEmuVoiceLayer* layer) {
    gVoiceLayer = layer;
}

IEmuVoiceLayer* Emu_GetVoiceLayer() {
    return gVoiceLayer;
}
