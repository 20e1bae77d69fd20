// The pause menu of a running game: camera lock and view, the display switch, the goals, resume
// and the ways out of the table.

#include "menus/screens/PauseMenu.h"

#include "engine/LocalisedStrings.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIControlBase.h"
#include "gui/GUIManager.h"
#include "gui/GUIUserInterface.h"
#include "menus/CMenuManager.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/Challenge.h"
#include "menus/screens/MenuText.h"
#include "menus/screens/OptionScreens.h"
#include "platform/KeyValueFile.h"
#include "scene/HeadTrack.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/PBObjectClasses.h"
#include "table/TableGlobals.h"

#include <iterator>

// Fills in the pause menu, carries out its buttons and controls how a paused game starts running
// again. Setup labels the buttons, raises the paused flag and turns the table's sound off; every
// way back to the game has to undo both. Resume may leave that to a countdown in gResumeMs, which
// PauseMenu_StepResume runs down frame by frame, while the exit and the attendant call clear it
// and go on at once. The camera functions change the player's record first and then read it again
// to redraw the buttons, and they also work with the menu closed, when there are no buttons to
// redraw.
int32_t gInstructionChapterSelector = 0;

namespace pause_menu {

constexpr int kCameraFull = 1, kCameraPlunger = 3, kCameraPlunger2 = 4, kCameraMultiball = 5;
constexpr int kGameModeChallenge = 5, kGameModeHeadToHead = 6;
constexpr int kResumeCountdownMs = 3001;
// The two icon families are interleaved, so the next view is two ids further on: view 1 is 0x2114
// when locked and 0x2113 when scrolling.
constexpr RSID kLockedIconFirst = 0x2112, kScrollingIconFirst = 0x2111;

// The five interface languages: English, French, Italian, German, Spanish.
constexpr int kLanguages = 5;
struct Texts {
    const char* camType;
    const char* camAngle;
    const char* hud;
    const char* on;
    const char* off;
    const char* angles[4];
    const char* locked;
    const char* scrolling;
    const char* standardGoals;
    const char* wizardGoals;
};
// Text() picks the row by the language index, so rows must stay in that order. Within a row the
// angles are picked by camera index: row 2, index 1 gives "Angolo cam.:" with "Medio (2)".
const Texts kTexts[kLanguages] = {
    {"Cam Type:", "Cam Angle:", "HUD:", "On", "Off", {"Normal (1)", "Medium (2)", "High (3)", "Low (4)"},
     "Locked", "Scrolling", "Standard Goals", "Wizard Goals"},
    {"Type cam. :", "Angle cam. :", "HUD :", "Oui", "Non", {"Normal (1)", "Moyen (2)", "Haut (3)", "Bas (4)"},
     "Fixe", "Défilante", "Objectifs standard", "Objectifs sorcier"},
    {"Tipo cam.:", "Angolo cam.:", "HUD:", "Sì", "No", {"Normale (1)", "Medio (2)", "Alto (3)", "Basso (4)"},
     "Bloccata", "Scorrevole", "Obiettivi standard", "Obiettivi mago"},
    {"Kameratyp:", "Kamerawinkel:", "HUD:", "An", "Aus", {"Normal (1)", "Mittel (2)", "Hoch (3)", "Tief (4)"},
     "Fest", "Scrollend", "Standardziele", "Zaubererziele"},
    {"Tipo cám.:", "Ángulo cám.:", "HUD:", "Sí", "No", {"Normal (1)", "Medio (2)", "Alto (3)", "Bajo (4)"},
     "Fija", "Móvil", "Objetivos normales", "Objetivos mago"},
};

// The texts over the table after a call for the attendant: the reset countdown (its "%d" the seconds)
// and the two reasons the call is cancelled.
const MenuText5 kStuckBallTexts[] = {
    {{"Resetting ball position in %d seconds.",
      "R\xE9initialisation de la position de la bille dans %d secondes.",
      "Riposizionamento della biglia tra %d secondi.",
      "Die Kugel wird in %d Sekunden zur\xFC"
      "ckgesetzt.",
      "Restableciendo la posici\xF3n de la bola en %d segundos."}},
    {{"The ball is not stuck. Cancelling Call Attendant request",
      "La bille n'est pas coinc\xE9"
      "e. Annulation de l'appel \xE0 l'assistance",
      "La biglia non \xE8 bloccata. Annullamento della chiamata all'assistenza",
      "Die Kugel steckt nicht fest. Serviceruf wird abgebrochen",
      "La bola no est\xE1 atascada. Cancelando la llamada al asistente"}},
    {{"The ball is in the plunger lane. Cancelling Call Attendant request",
      "La bille est dans le couloir de lancement. Annulation de l'appel \xE0 l'assistance",
      "La biglia \xE8 nella corsia di lancio. Annullamento della chiamata all'assistenza",
      "Die Kugel ist in der Abschussbahn. Serviceruf wird abgebrochen",
      "La bola est\xE1 en el carril de lanzamiento. Cancelando la llamada al asistente"}},
};

// A language index outside the table falls back to row 0, English.
const Texts& Text() {
    const int language = gLanguageIndex >= 0 && gLanguageIndex < kLanguages ? gLanguageIndex : 0;
    return kTexts[language];
}

// Set by the two quit buttons before the confirm screen opens and read by PauseMenu_ExitConfirm,
// which can't otherwise tell which button led there.
int gQuitToMainMenu = 0;
// Above zero while a resume countdown runs; the paused flag stays up during that time.
int gResumeMs = 0;

// The camera kind (selects "Locked" or "Scrolling" and the icon family) and index.
struct CameraShown {
    int kind;
    int index;
};

CPBPlayerInfo* Players() {
    return CPBPlayerInfo::Instance();
}

int Player() {
    return gCurrentTable ? gCurrentTable->mCurrentPlayer : 0;
}

// Without a table this is 0, which equals none of the camera constants above, so neither the
// plunger nor the multiball case applies.
int CameraType() {
    return gCurrentTable ? gCurrentTable->mCameraMode : 0;
}

bool PlungerCamera() {
    return CameraType() == kCameraPlunger || CameraType() == kCameraPlunger2;
}

// The three rules read different fields of the player's record. This one pairs the table's camera
// mode with the player's camera type.
CameraShown PlungerRule() {
    return {CameraType(), Players()->GetCameraType(Player())};
}

// The kind is fixed, so the multiball camera is shown as locked, with the player's camera angle as
// its index.
CameraShown MultiballRule() {
    return {kCameraMultiball, Players()->GetCameraAngle(Player())};
}

CameraShown ViewRule() {
    return {Players()->GetCameraMode(Player()), Players()->GetCameraView(Player())};
}

// The saved option can switch the multiball camera off, and then even a flag of 1 leads to one of
// the other rules.
bool MultiballCameraWanted(int flag) {
    return flag == 1 && CPBSaveData::Image()->multiballCameraOff == 0;
}

// Counts the cameras of the type now in use. It is 0 without a table or camera, and ShowCamera
// then leaves the icon as it is.
int ViewCount() {
    CPBGameCameraBase* camera = gCurrentTable ? gCurrentTable->mGameCamera : nullptr;
    return camera ? camera->CountOfType(camera->CurrentCameraType()) : 0;
}

bool LockedKind(int kind) {
    return kind == kCameraFull || kind == kCameraMultiball;
}

void SetLabel(GUIButtonGeneric* button, const char* label, const char* value) {
    if (button) button->SetTextf("%s %s", label, value);
}

// A button of the pause menu while it is on the screen (null otherwise): looked up when it is to
// change, as the menu may have closed by any way since it opened.
GUIButtonGeneric* OnScreen(const char* name) {
    // The cast also gives null for a control of another class, and SetLabel ignores a null button.
    return dynamic_cast<GUIButtonGeneric*>(GUIManager::Instance()->FindControl(kGUIButton, name));
}

void ShowCamera(const CameraShown& shown) {
    if (GUIControlBase* icon = GUIManager::Instance()->FindControl(kGUIButton, "CameraButton")) {
        // The icon is limited by the number of views, the angle label further down by its four
        // texts. With five views, index 4 would change the icon but leave the old angle label
        // standing.
        if (shown.index >= 0 && shown.index < ViewCount()) {
            const RSID first = LockedKind(shown.kind) ? kLockedIconFirst : kScrollingIconFirst;
            icon->SetRSID(first + 2 * RSID(shown.index));
        }
    }
    const Texts& t = Text();
    SetLabel(OnScreen("CameraTypeButton"), t.camType, LockedKind(shown.kind) ? t.locked : t.scrolling);
    if (shown.index >= 0 && shown.index <= 3)
        SetLabel(OnScreen("CameraNumButton"), t.camAngle, t.angles[shown.index]);
}

// The camera operations are ignored while head tracking is on, without a table, and in any menu
// other than play and pause.
bool CameraKeysActive() {
    if (gHeadTrack.enabled || !gCurrentTable) return false;
    const int menu = CMenuManager::Instance()->mCurrentState;
    return menu == MENU_TYPE_PLAY_TABLE || menu == MENU_TYPE_PAUSE;
}

void SetSound(int on) {
    if (gCurrentTable) gCurrentTable->SetSoundActive(on);
}

// The cast is unchecked, so the control type passed in has to fit T; the caller is responsible for
// that. A null ui gives null.
template <typename T>
T* FindIn(GUIUserInterface* ui, int type, const char* name) {
    return ui ? static_cast<T*>(ui->FindControl(type, name)) : nullptr;
}

void CamType(void*) {
    PauseMenu_ToggleCameraLock();
}

void CamAngle(void*) {
    PauseMenu_NextCameraAngle();
}

void Hud(void*) {
    PauseMenu_ToggleHUD();
}

void Nothing(void*) {}

void TableGoals(void*) {
    // Cleared before the goals menu is requested, so that a value left from an earlier visit
    // doesn't choose the chapter list.
    gInstructionChapterSelector = 0;
    CMenuManager::Instance()->SetNextState(MENU_TYPE_GOALS_SELECT);
}

void Resume(void*) {
    PauseMenu_Resume();
}

void Quit(void*) {
    gQuitToMainMenu = 1;
    CMenuManager::Instance()->SetNextState(MENU_TYPE_QUIT_CONFIRM);
}

void QuitToTable(void*) {
    gQuitToMainMenu = 0;
    CMenuManager::Instance()->SetNextState(MENU_TYPE_QUIT_CONFIRM);
}

void ExitConfirm(void*) {
    PauseMenu_ExitConfirm();
}

void CallAttendant(void*) {
    PauseMenu_CallAttendant();
}

} // namespace pause_menu

