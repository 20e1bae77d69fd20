// The chapter menu (menu 20) and the instructions screen (menu 21): the camera glides to each
// page's viewpoint, a pulsing arrow points at what the page describes, and a bubble holds the
// page text with the chapter title and a page counter beside it.

#include "emu/core/SoundChannels.h"
#include "engine/CResourceManager.h"
#include "engine/Str.h"
#include "gui/GUIButtonGeneric.h"
#include "gui/GUIManager.h"
#include "menus/CMenuManager.h"
#include "menus/MenuIds.h"
#include "menus/MenuServices.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUISelectionComponent.h"
#include "menus/screens/InstructionScreens.h"
#include "menus/screens/ScreenSupport.h"
#include "scene/CActorManager.h"
#include "scene/CCameraController.h"
#include "scene/CStaticActor.h"
#include "table/TableGlobals.h"

// Drives two menus over the loaded table: a list that picks a chapter and a viewer that steps
// through its pages. The choice travels in InstructionSet.currentChapter, where -1 stands for all
// chapters, and InstructionMenu_Setup turns it into gInstructionPlayMode. A page change moves
// currentChapter and currentPage and sets the refresh flag; InstructionMenu_Update then applies
// text, camera and arrow and pulses the arrow. InstructionMenu_Setup has to run before the
// viewer's other routines because it fetches the arrow, and InstructionMenu_Close undoes what it
// hid or switched off.
InstructionScreenState gInstructionScreen;
float gArrowPulseFactor = 1.0f;
float gArrowPulseStep = 0.025f;

