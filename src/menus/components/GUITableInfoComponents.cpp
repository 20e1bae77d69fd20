#include "menus/components/GUITableInfoComponents.h"

#include "engine/LocalisedStrings.h"
#include "gui/GUIGraphic.h"
#include "gui/GUITextLabel.h"
#include "host/DynLib.h"
#include "menus/MenuSave.h"
#include "menus/TableCatalogue.h"
#include "menus/TableCheck.h"
#include "menus/components/ComponentSupport.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUIGridComponent.h"
#include "menus/components/GUISelectionComponent.h"
#include "table/HighScores.h"
#include "table/TableGlobals.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace table_info {

GUITextLabel* Label(GUIControlBase* c) {
    return c && c->mType == kGUITextLabel ? dynamic_cast<GUITextLabel*>(c) : nullptr;
}

} // namespace table_info

GUITableInfoComponent::~GUITableInfoComponent() {
    // A label that never reached its screen is still the component's.
    if (mOwnsControl || (mControl && !mControl->mParent)) delete mControl;
}

namespace table_info {

int32_t TableToShow() {
    const int32_t highlighted = GUIGrid_HighlightedTable();
    return highlighted > 0 ? highlighted : gCurrentTableId;
}

} // namespace table_info

void GUITableInfoComponent::Show() {
    mShownTable = table_info::TableToShow();
    // Before the grid has a table (its first sort, in the first moments of a grid without a table
    // played before) the facts show nothing, not those of a table 0 that does not exist.
    if (mControl) mControl->SetVisible(mShownTable > 0 ? 1 : 0);
    if (mShownTable > 0) Fill(mShownTable);
}

int GUITableInfoComponent::Init(GUIComponentScreen* screen) {
    Show();
    if (!mOwnsControl && screen && mControl && !mControl->mParent) screen->AddChild(mControl);
    return 1;
}

int GUITableInfoComponent::Activate(GUIComponentScreen*) {
    Show();
    return 1;
}

int GUITableInfoComponent::Update(GUIComponentScreen*) {
    if (table_info::TableToShow() != mShownTable) Show();
    return 1;
}

int GUITableInfoComponent::Render(GUIComponentScreen*) {
    if (mOwnsControl && mControl) mControl->Render();
    return 1;
}

namespace table_info {

// The folder the tables' libraries are looked for in, as a reason names it (with its last '/');
// empty when there is none.
std::string LibraryFolder() {
    char path[PATH_MAX + 64];
    if (!DynLib_PathOf("x", path, sizeof path)) return std::string();
    const char* file = std::strrchr(path, '/');
    return file ? std::string(path, size_t(file + 1 - path)) : std::string();
}

// A reason that a table's library is missing names the program's folder, which can be of any
// length: where the text does not fit the label at its own type, the label shows the folder with
// its middle given up to "..." (as much of its start and, twice that, of its last components as
// fit), so the reason keeps its type and says the same; the check, the log and Play name the
// folder in full. A text that does not fit even so is left to shrink.
void ShortenFolder(GUITextLabel* label, const std::string& text, float scale) {
    const std::string folder = LibraryFolder();
    const size_t at = folder.size() > 1 ? text.find(folder) : std::string::npos;
    if (at == std::string::npos) return;
    auto utf8Inside = [&](size_t i) { return i < folder.size() && (uint8_t(folder[i]) & 0xC0) == 0x80; };
    auto shown = [&](size_t kept) {
        size_t head = kept / 3, tail = folder.size() - (kept - head);
        while (head > 0 && utf8Inside(head)) --head; // whole characters on both sides
        while (utf8Inside(tail)) ++tail;
        return text.substr(0, at) + folder.substr(0, head) + "..." + folder.substr(tail) +
               text.substr(at + folder.size());
    };
    auto fits = [&](size_t kept) {
        label->SetText(shown(kept).c_str());
        label->mTextScale = scale;
        return label->TextFits();
    };
    size_t low = 0, high = folder.size() - 1; // the most of the folder kept that fits
    while (low < high) {
        const size_t mid = (low + high + 1) / 2;
        if (fits(mid))
            low = mid;
        else
            high = mid - 1;
    }
    fits(low);
}

} // namespace table_info