int PauseMenu_Setup(GUIUserInterface* ui) {
    using namespace pause_menu;
    // The controls come from the ui passed in, not from the manager's lookup that OnScreen uses.
    // Any of them may be missing; each is tested before use, here or in SetLabel.
    auto* cameraType = FindIn<GUIButtonGeneric>(ui, kGUIButton, "CameraTypeButton");
    auto* cameraNum = FindIn<GUIButtonGeneric>(ui, kGUIButton, "CameraNumButton");
    auto* hud = FindIn<GUIButtonGeneric>(ui, kGUIButton, "HUDButton");
    auto* logo = FindIn<GUIControlBase>(ui, kGUIGraphic, "PMTableMenuLogo");
    auto* goals = FindIn<GUIButtonGeneric>(ui, kGUIButton, "TableGoalsButton");
    if (logo) SetTableLogoRSID(logo, gCurrentTableId);

    CameraShown shown;
    // The plunger camera comes first here, ahead of the multiball camera;
    // PauseMenu_UpdateCameraButton asks in the other order.
    if (PlungerCamera())
        shown = PlungerRule();
    else if (MultiballCameraWanted(Players()->Record(Player()).multiballCamera))
        shown = MultiballRule();
    else
        shown = ViewRule();
    const Texts& t = Text();
    SetLabel(cameraType, t.camType, LockedKind(shown.kind) ? t.locked : t.scrolling);
    if (shown.index >= 0 && shown.index <= 3) SetLabel(cameraNum, t.camAngle, t.angles[shown.index]);
    SetLabel(hud, t.hud, CMenuManager::Instance()->IsHUDDisplayVisible() ? t.on : t.off);

    // The update comes before the record is read, so the test below works on its result. A table
    // without an option record gets the standard goals.
    CPBSaveData::UpdateWizardFlag1(gCurrentTableId);
    const PBTableOptionRecord* options = CPBSaveData::TableOptions(gCurrentTableId);
    const bool wizard = options && options->wizard1 && !gFiveGoalsThisGame;
    if (goals) goals->SetText(wizard ? t.wizardGoals : t.standardGoals);

    // The shaker motor of table 60 stops while the game is paused.
    if (gGameRunning && gCurrentTableId == 60) TableOptions_StopShaker();
    // The countdown is cancelled together with raising the paused flag. If the player pauses again
    // while one is running, it would otherwise run out under the open menu and start the game and
    // its sound.
    gGamePaused = 1;
    gResumeMs = 0;
    SetSound(0);
    return 1;
}

