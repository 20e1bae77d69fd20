// The game setup screen (menu 17: players, and on a few tables balls per game and extra balls)
// and the name entry (menu 35: three initials per score that reached the table's list). Tables
// whose machine takes the initials on its own display get the buttons passed to the machine as
// flipper and start presses instead.

#include "emu/core/EmuHW.h"
#include "emu/core/EmuHooks.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIControllerInterface.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "menus/CMenuManager.h"
#include "menus/MenuSave.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/Challenge.h"
#include "menus/MenuTableAccess.h"
#include "menus/TableCatalogue.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/screens/ScreenSupport.h"
#include "menus/screens/TableMenuFamily.h"
#include "platform/FrameTiming.h"
#include "platform/SaveFiles.h"
#include "table/CPBTable.h"
#include "table/HighScores.h"
#include "table/TableGlobals.h"

#include <cstring>

NameEntryState gNameEntry = {{}, 0, -1, {'A', ' ', ' '}, 0, 0};
NameEntrySkipMarker gNameEntrySkip;

namespace game_setup {

const MenuText5 kPlayers = {{"Players: ", "Joueurs\xA0:", "Giocatori:", "Spieler:", "Jugadores:"}};
const MenuText5 kBalls = {{"Balls: ", "Balls: ", "Balls: ", "Balls: ", "Balls: "}};
const MenuText5 kExtraBalls = {
    {"Extra Balls: ", "Extra Balls: ", "Extra Balls: ", "Extra Balls: ", "Extra Balls: "}};
const MenuText5 kOn = {{"On", "Activ\xE9", "Attivato", "An", "Activado"}};
const MenuText5 kOff = {{"Off", "D\xE9sactiv\xE9", "Disattivato", "Aus", "Desactivado"}};
const MenuText5 kPlayer = {{"Player", "Joueur", "Giocatore", "Spieler", "Jugador"}};
const MenuText5 kChallengePoints = {{"Challenge Points: %s",
                                     "Points au d\xE9"
                                     "fi : %s",
                                     "Punti Sfida: %s", "Challenge-Punkte: %s", "Puntos del reto: %s"}};

constexpr int kBallTables[] = {24, 30, 69, 78, 95, 96, 111, 112};
constexpr int kExtraBallsTable = 26;

bool IsBallTable(int id) {
    for (int t : kBallTables)
        if (t == id) return true;
    return false;
}

GUIControlBase* LabelOr(const char* label, const char* button) {
    if (GUIControlBase* l = FindOnScreen(kGUITextLabel, label)) return l;
    auto* b = dynamic_cast<GUIButtonGeneric*>(FindOnScreen(kGUIButton, button));
    return b ? b->mLabel : nullptr;
}

void WritePlayers() {
    char text[64];
    StrPrintf(text, int(sizeof text), "%s%d", MenuText(kPlayers), int(gNumPlayers));
    SetControlText(LabelOr("numPlayersLbl", "NumPlayersButton"), text);
}

void WriteBalls() {
    if (!gCurrentTable) return;
    char text[64];
    StrPrintf(text, int(sizeof text), "%s%d", MenuText(kBalls), Table_BallsPerGame(gCurrentTable));
    SetControlText(LabelOr("NumBallsLabel", "NumBallsButton"), text);
}

// The player count changes only while the players row is the selected one (or there is no
// controller UI that selects rows).
bool PlayersRowSelected() {
    auto* ui = dynamic_cast<GUIContainer*>(FindOnScreen(kGUIControllerInterface, "LocalSetupUI"));
    return !ui || (ui->mSelected && std::strcmp(ui->mSelected->mName, "NumPlayersButton") == 0);
}

int MaxPlayers() {
    return gCurrentTable ? Table_MaxPlayers(gCurrentTable) : 4;
}

void SelectPlayersRow(GUIControlBase* players) {
    if (auto* parent = dynamic_cast<GUIContainer*>(players->mParent)) parent->SetSelection(players);
}

} // namespace game_setup

