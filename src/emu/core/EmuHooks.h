#pragma once

// What the emulation core needs of the layers around it: the current table (told of every
// finished step and every changed solenoid), the frame time, the local clock, the player's sound
// volumes and the pause state, the 2D and text drawing of the debug overlay, the cabinet button
// ids and the options of the emulation debug menu. The layers above install their services
// here; until they do, defaults keep the core running headless (16 ms frames, full volumes, no
// drawing).

#include <cstdint>
#include <ctime>

// ---- The current table ----
// The parts of the table that the end of a step calls. The table core installs its current
// table with Emu_SetCurrentTable and removes it (null) when the table is released.
class IEmuTable {
public:
    virtual ~IEmuTable() = default;
    virtual void OnEmulatorStep() = 0;
    virtual void OnSolenoid(int solenoid, int state) = 0;
};
void Emu_SetCurrentTable(IEmuTable* table);
IEmuTable* Emu_GetCurrentTable();

// ---- Cabinet button ids ----
// Set to 1, 3, 5 and 7 when a table starts loading, then to the loaded table's own ids.
extern int ButtonIdLeftFlipper;
extern int ButtonIdRightFlipper;
extern int ButtonIdExtra1;
extern int ButtonIdExtra2;

// ---- Options of the emulation debug menu (the menu writes them, the core reads them) ----
struct EmuDebugOptions {
    int ShowMatrixes;
    int ShowAuxDmd;
    int ShowDisplayRamText;
    int DumpIOData;
    int ShowSoundCalls;
    int ShowSoundChannelInfo;
    int UseSoundCommander; // set: played commands are not recorded in the history
    int UseSoundCommander2;
    int PauseForTestMenu; // set: silent while the game is paused (unless a sound commander is on)
    int EmuSound;         // 0: every channel gain is 0
};
extern EmuDebugOptions Emu_DebugOptions; // all off except EmuSound

// ---- Services of the platform ----
struct EmuPlatformHooks {
    int (*frameTimeMs)();                            // game time of one pass of the run loop (16)
    int (*localTime)(std::tm* out);                  // 0 when the local time cannot be read
    int (*soundEffectsVolume)();                     // percent (100)
    int (*musicVolume)();                            // percent (100)
    int (*gamePaused)();                             // 1 while the game is paused (0)
    int (*displaySizeClass)();                       // 0 for the smallest screens (0)
    void (*screenSize)(float* width, float* height); // of the 2D layout (1920 x 1080)
    void (*overlayOrigin)(float* x, float* y);       // origin of the test tools' overlay (0, 0)
    // 2D drawing: the colour's red, green and blue (alpha kept), then a flat quad.
    void (*setDrawColour)(uint8_t red, uint8_t green, uint8_t blue);
    void (*drawScreenRect)(float x, float y, float w, float h);
    // Text: select the debug text style, its line height, the text drawing flags, the text
    // colour (alpha from the renderer's current alpha) and a text at (x, y).
    void (*selectDebugTextStyle)();
    float (*lineHeight)();
    void (*setTextFlags)(int flags);
    void (*setTextColour)(uint8_t red, uint8_t green, uint8_t blue);
    void (*drawText)(float x, float y, const char* text);
};
// Installs hooks; null members keep their defaults. A null table restores every default.
void Emu_SetPlatformHooks(const EmuPlatformHooks* hooks);
const EmuPlatformHooks& Emu_Platform();

// Shorthands over the hooks.
int Emu_FrameTimeMs();
int Emu_DisplaySizeClass();
