// The callbacks every menu shares (going back, moving in the current menu's list, pressing the
// selected button), the registration of every menu family's callbacks and the common sounds.

#include "engine/CResourceManager.h"
#include "engine/RezFormat.h"
#include "gui/GUIButtonBase.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuPlatform.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/components/GUIComponentScreen.h"
#include "platform/FrameTiming.h"
#include "platform/SGUIEvent.h"

#include <cstring>

namespace menu_callbacks {

constexpr RSID kCommonSoundPackage = 8432;

CMenuManager* Manager(void* object) {
    return object ? static_cast<CMenuManager*>(object) : CMenuManager::Instance();
}

void BackToPrevMenuCB(void* o) {
    Manager(o)->BackToPrevMenu();
}
void ListUpPressCB(void* o) {
    Manager(o)->ListUpPress();
}
void ListDownPressCB(void* o) {
    Manager(o)->ListDownPress();
}
void ListUpCB(void* o) {
    Manager(o)->ListUp();
}
void ListDownCB(void* o) {
    Manager(o)->ListDown();
}
void SelectButtonCB(void* o) {
    Manager(o)->SelectButton();
}
void SelectButtonExCB(void* o) {
    Manager(o)->SelectButtonEx();
}
// The alternative list moves are named so that UI files may use them; they move no list.
void AltListUpCB(void*) {}
void AltListDownCB(void*) {}

// Where "ListUp" and "ListDown" act in the current menu: a component inside a component screen,
// or a list control.
struct ListTarget {
    const char* screen;    // the component screen (type 13), or null for a list control
    const char* name;      // the component, or the list control
    bool repeatDelay;      // the leaderboards' held-button repeat
};

ListTarget TargetOf(int menu) {
    switch (menu) {
    case MENU_TYPE_INSTRUCTION_CHAPTERS:
        return {"ChapterList", "ChapterList_SelectionComponent", false};
    case MENU_TYPE_PRIVACY_POLICY:
        return {nullptr, "PrivacyList", false};
    case MENU_TYPE_USER_AGREEMENT:
        return {nullptr, "EULAList", false};
    case MENU_TYPE_KEY_BINDINGS:
        return {"CustomControlsList", "CustomControlsList_SelectComp", false};
    case MENU_TYPE_TABLE_HELP:
        return {nullptr, "ProHelpList", false};
    case MENU_TYPE_LEADERBOARDS:
    case MENU_TYPE_LEADERBOARDS_ALT:
        return {nullptr, "LeaderboardsList", true};
    case MENU_TYPE_VIDEO_CHAPTERS:
        return {nullptr, "ChapterList", false};
    case MENU_TYPE_DIP_SWITCHES:
        return {"DipList", "DipList_SelectionComponent", false};
    case MENU_TYPE_CHALLENGE_LOAD:
        return {"ChallengeModeButtons", "ChallengeMode_Selection", false};
    default:
        return {nullptr, "ButtonList", false};
    }
}

// Presses the selected button of the first nested component screen that has one, by that
// screen's controller action; 1 when a screen answered.
int PressSelectedButton(GUIComponentScreen* screen) {
    if (!screen) return 0;
    GUIControlBase* selected = screen->mSelected;
    if (selected && selected->mType == kGUIButton) {
        if (auto* button = dynamic_cast<GUIButtonBase*>(selected)) {
            if (screen->mControllerAction == 0)
                button->PressNow();
            else if (screen->mControllerAction == 1)
                button->ReleaseNow();
        }
        return 1;
    }
    for (size_t i = 0; i < screen->mChildren.size(); ++i) {
        GUIControlBase* child = screen->mChildren[i];
        if (child && child->mType == kGUIComponentScreen &&
            PressSelectedButton(static_cast<GUIComponentScreen*>(child)))
            return 1;
    }
    return 0;
}

} // namespace menu_callbacks