int GameSetup_Setup(GUIUserInterface*) {
    using namespace game_setup;
    GUIControlBase* logo = FindOnScreen(kGUIGraphic, "TableMenuLogo");
    GUIControlBase* players = FindOnScreen(kGUIButton, "NumPlayersButton");
    GUIControlBase* balls = FindOnScreen(kGUIButton, "NumBallsButton");
    GUIControlBase* extra = FindOnScreen(kGUIButton, "ExtraBallsButton");
    if (!logo || !players || !balls || !extra || !LabelOr("numPlayersLbl", "NumPlayersButton") ||
        !LabelOr("NumBallsLabel", "NumBallsButton") || !LabelOr("ExtraBallsLabel", "ExtraBallsButton"))
        return 1;
    SetTableLogoRSID(logo, gCurrentTableId);
    WritePlayers();
    WriteBalls();
    GameSetup_UpdateExtraBallsText();
    if (!IsBallTable(gCurrentTableId)) {
        // The row goes with its two choices beside it.
        balls->SetActiveAndVisible(0);
        for (const char* choice : {"DecBallsButton", "IncBallsButton"})
            if (GUIControlBase* button = FindOnScreen(kGUIButton, choice)) button->SetActiveAndVisible(0);
        SelectPlayersRow(players);
    }
    if (gCurrentTableId != kExtraBallsTable) {
        extra->SetActiveAndVisible(0);
        SelectPlayersRow(players);
    }
    if (auto* screen = dynamic_cast<GUIComponentScreen*>(FindOnScreen(kGUIComponentScreen, "LocalSetupUI")))
        if (IGUIComponent* icon = screen->FindComponent("LocalSetupMenu_SelectionIcon")) icon->Init(screen);
    // The keys' focus opens on Play: Enter starts the game as set.
    FocusOnButton(FindOnScreen(kGUIButton, "GameSetupPlayButton"));
    return 1;
}

const char* GameSetup_PlayersText() {
    return MenuText(game_setup::kPlayers);
}

void GameSetup_IncPlayers() {
    using namespace game_setup;
    if (!PlayersRowSelected()) return;
    if (gNumPlayers < MaxPlayers()) ++gNumPlayers;
    WritePlayers();
}

void GameSetup_DecPlayers() {
    using namespace game_setup;
    if (!PlayersRowSelected()) return;
    if (gNumPlayers > 1) --gNumPlayers;
    WritePlayers();
}

void GameSetup_SetFiveBalls() {
    if (gCurrentTable) Table_SetBallsPerGame(gCurrentTable, 5);
    game_setup::WriteBalls();
}

void GameSetup_SetThreeBalls() {
    if (gCurrentTable) Table_SetBallsPerGame(gCurrentTable, 3);
    game_setup::WriteBalls();
}

void GameSetup_ToggleExtraBalls() {
    if (gCurrentTable)
        Table_SetExtraBallsOption(gCurrentTable, Table_ExtraBallsOption(gCurrentTable) ? 0 : 1);
    GameSetup_UpdateExtraBallsText();
}

void GameSetup_UpdateExtraBallsText() {
    using namespace game_setup;
    auto* button = dynamic_cast<GUIButtonGeneric*>(FindOnScreen(kGUIButton, "ExtraBallsButton"));
    if (!button) return;
    const int on = gCurrentTable ? Table_ExtraBallsOption(gCurrentTable) : 0;
    button->SetTextf("%s%s", MenuText(kExtraBalls), MenuText(on ? kOn : kOff));
}

// ---------------------------------------------------------------------------------------------
// Name entry
// ---------------------------------------------------------------------------------------------

