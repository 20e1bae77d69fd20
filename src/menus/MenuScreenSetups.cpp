// The set-up routines of the menu manager's own screens: they fill the controls that depend on
// the current table, language and settings. Each works on the current UI and skips a control
// the screen does not have.

#include "engine/CResourceManager.h"
#include "engine/LocalisedStrings.h"
#include "engine/Str.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIGraphic.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "gui/GUIUserControlledGraphic.h"
#include "gui/GuiPlatformServices.h"
#include "menus/CMenuManager.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuSave.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/MenuTableAccess.h"
#include "menus/screens/OptionScreens.h"
#include "menus/TableCatalogue.h"
#include "menus/screens/OptionScreens.h"
#include "platform/CPCApp.h"
#include "platform/ProgramEntry.h"
#include "platform/SaveFiles.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"

#include <algorithm>
#include <cstring>

// Fills the controls of the screen the menu manager has open, mostly by finding them by type and
// name in mCurrentUI and giving them a text, a picture or a visibility. The small helpers in
// menu_screen_setups accept a missing screen or control, which lets the routines run straight
// through. gCurrentTableId picks logos, pictures and titles, while scores, coins and cameras need
// a running gCurrentTable. The drifting menu background is held in mBackground, mBackgroundPicture
// and mBackgroundActive. LoadDLCVersion sets gDLCVersionNumber, and AddDLCTableIcons calls it
// before it extends a list.
int32_t gDLCVersionNumber = 0;

namespace menu_screen_setups {

// Package numbers, not complete RSIDs: TitlePicture shifts them into the upper 16 bits and adds
// the language as the entry.
constexpr RSID kTitlePackageLandscape = 8456, kTitlePackagePortrait = 8457;
constexpr RSID kDLCVersionRsid = 8609;
constexpr RSID kMissionBackgroundRsid = 8608;
constexpr int32_t kCoinPackage = 4490;
constexpr const char* kDLCArchive = "PC11\\Resource\\GUI_DLC.rez";

// Progress-block option bytes the options list shows.
constexpr uint32_t kSaveFrameLock = 428539, kSaveImmediateMode = 428541;

// An entry that is missing or empty gives the fallback, so a gap in the string table does not
// leave a control blank.
const char* Text(int array, int index, const char* fallback) {
    const char* t = GetStringArray(array, index);
    return t && *t ? t : fallback;
}

const char* OnOff(int on) {
    return on ? Text(1, 24, "On") : Text(1, 25, "Off");
}

GUIControlBase* Find(GUIUserInterface* ui, int type, const char* name) {
    return ui ? ui->FindControl(type, name) : nullptr;
}

// The cast leaves a control alone when it has the right name but is not a GUIButtonGeneric.
void SetButtonText(GUIUserInterface* ui, const char* name, const char* text) {
    if (auto* button = dynamic_cast<GUIButtonGeneric*>(Find(ui, kGUIButton, name))) button->SetText(text);
}

void SetLabelText(GUIControlBase* control, const char* text) {
    if (control) control->SetText(text);
}

void Show(GUIControlBase* control, int on) {
    if (control) control->SetActiveAndVisible(on);
}

// The picture's own size from its resource header.
bool PictureSize(RSID rsid, float* w, float* h) {
    // When the resource cannot be loaded, w and h keep the caller's values. An empty size also
    // answers false, but by then both have been passed on to be written.
    const auto* bitmap = static_cast<const BitmapHeader*>(LoadResource(rsid));
    if (!bitmap) return false;
    GuiPlatform::BitmapImageSize(bitmap, w, h);
    return *w > 0.0f && *h > 0.0f;
}

// The unused parameter fits the function type GUICallback takes; MainMenu_UpdateLoginButton
// registers this and LogOutAction with a null object.
void RequestLogin(void*) {
    CMenuManager::Instance()->SetNextState(MENU_TYPE_LOGIN);
}

void LogOutAction(void*) {
    LogOut();
}

} // namespace menu_screen_setups

// Answers 0 without a screen or a logo control, otherwise whatever SetTableLogoRSID reports.
int CMenuManager::SetupTableLogo() {
    if (!mCurrentUI) return 0;
    GUIControlBase* logo = mCurrentUI->FindControl(kGUIGraphic, "TableMenuLogo");
    if (!logo) return 0;
    return SetTableLogoRSID(logo, gCurrentTableId);
}