void PauseMenu_ToggleCameraLock() {
    using namespace pause_menu;
    if (!CameraKeysActive()) return;
    // The multiball camera has no lock to switch, so the press is ignored. With a plunger camera
    // the same press moves on to the next camera instead.
    if (CameraType() == kCameraMultiball) return;
    if (PlungerCamera()) {
        PauseMenu_NextCameraAngle();
        return;
    }
    Players()->ToggleCameraLock();
    ShowCamera(ViewRule());
}

void PauseMenu_NextCameraAngle() {
    using namespace pause_menu;
    if (!CameraKeysActive()) return;
    const bool inPause = CMenuManager::Instance()->mCurrentState == MENU_TYPE_PAUSE;
    CameraShown shown;
    // With a plunger camera in play the press changes the camera type. In the pause menu, or with
    // any other camera, it steps through the angles or views, and ViewCount gives the number to
    // step through.
    if (inPause || !PlungerCamera()) {
        if (CameraType() == kCameraMultiball) {
            Players()->NextCameraAngle(ViewCount());
            shown = MultiballRule();
        } else {
            Players()->NextCameraView(ViewCount());
            shown = ViewRule();
        }
    } else {
        Players()->NextCameraType();
        shown = PlungerRule();
    }
    // Each branch reads its rule after the change, so the buttons show the new camera.
    ShowCamera(shown);
}

