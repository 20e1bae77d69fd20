// The data management screen: the downloaded tables and the sizes of their archives.

#include "menus/screens/DataManagement.h"

#include "engine/CResourceManager.h"
#include "engine/ResourceArchive.h"
#include "gui/GUIContainer.h"
#include "gui/GUIManager.h"
#include "gui/GUITextLabel.h"
#include "gui/GuiPlatformServices.h"
#include "menus/CMenuManager.h"
#include "menus/MenuScreenRoutines.h"
#include "menus/TableCatalogue.h"

#include <cstdio>
#include <cstring>

// Lists the catalogue's tables whose archives open from this folder, one label each, and turns
// scroll positions into a selected table id. Set-up records the tables found in gListedTables,
// indexed by id, and the scroll handler walks that array to find the next one. The registered
// scroll callback leads to DataManagement_OnScroll, which keeps its last position and slot between
// calls.
char gDownloadFolder[260] = "D:\\Resource\\";
int32_t gListedTables[118] = {};
int32_t gDataManagementSelected = 0;

namespace data_management {

constexpr int kTables = 118;
constexpr int kLineChars = 38;
constexpr int kTitleColumn = 31;
constexpr int kLineFont = 80, kSelectedFont = 86;

int gLastPosition = 0;
int gSlot = 0;

// The archive's size in bytes; -1 when it cannot be read.
long ArchiveSize(RezArchive* archive) {
    if (!archive || !archive->stream) return -1;
    if (std::fseek(archive->stream, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(archive->stream);
    // Leaves the stream at its start, not at its earlier position.
    std::fseek(archive->stream, 0, SEEK_SET);
    return size;
}

// Fills with dots up to a common width. A 12-character title at 5 MB gets 31 - 12 + 1 = 20 dots
// and "5.00MB", 38 characters in all; at 50 MB it gets 19 dots and "50.00MB", again 38.
void FormatLine(char (&line)[kLineChars + 1], const char* title, long size) {
    const double megabytes = double(uint32_t(size)) * (1.0 / 1048576.0);
    // Holds the longest run, 32 dots for an empty title below 10 MB, plus the terminator.
    char dots[kTitleColumn + 2] = {};
    int count = kTitleColumn - int(std::strlen(title));
    if (count < 0) count = 0;
    if (megabytes < 10.0) ++count;
    std::memset(dots, '.', size_t(count));
    std::snprintf(line, sizeof line, "%s%s%.2fMB", title, dots, megabytes);
}

void Back(void*) {
    CMenuManager::Instance()->BackToPrevMenu();
}

void Nothing(void*) {}

void Scroll(void*, int position) {
    DataManagement_OnScroll(position);
}

} // namespace data_management

int DataManagement_Setup(GUIUserInterface*) {
    using namespace data_management;
    std::memset(gListedTables, 0, sizeof gListedTables);
    auto* list = dynamic_cast<GUIContainer*>(GUIManager::Instance()->FindControlByName("DeleteTableList"));
    if (!list) return 0;
    GUITextLabel* first = nullptr;
    // Starts at 1 because 0 in gListedTables means not found.
    for (int id = 1; id < kTables; ++id) {
        const char* file = GetTablePackageFile(id);
        if (!file || !*file) continue;
        // The catalogue names the archive with its folder; the download folder holds it by name.
        const char* name = std::strrchr(file, '\\');
        name = name ? name + 1 : file;
        char path[300];
        std::snprintf(path, sizeof path, "%s%s", gDownloadFolder, name);
        RezArchive* archive = CResourceManager::Instance()->OpenRezFile(path);
        if (!archive) continue;
        const long size = ArchiveSize(archive);
        // An archive that does not open is skipped, but one that opens and cannot be measured ends
        // the set-up.
        if (size < 0) return 0;
        gListedTables[id] = id;
        char line[kLineChars + 1];
        const char* title = GetTableTitle(id);
        FormatLine(line, title ? title : "", size);
        GUITextLabel* label;
        if (!first) {
            const bool landscape = GuiPlatform::ScreenIsLandscape() != 0;
            label = landscape ? new GUITextLabel(line, 1082.0f, 80.0f, kLineFont, list, 848.0f, 561.0f)
                              : new GUITextLabel(line, 700.0f, 85.0f, kLineFont, list, 540.0f, 960.0f);
            label->SetSelectedFont(kSelectedFont);
            label->SetAlignX(-1);
            label->SetAlignY(0);
            first = label;
        } else {
            // Copies the first label with its font, size and alignment, so the layout is chosen
            // once and only the text differs.
            label = new GUITextLabel(*first);
            label->SetText(line);
        }
        list->AddChild(label);
    }
    return 1;
}

// Only the direction of the change counts, one table per call. With tables 3, 7 and 20 listed and
// 3 selected, any higher position selects 7.
void DataManagement_OnScroll(int position) {
    using namespace data_management;
    if (position == 0) {
        gSlot = 0;
        gDataManagementSelected = 0;
    } else if (position != gLastPosition) {
        const int step = position > gLastPosition ? 1 : -1;
        // The next listed table in the direction of the change; the selection stays at either end.
        int slot = gSlot + step;
        while (slot > 0 && slot < kTables && gListedTables[slot] == 0) slot += step;
        // Slot 0 or 118 means the search ran off the array, so the old selection is kept.
        if (slot > 0 && slot < kTables) {
            gSlot = slot;
            gDataManagementSelected = gListedTables[slot];
        }
    }
    // Stored even when the selection stayed, so the first move back from an end takes effect at
    // once.
    gLastPosition = position;
}

void DataManagement_RegisterCallbacks() {
    using namespace data_management;
    GUIManager* gui = GUIManager::Instance();
    gui->RegisterScrollCallback("DTMScrollCB", nullptr, Scroll);
    gui->RegisterPressCallback("DTMBackButtonCB", nullptr, Back);
    for (const char* name : {"DTMDeleteCB", "DTPressCB", "DTUpdateAllCB", "DTDownloadAllCB"})
        gui->RegisterPressCallback(name, nullptr, Nothing);
}
