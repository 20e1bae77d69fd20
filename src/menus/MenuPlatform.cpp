/*
 * Gives the menus one table of function pointers through which they reach drawing, sound, the
 * window, saving and the online screens. The table starts as a copy of defaults that call the
 * program's own services, or do nothing where a feature has to be supplied by others.
 * MenuPlatform_SetHooks overlays the entries a caller provides, and null brings all the defaults
 * back. Many defaults first check for the application object, so menu code can run without one and
 * gets neutral answers such as 0, null or a volume of 100.
 */
#include "menus/MenuPlatform.h"

#include "engine/Log.h"
#include "engine/SaveFolder.h"
#include "engine/Str.h"
#include "host/Window.h"
#include "menus/CMenuManager.h"
#include "menus/MenuTableAccess.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/DynamicLights.h"
#include "platform/FrameTiming.h"
#include "platform/KeyValueFile.h"
#include "platform/RenderFrame.h"
#include "platform/RendererApi.h"
#include "platform/SaveFiles.h"
#include "platform/ScreenTransition.h"
#include "table/TableHud.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace menu_platform {

// Null without an application, and also while the application has no sound manager; the sound
// functions below test for both through this one call.
CSoundManager* Sounds() {
    return gApp ? gApp->mSoundManager : nullptr;
}

void DrawEmptyFrame() {
    // EndFrame is paired only with a BeginFrame that succeeded; when no frame could be started,
    // nothing is ended.
    if (BeginFrame(1)) EndFrame();
}

void RenderThird(int32_t attract) {
    RenderThirdScreen(attract);
}

void FadeWhite(const BitmapHeader* bitmap, float t) {
    ScreenTransition_FadeWhite(bitmap, t);
}

BitmapHeader* NoBitmap() {
    return nullptr;
}

// The screens' trace ("ScreenRSID: N", "Menu: N") goes with the program's trace to its log; a
// test that follows the screens asks for it on the standard output too (PINBALL_SCREEN_TRACE=1).
void PrintConsole(const char* text) {
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    TracePrintf("%s", text);
    // Read once, on the first call; changing the variable later has no effect. Unset, empty and
    // exactly "0" leave the echo off, and any other value turns it on.
    static const bool echo = [] {
        const char* value = std::getenv("PINBALL_SCREEN_TRACE");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    if (!echo) return;
    std::fputs(text, stdout);
    // Flushed after each text, because standard output is usually buffered when it goes to a pipe,
    // and a test following the screens would otherwise see the lines late.
    std::fflush(stdout);
}

int PlayAmbient(RSID rsid, int32_t repeat, AudioCallback finished) {
    CSoundManager* s = Sounds();
    return s ? s->PlayAmbient(rsid, repeat, finished) : 0;
}

int IsAmbientPlaying() {
    CSoundManager* s = Sounds();
    return s && s->IsAmbientPlaying() ? 1 : 0;
}

int PlayMusic(RSID rsid) {
    CSoundManager* s = Sounds();
    return s ? s->PlayMusic(rsid) : 0;
}

int IsMusicPlaying() {
    CSoundManager* s = Sounds();
    return s && s->IsMusicPlaying() ? 1 : 0;
}

int PlayEffectVoice(RSID rsid, int32_t repeat, AudioCallback finished) {
    CSoundManager* s = Sounds();
    return s ? s->PlayEffectVoice(rsid, repeat, finished) : 0;
}

RSID EffectVoiceSound() {
    CSoundManager* s = Sounds();
    return s ? Audio_VoiceSound(s->mEffectVoice) : 0;
}

void StopAllSounds() {
    if (CSoundManager* s = Sounds()) s->StopAll();
}

void PauseAllVoices() {
    Audio_PauseAllVoices();
}

int EffectsVolume() {
    CSoundManager* s = Sounds();
    // Without a sound manager the answer is 100 rather than 0, unlike the other sound defaults.
    return s ? int(s->mVolumes[1]) : 100;
}

// Until the online services install theirs, the login button follows the stored account.
void UpdateLoginButton() {
    CMenuManager::Instance()->MainMenu_UpdateLoginButton();
}

int64_t StoredUserId() {
    return PlayerData_GetUserID(nullptr, 0);
}

void NoTable(CPBTable*) {}
// Answers 1 without touching the screen or the number it is given.
int NoLeaderboards(GUIUserInterface*, int) {
    return 1;
}
void NoUI(GUIUserInterface*) {}
void Nothing() {}

// The renderer is asked for its window only when there is an application; otherwise the window
// functions below hand null to the host layer.
HostWindow* MainWindow() {
    return gApp ? Renderer_GetMainWindow() : nullptr;
}

int WindowRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    HostRect r{};
    // On failure the four outputs keep what the caller had in them, so the result must be checked
    // before they are used.
    if (!Host_GetWindowRect(MainWindow(), &r)) return 0;
    *left = r.left;
    *top = r.top;
    *right = r.right;
    *bottom = r.bottom;
    return 1;
}