// gCurrentTableId alone is not enough here: with no running table the logo is hidden instead of
// showing the table that id names.
int CMenuManager::SetupPlayedTableLogo() {
    if (gCurrentTable) return SetupTableLogo();
    GUIControlBase* logo = mCurrentUI ? mCurrentUI->FindControl(kGUIGraphic, "TableMenuLogo") : nullptr;
    if (logo) logo->SetActiveAndVisible(0);
    return 1;
}

namespace menu_screen_setups {

// Answers 0 only when the graphic is missing; a failed load is not reported. An rsid of 0 skips
// the load but is still set, so the graphic does not keep the picture of an earlier table.
int SetPicture(GUIUserInterface* ui, const char* name, RSID rsid) {
    GUIControlBase* graphic = Find(ui, kGUIGraphic, name);
    if (!graphic) return 0;
    if (rsid != 0) CResourceManager::Instance()->LoadResource(rsid);
    graphic->SetRSID(rsid);
    return 1;
}

} // namespace menu_screen_setups

int CMenuManager::SetupTableRender() {
    return menu_screen_setups::SetPicture(mCurrentUI, "TableRender", GetTableRenderRSID(gCurrentTableId));
}

int CMenuManager::SetupTableBackground() {
    return menu_screen_setups::SetPicture(mCurrentUI, "TableBackground", GetTableBackgroundRSID(gCurrentTableId));
}

int CMenuManager::SetupOptionsList() {
    using namespace menu_screen_setups;
    GUIUserInterface* ui = mCurrentUI;
    const uint8_t* save = SaveBlock_Data();
    char text[256];
    // This format adds the space itself, as the sound label ends at its colon; the labels further
    // down bring their own trailing space and use "%s%s". With the fallback texts, a volume above
    // 0 gives "Sound: On" and a volume of 0 gives "Sound: Off".
    StrPrintf(text, int(sizeof text), "%s %s", Text(1, 52, "Sound:"), OnOff(MenuPlatform().effectsVolume() > 0));
    SetButtonText(ui, "SoundButton", text);
    MainMenu_UpdateLoginButton();
    // The level of detail reads as its own button shows it once changed (High or Low), not as a
    // number.
    LODButton_Refresh();
    DisplayResButton_Refresh();
    StrPrintf(text, int(sizeof text), "%s%s", Text(1, 65, "Lock To 30fps: "), OnOff(save[kSaveFrameLock]));
    SetButtonText(ui, "LockFPSButton", text);
    StrPrintf(text, int(sizeof text), "%s%s", Text(1, 66, "Immediate Mode: "), OnOff(save[kSaveImmediateMode]));
    SetButtonText(ui, "ImmediateModeButton", text);
    Show(Find(ui, kGUIButton, "AntiAliasModeButton"), 0);
    StrPrintf(text, int(sizeof text), "%s%s", "Game Center Save: ", OnOff(0));
    SetButtonText(ui, "GCSaveButton", text);
    Show(Find(ui, kGUIButton, "GCSaveButton"), 0);
    StrPrintf(text, int(sizeof text), "%s%s", Text(1, 63, "Post Processing: "), OnOff(GameSettings.postProcessing));
    SetButtonText(ui, "PostProcessButton", text);
    // The display mode and the anti-aliasing level show their values from the start too.
    DisplayModeButton_OpenOnWindow();
    AntiAliasButton_Refresh();
    // The list is laid out after the texts are set and the two unused buttons are hidden, so it
    // works on their final state.
    if (auto* list = dynamic_cast<GUILeftRightScroll*>(Find(ui, kGUISelectableList, "ButtonList"))) list->LayoutItems();
    iCadeButton_Hide();
    AppLanguageButton_Hide();
    return 1;
}

// Label and action are switched together from the user id stored at the moment of the call:
// nonzero gives "Log Out" with LogOutAction, zero gives "Login" with RequestLogin. The button is
// looked up through GUIManager, not in mCurrentUI, and a missing one still answers 1.
int CMenuManager::MainMenu_UpdateLoginButton() {
    using namespace menu_screen_setups;
    auto* button =
        dynamic_cast<GUIButtonGeneric*>(GUIManager::Instance()->FindControl(kGUIButton, "loginButton"));
    if (!button) return 1;
    if (MenuPlatform().storedUserId() != 0) {
        button->SetText("Log Out");
        button->SetPressCallback(GUICallback(nullptr, LogOutAction));
    } else {
        button->SetText("Login");
        button->SetPressCallback(GUICallback(nullptr, RequestLogin));
    }
    return 1;
}