void CMenuManager::RegisterMenuCallbacks() {
    using namespace menu_callbacks;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("BackToPrevMenu", this, BackToPrevMenuCB);
    gui->RegisterPressCallback("ListUpPress", this, ListUpPressCB);
    gui->RegisterPressCallback("ListDownPress", this, ListDownPressCB);
    gui->RegisterPressCallback("ListUp", this, ListUpCB);
    gui->RegisterPressCallback("ListDown", this, ListDownCB);
    gui->RegisterPressCallback("AltListUp", this, AltListUpCB);
    gui->RegisterPressCallback("AltListDown", this, AltListDownCB);
    gui->RegisterPressCallback("SelectButtonCB", this, SelectButtonCB);
    gui->RegisterPressCallback("SelectButtonCBEx", this, SelectButtonExCB);

    MainMenu_RegisterCallbacks();
    RegisterTableMenuCallbacks();
    InstructionMenu_RegisterCallbacks();
    OptionsMenu_RegisterCallbacks();
    PauseAndCoinDoor_RegisterCallbacks();
    MenuPlatform().registerOnlineCallbacks();
    GenericOverlay_RegisterCallbacks();
    DataManagement_RegisterCallbacks();
    RegisterVideoChapterCallbacks();
    RegisterDipListMenuCallbacks();

    mComingSoonKind = 3;
    mHUD = nullptr;
    mMainMenuMusic = mInstructionMusic = mPlayTableSound = 0;
    mMusicTable = 0;
    mPlayingMusic = 0;
    mHistoryRequest = 0;
    mGoingBack = 0;
    ClearHistory();
    LoadMenuCommonSounds();
}

namespace menu_callbacks {

// A move of the current menu's list: pressed for the press of the button, else while it is held.
void MoveList(CMenuManager* manager, bool up, bool pressed) {
    SGUIEvent event{};
    event.mButtonsPressed = up ? 0x2000u : 0x4000u;
    const ListTarget target = TargetOf(manager->mCurrentState);
    GUIUserInterface* ui = manager->mCurrentUI;
    if (!ui) return;
    if (target.screen) {
        auto* screen = dynamic_cast<GUIComponentScreen*>(ui->FindControl(kGUIComponentScreen, target.screen));
        if (!screen) return;
        if (auto* list = dynamic_cast<IGUIScrollableComponent*>(screen->FindComponent(target.name))) {
            if (up)
                list->ScrollUp(screen);
            else
                list->ScrollDown(screen);
        }
        return;
    }
    // The leaderboards' list: once on the press, then at each repeat due while held (by the
    // input's own times; a late input brings every repeat due).
    const int times = target.repeatDelay
                          ? (up ? manager->mListUpRepeat : manager->mListDownRepeat).Step(1, pressed ? 1 : 0)
                          : 1;
    GUIControlBase* list = ui->FindControlByName(target.name);
    for (int i = 0; i < times && list; ++i) list->HandleInput(&event);
}

} // namespace menu_callbacks

void CMenuManager::ListUpPress() {
    menu_callbacks::MoveList(this, true, true);
}

void CMenuManager::ListDownPress() {
    menu_callbacks::MoveList(this, false, true);
}

void CMenuManager::ListUp() {
    menu_callbacks::MoveList(this, true, false);
}

void CMenuManager::ListDown() {
    menu_callbacks::MoveList(this, false, false);
}

void CMenuManager::SelectButton() {
    GUIUserInterface* ui = mCurrentUI;
    if (!ui) return;
    for (size_t i = 0; i < ui->mChildren.size(); ++i) {
        GUIControlBase* child = ui->mChildren[i];
        if (child && child->mType == kGUIComponentScreen &&
            menu_callbacks::PressSelectedButton(static_cast<GUIComponentScreen*>(child)))
            return;
    }
}

void CMenuManager::SelectButtonEx() {
    GUIUserInterface* ui = mCurrentUI;
    if (!ui) return;
    for (GUIControlBase* child : ui->mChildren) {
        if (!child || (child->mType != kGUIControllerSelectList && child->mType != kGUIControllerInterface)) continue;
        auto* list = dynamic_cast<GUIContainer*>(child);
        GUIControlBase* selected = list ? list->mSelected : nullptr;
        if (selected && selected->mType == kGUIButton)
            if (auto* button = dynamic_cast<GUIButtonBase*>(selected)) {
                button->ReleaseNow();
                button->SetHighlighted(1);
            }
        return;
    }
}

int CMenuManager::LoadMenuCommonSounds() {
    CResourceManager* rm = CResourceManager::Instance();
    ResourceRecord* record = nullptr;
    if (LoadPackageDirectory(menu_callbacks::kCommonSoundPackage) &&
        LookupResource(menu_callbacks::kCommonSoundPackage, &record) && record && record->type == kRezTypePackage &&
        record->data) {
        int32_t count = 0;
        std::memcpy(&count, record->data, sizeof count);
        if (count > 0) {
            const RSID first = RSID(uint32_t(menu_callbacks::kCommonSoundPackage) << 16);
            rm->LoadResourceRange(first, RSID(uint32_t(first) + uint32_t(count) - 1));
        }
    }
    rm->LoadResourceRange(kCommonSoundsFirst, kCommonSoundsLast, "MainMenuCommonSounds");
    return 1;
}