namespace instructions_screen {

constexpr const char* kArrowActor = "table_instructions_actor";
constexpr RSID kArrowModel = 0x210E;
constexpr int kResetSoundTable = 28;
constexpr float kPulseMin = 0.75f, kPulseMax = 1.25f;

const MenuText5 kPlayAll = {{"Play All", "Jouer tout", "Gioca tutto", "Alles spielen", "Jugar todo"}};

// The pointers are looked up anew by Find() for each use and not kept between calls. Complete()
// tells whether the screen has all the controls that the setup and the chapter switch need.
struct Controls {
    GUIControlBase* chapter;
    GUIControlBase* bubble;
    GUIControlBase* left;
    GUIControlBase* right;
    GUIControlBase* counter;
    bool Complete() const { return chapter && bubble && left && right && counter; }
};

Controls Find() {
    return Controls{FindOnScreen(kGUITextLabel, "IMChapterText"),
                    FindOnScreen(kGUIBubble, "IMInstructionBubble"), FindOnScreen(kGUIButton, "IMLeftButton"),
                    FindOnScreen(kGUIButton, "IMRightButton"),
                    FindOnScreen(kGUITextLabel, "IMInstructionsLeftText")};
}

InstructionTable& Set() {
    return InstructionSet;
}

// Two limits apply, the number of chapters loaded and the size of the array, so a count above
// kInstructionChapters cannot lead past the array. The value -1, all chapters, is not a valid
// chapter here.
bool ValidChapter(int chapter) {
    return chapter >= 0 && chapter < Set().chapterCount && chapter < kInstructionChapters;
}

// An invalid chapter counts as 0 pages, so callers can add up or compare counts without a test of
// their own.
int PageCount(int chapter) {
    return ValidChapter(chapter) ? Set().chapters[chapter].pageCount : 0;
}

// The chapter is tested against the array's size and the page only against zero. Whoever sets
// currentPage must keep it below the chapter's page count.
const InstructionPage* CurrentPage() {
    const InstructionTable& s = Set();
    if (s.currentChapter < 0 || s.currentChapter >= kInstructionChapters || s.currentPage < 0) return nullptr;
    return &s.chapters[s.currentChapter].pages[s.currentPage];
}

// Just -1 means that one chapter plays alone. Values from 0 up mean that the pages run on from
// chapter to chapter, so code that stores a chapter number here must not let it become -1.
bool SingleChapter() {
    return gInstructionPlayMode == -1;
}

// The left button hides on the first page, the right button on the last.
void UpdateButtons(const Controls& c) {
    const InstructionTable& s = Set();
    const int chapter = s.currentChapter, page = s.currentPage;
    // When all chapters play, page 0 of a later chapter is not the first page: in the second of
    // three chapters the left button stays and leads back into the first.
    const bool first = page == 0 && (SingleChapter() || chapter == 0);
    const int lastChapter = SingleChapter() ? chapter : Set().chapterCount - 1;
    // The >= covers an empty chapter too: a count of 0 gives 0 >= -1, so its page 0 is taken as
    // the last.
    const bool last = chapter == lastChapter && page >= PageCount(chapter) - 1;
    ShowControl(c.left, first ? 0 : 1);
    ShowControl(c.right, last ? 0 : 1);
}

// Applies the page within the same call instead of waiting for the next frame's update. That
// update also moves the pulse on by one step, unless the test mode's overlay is up.
void Refresh() {
    gInstructionScreen.refresh = 1;
    InstructionMenu_Update();
}

void OnCameraArrived() {
    if (CStaticActor* arrow = Set().arrow) arrow->SetVisible(1);
    gInstructionScreen.arrowHidden = 0;
}

// Moves the current page's values to the arrow, the camera and the text controls. Without a
// current page it changes nothing.
void ApplyPage() {
    const InstructionTable& s = Set();
    const InstructionPage* page = CurrentPage();
    if (!page) return;
    if (CStaticActor* arrow = s.arrow) {
        arrow->SetTransform(CVector3{page->arrowRotation[0], page->arrowRotation[1], page->arrowRotation[2]},
                            CVector3{page->arrowPosition[0], page->arrowPosition[1], page->arrowPosition[2]});
        arrow->SetScale(CVector3{page->arrowScale[0], page->arrowScale[1], page->arrowScale[2]});
        // Pulse() overwrites the actor's scale, so the page's own scale is kept apart as the base
        // that the factor multiplies.
        for (int i = 0; i < 3; ++i) gInstructionScreen.pulseBase[i] = page->arrowScale[i];
    }
    CCameraController& camera = GetCameraControllers()[0];
    const SCameraParams target = InstructionPage_Camera(*page);
    // A page with the same viewpoint as the camera's needs no glide and leaves the arrow showing.
    // Otherwise the arrow, already moved to its new place, is hidden until InstructionMenu_Update
    // sees the transition end.
    if (SCameraParams_NotEqual(camera.mCurrent, target)) {
        camera.StartTransition(target);
        gInstructionScreen.arrowHidden = 1;
        if (s.arrow) s.arrow->SetVisible(0);
    }
    const Controls c = Find();
    SetControlText(c.bubble, page->text);
    SetControlText(c.chapter, s.chapters[s.currentChapter].title);
    // The counter starts from the chapter's own page, then adds the chapters before it. With
    // chapters of 3, 4 and 2 pages, page index 2 of chapter index 1 gives 2 + 1 + 3 = 6 and shows
    // "6/9"; played alone, the same page shows "3/4".
    int shown = s.currentPage + 1, total = PageCount(s.currentChapter);
    if (!SingleChapter()) {
        for (int i = 0; i < s.currentChapter; ++i) shown += PageCount(i);
        total = s.totalPages;
    }
    char counter[64];
    StrPrintf(counter, int(sizeof counter), "%d/%d", shown, total);
    SetControlText(c.counter, counter);
}

// Moves the factor one step and scales the arrow from pulseBase, not from its present scale, so
// the changes do not pile up. From 1.0 at 0.025 a frame it takes about 10 frames to reach 1.25 and
// about 20 more to fall to 0.75.
void Pulse() {
    CStaticActor* arrow = Set().arrow;
    if (!arrow) return;
    gArrowPulseFactor += gArrowPulseStep;
    if (gArrowPulseFactor > kPulseMax) {
        // Putting the factor back on the limit before the step turns makes the next frame land
        // inside the range, so the step cannot turn twice in a row.
        gArrowPulseFactor = kPulseMax;
        gArrowPulseStep = -gArrowPulseStep;
    } else if (gArrowPulseFactor < kPulseMin) {
        gArrowPulseFactor = kPulseMin;
        gArrowPulseStep = -gArrowPulseStep;
    }
    const float* b = gInstructionScreen.pulseBase;
    arrow->SetScale(CVector3{b[0] * gArrowPulseFactor, b[1] * gArrowPulseFactor, b[2] * gArrowPulseFactor});
}

// Reuses the actor of this name if there is one and creates it otherwise. The result is null
// without an actor manager or when creation fails, and the users of the arrow test for that.
CStaticActor* FindOrCreateArrow() {
    CActorManager* actors = CActorManager::GetInstance();
    if (!actors) return nullptr;
    CStaticActor* arrow = actors->FindActor(kArrowActor);
    if (!arrow) actors->CreateStaticActor(&arrow, kArrowActor);
    if (!arrow) return nullptr;
    // If the model does not load, the actor is still returned with whatever model it had.
    if (void* model = LoadResource(kArrowModel)) arrow->SetModel(static_cast<MeshHeader*>(model));
    arrow->SetVisible(1);
    return arrow;
}

// ---- Callbacks ----
void SelectChapter(void*, GUIControlBase* control) {
    if (!control) return;
    // The low byte is read as a signed number, so an entry's -1 survives: -1 & 0xFF is 0xFF, which
    // becomes -1 again and means all chapters.
    Set().currentChapter = int8_t(uint8_t(control->mIntData & 0xFF));
    RequestMenu(MENU_TYPE_INSTRUCTIONS);
}

void ScrollChapter(void*, int index) {
    // Position 0 of the list is the entry for all chapters, so index 0 gives -1 and index 1 gives
    // chapter 0.
    Set().currentChapter = int8_t(index - 1);
}

void Play(void*) {
    RequestMenu(MENU_TYPE_INSTRUCTIONS);
}

} // namespace instructions_screen