RSID CMenuManager::TitlePicture(int landscape) {
    using namespace menu_screen_setups;
    const RSID package = landscape ? kTitlePackageLandscape : kTitlePackagePortrait;
    // There are entries for languages 0 to 4; an index outside that range takes entry 0. Landscape
    // with language 2 gives 0x21080002, which is 8456 in the upper half and 2 in the lower.
    const int language = gLanguageIndex >= 0 && gLanguageIndex <= 4 ? gLanguageIndex : 0;
    return RSID((uint32_t(package) << 16) + uint32_t(language));
}

int CMenuManager::SetupTitleScreen() {
    GUIUserInterface* ui = mCurrentUI;
    if (!ui) return 1;
    // The title's resources are the one picture it shows; a screen turned while it shows loads
    // the other side's.
    const RSID picture = TitlePicture(GuiPlatform::ScreenIsLandscape() ? 1 : 0);
    CResourceManager::Instance()->LoadResource(picture, "TitleMenuResources");
    ui->SetRSID(picture);
    // On display class 0 the label of the skip button moves up by 40, measured from its present
    // mTop. The shift is relative, so it counts on a label still at the position its screen was
    // built with.
    if (gDisplayClass == 0)
        if (auto* skip = dynamic_cast<GUIButtonBase*>(ui->FindControlByName("SkipButton")))
            if (skip->mLabel) skip->mLabel->SetY(skip->mLabel->mTop - 40.0f);
    return 1;
}

// Answers 0 when there is no graphic, the table has no flyer or the graphic refuses it. Once the
// picture is set the answer is 1, even if its size cannot be read and the default layout stays.
int CMenuManager::SetupFlyer(GUIControlBase* graphic) {
    using namespace menu_screen_setups;
    if (!graphic) return 0;
    const RSID flyer = GetTableFlyerRSID(gCurrentTableId);
    if (flyer == 0 || !graphic->SetRSID(flyer)) return 0;
    // The sizing below is for display class 0 alone; other classes keep the size and position from
    // the screen.
    if (gDisplayClass != 0) return 1;
    float w = 0.0f, h = 0.0f;
    if (!PictureSize(flyer, &w, &h)) return 1;
    graphic->SetWidth(w / 2.0f);
    graphic->SetHeight(h / 2.0f);
    graphic->SetPosition(CVector2{0.0f, 0.0f});
    // The picture starts at half size and may grow to full size. An 800 x 1000 flyer begins at 400
    // x 500 with deltas of 40 and 50, so ten deltas span the range. On a 1024 x 768 screen the
    // largest position is 624, 268, where the half-size picture ends exactly at the right and
    // bottom edges.
    if (auto* zoom = dynamic_cast<GUIUserControlledGraphic*>(graphic)) {
        uint16_t sw = 0, sh = 0;
        GuiPlatform::ScreenSize(&sw, &sh);
        zoom->mMinWidth = w / 2.0f;
        zoom->mMinHeight = h / 2.0f;
        zoom->mMaxWidth = w;
        zoom->mMaxHeight = h;
        zoom->mDeltaWidth = w / 20.0f;
        zoom->mDeltaHeight = h / 20.0f;
        zoom->mMinX = zoom->mMinY = 0.0f;
        zoom->mMaxX = float(sw) - w / 2.0f;
        zoom->mMaxY = float(sh) - h / 2.0f;
        zoom->mDeltaX = zoom->mDeltaY = 10.0f;
    }
    // Reached only on display class 0 with a readable picture size, as the earlier returns leave
    // before it.
    if (gLanguageIndex == 3 && !gPortrait && mCurrentUI)
        if (GUIControlBase* label = mCurrentUI->FindControlByName("MoveRightLabel")) label->SetWidth(90.0f);
    return 1;
}

int CMenuManager::SetupTableHistory() {
    // The result is ignored on purpose of the flow: a screen without a logo still gets its history
    // text.
    SetupTableLogo();
    if (mCurrentUI)
        menu_screen_setups::SetLabelText(mCurrentUI->FindControl(kGUITextLabel, "TableHistoryText"),
                                         GetTableHistoryText(gCurrentTableId));
    return 1;
}

