#pragma once

#include "engine/ResourceArchive.h"
#include "platform/AudioVoices.h"

#include <cstdint>

struct BitmapHeader;
class CPBTable;
class GUIControlBase;
class GUIUserInterface;

// What the front end uses of the platform layer, the table core and the online services, as
// replaceable entry points. The defaults are the real services (the sound manager of the
// application object, the renderer, the console); tests install recording ones. Services of
// layers that are not there yet default to doing nothing.
struct MenuPlatformHooks {
    // Drawing.
    void (*setScissorRect)(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void (*clearScissorRect)();
    // One empty frame on the main screen (BeginFrame(1), EndFrame()).
    void (*drawEmptyFrame)();
    void (*renderThirdScreen)(int32_t attractMode);
    void (*fadeWhite)(const BitmapHeader* bitmap, float t);
    void (*resetSceneColours)();
    // The shared screen-transition bitmap (null: a plain fade).
    BitmapHeader* (*transitionBitmap)();
    // Text for the console (the front end's diagnostics go there, not to the log).
    void (*printConsole)(const char* text);

    // Sounds (the application's sound manager; nothing while there is none).
    int (*playAmbient)(RSID rsid, int32_t repeatCount, AudioCallback finished);
    int (*isAmbientPlaying)();
    int (*playMusic)(RSID rsid);
    int (*isMusicPlaying)();
    int (*playEffectVoice)(RSID rsid, int32_t repeatCount, AudioCallback finished);
    // The sound the effect voice plays as the mixer has it (0: none, also without a voice).
    RSID (*effectVoiceSound)();
    void (*stopAllSounds)();
    void (*pauseAllVoices)();
    int (*playSoundResource)(RSID rsid, uint32_t percent);
    int (*effectsVolume)();

    // The table side: the play camera after a menu that moved the view, the count of special
    // games of table 42's module.
    void (*activatePlayCamera)(CPBTable* table);
    // The heads-up display's score display of the table: kind 1 an LCD display (with the
    // table's digit layout), 2 a dot-matrix display, showing the picture; null when none.
    GUIControlBase* (*createHudDisplay)(CPBTable* table, int kind, RSID picture);
    int (*specialGamesRemaining)(CPBTable* table);

    // Online services, which sit above the front end.
    int (*leaderboardsSetup)(GUIUserInterface* ui, int rebuilding);
    void (*leaderboardsUpdate)();
    void (*loginSetup)(GUIUserInterface* ui);
    void (*emailLoginSetup)(GUIUserInterface* ui);
    void (*showFriendsList)();
    void (*updateLoginButtonText)();
    // The stored account user id (0: none).
    int64_t (*storedUserId)();
    void (*headToHeadReset)();
    void (*headToHeadPlayerCount)();
    // Registers the login, friends, online-play and tournament callbacks.
    void (*registerOnlineCallbacks)();
    void (*registerTournamentListCallbacks)();
    // The tournament list's screen has opened (returning: rebuilt, or come back to from a later
    // menu).
    void (*tournamentListOpened)(int returning);

    // The main window and the system cursor, for the components that place the cursor or read
    // it. The window's rectangle and the cursor are in desktop coordinates; each call answers 0
    // when it fails.
    int (*windowRect)(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
    int (*clientSize)(int32_t* width, int32_t* height);
    int (*cursorPos)(int32_t* x, int32_t* y);
    int (*setCursorPos)(int32_t x, int32_t y);
    int (*clientToScreen)(int32_t* x, int32_t* y);
    int (*screenToClient)(int32_t* x, int32_t* y);
    void (*showMouseCursor)();
    void (*backBufferSize)(int32_t* width, int32_t* height);

    // Writes the whole progress block now, with the option values copied into it; 0 on failure.
    int (*saveProgress)();
    // The application object: whether there is one, and one update and render phase of it (the
    // waits that keep the program drawing).
    int (*hasApplication)();
    void (*runApplicationFrame)();
};

// Installs hooks; null members keep their defaults. A null table restores every default.
void MenuPlatform_SetHooks(const MenuPlatformHooks* hooks);
const MenuPlatformHooks& MenuPlatform();

// The console line of the front end's diagnostics: formats (at most 255 characters) and prints.
void MenuConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