void PauseMenu_UpdateCameraButton(int multiballFlag) {
    using namespace pause_menu;
    CameraShown shown;
    // In the pause menu the player's view is shown even while a plunger camera is active, which
    // matches what the angle button changes there.
    if (MultiballCameraWanted(multiballFlag))
        shown = MultiballRule();
    else if (CMenuManager::Instance()->mCurrentState == MENU_TYPE_PAUSE || !PlungerCamera())
        shown = ViewRule();
    else
        shown = PlungerRule();
    ShowCamera(shown);
}

void PauseMenu_ToggleHUD() {
    using namespace pause_menu;
    CMenuManager* menus = CMenuManager::Instance();
    const Texts& t = Text();
    // The label names the state after the switch. Only the label depends on the button being on
    // the screen; the display itself is switched either way.
    if (!menus->IsHUDDisplayVisible()) {
        menus->ShowHUDDisplay();
        SetLabel(OnScreen("HUDButton"), t.hud, t.on);
    } else {
        menus->HideHUDDisplay();
        SetLabel(OnScreen("HUDButton"), t.hud, t.off);
    }
}

void PauseMenu_Resume() {
    using namespace pause_menu;
    CMenuManager::Instance()->BackToPrevMenu();
    if (!gCurrentTable) return;
    // With a plunger camera the game goes on at once; else after the countdown.
    if (PlungerCamera()) {
        gResumeMs = 0;
        gGamePaused = 0;
        SetSound(1);
    } else {
        // The paused flag and the silence from Setup stay in force until PauseMenu_StepResume has
        // used up this time.
        gResumeMs = kResumeCountdownMs;
    }
}