int CMenuManager::SetupPlayerTurn() {
    if (!mCurrentUI || !gCurrentTable) return 1;
    char text[64];
    // Table_CurrentPlayer counts from 0, the text from 1.
    StrPrintf(text, int(sizeof text), "%s %d", "Player", Table_CurrentPlayer(gCurrentTable) + 1);
    menu_screen_setups::SetLabelText(mCurrentUI->FindControl(kGUITextLabel, "PlayerTurnText"), text);
    if (GUIControlBase* camera = GUIManager::Instance()->FindControl(kGUIButton, "CameraButton")) {
        const int number = Table_CurrentCamera(gCurrentTable);
        // The camera number is checked against the count before it is used to ask for a type;
        // outside the range the button keeps its picture.
        if (number >= 0 && number < Table_CameraCount(gCurrentTable)) {
            const int type = Table_CameraType(gCurrentTable, number);
            // Pictures come in pairs, two RSIDs per camera. Camera 2 gives 8470 for type 1 or 5
            // and 8469 for the other types.
            camera->SetRSID(RSID((type == 1 || type == 5 ? 8466 : 8465) + 2 * number));
        }
    }
    return 1;
}

// Needs a running table, since names, scores and the Hall of Fame values are read from it; without
// one the screen stays as it was. previous is the menu the list was opened from and decides which
// of the two key buttons shows.
int CMenuManager::SetupScoreList(int previous) {
    using namespace menu_screen_setups;
    GUIUserInterface* ui = mCurrentUI;
    if (!ui || !gCurrentTable) return 1;
    // Backspace goes back to the high scores the list was opened from; at the end of a game, where
    // the way back would lead into the play that ended, it goes on as Continue does.
    if (GUIControlBase* onward = Find(ui, kGUIButton, "ContinueButton_Key")) {
        const bool back = previous == MENU_TYPE_HIGH_SCORES;
        Show(Find(ui, kGUIButton, "BackButton_Key"), back ? 1 : 0);
        Show(onward, back ? 0 : 1);
    }
    Show(Find(ui, kGUIGraphic, "QRVLogo"), 0);
    SetLabelText(Find(ui, kGUITextLabel, "ScoreTitle"), "Final Score");
    GUIControlBase* texts[5];
    for (int i = 0; i < 5; ++i) {
        char name[16];
        StrPrintf(name, int(sizeof name), "ScoreText%d", i + 1);
        texts[i] = Find(ui, kGUITextLabel, name);
    }
    // The four player rows are shown first and the loop below hides those from gNumPlayers on, so
    // rows hidden for a smaller game come back. With two players, ScoreText3 and ScoreText4
    // disappear.
    for (int i = 0; i < 4; ++i) Show(texts[i], 1);
    const int newHallOfFame = Table_NewHallOfFame(gCurrentTable);
    Show(texts[4], newHallOfFame ? 1 : 0);
    Show(Find(ui, kGUISelectableList, "HOFList"), 0);

    const uint64_t unit = Table_HallOfFameUnit(gCurrentTable);
    uint64_t bestPoints = 0;
    for (int player = 0; player < 4; ++player) {
        if (player >= gNumPlayers) {
            if (texts[player]) texts[player]->SetVisible(0);
            continue;
        }
        const uint64_t score = Table_PlayerScore(gCurrentTable, player);
        char number[32], text[32];
        StrFormatThousands(number, int(sizeof number), score);
        StrPrintf(text, int(sizeof text), "%s %d   %s", "Player", player + 1, number);
        SetLabelText(texts[player], text);
        // A unit of 0 would divide by zero, so the points then stay 0. Otherwise each score is
        // divided without remainder and capped at 1000, and the best player counts. With a unit of
        // 100000, scores of 2350000 and 150000000 give 23 and 1500; the latter is cut to 1000,
        // which is the value shown.
        if (unit > 0) bestPoints = std::max(bestPoints, std::min<uint64_t>(score / unit, 1000));
    }
    if (newHallOfFame) {
        char number[32], text[96];
        StrFormatThousands(number, int(sizeof number), bestPoints);
        StrPrintf(text, int(sizeof text), "New Hall of Fame Score %spts", number);
        SetLabelText(texts[4], text);
    }
    return 1;
}

