// The chapter menu of the tutorial video: a scroll list "ChapterList" whose first child is the
// template label, followed by one label per chapter. The menu remembers the video listed last and
// the chapter picked last, so that it opens on that chapter again. There is no video player on
// this platform: the list only names the chapters.

#include "engine/Log.h"
#include "engine/Str.h"
#include "gui/GUILeftRightScroll.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "menus/CMenuManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/screens/ScreenSupport.h"
#include "menus/screens/VideoScreens.h"

#include <cstring>

// Static storage starts this at zero, so no video counts as listed yet: the first call with video
// 1 differs from videoNumber 0 and sets both fields.
VideoChapterState gVideoChapters;

namespace video_chapter_menu {

constexpr RSID kTutorialHeaderRsid = RSID(0x21400002);

// The position in the table gives the chapter number: entry 0 becomes "Chapter 1: Opening Logo".
// The table and kVideoChapterCount must grow together, since a count above the number of titles
// leaves null pointers for the label formatting to read.
const char* const kTitles[kVideoChapterCount] = {
    "Opening Logo",        "Orvin Intro",      "Pin Intro",        "Basic Skills Start", "Cradle",
    "Flip Pass",           "Bounce Pass",      "Post Pass",        "Hadrow Trick",       "YKT Tip",
    "Car Cam #1",          "Orvin Ukulele",    "Intermediate Skills", "Drop Catch",      "Alley Pass",
    "Tip Pass",            "Flick Pass",       "Kestrine Tip",     "Ball Cam #1",        "DRX Dirty Pool",
    "Ball Cam #2",         "ZPH Backhand Tip", "Dunmore Tip",      "VLM Tips",           "Magna Trance",
    "Etiquette",           "Orvin's Dream",    "Live Catch",       "Loop Pass",          "Tap Pass",
    "Post Catch",          "Multiball Tricks", "Car Cam #2",       "Multiball Session",  "Bumper Vora",
    "Ball Cam #3",         "Shadow Tips",      "Car Cam #3",       "Duzeriz Opera",      "Car Cam #4",
    "Jilt'n'Tilt",         "Ilvesmark Tip",    "Ball Cam #4",      "Slaps",              "Vashtan Tip",
    "Quillmere Tip",       "DRX Ball Control", "Car Cam #5",       "Flipper Aiming",     "RTW Tip",
    "Ball Cam #5",         "VLM Ball Control", "Illegal Moves",    "Orvin Finals",       "Trevanick Musical",
    "End Credits",
};

// Takes the chapter from the list's own selection; if the list isn't on screen the remembered
// chapter stays as it was.
void PlayCB(void*) {
    if (auto* list = dynamic_cast<GUILeftRightScroll*>(FindOnScreen(0, "ChapterList")))
        gVideoChapters.chapterIndex = list->mSelectedIndex;
}

void ScrollCB(void*, int index) {
    gVideoChapters.chapterIndex = index;
}

} // namespace video_chapter_menu

void RegisterVideoChapterCallbacks() {
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterPressCallback("VideoChapMenuPlayCB", nullptr, video_chapter_menu::PlayCB);
    gui->RegisterScrollCallback("VideoChapMenuScrollCB", nullptr, video_chapter_menu::ScrollCB);
    // The options name the videos screen with this callback as well.
    gui->RegisterPressCallback("VideosCB", nullptr, [](void*) {
        CMenuManager::Instance()->SetNextState(MENU_TYPE_VIDEOS);
    });
}

// Fills the list and returns 1, or returns 0 when the video has no chapters or the list or its
// template is absent. kVideoListedLast and the number already remembered both keep the chapter;
// another number starts again at index 0.
int StartVideoChapterMenu(int video) {
    using namespace video_chapter_menu;
    VideoChapterState& s = gVideoChapters;
    if (video != kVideoListedLast && video != s.videoNumber) {
        s.chapterIndex = 0;
        s.videoNumber = video;
    }
    // Only video 1 has chapters. A refused number has already been stored above, so opening video
    // 1 after it starts at index 0 again.
    if (s.videoNumber != 1) {
        DebugTrace("StartVideoChapterMenu: incorrect video number.\n");
        CMenuManager::Instance()->BackToPrevMenu();
        return 0;
    }
    s.count = kVideoChapterCount;
    for (int n = 1; n <= kVideoChapterCount; ++n)
        StrPrintf(s.labels[n - 1], int(sizeof s.labels[0]), "%s %i: %s", "Chapter", n, kTitles[n - 1]);

    auto* list = dynamic_cast<GUILeftRightScroll*>(FindOnScreen(0, "ChapterList"));
    if (GUIControlBase* logo = FindOnScreen(0, "VideoLogo")) logo->SetRSID(kTutorialHeaderRsid);
    auto* templ = list ? dynamic_cast<GUITextLabel*>(list->GetChild(0)) : nullptr;
    if (!templ) return 0;
    for (int n = 0; n < s.count; ++n) {
        // Each label is a copy of the template, which gives it the look set up for the list. It
        // goes after the template, so labels[0] becomes child 1 and a child's index equals its
        // chapter number.
        auto* label = new GUITextLabel(*templ);
        if (!label) continue;
        label->SetText(s.labels[n]);
        label->SetParent(list);
        list->mItems.push_back(label);
        list->AddChild(label);
    }
    // This has to follow the loop, because the remembered chapter is looked up among the children
    // just added. Index 0 selects the template.
    if (GUIControlBase* selected = list->GetChild(s.chapterIndex)) list->SetSelection(selected);
    list->SetSelectedIndex(s.chapterIndex);
    list->LayoutItems();
    return 1;
}