int ClientSize(int32_t* width, int32_t* height) {
    HostRect r{};
    if (!Host_GetClientRect(MainWindow(), &r)) return 0;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return 1;
}

int ClientToScreen(int32_t* x, int32_t* y) {
    return Host_ClientToScreen(MainWindow(), x, y);
}

int ScreenToClient(int32_t* x, int32_t* y) {
    return Host_ScreenToClient(MainWindow(), x, y);
}

void ShowCursor() {
    ShowMouseCursor();
}

// Both sizes are always written by the branch without an application, as 0, so a caller that
// divides by them has to check first.
void BackBufferSize(int32_t* width, int32_t* height) {
    if (gApp) {
        Renderer_GetBackBufferSize(width, height);
        return;
    }
    *width = *height = 0;
}

int SaveProgress() {
    // Runs before either write, so the options are stored whichever file the progress goes to.
    SaveGame_StoreOptions();
    if (!gSaveBackupFlag) return SaveGame_Write();
    // While the backup flag is set the progress goes to the "bac" file (no cloud copy then).
    char path[1024];
    GetSaveGamePath(path, int(sizeof path));
    // The backup path is the normal save path with its extension changed, so both files share a
    // folder and a base name.
    SetPathExtension(path, "bac");
    return WriteFileReplacing(path, SaveBlock_Data(), kSaveBlockSize);
}

int HasApplication() {
    return gApp ? 1 : 0;
}

// Runs one whole frame, update before render, from inside menu code; without an application it
// returns at once.
void RunApplicationFrame() {
    if (!gApp) return;
    gApp->UpdateFrame();
    gApp->Render();
}

// Designated initialisers must follow the order in which the struct declares its members, and a
// member not named here would be null. Callers use the entries without a null test, as
// MenuConsolePrintf does, so a new hook needs a default here, if only one that does nothing.
const MenuPlatformHooks kDefaults = {
    .setScissorRect = Renderer_SetScissorRect,
    .clearScissorRect = Renderer_ClearScissorRect,
    .drawEmptyFrame = DrawEmptyFrame,
    .renderThirdScreen = RenderThird,
    .fadeWhite = FadeWhite,
    .resetSceneColours = PostFx_ResetColourParams,
    .transitionBitmap = NoBitmap,
    .printConsole = PrintConsole,
    .playAmbient = PlayAmbient,
    .isAmbientPlaying = IsAmbientPlaying,
    .playMusic = PlayMusic,
    .isMusicPlaying = IsMusicPlaying,
    .playEffectVoice = PlayEffectVoice,
    .effectVoiceSound = EffectVoiceSound,
    .stopAllSounds = StopAllSounds,
    .pauseAllVoices = PauseAllVoices,
    .playSoundResource = PlaySoundResource,
    .effectsVolume = EffectsVolume,
    .activatePlayCamera = NoTable,
    .createHudDisplay = TableHud_CreateDisplay,
    .specialGamesRemaining = Table_CoinTokens,
    .leaderboardsSetup = NoLeaderboards,
    .leaderboardsUpdate = Nothing,
    .loginSetup = NoUI,
    .emailLoginSetup = NoUI,
    .showFriendsList = Nothing,
    .updateLoginButtonText = UpdateLoginButton,
    .storedUserId = StoredUserId,
    .headToHeadReset = Nothing,
    .headToHeadPlayerCount = Nothing,
    .registerOnlineCallbacks = Nothing,
    .registerTournamentListCallbacks = Nothing,
    .tournamentListOpened = [](int) {},
    .windowRect = WindowRect,
    .clientSize = ClientSize,
    .cursorPos = Host_GetCursorPos,
    .setCursorPos = Host_SetCursorPos,
    .clientToScreen = ClientToScreen,
    .screenToClient = ScreenToClient,
    .showMouseCursor = ShowCursor,
    .backBufferSize = BackBufferSize,
    .saveProgress = SaveProgress,
    .hasApplication = HasApplication,
    .runApplicationFrame = RunApplicationFrame,
};