int CMenuManager::SetupMissionScreen(int rebuilding) {
    using namespace menu_screen_setups;
    GUIUserInterface* ui = mCurrentUI;
    GUIManager* gui = GUIManager::Instance();
    // The picture is set before SetupMenuBackground, because that call may copy this graphic into
    // mBackground and then hide it.
    if (GUIControlBase* background = Find(ui, kGUIGraphic, "missionBackground")) {
        background->SetRSID(kMissionBackgroundRsid);
        if (!gCurrentTable) SetupMenuBackground(background);
    }
    // The new-content text needs a mission that was already seen. A visit with the mission unseen
    // takes the other branch, which records it, so that visit shows the mission and not the news.
    if (!gSkipWhatsNew && Save_IsMissionSeen() && gNewContentAvailable) {
        SetLabelText(gui->FindControlByName("missionText"), Text(25, 0, ""));
        Show(gui->FindControlByName("missionTitle"), 1);
        Show(gui->FindControlByName("TableMenuLogoMission"), 0);
        Show(gui->FindControlByName("KSButton"), 0);
    } else {
        Show(gui->FindControlByName("KSButton"), 0);
        Save_SetMissionSeen();
    }
    // The menu the player came from decides the button: the last history entry when the screen is
    // rebuilt, mCurrentState when it is first built. Coming from the options hides continueButton,
    // any other origin hides backButton, and the remaining one keeps the state its screen gave it.
    const int from = rebuilding ? LastHistoryEntry() : mCurrentState;
    if (from == MENU_TYPE_HELP_AND_OPTIONS || from == MENU_TYPE_OPTIONS)
        Show(Find(ui, kGUIButton, "continueButton"), 0);
    else
        Show(Find(ui, kGUIButton, "backButton"), 0);
    return 1;
}

int CMenuManager::SetupComingSoon() {
    using namespace menu_screen_setups;
    GUIUserInterface* ui = mCurrentUI;
    // The kind indexes the two three-entry arrays below, so a value above 2 leaves before they are
    // read.
    if (mComingSoonKind > 2 || !ui) return 1;
    GUIControlBase* header = ui->FindControlByName("ComingSoonHeader");
    GUIControlBase* description = ui->FindControlByName("ComingSoonDescription");
    // Both controls are required: if one is missing, the other is not changed either, and title
    // and description cannot disagree.
    if (!header || !description) return 1;
    static const char* const kTitles[3] = {"Online Play", "Tournament", "Challenges"};
    static const char* const kDescriptions[3] = {
        "Play against other players online.",
        "Compete in tournaments with other players.",
        "Work through a series of tables in one challenge.",
    };
    char text[128];
    StrPrintf(text, int(sizeof text), "%s: %s", kTitles[mComingSoonKind], "Coming Soon");
    header->SetText(text);
    description->SetText(kDescriptions[mComingSoonKind]);
    return 1;
}

// The title comes from gCurrentTableId, so the text does not depend on a running table.
int CMenuManager::SetupPostScore() {
    using namespace menu_screen_setups;
    GUIControlBase* text = Find(mCurrentUI, kGUITextLabel, "PostText");
    if (!text) return 1;
    char line[256];
    StrPrintf(line, int(sizeof line),
              "Congratulations, you beat the high score on %s! Would you like to post this to your wall?",
              GetTableTitle(gCurrentTableId));
    text->SetText(line);
    return 1;
}

int CMenuManager::SetupCoins() {
    using namespace menu_screen_setups;
    const uint32_t coins = gCurrentTable ? Table_CollectedCoins(gCurrentTable) : 0;
    for (int i = 1; i <= 26; ++i) {
        char name[16];
        StrPrintf(name, int(sizeof name), "Coin%d", i);
        GUIControlBase* coin = Find(mCurrentUI, kGUIGraphic, name);
        if (!coin) continue;
        // Bit i - 1 stands for coin i, and each coin owns two entries of the package: odd when
        // collected, even when not. With coins = 5, Coin1 takes entry 1, Coin2 entry 4, Coin3
        // entry 5 and Coin4 entry 8. Without a running table the mask is 0 and the even entries
        // are used throughout.
        const int entry = (coins >> (i - 1)) & 1u ? 2 * i - 1 : 2 * i;
        coin->SetRSID(RSID((uint32_t(kCoinPackage) << 16) + uint32_t(entry)));
    }
    return 1;
}