// The page keeps zoom at index 6 and distance at 7, while the aggregate takes them the other way
// round; hence k[7] before k[6]. InstructionPage_SetCamera must keep to the same layout or a
// stored camera would come back with the two swapped.
SCameraParams InstructionPage_Camera(const InstructionPage& page) {
    const float* k = page.camera;
    return SCameraParams{k[0], k[1], k[2], k[3], k[4], k[5], k[7], k[6]};
}

void InstructionPage_SetCamera(InstructionPage* page, const SCameraParams& c) {
    const float values[8] = {c.x, c.y, c.z, c.angleX, c.angleY, c.angleZ, c.zoom, c.distance};
    for (int i = 0; i < 8; ++i) page->camera[i] = values[i];
}

void InstructionMenu_RegisterCallbacks() {
    using namespace instructions_screen;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterCallbackWithPtr("ChapMenuSelectCB", nullptr, SelectChapter);
    gui->RegisterScrollCallback("ChapMenuScrollCB", nullptr, ScrollChapter);
    gui->RegisterPressCallback("ChapMenuPlayCB", nullptr, Play);
    gui->RegisterPressCallback("ChapMenuPlayCB", nullptr, Play);
    gui->RegisterPressCallback("ChapMenuLeftButtonCB", nullptr, [](void*) { ChapterMenu_PreviousChapter(); });
    gui->RegisterPressCallback("ChapMenuRightButtonCB", nullptr, [](void*) { ChapterMenu_NextChapter(); });
    gui->RegisterPressCallback("IMLeftButtonCallback", nullptr,
                               [](void*) { InstructionMenu_PreviousPage(); });
    gui->RegisterPressCallback("IMRightButtonCallback", nullptr, [](void*) { InstructionMenu_NextPage(); });
    gui->RegisterPressCallback("IMBackButtonCallback", nullptr, [](void*) { InstructionMenu_Close(); });
    gui->RegisterPressCallback("GoalSelectedCB", nullptr, [](void*) { TableGoals_ShowGoalInstruction(); });
}