namespace name_entry {

constexpr int kMaxInitials = 3;
constexpr int kDirectPressTables[] = {6, 15, 64, 70, 80, 98, 99, 113};
constexpr int kSwappedArrowTables[] = {33, 44, 48, 49, 50, 62, 77, 87, 97, 98, 113};

template <size_t N> bool Among(const int (&ids)[N], int id) {
    for (int t : ids)
        if (t == id) return true;
    return false;
}

bool ChallengeCase() {
    return gGameMode == 5 && Challenge_CurrentTableId() == -1;
}

// The machine takes the initials on its own display (never in the challenge case).
bool MachineEntry() {
    return gCurrentTable && Table_TakesInitialsOnOwnDisplay(gCurrentTable) && !ChallengeCase();
}

GUIControlBase* Letter(int i) {
    static const char* const kNames[kMaxInitials] = {"letter1", "letter2", "letter3"};
    return i >= 0 && i < kMaxInitials ? FindOnScreen(0, kNames[i]) : nullptr;
}

GUIControlBase* PlayerNum() {
    return FindOnScreen(kGUITextLabel, "playerNum");
}

bool Allowed(char c) {
    return c == ' ' || (c >= 'A' && c <= 'Z');
}

void SetLetter(GUIControlBase* label, char c) {
    const char text[2] = {c, 0};
    SetControlText(label, text);
}

int FirstUsedPlace() {
    for (int i = 0; i < kPendingPlaces; ++i)
        if (gNameEntry.places[i].used) return i;
    return -1;
}

void WritePlayerNum(bool challengeForm) {
    const int place = gNameEntry.currentPlace;
    if (place < 0) return;
    const PendingHighScoreEntry& entry = gNameEntry.places[place];
    char score[32], text[128];
    StrFormatThousands(score, int(sizeof score), entry.score);
    if (challengeForm)
        StrPrintf(text, int(sizeof text), MenuText(game_setup::kChallengePoints), score);
    else
        StrPrintf(text, int(sizeof text), "%s %d: %s", MenuText(game_setup::kPlayer), int(entry.player) + 1,
                  score);
    SetControlText(PlayerNum(), text);
}

// Each initial stands in a box of its own, of the same size whatever the letter (a blank too),
// whatever the table shows behind it; the box of the letter being set is framed as a focused
// button is, so that the player sees which letter the arrows step.
void MarkLetterBeingSet() {
    for (int i = 0; i < kMaxInitials; ++i)
        if (auto* letter = dynamic_cast<GUITextLabel*>(Letter(i)))
            letter->mBoxed = i == gNameEntry.letter ? GUITextLabel::kBoxMarked : GUITextLabel::kBoxPlain;
}

void SelectLetterLook(GUIControlBase* label) {
    if (!label) return;
    label->SetHighlighted(1);
    if (auto* text = dynamic_cast<GUITextLabel*>(label)) text->SetUseSelectedFont(1);
}

// The machine's own entry: a flipper press, made directly on the tables that need it.
void PressFlipper(bool left) {
    if (!EmuHW.MachineEnterInitials) return;
    if (!Among(kDirectPressTables, gCurrentTableId)) {
        Emu_SetFlipperButtons(left ? 1 : 0, left ? 0 : 1);
        return;
    }
    const int pressed = left ? ButtonIdLeftFlipper : ButtonIdRightFlipper;
    const int other = left ? ButtonIdRightFlipper : ButtonIdLeftFlipper;
    Emu_SetSwitch(pressed, 1);
    if (other != pressed) Emu_SetSwitch(other, 0);
    Emu_SetSwitch(ButtonIdExtra1, 0);
    Emu_SetSwitch(ButtonIdExtra2, 0);
    int frames = 4;
    if (gCurrentTableId == 64) frames = 12;
    if (gCurrentTableId == 80) frames = 2;
    if (gCurrentTableId == 98 || gCurrentTableId == 113) frames = 10;
    if (gCurrentTable) Table_HoldFlipper(gCurrentTable, left ? 1 : 0, frames);
}

void StepLetter(bool left) {
    const int position = gNameEntry.letter;
    GUIControlBase* label = Letter(position);
    const char* text = label ? label->GetText() : nullptr;
    if (!text || !text[0]) return;
    const char c = left ? EnterName_PreviousLetter(text[0]) : EnterName_NextLetter(text[0]);
    SetLetter(label, c);
    gNameEntry.initials[position] = c;
}

// The pending score of the place into the table's saved list (index 0 in the challenge case), at
// its rank, with the initials; the place is no longer pending. The progress owes the list.
void Store(int place, const char* initials) {
    NameEntryState& s = gNameEntry;
    if (PBHighScoreEntry* saved = Save_HighScores(ChallengeCase() ? 0 : gCurrentTableId)) {
        for (int i = kHighScoreEntries - 1; i > place; --i) saved[i] = saved[i - 1];
        saved[place].score = s.places[place].score;
        // Only blanks and the letters A to Z are stored.
        for (int i = 0; i < kMaxInitials; ++i)
            saved[place].initials[i] = Allowed(initials[i]) ? initials[i] : ' ';
        std::memset(saved[place].reserved, 0, sizeof saved[place].reserved);
        gSaveDirty = 1;
    }
    if (s.queued > 0) --s.queued;
    s.places[place] = PendingHighScoreEntry{};
}

// Every score waiting for initials into the table's list, best first, as the entry takes them: each
// one's place is its rank once the ones above it are in. The one being typed takes the initials
// typed so far, the others the entry's starting letters. Nothing waits afterwards.
int StoreEveryPending() {
    NameEntryState& s = gNameEntry;
    int kept = 0;
    for (int place = FirstUsedPlace(); place >= 0; place = FirstUsedPlace()) {
        Store(place, place == s.currentPlace ? s.initials : "A  ");
        ++kept;
    }
    s.queued = 0;
    s.currentPlace = -1;
    std::memcpy(s.initials, "A  ", kMaxInitials);
    return kept;
}

} // namespace name_entry