// With restoring set, the music and the sound set are left as they are. Otherwise a table's sound
// set is replaced by the default one before the music starts. A failed version read does not stop
// the set-up.
int CMenuManager::SetupMainMenu(int restoring) {
    LoadDLCVersion();
    if (GUIControlBase* ticker = menu_screen_setups::Find(mCurrentUI, kGUIHorizontalTicker, "BottomBar_Ticker"))
        ticker->SetVisible(0);
    if (!restoring) {
        if (mMusicTable != -1) RestoreDefaultSoundSet();
        PlayMusic(1);
    }
    if (!gCurrentTable) SetupMenuBackground(nullptr);
    return 1;
}

int CMenuManager::SetupTableSelect() {
    if (!gCurrentTable) SetupMenuBackground(nullptr);
    return 1;
}

// Gives the menus one drifting background. The first call with a graphic, while no background is
// active, copies it into mBackground and hides the original so the copy takes its place; later
// calls, or calls with null, only refresh picture, size and drift.
int CMenuManager::SetupMenuBackground(GUIControlBase* graphic) {
    if (!mBackgroundActive && graphic) {
        if (auto* picture = dynamic_cast<GUIGraphic*>(graphic)) mBackground = *picture;
        mBackgroundActive = 1;
        graphic->SetAlwaysVisible(0);
        graphic->SetVisible(0);
        // With a table running, the background is switched off again and nothing is loaded, though
        // the screen's own graphic stays hidden.
        if (gCurrentTable) {
            mBackgroundActive = 0;
            return 0;
        }
    }
    mBackgroundActive = 1;
    CResourceManager* rm = CResourceManager::Instance();
    RSID picture = kMenuBackgroundRsid;
    // The menu picture is preferred, then entry 9 of the fallback table's package, then none.
    // IsLoaded is asked first so that a picture already held is not loaded again.
    if (!rm->IsLoaded(picture) && !rm->LoadResource(picture)) {
        picture = RSID((uint32_t(GetTablePackageNumber(kFallbackSoundTable)) << 16) + 9u);
        if (!rm->IsLoaded(picture) && !rm->LoadResource(picture)) picture = 0;
    }
    // The picture used before is released only when another one replaces it, so setting up the
    // same background again keeps it loaded.
    if (mBackgroundPicture != 0 && mBackgroundPicture != picture) rm->UnloadResource(mBackgroundPicture);
    mBackgroundPicture = picture;
    uint16_t sw = 0, sh = 0;
    GuiPlatform::ScreenSize(&sw, &sh);
    // A square from the longer side covers both orientations. A 1280 x 720 screen gives 1536,
    // which leaves 256 beyond the long side; the drift below uses at most 160 of it.
    const float size = 1.2f * float(std::max(sw, sh));
    mBackground.SetWidth(size);
    mBackground.SetHeight(size);
    if (picture != 0) {
        // The drift swings up to twice the radius either way: the base lies that far up and left
        // of the screen's corner, so the picture always covers the screen.
        constexpr float kRadius = 40.0f;
        mBackground.SetPosition(CVector2{-2.0f * kRadius, -2.0f * kRadius});
        mBackground.mPanRadius = kRadius;
        mBackground.mPanDrift0 = 0.8f;
        mBackground.mPanDrift1 = 0.3f;
        mBackground.SetPanning(1, float(sw), float(sh));
        // Passing through 0 makes the next call a real change of RSID even when mBackground
        // already carries this picture.
        mBackground.SetRSID(0);
        mBackground.SetRSID(picture);
    }
    return 1;
}

// The tournament reuses the table-select sort bar: four buttons are hidden and two get a new text
// and action. The actions are looked up by name, so they must be registered before this runs.
int CMenuManager::SetupTournamentSortButtons() {
    using namespace menu_screen_setups;
    GUIControlBase* sort = Find(mCurrentUI, kGUIComponentScreen, "TableSelect_SortButtons");
    if (!sort) return 1;
    for (const char* name : {"SortAZ_Button", "SortTableGoals_Button", "SortYear_Button", "SortTablePacks_Button"})
        Show(sort->FindControl(kGUIButton, name), 0);
    if (auto* standings = dynamic_cast<GUIButtonGeneric*>(sort->FindControl(kGUIButton, "SortMyTables_Button"))) {
        standings->SetText("Overall Standings");
        standings->SetPressCallback(GUIManager::Instance()->FindPressCallback("TournamentOverlay_Continue"));
    }
    if (auto* rank = dynamic_cast<GUIButtonGeneric*>(sort->FindControl(kGUIButton, "SortManufacturer_Button"))) {
        rank->SetText("All-Time Rank");
        rank->SetPressCallback(GUIManager::Instance()->FindPressCallback("TournamentOverlay_Center"));
    }
    return 1;
}

