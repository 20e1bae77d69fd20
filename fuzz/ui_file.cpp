// UI files: an XML screen built into GUI controls, as a screen (background, overlay and the
// controls of its overlay) and as a plain user interface that takes every control of the file;
// then updated, drawn (headless) and deleted. Names resolve through enum tables of the working
// folder, images through an archive of two bitmaps (100, 101) and a package (103).
// Input: the file's text.

#include "FuzzSupport.h"

#include "engine/CResourceManager.h"
#include "engine/KeyedFile.h"
#include "engine/ResourceArchive.h"
#include "gui/GUIManager.h"
#include "gui/GUIScreen.h"
#include "support/BitmapFixture.h"
#include "support/GuiTestUI.h"

#include <sys/stat.h>

namespace fuzz_ui_file {

// The record is a header alone, with no pixel data after it: kFormatNoPixels and an empty payload
// leave just the width and height for the controls to work with.
FuzzBytes Bitmap(uint16_t w, uint16_t h) {
    BitmapHeader b = MakeBitmapHeader(w, h, kFormatNoPixels, 0);
    return BitmapRecord(b, {});
}

// Takes the front entry of each list until the list is empty, single resources first and then
// ranges. The entry is looked up afresh on each pass because unloading changes the list.
void UnloadEverything() {
    CResourceManager* rm = CResourceManager::Instance();
    while (!rm->Singles().empty()) {
        const size_t before = rm->Singles().size();
        rm->UnloadResource(rm->Singles().front().rsid);
        // An unload that leaves the list as long as it was would repeat forever on the same front
        // entry, so the loop gives up there.
        if (rm->Singles().size() == before) break;
    }
    while (!rm->Ranges().empty()) {
        const size_t before = rm->Ranges().size();
        rm->UnloadResourceRange(rm->Ranges().front().first, rm->Ranges().front().last);
        if (rm->Ranges().size() == before) break;
    }
}

} // namespace fuzz_ui_file

// Runs once before the inputs and leaves its files in the working folder. mkdir makes one level at
// a time, so the parents come first; its result is not looked at, since the folders may remain
// from an earlier run.
void FuzzTarget_Init() {
    mkdir("PC11", 0700);
    mkdir("PC11/Resource", 0700);
    mkdir("PC11/Resource/Tables", 0700);
    // The four tables share this text, so a name resolves alike whichever one is asked. The first
    // three numbers match the archive built below; 9999 lies outside it and gives a name whose
    // resource cannot be found there.
    const std::string names = "BIG_BITMAP, 100\nSMALL_BITMAP, 101\nTEXT_RES, 102\nUNUSED_ENTRY, 9999\n";
    for (const char* file :
         {"GUI2_Vantor_Enums.csv", "GUI2_DLC_Enums.csv", "GUI2_SND_Enums.csv", "Font_UTF8_Enums.csv"}) {
        const std::string path = std::string("PC11/Resource/Tables/") + file;
        Fuzz_WriteFile(path.c_str(), names.data(), names.size());
    }
    GUIEnums_SetFileNames();
    GUIEnums_SetFontFileNames();
    InitResourceTables();
    // Entries are numbered upwards from 100: the 64 x 32 bitmap is 100, the 16 x 8 one 101 and the
    // plain text 102, which lets a control name a resource that is no bitmap.
    const FuzzBytes rez = Fuzz_MakeRez(100, {{141, false, fuzz_ui_file::Bitmap(64, 32)},
                                             {141, false, fuzz_ui_file::Bitmap(16, 8)},
                                             {1, false, Fuzz_Text("not a picture")}});
    Fuzz_WriteFile("gui.rez", rez.data(), rez.size());
    CResourceManager::Instance()->OpenRezFile("gui.rez");
}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    seeds->push_back(Fuzz_Text(
        "<GUIScreen><mName>MainScreen</mName><mBackgroundRSID>BIG_BITMAP</mBackgroundRSID>"
        "<GUIOverlay><mControllerButton>START</mControllerButton>"
        "<GUIGraphic><mName>Logo</mName><mRSID>SMALL_BITMAP</mRSID><mX>10</mX><mY>20</mY></GUIGraphic>"
        "<GUITextLabel><mName>Title</mName><mText>Hello</mText></GUITextLabel>"
        "<GUITextLabel><mName>Localised</mName><mText ref=\"1\">1,3</mText></GUITextLabel>"
        "</GUIOverlay></GUIScreen>"));
    seeds->push_back(Fuzz_Text(
        "<TestUI><GUIButtonGeneric><mName>Play</mName><mText>PLAY</mText><mWidth>200</mWidth>"
        "<mHeight>40</mHeight><mOnPress>NoSuchCallback</mOnPress></GUIButtonGeneric>"
        "<GUICheckBox><mName>Box</mName><mChecked>TRUE</mChecked></GUICheckBox>"
        "<GUISlider><mName>Volume</mName><mMin>0</mMin><mMax>100</mMax><mValue>70</mValue></GUISlider>"
        "<GUITextField><mName>Field</mName><mMaxLength>12</mMaxLength></GUITextField>"
        "<GUIRadioButtonList><mName>Radio</mName><GUICheckBox><mName>A</mName></GUICheckBox></"
        "GUIRadioButtonList>"
        "<GUIDropDownList><mName>Drop</mName></GUIDropDownList>"
        "<GUIHorizontalTicker><mName>Ticker</mName><mText>News</mText></GUIHorizontalTicker>"
        "</TestUI>"));
    seeds->push_back(Fuzz_Text(
        "<TestUI><GUILeftRightScroll><mName>List</mName><mItemSpacing>30</mItemSpacing>"
        "<GUITextLabel><mName>One</mName></GUITextLabel><GUITextLabel><mName>Two</mName></GUITextLabel>"
        "</GUILeftRightScroll><GUISelectableList><mName>Sel</mName></GUISelectableList>"
        "<GUIBubble><mName>Bubble</mName></GUIBubble><GUIStickyButton><mName>Sticky</mName></GUIStickyButton>"
        "<GUIHighlightButton><mName>High</mName></GUIHighlightButton>"
        "<GUIUserControlledGraphic><mName>Pan</mName><mRSID>BIG_BITMAP</mRSID></GUIUserControlledGraphic>"
        "</TestUI>"));
}

// One input is built twice from the same ui.xml, first as a GUIScreen and then as a TestUI. Update
// and Render run just on a successful build, while the delete also covers a build that stopped
// halfway.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    Fuzz_WriteFile("ui.xml", data, size);
    {
        GUIScreen* screen = new GUIScreen();
        if (screen->BuildFromSpecification("ui.xml", 0)) {
            screen->Update();
            screen->Render();
        }
        delete screen;
    }
    {
        TestUI* ui = new TestUI();
        if (ui->BuildFromSpecification("ui.xml", 0)) {
            ui->Update();
            ui->Render();
        }
        delete ui;
    }
    // Both interfaces are deleted by now, so no control of theirs still uses an image when the
    // resources go. Emptying the manager here keeps one input's resources from reaching the next.
    GUIManager::Shutdown();
    fuzz_ui_file::UnloadEverything();
    return 0;
}
