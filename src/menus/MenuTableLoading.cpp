// Turning the current table id into a running table and back: the class factory, the table's
// package and definition, releasing a table and the way back to the menus.

#include "engine/CResourceManager.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuSave.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/Challenge.h"
#include "menus/MenuTableAccess.h"
#include "menus/MenuTableLoading.h"
#include "menus/TableCatalogue.h"
#include "menus/TableCheck.h"
#include "menus/TableLoad.h"
#include "menus/TableClassFactory.h"
#include "platform/CPCApp.h"
#include "platform/ProgramEnd.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableLoadReason.h"

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <string>

char gTablePackagePath[256] = {};
char gTableDefinitionFile[256] = {};
char gTableEnumFile[64] = {};
int gFailedLoadTableId = 0;

namespace menu_table_loading {

constexpr RSID kHudButtonsFirst = 8464, kHudButtonsLast = 8476, kHudButtonsMarker = 8465;
constexpr RSID kLcdHudPicture = 8441, kDotHudPicture = 8442;

// Releases the table object. The table clears the current table id when it goes; the front end
// keeps the id of the table the player chose (its sounds stay, choosing it again re-creates it).
void DeleteCurrentTable() {
    const int32_t id = gCurrentTableId;
    delete gCurrentTable;
    gCurrentTable = nullptr;
    gCurrentTableId = id;
}

// The reason a chosen table did not load, kept for the notice the menus show once the table
// select is back (CMenuManager::Update), and the table select to go back to. Logged here, once.
void NoteLoadFailure(CMenuManager* menus, int tableId) {
    menus->mLoadFailureMenu = menus->mFrontEndMode == kFrontEndTournaments ? MENU_TYPE_TOURNAMENT_TABLE_SELECT
                                                                           : MENU_TYPE_TABLE_SELECT;
    if (ProgramEnd_Cause() != kEndNone) return; // the load gave way to the program's end
    TableLoad_Sentence(tableId, TableLoad_Reason(), menus->mLoadFailure, int(sizeof menus->mLoadFailure));
    TableCheck_LogRefusal(tableId, menus->mLoadFailure);
    gFailedLoadTableId = tableId;
}

} // namespace menu_table_loading

int CMenuManager::CreateTable() {
    if (gCurrentTable) UnloadTable();
    TableLoad_ClearReason();
    if (!ChallengeResetMenuMusic()) return 0;
    const int id = gCurrentTableId;
    // The one load: a table that cannot be played is refused before anything of it is made, and
    // one whose load stops is released whole; the caller says why, once (NoteLoadFailure). The
    // table select's check learns the answer.
    CPBTable* table = TableLoad_Load(id);
    // A load that gave way to the program's end says nothing of the table.
    if (table || ProgramEnd_Cause() == kEndNone)
        TableCheck_NoteLoad(id, table != nullptr, TableLoad_Reason());
    return table ? 1 : 0;
}

int CMenuManager::LoadSelectedTable() {
    ReleaseMusic(0);
    GUIManager::Instance()->SetNextState(0);
    if (!CreateTable()) {
        SetMusicTable(gCurrentTableId);
        // The player is told why, over the table select they chose it from.
        menu_table_loading::NoteLoadFailure(this, gCurrentTableId);
        SetNextState(mLoadFailureMenu);
        mComingBackTo = mLoadFailureMenu; // back where Play was pressed
        menu_table_loading::DeleteCurrentTable();
        return 0;
    }
    gFailedLoadTableId = 0;
    BuildHUD();
    mBackgroundActive = 0;
    SetMusicTable(gCurrentTableId);
    PlayMusic(0);
    if (gGameMode == 1 && !Save_IsHistorySeen(gCurrentTableId)) mHistoryRequest = 1;
    return 1;
}

int CMenuManager::UnloadTable() {
    using namespace menu_table_loading;
    CPBTable* table = gCurrentTable;
    if (!table) return 0;
    const MenuPlatformHooks& platform = MenuPlatform();
    platform.pauseAllVoices();
    platform.drawEmptyFrame();
    platform.drawEmptyFrame();
    CResourceManager* rm = CResourceManager::Instance();
    if (rm->IsLoaded(kHudButtonsMarker)) rm->UnloadResourceRange(kHudButtonsFirst, kHudButtonsLast);
    switch (Table_HudDisplayKind(table)) {
    case 1:
        rm->UnloadResource(kLcdHudPicture);
        break;
    case 2:
        rm->UnloadResource(gCurrentTableId == 71 ? 4571 : gCurrentTableId == 64 ? 4340 : kDotHudPicture);
        break;
    default:
        break;
    }
    rm->UnloadGroup("TILT HUD");
    rm->UnloadGroup("TIMES UP HUD");
    DeleteCurrentTable();
    platform.resetSceneColours();
    ReleaseMusic(1);
    SetMusicTable(gCurrentTableId);
    PlayMusic(0);
    return 1;
}

int CMenuManager::ReturnToMenus() {
    if (gCurrentTable) UnloadTable();
    if (GUIManager::Instance()->mCurrentState == 2) mCurrentState = MENU_TYPE_NONE;
    CResourceManager::Instance()->UnloadGroup("GameMenuResources");
    switch (mFrontEndMode) {
    case kFrontEndTableSelect:
        SetNextState(MENU_TYPE_TABLE_SELECT);
        break;
    case kFrontEndTournaments:
        SetNextState(MENU_TYPE_TOURNAMENT_TABLE_SELECT);
        break;
    default:
        SetNextState(MENU_TYPE_MAIN_MENU);
        break;
    }
    // Back to the menu the table or the screen left was chosen from (the main menu under the login,
    // or the one the console menu was opened from): the focus stands where the player left it
    // there. The history is gone by then (the table's menus closed it), so it is a way back
    // whether or not the history still names that menu.
    mComingBackTo = mNextState;
    mGoingBack = 0;
    ClearHistory();
    gGamePaused = 0;
    mHUD = nullptr;
    ForgetRemovedUIs();
    return 1;
}

int CMenuManager::StartTableDirectly() {
    Save_SetHistorySeen(gCurrentTableId);
    gNumPlayers = 1;
    mCurrentState = MENU_TYPE_PLAY_TABLE;
    SetNextState(MENU_TYPE_PLAY_TABLE);
    GUIManager::Instance()->SetNextState(0);
    if (!CreateTable()) {
        // Without a table there is nothing to play: the front end starts at its title instead.
        menu_table_loading::DeleteCurrentTable();
        char sentence[kTableReasonMax];
        TableLoad_Sentence(gCurrentTableId, TableLoad_Reason(), sentence, int(sizeof sentence));
        DebugLog("Table %d cannot be started directly: %s", gCurrentTableId, sentence);
        mDirectStart = 0;
        mCurrentState = MENU_TYPE_NONE;
        SetNextState(MENU_TYPE_TITLE);
        return 1;
    }
    BuildHUD();
    if (gCurrentTable) {
        gCurrentTable->SyncDisplayMode();
        gCurrentTable->StartNewGame(1);
    }
    gGameMode = 1;
    DebugLog("==== After =========================== \n");
    if (gApp && gApp->mHeapManager) gApp->mHeapManager->DumpStats();
    return 1;
}