// Loads the table's instructions on a first opening only; a reshow keeps the set in memory. Then
// it builds one button per chapter from the template. Returns 0 when the list or its template
// button is not on the screen.
int ChapterMenu_Setup(GUIUserInterface*, int reshow) {
    using namespace instructions_screen;
    InstructionTable& s = Set();
    if (!reshow) {
        gInstructionPlayMode = 0;
        s.currentChapter = 0;
        s.currentPage = 0;
        InstructionFile_Load(InstructionFile_TableResource(), "");
        // Set after the load, so that opening the instructions without a choice plays all
        // chapters.
        s.currentChapter = -1;
    }
    GUIUserInterface* screen = Menus()->mCurrentUI;
    auto* list =
        screen ? dynamic_cast<GUIComponentScreen*>(screen->FindControlByName("ChapterList")) : nullptr;
    auto* templ =
        list ? dynamic_cast<GUIButtonGeneric*>(list->FindControl(kGUIButton, "ChapterListButton")) : nullptr;
    if (!templ) return 0;
    // The template is the first entry, which plays every chapter: it says so, in the player's
    // language and the font of its label.
    templ->SetText(MenuText(kPlayAll));
    // The table menu stays hidden under this list.
    if (GUIControlBase* tableMenu = GUIManager::Instance()->FindControlByName("TableMenuScreen"))
        tableMenu->SetVisible(0);
    // A button that cannot be copied is left out and the other chapters still get theirs.
    for (int c = 0; c < s.chapterCount && c < kInstructionChapters; ++c) {
        GUIButtonGeneric* copy = CopyTemplateButton(templ);
        if (!copy) continue;
        list->AddChild(copy);
        copy->SetText(s.chapters[c].title);
    }
    StackListButtons(list, "ChapterList_SelectionComponent");
    // SelectChapter hands this -1 on as the chapter, and InstructionMenu_Setup reads it as all
    // chapters from the first one.
    templ->mIntData = -1;
    // The keys' focus starts on the first entry, shown: Enter plays every chapter at once, the arrows
    // move to the others (the list showed no focus and took no key).
    if (auto* focus =
            dynamic_cast<GUISelectionComponent*>(list->FindComponent("ChapterList_SelectionComponent"))) {
        focus->mCurrent = templ;
        focus->mControllerMode = 1;
        focus->mNeighboursDirty = 1;
        focus->ShowHover(templ);
    }
    return 1;
}

// A first opening settles the play mode, the arrow and the camera; a reshow leaves these as they
// are and only hides the display again. Both then show the current page. Returns 0 after closing
// the screen when a control is missing.
int InstructionMenu_Setup(GUIUserInterface*, int reshow) {
    using namespace instructions_screen;
    InstructionTable& s = Set();
    InstructionScreenState& state = gInstructionScreen;
    if (!reshow) {
        state.hiddenHud = Menus()->HideHUDDisplay();
        if (gCurrentTable) MenuServices().deactivatePlayCamera(gCurrentTable);
        // A goal jump has already chosen its page, so only an ordinary opening starts at page 0.
        if (!state.goalJump) s.currentPage = 0;
        if (s.currentChapter < 0) {
            s.currentChapter = 0;
            gInstructionPlayMode = 0;
        } else if (!state.goalJump) {
            gInstructionPlayMode = -1;
        } else {
            // A jump to a goal lets the player leaf through all chapters, so the mode must not be
            // -1. Chapter 3 gives 2, and chapter 0 stays 0 because 0 - 1 would mean a single
            // chapter.
            gInstructionPlayMode = s.currentChapter > 0 ? s.currentChapter - 1 : s.currentChapter;
        }
        s.arrow = FindOrCreateArrow();
        state.arrowHidden = 0;
        // The opening page gets its camera set directly, while later page changes go through
        // StartTransition.
        if (const InstructionPage* page = CurrentPage())
            GetCameraControllers()[0].SetCamera(InstructionPage_Camera(*page));
        if (gCurrentTableId == kResetSoundTable) Emu_ResetSoundChannels();
        Menus()->PlayMusic(1);
    } else {
        // The answer is not stored here: hiddenHud keeps the one from the first opening, which
        // InstructionMenu_Close goes by.
        Menus()->HideHUDDisplay();
    }
    const Controls c = Find();
    if (!c.Complete()) {
        InstructionMenu_Close();
        return 0;
    }
    UpdateButtons(c);
    Refresh();
    return 1;
}

int InstructionMenu_Update() {
    using namespace instructions_screen;
    if (gInstructionScreen.refresh) {
        // Cleared before the page is applied, so one request applies the page once.
        gInstructionScreen.refresh = 0;
        ApplyPage();
    }
    // The arrow shows again once the camera has arrived.
    if (gInstructionScreen.arrowHidden &&
        GetCameraControllers()[0].mMode != CCameraController::kModeTransition)
        OnCameraArrived();
    // While the test mode edits the page, the arrow keeps the scale it is given.
    if (!GUIManager::Instance()->mTestModeOverlay) Pulse();
    return 1;
}

int InstructionMenu_ShowPointer(int on) {
    if (GUIControlBase* pointer = FindOnScreen(kGUIPointer, "IMPointer")) {
        pointer->SetVisible(on ? 1 : 0);
        pointer->SetActive(on ? 1 : 0);
    }
    return 1;
}