int CMenuManager::SetupTableOfMonth() {
    GUIControlBase* found = menu_screen_setups::Find(mCurrentUI, kGUIComponentScreen, "MobileWTCSelectUI");
    auto* list = dynamic_cast<GUIContainer*>(found);
    // The list must hold exactly four children, one for each table below; with another count
    // nothing is changed and the answer is 0.
    if (!list || list->GetChildCount() != 4) return 0;
    static const int kTables[4] = {58, 23, 24, 51};
    for (int i = 0; i < 4; ++i) {
        GUIControlBase* child = list->GetChild(i);
        if (!child) continue;
        child->SetText(GetTableTitle(kTables[i]));
        if (auto* button = dynamic_cast<GUIButtonGeneric*>(child))
            if (GUIGraphic* icon = button->GetGraphic(0)) icon->SetRSID(GetTableIconRSID(kTables[i]));
        // Title, icon and mIntData come from the same index, which keeps what a button shows in
        // step with the table id it carries.
        child->mIntData = kTables[i];
        CVector2 at{};
        child->GetPosition(&at);
        // The 100 is added to the present position, so this counts on a list that was just built.
        child->SetPosition(CVector2{at.x, at.y + 100.0f});
    }
    return 1;
}

// Makes sure the version resource can be reached, reads a number from its text and releases it
// again. On failure it answers 0 and gDLCVersionNumber keeps its earlier value.
int CMenuManager::LoadDLCVersion() {
    using namespace menu_screen_setups;
    CResourceManager* rm = CResourceManager::Instance();
    // The version resource may already come from an archive opened at start-up.
    ResourceRecord* record = nullptr;
    const bool present = LookupResource(kDLCVersionRsid, &record) && record && record->archive;
    // The archive is opened only when the resource has no archive yet and this one is not open
    // already.
    if (!present && !rm->IsRezFileOpen(kDLCArchive) && !rm->OpenRezFile(kDLCArchive)) return 0;
    if (!rm->LoadResource(kDLCVersionRsid, "DLC_VERSION_NUM")) return 0;
    int version = 0;
    bool ok = false;
    // The record is looked up again because the first lookup may have come before the archive was
    // opened or the data loaded.
    if (LookupResource(kDLCVersionRsid, &record) && record && record->data && record->unpackedSize > 0) {
        char text[32] = {};
        // At most 31 bytes go into the zeroed 32-byte buffer, so the text ends in a zero even if
        // the resource does not. The parser works on this copy, not on the resource data.
        std::memcpy(text, record->data, std::min<size_t>(record->unpackedSize, sizeof text - 1));
        const char* cursor = text;
        ok = ParseReadInt(&cursor, &version);
    }
    rm->UnloadResource(kDLCVersionRsid);
    if (!ok) return 0;
    gDLCVersionNumber = version;
    return 1;
}

// Answers 0 only when the version cannot be read; a version outside 1 to 61, or a control that is
// no container, leaves the list unchanged and answers 1.
int CMenuManager::AddDLCTableIcons(GUIControlBase* scroll) {
    if (!LoadDLCVersion()) return 0;
    auto* list = dynamic_cast<GUIContainer*>(scroll);
    if (gDLCVersionNumber < 1 || gDLCVersionNumber > 61 || !list) return 1;
    gDLCVersionNumber = 24;
    // The first child is the pattern for new icons, so an empty list cannot be extended.
    GUIControlBase* first = list->GetChild(0);
    if (!first) return 1;
    for (int pack = 2; pack <= 25; ++pack) {
        const TablePack& p = GetTablePack(pack);
        for (int id : {int(p.first), int(p.second)}) {
            const RSID icon = GetTableIconRSID(id);
            if (id <= 0 || icon == 0) continue;
            bool present = false;
            // Icons are compared by RSID. Copies added earlier in this loop are in the list too,
            // so a table that occurs in two packs is added once.
            for (int i = 0; i < list->GetChildCount() && !present; ++i)
                if (GUIControlBase* c = list->GetChild(i)) present = c->GetRSID() == icon;
            if (present) continue;
            GUIControlBase* copy = first->Clone();
            if (!copy) continue;
            copy->SetRSID(icon);
            // The copy is hidden before it joins the list, whatever the visibility of the pattern.
            copy->SetVisible(0);
            list->AddChild(copy);
        }
    }
    return 1;
}
