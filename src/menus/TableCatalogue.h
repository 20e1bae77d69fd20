#pragma once

#include "engine/ResourceArchive.h"

#include <cstdint>

class GUIControlBase;

// The table catalogue: everything the front end knows of a table by its table id (1 to 114 are
// the machines, 0 the test table; 115 to 117 exist only in the file-name and picture tables):
// the class the class factory creates, the maker code, release year and pack, the pictures, the
// resource package and files, the three menu sounds and the texts. It never changes at run time.
//
// Every lookup takes any integer: an id outside the catalogue answers the "none" value of that
// lookup, so ids read from save files, UI files or callbacks can be passed as they come.

constexpr int kCatalogueIds = 118; // 0 to 117
constexpr int kFirstMachineId = 1, kLastMachineId = 114;
constexpr int kPackCount = 63;

// Picture packages and the RSID bases of the four pictures of a table.
constexpr int32_t kIconPackage = 8602, kLogoPackage = 8604, kRenderPackage = 8605, kBackgroundPackage = 8606;
constexpr RSID kIconRsidBase = 0x219a0000, kLogoRsidBase = 0x219c0000, kRenderRsidBase = 0x219d0000,
               kBackgroundRsidBase = 0x219e0000;

// The class name of the data-driven table class that stands for every id without a class of
// its own.
constexpr const char* kFallbackTableClass = "CPBTableWPC";

// True for 0 to 117: an id that may index the catalogue's arrays.
inline bool IsCatalogueId(int id) {
    return id >= 0 && id < kCatalogueIds;
}

// The name of the table class the factory creates for the id: the class of its own, the
// fallback class for 10, 43, 71, 81 and every id above 114, null for id 0 and negative ids.
const char* GetTableClassName(int id);

int GetTableMakerCode(int id);     // 0 to 4; -1 outside 1 to 114
int GetTableReleaseYear(int id);   // 0 outside 1 to 114 and without a year
int GetTablePackSortKey(int id);   // -1 outside 1 to 114 and without a key
int GetTablePictureIndex(int id);  // -1: no picture (and outside 0 to 117)
int32_t GetTablePackageNumber(int id); // 0: no package of its own

RSID GetTableIconRSID(int id);       // 0 without a picture
RSID GetTableLogoRSID(int id);       // 0 without a picture; the special-variant logos of 42 and 73
RSID GetTableRenderRSID(int id);     // 0 without a picture
RSID GetTableBackgroundRSID(int id); // 0 without a picture
RSID GetTableFlyerRSID(int id);      // entry 0 of the package; 0 without a package
RSID GetTableDefinitionRSID(int id); // entry 1 of the package; 0 without a package
// Sets the control's picture to the table's logo (loading the logo package's directory); 1.
int SetTableLogoRSID(GUIControlBase* control, int id);

// The special-variant switches of tables 42 and 73 (the table menu sets them when the player
// picks the variant); while set, the table's logo is the variant's.
void SetTableSpecialLogo(int id, int on);

// The three file names of a table (null when it has none): the package under "PC11\", the
// definition file and the enum table.
const char* GetTablePackageFile(int id);
const char* GetTableDefinitionFile(int id);
const char* GetTableEnumFile(int id);

// The menu sounds of a table (ids 0 to 114; 0 for other ids): main menu music, instruction menu
// music and the play-table sound.
struct TableSoundSet {
    RSID mainMenuMusic;
    RSID instructionMusic;
    RSID playTableSound;
};
TableSoundSet GetTableSoundSet(int id);
// The set that stands in for a sound that fails to load (table 11's).
constexpr int kFallbackSoundTable = 11;

// Texts in the current interface language: the title (the empty text for ids without one), the
// history text and the legal text. The English title serves the alphabetical sort.
const char* GetTableTitle(int id);
const char* GetTableEnglishTitle(int id);
const char* GetTableHistoryText(int id);
const char* GetTableLegalText(int id);
// The text array of a GUI text component's "mTextArray" key ("TableNames", "tableHistoryText",
// "tableLegalText", and "tableAvailabilityText": why the table cannot be played, empty when it
// can); null for another name or an id outside 0 to 117.
const char* GetTableText(const char* arrayName, int id);

// The packs in release order: one or two table ids each (the second 0 when none).
struct TablePack {
    int32_t first;
    int32_t second;
};
const TablePack& GetTablePack(int pack); // packs 0 to 62; an empty pack outside
// The latest-release list (the newest pack's first table) and its pick.
int GetLatestReleaseList(const int32_t** list);
int PickRandomTableId();

// The table-availability test: whether the front end offers the table. A table is offered when
// its id is 1 to 117, it has a resource package of its own, a table class for it is built, its
// package file is present and holds every resource the class needs to start, in the size it
// wants (TableCheck.h: the definition, the ROM images, sound table and attract states of the
// class's profile), and the class's own test passes (an outside library is there). When it is
// not, the reason (one line for the player: the file, or the resource's id and what it is) goes
// to reason when given.
int IsTableAvailable(int id, char* reason = nullptr, int reasonSize = 0);
// Whether the table grid lists the table: a machine id (1 to 114) with a title and pictures. A
// listed table that is not available shows as unavailable.
int IsTableListed(int id);
