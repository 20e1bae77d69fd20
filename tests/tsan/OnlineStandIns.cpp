// What the online sources of the ThreadSanitizer programs call outside themselves, replaced: the
// menus, screens, table and renderer the head-to-head mode reports to, the engine's log and
// sequence counter, the host's settings folder and store. The menu manager is a real object (its
// state machine base is the engine's own), with the menu work left out. No screen is loaded, so
// no control is ever found. The web transport is the program's own (Host_HttpGet).

#include "engine/CPCHeapManager.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ResourceJobs.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "host/FileReplace.h"
#include "host/Registry.h"
#include "host/Store.h"
#include "menus/CMenuManager.h"
#include "menus/MenuServices.h"
#include "menus/screens/GenericOverlay.h"
#include "menus/screens/TableMenuState.h"
#include "objects/PBObjectGlobals.h"
#include "online/Head2Head.h"
#include "online/OnlineMessages.h"
#include "online/TournamentManager.h"
#include "platform/FontRenderer.h"
#include "platform/KeyValueFile.h"
#include "platform/RendererApi.h"
#include "platform/SaveFiles.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableIdRules.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <string>

// ---- Engine ----
uint32_t MT_NextSequence() {
    static std::atomic<uint32_t> sequence{0};
    return sequence++;
}
int DebugLog(const char*, ...) {
    return 1;
}
int DebugTrace(const char*, ...) {
    return 1;
}
int DebugPrintf(const char*, ...) {
    return 0;
}
int AssertFailed(const char* file, int line, int*, const char* format, ...) {
    std::fprintf(stderr, "assertion at %s:%d: %s\n", file, line, format);
    std::abort();
}
int RandomNext() {
    return 4;
}
// The object heap is not used by these programs.
CPCHeapManager* CPCHeapManager::GetInstance() {
    std::abort();
}

// ---- Host ----
int Host_RegStoreFolder(char*, int) {
    return 0;
}

// ---- Save folder (the session file is never written here: nobody logs in) ----
char* GetSaveDirectory(char* buffer, int size) {
    if (buffer && size > 0) buffer[0] = '\0';
    return buffer;
}
int SaveDirectory_Create() {
    return 0;
}
int WriteFileReplacing(const char*, const void*, uint32_t, unsigned) {
    return 0;
}
int FileIO_MapPath(const char*, char*, size_t) {
    return 0;
}
std::string Host_PreviousGeneration(const std::string& path) {
    return path + ".prev";
}
int Store_GetFriendCount(int32_t) {
    return 0;
}
uint64_t Store_GetFriendByIndex(int32_t, int32_t) {
    return 0;
}
int64_t PlayerData_GetUserID(char* dst, int32_t dstSize) {
    if (dst && dstSize > 0) dst[0] = '\0';
    return 0;
}

// ---- Table, renderer and fonts ----
CPBTable* gCurrentTable = nullptr;
int32_t gCurrentTableId = 0;
int32_t gPhysicsFreeze = 0;
int32_t gTable58GoldMode = 0;
TableSpecialModes gTableSpecialModes = {};
uint64_t CPBTable::GetPlayerScore(int) {
    return 0;
}
int32_t Renderer_GetTargetHeight() {
    return 720;
}
int Font_Printf(int, int, const char*, ...) {
    return 1;
}

// ---- Menus and screens ----
// The menu manager's background graphic is never drawn here: it is left as zeroed storage.
extern "C" void NoGraphic(GUIGraphic*) asm("_ZN10GUIGraphicC1Ev");
extern "C" void NoGraphicEnd(GUIGraphic*) asm("_ZN10GUIGraphicD1Ev");
void NoGraphic(GUIGraphic*) {}
void NoGraphicEnd(GUIGraphic*) {}
CMenuManager::CMenuManager() {}
CMenuManager::~CMenuManager() {}
CMenuManager* CMenuManager::Instance() {
    static CMenuManager menus;
    return &menus;
}
int CMenuManager::Update() {
    return 1;
}
int CMenuManager::ChangeState() {
    mCurrentState = mNextState;
    return 1;
}
void CMenuManager::BackToPrevMenu() {}
int CMenuManager::CloseAllMenus() {
    return 1;
}
int CMenuManager::UnloadTable() {
    return 1;
}
const MenuServiceHooks& MenuServices() {
    static const MenuServiceHooks hooks{};
    return hooks;
}
GUIManager* GUIManager::Instance() {
    return nullptr;
}
GUIControlBase* GUIManager::FindControl(int, const char*) {
    return nullptr;
}
int GUIManager::RegisterPressCallback(const char*, void*, GUIPressFunction) {
    return 1;
}
void GUITextLabel::SetText(const char*, int) {}
// The type descriptions the status line's cast names (it only ever casts a null control here).
extern const abi::__class_type_info gControlBaseType asm("_ZTI14GUIControlBase");
const abi::__class_type_info gControlBaseType("14GUIControlBase");
extern const abi::__si_class_type_info gTextLabelType asm("_ZTI12GUITextLabel");
const abi::__si_class_type_info gTextLabelType("12GUITextLabel", &gControlBaseType);

std::string gOverlayText; // the last end-of-game message (main thread)
int GenericOverlay_SetMessage(const char*, const char* text, int, int) {
    gOverlayText = text ? text : "";
    return 1;
}
void GenericOverlay_SetCallbacks(void*, GUIPressFunction, void*, GUIPressFunction) {}
void GenericOverlay_ShowMessage(const char* text) {
    gOverlayText = text ? text : "";
}
void ShowOnlineMessage(const char*) {}
void OnlineMessage_Log(const char*) {}
void ShowOnlineFailure(int) {}
void OnlineScreen_Wait(const OnlineTicketPtr&, int, int) {}

// The head-to-head screen's controls (their screen is not open in these programs).
void Head2HeadFSM::BuildTableCarousel() {}
void Head2HeadFSM::RefreshModeButton() {}
void Head2HeadFSM::SetStatusText(const char*) {}

// ---- Tournaments (not entered by these programs) ----
TournamentManager* TournamentManager::GetInstance() {
    std::abort();
}
bool TournamentManager::ConnectToTournamentDb() {
    std::abort();
}
void TournamentManager::DisconnectTournamentDb() {
    std::abort();
}
