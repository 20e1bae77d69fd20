#pragma once

#include <cstdint>

struct HostWindow;

// The program entry: brings the system up in its fixed order (every step writes one log line, so
// the log shows how far a start got), runs the application's run loop and takes the system down
// again. It also keeps the key-down table that every input poll fills and reads the command
// line. Everything here runs on the main thread.

extern uint8_t gKeyDown[256];     // 1 while the key is down, as the last input poll read it
extern uint8_t gKeyDownPrev[256]; // the keys as the last update step left them
extern int32_t gSkipWhatsNew;
extern int32_t gForceXAudioDll;
extern int32_t gCloudActive;
extern HostWindow* gMainWindow;
// The player's own store id first, then the friends' ids.
extern uint64_t* gPlayerIds;
extern int32_t gPlayerIdCount;

// The whole program: start-up, the run loop and its end. argv[1..] form the command line. Returns
// only after a start that failed (the player was told why), with exit code 1; every other end
// goes through ProgramEnd_Finish.
int ProgramMain(int argc, char** argv);
// The one end path of a program that started (ProgramEnd.h), whatever asked for the end (the
// menus' Exit when nothing else did): logs the cause once, saves what the game owes, ends the
// online session and shuts down (ProgramShutDown), lets the save folder go (its lock's file
// removed) and ends the process, with exit code 0, or 1 for a lost display. With the reason of a
// lost display, it makes no window or GPU call; without, it leaves the desktop's video mode as it
// found it. Called on the main thread; when the end's thread ran the end meanwhile (asked for while
// the main thread waited on the display), it only ends the process.
[[noreturn]] void ProgramEnd_Finish(const char* displayLostReason);
// Its two halves: the start-up up to the run loop (0 when the program is to end at once,
// without the teardown) and the teardown after it.
int ProgramStartUp(int argc, char** argv);
void ProgramShutDown();

// The file layer's wait step as the program has it (FileIO_SetWaitHooks), installed at the start:
// the store overlay's pause, the audio services and the frame timing go on while a load waits; the
// input does not (the update steps take it, by its events' own times, once the load is done).
void InstallFileWaitHooks();

// The keyboard hook (installed with the host window layer): records key-down and key-up of plain
// key events while the application is active, and swallows the Windows keys while the main
// window is active too. Returns 1 to swallow the event.
int LowLevelKeyboardProc(uint32_t message, int32_t virtualKey, int32_t scanCode, uint32_t flags);
// The accessibility hot keys have no counterpart here: nothing is recorded or restored.
void AllowAccessibilityShortcutKeys(bool allow);

// Reads the command line: tokens cut at every single blank, compared whole and case-sensitively
// ("fps", "skipwhatsnew", "forcexaudiodll", "cloudactive"); a token longer than 255 characters is
// ignored. A flag once set stays set.
void ReadCommandLine(const char* line);
// argv[1..] joined with single blanks into buffer (cut to size).
void JoinCommandLine(int argc, char** argv, char* buffer, int size);

// Start-up steps 7 and 8: runs the configuration tool when "settings.dat" is missing or not
// 44 bytes long (the defaults are written when the tool is not there), then reads the settings.
void LoadGameSettings();
// The configuration tool's program, started by itself (never through a shell) from the working
// folder.
constexpr const char* kConfigToolProgram = "./SDMConfig";

// The log text of a feature level ("D3D Feature Level = %d (D3D_FEATURE_LEVEL_11_0)" and the like).
const char* FeatureLevelText(int32_t level);