int EnterName_KeepPending() {
    const int kept = name_entry::StoreEveryPending();
    if (kept)
        DebugLog("High scores: the program ends at the initials: %d score%s entered with the initials typed "
                 "so far",
                 kept, kept == 1 ? "" : "s");
    return kept;
}

// The letters of the initials run from "A" to "Z" and round again: no blank is offered (three
// blanks made a high-score row without a name). A character outside the letters (a blank left by an
// older save) steps to "A" forward and to "Z" back.
char EnterName_PreviousLetter(char c) {
    return c > 'A' && c <= 'Z' ? char(c - 1) : 'Z';
}

char EnterName_NextLetter(char c) {
    return c >= 'A' && c < 'Z' ? char(c + 1) : 'A';
}

void EnterName_Reset() {
    gNameEntry = NameEntryState{{}, 0, -1, {'A', ' ', ' '}, 0, 0};
}

int QueueHighScoreEntry(uint8_t player, uint8_t rank, uint64_t score) {
    NameEntryState& s = gNameEntry;
    if (s.queued >= kMaxQueuedEntries) return 0;
    if (rank >= kPendingPlaces) return 1;
    // A score that does not beat the one queued at its rank goes one place lower.
    const int target = s.places[rank].used && !(score > s.places[rank].score) ? rank + 1 : rank;
    if (target >= kPendingPlaces) return 1;
    if (s.places[target].used) {
        // The places from the target on move one down into the nearest free place after it, so
        // that no queued score is overwritten; without a free place the last one drops out.
        int k = kPendingPlaces - 1;
        for (int i = target + 1; i < kPendingPlaces; ++i) {
            if (!s.places[i].used) {
                k = i;
                break;
            }
        }
        if (s.places[k].used && s.queued > 0) --s.queued;
        for (int i = k; i > target; --i) s.places[i] = s.places[i - 1];
    }
    s.places[target] = PendingHighScoreEntry{1, player, score};
    ++s.queued;
    return 1;
}

int EnterName_Setup(GUIUserInterface* ui, int rebuilding) {
    using namespace name_entry;
    NameEntryState& s = gNameEntry;
    if (gCurrentTable && Table_TakesInitialsOnOwnDisplay(gCurrentTable)) {
        s.startPressMs = 0;
        CMenuManager* menus = Menus();
        if (!menus->IsHUDDisplayVisible() && gCurrentTableId != 19) menus->ShowHUDDisplay();
        if (Table_HasDotDisplay(gCurrentTable)) {
            for (const char* name : {"ENMLeftButton", "ENMLeftButton2", "ENMRightButton", "ENMRightButton2",
                                     "ENMSelectButton"}) {
                auto* button = dynamic_cast<GUIButtonBase*>(FindOnScreen(kGUIButton, name));
                if (!button) continue;
                button->mPressSoundRSID = 0;
                if (Among(kSwappedArrowTables, gCurrentTableId) && std::strcmp(name, "ENMSelectButton") != 0)
                    button->SwapDownAndReleaseCallbacks();
            }
        }
        return 1;
    }
    MarkLetterBeingSet();
    if (!ui || s.queued == 0) return 1;
    for (int i = 0; i < kMaxInitials; ++i)
        if (!Letter(i)) return 1;
    if (!PlayerNum()) return 1;
    for (int i = 0; i < kMaxInitials; ++i) SetLetter(Letter(i), s.initials[i]);
    s.currentPlace = FirstUsedPlace();
    WritePlayerNum(gGameMode == 5);
    if (rebuilding) {
        for (int i = 0; i < s.letter && i < kMaxInitials; ++i) SelectLetterLook(Letter(i));
    } else {
        s.letter = 0;
    }
    MarkLetterBeingSet();
    return 1;
}