// A copy, so that installing hooks never alters the defaults that a later reset needs. It must
// stay below kDefaults, since objects in one source file are initialised in order.
MenuPlatformHooks gHooks = kDefaults;

// A null entry keeps the function in force, which need not be the default. If one caller installs
// its own playMusic and a second passes a table with playMusic null, the first caller's function
// stays.
template <class T> void Take(T& target, T value) {
    if (value) target = value;
}

} // namespace menu_platform

void MenuPlatform_SetHooks(const MenuPlatformHooks* hooks) {
    using menu_platform::Take;
    MenuPlatformHooks& h = menu_platform::gHooks;
    // Null is the only way back to the defaults; a table filled with nulls changes nothing.
    if (!hooks) {
        h = menu_platform::kDefaults;
        return;
    }
    // Each hook is taken by its own line, so one added to the struct but not to this list would be
    // ignored without any error.
    Take(h.setScissorRect, hooks->setScissorRect);
    Take(h.clearScissorRect, hooks->clearScissorRect);
    Take(h.drawEmptyFrame, hooks->drawEmptyFrame);
    Take(h.renderThirdScreen, hooks->renderThirdScreen);
    Take(h.fadeWhite, hooks->fadeWhite);
    Take(h.resetSceneColours, hooks->resetSceneColours);
    Take(h.transitionBitmap, hooks->transitionBitmap);
    Take(h.printConsole, hooks->printConsole);
    Take(h.playAmbient, hooks->playAmbient);
    Take(h.isAmbientPlaying, hooks->isAmbientPlaying);
    Take(h.playMusic, hooks->playMusic);
    Take(h.isMusicPlaying, hooks->isMusicPlaying);
    Take(h.playEffectVoice, hooks->playEffectVoice);
    Take(h.effectVoiceSound, hooks->effectVoiceSound);
    Take(h.stopAllSounds, hooks->stopAllSounds);
    Take(h.pauseAllVoices, hooks->pauseAllVoices);
    Take(h.playSoundResource, hooks->playSoundResource);
    Take(h.effectsVolume, hooks->effectsVolume);
    Take(h.activatePlayCamera, hooks->activatePlayCamera);
    Take(h.createHudDisplay, hooks->createHudDisplay);
    Take(h.specialGamesRemaining, hooks->specialGamesRemaining);
    Take(h.leaderboardsSetup, hooks->leaderboardsSetup);
    Take(h.leaderboardsUpdate, hooks->leaderboardsUpdate);
    Take(h.loginSetup, hooks->loginSetup);
    Take(h.emailLoginSetup, hooks->emailLoginSetup);
    Take(h.showFriendsList, hooks->showFriendsList);
    Take(h.updateLoginButtonText, hooks->updateLoginButtonText);
    Take(h.storedUserId, hooks->storedUserId);
    Take(h.headToHeadReset, hooks->headToHeadReset);
    Take(h.headToHeadPlayerCount, hooks->headToHeadPlayerCount);
    Take(h.registerOnlineCallbacks, hooks->registerOnlineCallbacks);
    Take(h.registerTournamentListCallbacks, hooks->registerTournamentListCallbacks);
    Take(h.tournamentListOpened, hooks->tournamentListOpened);
    Take(h.windowRect, hooks->windowRect);
    Take(h.clientSize, hooks->clientSize);
    Take(h.cursorPos, hooks->cursorPos);
    Take(h.setCursorPos, hooks->setCursorPos);
    Take(h.clientToScreen, hooks->clientToScreen);
    Take(h.screenToClient, hooks->screenToClient);
    Take(h.showMouseCursor, hooks->showMouseCursor);
    Take(h.backBufferSize, hooks->backBufferSize);
    Take(h.saveProgress, hooks->saveProgress);
    Take(h.hasApplication, hooks->hasApplication);
    Take(h.runApplicationFrame, hooks->runApplicationFrame);
}

// Refers to the live table, not a copy: a reference kept by a caller also sees hooks installed
// later.
const MenuPlatformHooks& MenuPlatform() {
    return menu_platform::gHooks;
}

void MenuConsolePrintf(const char* format, ...) {
    char text[256];
    va_list ap;
    va_start(ap, format);
    // Longer text is cut to 255 characters plus the ending zero, so a line of 300 characters loses
    // its last 45, including any line break at its end.
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // Goes through the installed hook, so a replacement printConsole receives the finished text
    // and never the format.
    menu_platform::gHooks.printConsole(text);
}