void PauseMenu_StepResume(int elapsedMs) {
    using namespace pause_menu;
    if (gResumeMs <= 0) return;
    // A step may overshoot, so the rest is set to 0 below. In steps of 16 ms, 3001 leaves 9 after
    // 187 frames, and frame 188 takes it to -7 and starts the game.
    gResumeMs -= elapsedMs;
    if (gResumeMs > 0) return;
    gResumeMs = 0;
    gGamePaused = 0;
    SetSound(1);
}

int PauseMenu_ResumeCountdown() {
    return pause_menu::gResumeMs;
}

void PauseMenu_ExitConfirm() {
    using namespace pause_menu;
    // Leaving a head-to-head game counts as a loss. This is done before the way out is chosen, so
    // both quit buttons add it.
    if (gGameMode == kGameModeHeadToHead) {
        MenuPlatform().headToHeadReset();
        PlayerData_SetValue("LOSSES", PlayerData_GetValue("LOSSES") + 1);
    }
    // A challenge goes through ChallengeQuit whichever quit button was pressed: mode 5 with the
    // flag at 0 still ends there, while mode 6 with the flag at 0 restarts the table and opens its
    // menu.
    if (!gQuitToMainMenu && gGameMode != kGameModeChallenge) {
        if (gCurrentTable) gCurrentTable->RestartGame();
        CMenuManager::Instance()->SetNextState(MENU_TYPE_TABLE_MENU);
    } else {
        ChallengeQuit();
    }
    // Done for both ways out, so that the paused flag or an old countdown doesn't carry over into
    // the next game.
    gResumeMs = 0;
    gGamePaused = 0;
    SetSound(1);
}

void PauseMenu_CallAttendant() {
    using namespace pause_menu;
    CMenuManager::Instance()->BackToPrevMenu();
    if (!gCurrentTable) return;
    // The game goes on at once, with no countdown whatever the camera. Without a table there is
    // nothing to start, and the function has already returned.
    gResumeMs = 0;
    SetSound(1);
    gGamePaused = 0;
}

const char* PauseMenu_StuckBallText(int message) {
    using namespace pause_menu;
    // Messages 0 to 2 have a text; any other number gives an empty string, so the result is not
    // null for a bad index.
    return message >= 0 && message < int(std::size(kStuckBallTexts)) ? MenuText(kStuckBallTexts[message])
                                                                     : "";
}

void RegisterPauseMenuCallbacks() {
    using namespace pause_menu;
    // These names must match the UI files. The options and test mode buttons get a handler that
    // does nothing.
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("PMCamTypeCB", nullptr, CamType);
    gui->RegisterPressCallback("PMCamAngleCB", nullptr, CamAngle);
    gui->RegisterPressCallback("PM_HUD_OnOffCB", nullptr, Hud);
    gui->RegisterPressCallback("PMOptionsCB", nullptr, Nothing);
    gui->RegisterPressCallback("PMTableGoalsCB", nullptr, TableGoals);
    gui->RegisterPressCallback("PMResumeCB", nullptr, Resume);
    gui->RegisterPressCallback("PMTestModeCB", nullptr, Nothing);
    gui->RegisterPressCallback("PMQuitCB", nullptr, Quit);
    gui->RegisterPressCallback("PMQuitToTableCB", nullptr, QuitToTable);
    gui->RegisterPressCallback("PMExitConfirmCB", nullptr, ExitConfirm);
    gui->RegisterPressCallback("PMCallAttendantCB", nullptr, CallAttendant);
}