void GUIDisplayTableTextComponent::Fill(int tableId) {
    const char* text = GetTableText(mTextArray, tableId);
    if (!text || !mControl) return;
    mControl->SetText(text);
    // The whole text in the label's rectangle (a table's reason runs to several lines): smaller
    // type where it would not fit at the screen's own.
    if (GUITextLabel* label = table_info::Label(mControl)) {
        if (mTextScale <= 0.0f) mTextScale = label->mTextScale;
        label->mTextScale = mTextScale;
        if (!label->TextFits()) table_info::ShortenFolder(label, text, mTextScale);
        label->FitTextToHeight(mTextScale, 0.4f);
    }
}

const char* TableInfo_ManufacturerName(int makerCode) {
    static const char* const kNames[] = {"Williams",         "Bally",           "Halvard", "Gottlieb",
                                         "Lumenor/Williams", "Alvin G. and Co."};
    return makerCode >= 0 && makerCode < int(sizeof kNames / sizeof kNames[0]) ? kNames[makerCode] : "";
}

// A table whose definition names its own maker (the demo tables are the program's own) is not the
// catalogue's machine: its maker is that one, and the machine's year is none of its facts.
void GUIDisplayTableManufacturerComponent::Fill(int tableId) {
    const char* own = TableCheck_OwnMaker(tableId);
    if (GUITextLabel* l = table_info::Label(mControl))
        l->SetTextf("%s", *own ? own : TableInfo_ManufacturerName(GetTableMakerCode(tableId)));
}

void GUIDisplayTableYearComponent::Fill(int tableId) {
    GUITextLabel* l = table_info::Label(mControl);
    if (!l) return;
    if (*TableCheck_OwnMaker(tableId))
        l->SetText("");
    else
        l->SetTextf("%d", GetTableReleaseYear(tableId));
}

void GUITableHOFScoreComponent::Fill(int tableId) {
    if (GUITextLabel* l = table_info::Label(mControl))
        l->SetTextf("%d", int(HighScores_GetHallOfFameValue(tableId)));
}

void TableInfo_FormatScore(uint64_t score, char* out, int outSize) {
    if (!out || outSize <= 0) return;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%" PRIu64, score);
    const int length = int(std::strlen(digits));
    int firstGroup = length % 3;
    if (firstGroup == 0) firstGroup = 3;
    int o = 0;
    for (int i = 0; i < length && o < outSize - 1; ++i) {
        if (i > 0 && (i - firstGroup) % 3 == 0) {
            out[o++] = ',';
            if (o >= outSize - 1) break;
        }
        out[o++] = digits[i];
    }
    out[o] = '\0';
}

void GUITableTopScoreComponent::Fill(int tableId) {
    TableInfo_FormatScore(Save_GetGrandChampionScore(tableId), mScoreText, int(sizeof mScoreText));
    if (GUITextLabel* l = table_info::Label(mControl)) l->SetTextf("%s", mScoreText);
}

void GUITableNumSelectionComponent::Fill(int tableId) {
    const int index = GetTablePictureIndex(tableId);
    if (mControl && index >= 0) mControl->SetRSID(RSID(uint32_t(mBaseRsid) + uint32_t(index)));
}

IGUIComponent* GUITableInfoComponentSpecification::CreateComponent() {
    const int wanted = mKind == kNumSelection ? kGUIGraphic : kGUITextLabel;
    int count = 0;
    size_t at = 0;
    for (size_t i = 0; i < mCreatedControls.size(); ++i)
        if (mCreatedControls[i]) {
            ++count;
            at = i;
        }
    if (count != 1 || mCreatedControls[at]->mType != wanted) return nullptr;

    GUITableInfoComponent* c = nullptr;
    switch (mKind) {
    case kText: {
        auto* text = new GUIDisplayTableTextComponent();
        Component_ReadString(this, "mTextArray", text->mTextArray, int(sizeof text->mTextArray));
        c = text;
        break;
    }
    case kManufacturer:
        c = new GUIDisplayTableManufacturerComponent();
        break;
    case kYear:
        c = new GUIDisplayTableYearComponent();
        break;
    case kHallOfFame:
        c = new GUITableHOFScoreComponent();
        break;
    case kTopScore:
        c = new GUITableTopScoreComponent();
        break;
    case kNumSelection: {
        auto* pictures = new GUITableNumSelectionComponent();
        pictures->mBaseRsid = mCreatedControls[at]->GetRSID();
        c = pictures;
        break;
    }
    }
    Component_ReadName(this, c);
    c->mControl = TakeControl(at, wanted);
    return c;
}