void EnterName_Left() {
    if (name_entry::MachineEntry())
        name_entry::PressFlipper(true);
    else
        name_entry::StepLetter(true);
}

void EnterName_Right() {
    if (name_entry::MachineEntry())
        name_entry::PressFlipper(false);
    else
        name_entry::StepLetter(false);
}

void EnterName_Select() {
    using namespace name_entry;
    NameEntryState& s = gNameEntry;
    if (MachineEntry()) {
        if (!EmuHW.MachineEnterInitials || s.startPressMs > 0) return;
        s.startPressMs = Table_StartPressMs(gCurrentTable);
        return;
    }
    if (s.letter == 0 || s.letter == 1) {
        GUIControlBase* confirmed = Letter(s.letter);
        SelectLetterLook(confirmed);
        ++s.letter;
        const char* text = confirmed ? confirmed->GetText() : nullptr;
        const char c = text && Allowed(text[0]) ? text[0] : 'A';
        SetLetter(Letter(s.letter), c);
        s.initials[s.letter] = c;
        MarkLetterBeingSet();
        return;
    }
    s.letter = 0;
    EnterName_CommitEntry();
    MarkLetterBeingSet();
}

int EnterName_IsStartHeld() {
    NameEntryState& s = gNameEntry;
    if (s.startPressMs <= 0) return 0;
    s.startPressMs -= gFrameTimeMs;
    if (s.startPressMs < 0) {
        s.startPressMs = 0;
        return 0;
    }
    const int duration = gCurrentTable ? Table_StartPressMs(gCurrentTable) : 500;
    return s.startPressMs * 5 > duration && s.startPressMs < duration ? 1 : 0;
}

void EnterName_CommitEntry() {
    using namespace name_entry;
    NameEntryState& s = gNameEntry;
    const bool challenge = ChallengeCase();
    const int place = s.currentPlace;
    if (place < 0 || place >= kPendingPlaces) return;
    Store(place, s.initials);
    s.currentPlace = -1;
    std::memcpy(s.initials, "A  ", kMaxInitials);
    if (s.queued == 0) {
        RequestMenu(challenge ? MENU_TYPE_CHALLENGE_START : MENU_TYPE_HIGH_SCORES);
        return;
    }
    SetLetter(Letter(0), 'A');
    SetLetter(Letter(1), ' ');
    SetLetter(Letter(2), ' ');
    // The next player's initials start untaken: the letters taken for the one before lose their look.
    for (int i = 0; i < kMaxInitials; ++i)
        if (GUIControlBase* letter = Letter(i)) letter->SetHighlighted(0);
    s.currentPlace = FirstUsedPlace();
    if (s.currentPlace < 0) {
        RequestMenu(MENU_TYPE_HIGH_SCORES);
        return;
    }
    WritePlayerNum(false);
}

void EnterName_Skip() {
    // The front end's entry left by Skip or Backspace: the scores it waited for stay in the list at
    // their ranks, as the program's end keeps them. Left waiting, they were missing from the list
    // shown now, and the next game's end queued its own beside them at ranks of the list without
    // them: it asked again for the old score and put the new one at the old one's rank.
    if (!name_entry::MachineEntry()) {
        if (const int kept = name_entry::StoreEveryPending())
            DebugLog("High scores: the entry is skipped: %d score%s entered with the initials typed so far",
                     kept, kept == 1 ? "" : "s");
    } else if (gCurrentTable && gCurrentTable->SkipMachineInitials()) {
        // The machine's own entry ends by itself before the table's next frame, with the score in
        // the machine's table, and the game's end that follows shows the high scores. Marked
        // finished here, it ended the game before the machine had entered the score: the list
        // lacked it, and the machine, still asking, brought its entry back over the high scores.
        gNameEntrySkip = NameEntrySkipMarker{1, gCurrentTableId};
        return;
    }
    EmuHW.MachineGameOver = 1;
    EmuHW.MachineEnterInitials = 0;
    gNameEntrySkip = NameEntrySkipMarker{1, gCurrentTableId};
    if (!gGameRunning && Menus()->mCurrentState == MENU_TYPE_ENTER_NAME)
        RequestMenu(gGameMode == 5 ? MENU_TYPE_CHALLENGE_RESULT : MENU_TYPE_HIGH_SCORES);
}