// Before page 0 comes the last page of the chapter before: from chapter 2, page 0, into a chapter
// of 4 pages gives chapter 1, page 3. A single chapter, or the very first page, stays at page 0.
void InstructionMenu_PreviousPage() {
    using namespace instructions_screen;
    InstructionTable& s = Set();
    --s.currentPage;
    if (s.currentPage < 0) {
        if (SingleChapter()) {
            s.currentPage = 0;
        } else {
            gInstructionPlayMode = s.currentChapter;
            --s.currentChapter;
            if (s.currentChapter < 0) {
                s.currentChapter = 0;
                s.currentPage = 0;
            } else {
                const int count = PageCount(s.currentChapter);
                s.currentPage = int8_t(count > 0 ? count - 1 : 0);
            }
        }
    }
    UpdateButtons(Find());
    Refresh();
}

// Past the last page the next chapter starts at page 0. With a single chapter, or at the end of
// the last one, the page goes back to count - 1, or to 0 for an empty chapter.
void InstructionMenu_NextPage() {
    using namespace instructions_screen;
    InstructionTable& s = Set();
    ++s.currentPage;
    const int count = PageCount(s.currentChapter);
    if (s.currentPage >= count) {
        if (SingleChapter()) {
            s.currentPage = int8_t(count > 0 ? count - 1 : 0);
        } else if (s.currentChapter + 1 < s.chapterCount) {
            // Holds the chapter just left, which is 0 or more, so the mode stays on all chapters.
            gInstructionPlayMode = s.currentChapter;
            ++s.currentChapter;
            s.currentPage = 0;
        } else {
            gInstructionPlayMode = s.currentChapter;
            s.currentPage = int8_t(count > 0 ? count - 1 : 0);
        }
    }
    UpdateButtons(Find());
    Refresh();
}

void ChapterMenu_PreviousChapter() {
    using namespace instructions_screen;
    const Controls c = Find();
    if (!c.Complete()) return;
    InstructionTable& s = Set();
    --s.currentChapter;
    if (s.currentChapter < 0) {
        s.currentChapter = 0;
        SetControlText(c.chapter, MenuText(kPlayAll));
    } else {
        SetControlText(c.chapter, s.chapters[s.currentChapter].title);
    }
    s.currentPage = 0;
    ShowControl(c.left, 0);
    ShowControl(c.right, 1);
    // Only the flag is set, unlike in Refresh(), so the page is applied at the next
    // InstructionMenu_Update.
    gInstructionScreen.refresh = 1;
}

// On the last chapter the chapter stays, but the page still goes back to 0 and the buttons are set
// as for a first page.
void ChapterMenu_NextChapter() {
    using namespace instructions_screen;
    const Controls c = Find();
    if (!c.Complete()) return;
    InstructionTable& s = Set();
    if (s.currentChapter + 1 < s.chapterCount) {
        ++s.currentChapter;
        SetControlText(c.chapter, s.chapters[s.currentChapter].title);
    }
    s.currentPage = 0;
    ShowControl(c.left, 0);
    ShowControl(c.right, 1);
    gInstructionScreen.refresh = 1;
}

// Also serves as the way out when InstructionMenu_Setup finds a control missing, so it must cope
// with a null arrow.
void InstructionMenu_Close() {
    using namespace instructions_screen;
    InstructionTable& s = Set();
    // Back to the table menu it shows again; back to the chapter list it stays hidden under it.
    if (Menus()->LastHistoryEntry() != MENU_TYPE_INSTRUCTION_CHAPTERS)
        if (GUIControlBase* tableMenu = FindOnScreen(0, "TableMenuScreen")) tableMenu->SetVisible(1);
    if (s.arrow) s.arrow->SetVisible(0);
    // With the pointer dropped, Pulse() leaves the actor alone until the next opening finds it
    // again by name.
    s.arrow = nullptr;
    // Left set, it would make the next ordinary opening keep the old page and play all chapters.
    gInstructionScreen.goalJump = 0;
    if (gCurrentTable) MenuServices().activatePlayCamera(gCurrentTable);
    if (gInstructionScreen.hiddenHud) Menus()->ShowHUDDisplay();
    // After all chapters the choice returns to -1, so the next opening plays them all again; a
    // chapter played alone stays chosen.
    if (!SingleChapter()) s.currentChapter = -1;
    Menus()->BackToPrevMenu();
}
