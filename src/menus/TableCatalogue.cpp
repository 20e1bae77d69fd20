/*
 * Answers lookups by table id from one constant table of rows: class name, pictures, package, file
 * names, menu sounds and texts. A lookup checks the id's range first, then reads the row or a
 * string built from it; resource ids are computed from the row's package number or picture index.
 * The file names and stock texts are built together at the first request and kept. What can vary
 * while the program runs is the pair of logo switches, the history text of a table with its own
 * maker, and availability, which is handed to the table check.
 */
#include "menus/TableCatalogue.h"

#include "engine/LocalisedStrings.h"
#include "engine/Random.h"
#include "engine/Str.h"
#include "gui/GUIControlBase.h"
#include "menus/TableCheck.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace table_catalogue {

// One row of kRows. The row's position is the table id, so a row inserted in the middle shifts the
// ids after it, and a row left out at the end would be zero-filled: picture 0 and package 0, not
// the -1 that means no picture.
struct Row {
    const char* className; // null: no class (the factory's fallback stands in where it may)
    int32_t maker;
    int32_t year;
    // A sort key, not an index into kPacks: tables 12 and 14 both have key 1, yet their pack
    // stands at index 2. Tables of different packs can share a key, as 11 and 17 do with key 0.
    int32_t packKey;
    // One index serves the icon, logo, render and background alike; each getter adds it to its own
    // base. A new index therefore needs a picture at that place in all four picture packages.
    int32_t picture;
    // Becomes the upper 16 bits of the resource ids made by PackageEntry; 0 makes those ids 0.
    int32_t package;
    const char* machine; // the machine's word in its file names; null: no files
};

// Ids 0 to 117. "-" rows are placeholders without a machine; the limited editions (91 to 93,
// 104, 105) share the class and the files of their base machine but have no package of their own.
// Every table with a package of its own has a picture index and a title, so that when its package
// is there the table select has its tile (Quenly, Brenfallow, Lowenbrae and Tolmere take indexes
// no other table has: a shared index showed the other table's title plate on the tile).
const Row kRows[kCatalogueIds] = {
    /*   0 */ {nullptr, -1, 0, -1, -1, 0, nullptr},
    /*   1 */ {"CPBTableFenwarrick", 0, 1979, 3, 8, 3450, "Fenwarrick"},
    /*   2 */ {"CPBTableDunmarrow", 0, 1986, 14, 28, 2900, "Dunmarrow"},
    /*   3 */ {"CPBTableUstavel", 0, 1980, 4, 2, 2050, "Ustavel"},
    /*   4 */ {"CPBTableTrevanick", 0, 1990, 2, 7, 3425, "Trevanick"},
    /*   5 */ {"CPBTableMillbrecken", 0, 1984, 13, 27, 3575, "Millbrecken"},
    /*   6 */ {"CPBTableWendlebury", 0, 1988, 5, 16, 2500, "Wendlebury"},
    /*   7 */ {"CPBTableDapplemere", 0, 1990, 15, 31, 2925, "Dapplemere"},
    /*   8 */ {"CPBTableGrisselby", 0, 1980, 11, 23, 3650, "Grisselby"},
    /*   9 */ {"CPBTableLambrecourt", 0, 1985, 70, 95, 5675, "Lambrecourt"},
    /*  10 */ {kFallbackTableClass, 0, 0, -1, -1, 0, nullptr},
    /*  11 */ {"CPBTableStourvale", 0, 1996, 0, 15, 2000, "Stourvale"},
    /*  12 */ {"CPBTableUmberlyn", 0, 1997, 1, 10, 2025, "Umberlyn"},
    /*  13 */ {"CPBTableZephrymoor", 0, 1997, 6, 12, 3675, "Zephrymoor"},
    /*  14 */ {"CPBTablePalsenor", 0, 1991, 1, 3, 3200, "Palsenor"},
    /*  15 */ {"CPBTableGilmorrow", 2, 2004, 5, 9, 3400, "Gilmorrow"},
    /*  16 */ {"CPBTableHollistrand", 2, 2003, 0, 13, 2700, "Hollistrand"},
    /*  17 */ {"CPBTableMirendal", 3, 1981, 0, 1, 2100, "Mirendal"},
    /*  18 */ {"CPBTableWethercote", 1, 1995, 0, 17, 2725, "Wethercote"},
    /*  19 */ {"CPBTableFelmarch", 1, 1997, 2, 4, 3225, "Felmarch"},
    /*  20 */ {"CPBTableNethrecomb", 1, 1992, 4, 5, 3250, "Nethrecomb"},
    /*  21 */ {"CPBTableVarnhollow", 0, 1998, 3, 11, 3275, "Varnhollow"},
    /*  22 */ {"CPBTableZennorvale", 1, 1993, 8, 18, 3300, "Zennorvale"},
    /*  23 */ {"CPBTableDraxholt", 1, 1995, 10, 20, 2975, "Draxholt"},
    /*  24 */ {"CPBTableFerrowick", 3, 1974, 7, 0, 3500, "Ferrowick"},
    /*  25 */ {"CPBTableLindqvor", 1, 1998, 12, 24, 3000, "Lindqvor"},
    /*  26 */ {"CPBTableGaldrun", 3, 1966, 12, 25, 3025, "Galdrun"},
    /*  27 */ {"CPBTableRothwyn", 1, 1998, 15, 30, 3050, "Rothwyn"},
    /*  28 */ {"CPBTableKestrabel", 1, 1990, 11, 22, 3075, "Kestrabel"},
    /*  29 */ {"CPBTableSarnhollow", 1, 1989, 6, 6, 3100, "Sarnhollow"},
    /*  30 */ {"CPBTableZalemburg", 3, 1979, 10, 21, 3625, "Zalemburg"},
    /*  31 */ {"CPBTableKettlewick", 1, 1996, 7, 14, 3125, "Kettlewick"},
    /*  32 */ {"CPBTablePemberlow", 0, 1993, 9, 19, 3150, "Pemberlow"},
    /*  33 */ {"CPBTableBrackenfold", 3, 1987, 19, 38, 3175, "Brackenfold"},
    /*  34 */ {"CPBTableEasthollow", 0, 1993, 13, 26, 2750, "Easthollow"},
    /*  35 */ {"CPBTableQuenly", 0, 0, -1, 98, 2950, "Quenly"},
    /*  36 */ {"CPBTableMorvane", 1, 1981, 14, 29, 3700, "Morvane"},
    /*  37 */ {"CPBTableMondrasse", 3, 1984, 20, 40, 3850, "Mondrasse"},
    /*  38 */ {"CPBTableEmbervick", 3, 1983, 16, 33, 3350, "Embervick"},
    /*  39 */ {"CPBTableIvorstane", 3, 1982, 18, 36, 3800, "Ivorstane"},
    /*  40 */ {"CPBTableLarkspindle", 0, 1992, 41, 62, 4250, "Larkspindle"},
    /*  41 */ {"CPBTableCresswater", 2, 1990, 31, 51, 4175, "Cresswater"},
    /*  42 */ {"CPBTableJesmondale", 1, 1996, 40, 60, 4475, "Jesmondale"},
    /*  43 */ {kFallbackTableClass, 0, 0, -1, -1, 0, nullptr},
    /*  44 */ {"CPBTableUlverwick", 3, 1993, 18, 35, 3750, "Ulverwick"},
    /*  45 */ {"CPBTableVantelmoor", 0, 1991, 17, 34, 3725, "Vantelmoor"},
    /*  46 */ {"CPBTableLumbreck", 2, 1980, 16, 32, 3325, "Lumbreck"},
    /*  47 */ {"CPBTableYarrowind", 3, 1991, 19, 37, 3825, "Yarrowind"},
    /*  48 */ {"CPBTablePlimvarr", 3, 1992, 20, 39, 3875, "Plimvarr"},
    /*  49 */ {"CPBTableJorvanel", 0, 1992, 21, 41, 3900, "Jorvanel"},
    /*  50 */ {"CPBTableThrenby", 1, 1992, 22, 42, 3925, "Threnby"},
    /*  51 */ {"CPBTableCorvallen", 0, 1989, 23, 43, 3950, "Corvallen"},
    /*  52 */ {"CPBTableColvenhurst", 1, 1995, 24, 44, 4000, "Colvenhurst"},
    /*  53 */ {"CPBTableRilmoore", 0, 1996, 26, 46, 3975, "Rilmoore"},
    /*  54 */ {"CPBTableKilnavar", 0, 1986, 25, 45, 4025, "Kilnavar"},
    /*  55 */ {"CPBTableJasperholm", 2, 2001, 28, 48, 4050, "Jasperholm"},
    /*  56 */ {"CPBTableThistlegate", 3, 1989, 27, 47, 4100, "Thistlegate"},
    /*  57 */ {"CPBTableTessmoor", 0, 1990, 29, 49, 4075, "Tessmoor"},
    /*  58 */ {"CPBTableVelmour", 1, 1992, 35, 55, 4125, "Velmour"},
    /*  59 */ {"CPBTableIlvesmark", 0, 1993, 30, 50, 4150, "Ilvesmark"},
    /*  60 */ {"CPBTableQualmbury", 0, 1989, 33, 53, 4200, "Qualmbury"},
    /*  61 */ {"CPBTableBelvardine", 1, 1991, 32, 52, 4275, "Belvardine"},
    /*  62 */ {"CPBTableQuillmere", 2, 1997, 34, 54, 4300, "Quillmere"},
    /*  63 */ {"CPBTableBrenfallow", 3, 2014, -1, 99, 4225, "Brenfallow"},
    /*  64 */ {"CPBTableOwlsmere", 2, 1995, 43, 64, 4325, "Owlsmere"},
    /*  65 */ {"CPBTableArkenfell", 0, 1988, 36, 56, 4350, "Arkenfell"},
    /*  66 */ {"CPBTableOskadale", 0, 1995, 37, 57, 4375, "Oskadale"},
    /*  67 */ {"CPBTableKingsvarrow", 1, 1980, 38, 58, 4400, "Kingsvarrow"},
    /*  68 */ {"CPBTableInglevarre", 0, 1994, 39, 59, 4425, "Inglevarre"},
    /*  69 */ {"CPBTablePellaquin", 3, 1975, 46, 68, 4450, "Pellaquin"},
    /*  70 */ {"CPBTableYellowmere", 0, 1987, 42, 63, 4525, "Yellowmere"},
    /*  71 */ {kFallbackTableClass, 3, 2015, 0, 100, 4550, "Lowenbrae"},
    /*  72 */ {"CPBTableYsolvane", 0, 1995, 44, 65, 4575, "Ysolvane"},
    /*  73 */ {"CPBTableQuarrendon", 1, 1993, 45, 66, 4600, "Quarrendon"},
    /*  74 */ {"CPBTableAshvenna", 3, 1988, 50, 73, 4625, "Ashvenna"},
    /*  75 */ {"CPBTableMarrowdeep", 0, 1991, 47, 70, 4650, "Marrowdeep"},
    /*  76 */ {"CPBTableTolmere", 3, 1992, 53, 97, 4675, "Tolmere"},
    /*  77 */ {"CPBTableGlimmerholt", 3, 1994, 48, 71, 4700, "Glimmerholt"},
    /*  78 */ {"CPBTableAbermoss", 1, 1972, 46, 69, 4725, "Abermoss"},
    /*  79 */ {"CPBTableBrisvane", 2, 2000, -1, 107, 4750, "Brisvane"},
    /*  80 */ {"CPBTableSalvington", 2, 1993, 49, 72, 4775, "Salvington"},
    /*  81 */ {kFallbackTableClass, 2, 1993, 54, -1, 0, nullptr},
    /*  82 */ {"CPBTableGravenholt", 1, 1992, 54, 77, 4850, "Gravenholt"},
    /*  83 */ {"CPBTableElmsworth", 0, 1993, 0, -1, 0, "Elmsworth"},
    /*  84 */ {"CPBTableOutrell", 0, 1993, 0, -1, 0, "Outrell"},
    /*  85 */ {"CPBTableOrrisford", 2, 2000, -1, 108, 4950, "Orrisford"},
    /*  86 */ {"CPBTableNorrvasset", 1, 1995, 51, 74, 4975, "Norrvasset"},
    /*  87 */ {"CPBTableSamvrey", 3, 1995, 52, 75, 5025, "Samvrey"},
    /*  88 */ {"CPBTableStrevenna", 1, 1980, 53, 76, 5050, "Strevenna"},
    /*  89 */ {"CPBTableWesteray", 2, 2014, -1, 109, 5075, "Westeray"},
    /*  90 */ {"CPBTableHalvercross", 4, 2016, 57, 81, 5100, "Halvercross"},
    /*  91 */ {"CPBTableOrrisford", 2, 0, -1, 112, 0, "Orrisford"},
    /*  92 */ {"CPBTableBrisvane", 2, 0, -1, 110, 0, "Brisvane"},
    /*  93 */ {"CPBTableBrisvane", 2, 0, -1, 111, 0, "Brisvane"},
    /*  94 */ {"CPBTableWynholm", 3, 1989, 55, 78, 5130, "Wynholm"},
    /*  95 */ {"CPBTablePenhallow", 3, 1977, 56, 79, 5275, "Penhallow"},
    /*  96 */ {"CPBTableEstrovel", 3, 1977, 56, 80, 5300, "Estrovel"},
    /*  97 */ {"CPBTableDrosselmay", 3, 1993, 58, 82, 5325, "Drosselmay"},
    /*  98 */ {"CPBTableJadevarn", 3, 1992, 59, 83, 5350, "Jadevarn"},
    /*  99 */ {"CPBTableCadwellin", 2, 2016, 67, 91, 5400, "Cadwellin"},
    /* 100 */ {"CPBTableHeskarra", 3, 1991, 60, 84, 5375, "Heskarra"},
    /* 101 */ {"CPBTableRossendrel", 0, 1988, 61, 85, 5425, "Rossendrel"},
    /* 102 */ {"CPBTableFallowmere", 2, 2015, 72, 118, 5700, "Fallowmere"},
    /* 103 */ {"CPBTableOrmsdale", 2, 2010, 73, 119, 5725, "Ormsdale"},
    /* 104 */ {"CPBTableCadwellin", 2, 0, -1, 116, 0, "Cadwellin"},
    /* 105 */ {"CPBTableWesteray", 2, 0, -1, 117, 0, "Westeray"},
    /* 106 */ {"CPBTableAbbotsreach", 1, 1979, 62, 86, 5450, "Abbotsreach"},
    /* 107 */ {"CPBTableIronvale", 1, 1994, 65, 89, 5550, "Ironvale"},
    /* 108 */ {"CPBTableVorlisse", 1, 1981, 66, 90, 5525, "Vorlisse"},
    /* 109 */ {"CPBTableHobbrenna", 0, 1983, 64, 88, 5500, "Hobbrenna"},
    /* 110 */ {"CPBTableHeatherwick", 3, 1993, 63, 87, 5475, "Heatherwick"},
    /* 111 */ {"CPBTableNettlevane", 0, 1972, 68, 92, 5575, "Nettlevane"},
    /* 112 */ {"CPBTableGrantholme", 0, 1977, 68, 93, 5600, "Grantholme"},
    /* 113 */ {"CPBTableFoxendale", 3, 1993, 69, 94, 5625, "Foxendale"},
    /* 114 */ {"CPBTableKelvarn", 0, 1988, 71, 96, 5650, "Kelvarn"},
    /* 115 */ {nullptr, -1, 0, -1, -1, 0, nullptr},
    /* 116 */ {nullptr, -1, 0, -1, -1, 0, nullptr},
    /* 117 */ {nullptr, -1, 0, -1, -1, 0, nullptr},
};

// Position is release order, and the last entry is what GetLatestReleaseList reports. A 0 as
// second id means a pack of one table, which works because id 0 is the test table and belongs to
// no pack. When a pack is added, kPackCount has to grow with it: too many entries do not compile,
// and too few leave {0, 0} at the end, which would make table 0 the latest release.
const TablePack kPacks[kPackCount] = {
    {11, 16}, {17, 18}, {12, 14}, {4, 19},  {1, 21},  {3, 20}, {6, 15}, {29, 13}, {31, 24},
    {22, 0},  {32, 0},  {23, 30}, {28, 8},  {25, 26}, {34, 5}, {2, 36}, {27, 7},  {46, 38},
    {45, 0},  {44, 39}, {47, 33}, {48, 37}, {49, 0},  {50, 0}, {51, 0}, {52, 0},  {54, 0},
    {53, 0},  {56, 0},  {55, 0},  {57, 0},  {59, 0},  {41, 0}, {61, 0}, {60, 0},  {62, 0},
    {58, 0},  {65, 0},  {66, 0},  {67, 0},  {68, 0},  {42, 0}, {40, 0}, {70, 0},  {64, 0},
    {72, 0},  {73, 0},  {69, 78}, {75, 0},  {77, 0},  {80, 0}, {74, 0}, {86, 0},  {87, 0},
    {88, 0},  {82, 0},  {94, 0},  {95, 96}, {90, 0},  {97, 0}, {98, 0}, {100, 0}, {101, 0},
};

// The tables that use the shared sound set of package 4336 (entries 1, 6 and 91). Table 81 has
// no package of its own either and takes the shared set too.
bool UsesSharedSounds(int id) {
    // Tables 35, 64 and 76 are listed although they have packages of their own, so the package
    // number alone cannot decide this. The other ids here have package 0. Each id from 0 to 114
    // with package 0 must be listed, or GetTableSoundSet would give it three zero ids.
    static const int kShared[] = {0, 10, 35, 43, 64, 76, 81, 83, 84, 91, 92, 93, 104, 105};
    for (int s : kShared)
        if (s == id) return true;
    return false;
}

// Packs package and entry into one id, package in the upper half and entry in the lower. Package
// 3450 is 0x0D7A, so its entry 1 is 0x0D7A0001. A package of 0 or less gives 0, which callers take
// as no resource; without that test, entry 7 of no package would come out as the plausible id 7.
RSID PackageEntry(int32_t package, int entry) {
    return package > 0 ? RSID((uint32_t(package) << 16) + uint32_t(entry)) : 0;
}

// Switches written by SetTableSpecialLogo and read by GetTableLogoRSID at each call. They stay set
// until switched off, whichever table is chosen in between.
int gSpecialLogo42 = 0;
int gSpecialLogo73 = 0;

// The file names and texts, made once from the rows.
struct Names {
    std::string package[kCatalogueIds];
    std::string definition[kCatalogueIds];
    std::string enumTable[kCatalogueIds];
    std::string history[kCatalogueIds];
    std::string legal[kCatalogueIds];

    // Fills the five arrays in two passes, one for the files and one for the texts, because a row
    // can have a title without files or the reverse. Strings left empty stand for "none". The
    // titles are read here once, so GetStringArray must be able to answer before the first call of
    // TableNames.
    Names() {
        package[0] = "Resource\\TestTable.rez";
        definition[0] = "Dev/PBPhysicsTest.csv";
        enumTable[0] = "TestTable_Enums.csv";
        for (int id = 1; id < kCatalogueIds; ++id) {
            const char* machine = kRows[id].machine;
            // Such a row keeps three empty file names, which OrNull later turns into null.
            if (!machine) continue;
            package[id] = std::string("Resource\\T") + machine + ".rez";
            // For table 1 the three names are Resource\TFenwarrick.rez,
            // Dev\Fenwarrick\PBTFenwarrick.csv and TFenwarrick_Enums.csv. Rows with the same
            // machine word, such as 85 and 91, get the same files.
            definition[id] = std::string("Dev\\") + machine + "\\PBT" + machine + ".csv";
            enumTable[id] = std::string("T") + machine + "_Enums.csv";
        }
        for (int id = 0; id < kCatalogueIds; ++id) {
            const char* title = GetStringArray(2, id);
            // Without a title there is nothing to put in the sentence, so history and legal text
            // both stay empty. The test table is left out even if it has a title.
            if (!title || !*title || id == 0) continue;
            char text[256];
            // Year 0 means no known year: table 1 reads "first released in 1979", while table 35
            // gets its title and a full stop.
            if (kRows[id].year > 0)
                StrPrintf(text, sizeof text, "%s, first released in %d.", title, int(kRows[id].year));
            else
                StrPrintf(text, sizeof text, "%s.", title);
            history[id] = text;
            legal[id] = "The table names and artwork of this program are its own.";
        }
    }
};

// The object is built at the first call and not during static initialisation, which leaves time
// for the strings its constructor reads to be loaded. It is const afterwards, so pointers into its
// strings stay valid while the program runs.
const Names& TableNames() {
    static const Names names;
    return names;
}

// The pointer belongs to the string passed in, so this must be given a lasting one, as the members
// of TableNames are, and not a temporary.
const char* OrNull(const std::string& s) {
    return s.empty() ? nullptr : s.c_str();
}

// Narrower than IsCatalogueId: it turns away 0 and 115 to 117, which do have rows. Either test
// keeps an index into kRows within bounds.
bool IsMachineId(int id) {
    return id >= kFirstMachineId && id <= kLastMachineId;
}

// The attribute makes the compiler check the arguments against the format, which is parameter 3,
// with the values starting at parameter 4.
void SetReason(char* reason, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void SetReason(char* reason, int size, const char* format, ...) {
    // A caller that wants just the yes or no passes no buffer. Otherwise vsnprintf cuts a long
    // text to fit and still ends it with a null character.
    if (!reason || size <= 0) return;
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(reason, size_t(size), format, ap);
    va_end(ap);
}

} // namespace table_catalogue

const char* GetTableClassName(int id) {
    if (id <= 0) return nullptr;
    // Tested before the row is read, for two reasons: an id such as 5000 would be outside the
    // array, and rows 115 to 117 hold a null class name where the fallback class is the answer.
    if (id > kLastMachineId) return kFallbackTableClass;
    return table_catalogue::kRows[id].className;
}

int GetTableMakerCode(int id) {
    return table_catalogue::IsMachineId(id) ? table_catalogue::kRows[id].maker : -1;
}

int GetTableReleaseYear(int id) {
    return table_catalogue::IsMachineId(id) ? table_catalogue::kRows[id].year : 0;
}

int GetTablePackSortKey(int id) {
    return table_catalogue::IsMachineId(id) ? table_catalogue::kRows[id].packKey : -1;
}

int GetTablePictureIndex(int id) {
    return IsCatalogueId(id) ? table_catalogue::kRows[id].picture : -1;
}

int32_t GetTablePackageNumber(int id) {
    return IsCatalogueId(id) ? table_catalogue::kRows[id].package : 0;
}

namespace table_catalogue {

// Adds the index to the base: table 1 has index 8, so its icon is 0x219a0008 and its logo
// 0x219c0008. A negative index has to be caught here, since -1 would give the id just below the
// base, in the number range of another package.
RSID PictureRsid(RSID base, int index) {
    return index < 0 ? 0 : RSID(uint32_t(base) + uint32_t(index));
}

} // namespace table_catalogue

RSID GetTableIconRSID(int id) {
    return table_catalogue::PictureRsid(kIconRsidBase, GetTablePictureIndex(id));
}

RSID GetTableLogoRSID(int id) {
    int index = GetTablePictureIndex(id);
    // The variant logos sit right after the normal ones, 61 after 60 for table 42 and 67 after 66
    // for table 73; no row uses 61 or 67. Icon, render and background keep the row's index
    // whatever the switch says.
    if (id == 42 && table_catalogue::gSpecialLogo42) index = 61;
    if (id == 73 && table_catalogue::gSpecialLogo73) index = 67;
    return table_catalogue::PictureRsid(kLogoRsidBase, index);
}

RSID GetTableRenderRSID(int id) {
    return table_catalogue::PictureRsid(kRenderRsidBase, GetTablePictureIndex(id));
}

RSID GetTableBackgroundRSID(int id) {
    return table_catalogue::PictureRsid(kBackgroundRsidBase, GetTablePictureIndex(id));
}

RSID GetTableFlyerRSID(int id) {
    return table_catalogue::PackageEntry(GetTablePackageNumber(id), 0);
}

RSID GetTableDefinitionRSID(int id) {
    return table_catalogue::PackageEntry(GetTablePackageNumber(id), 1);
}

int SetTableLogoRSID(GUIControlBase* control, int id) {
    // The result is 1 here as well, so it does not tell whether a picture was set.
    if (!control) return 1;
    const RSID logo = GetTableLogoRSID(id);
    // The package's directory is loaded before the control is given an id from that package. For a
    // table without a picture the id is 0, and the control still receives it.
    LoadPackageDirectory(kLogoPackage);
    control->SetRSID(logo);
    return 1;
}

// Ids other than 42 and 73 are ignored. A control is not touched from here: the new logo reaches
// it when SetTableLogoRSID is called for it again.
void SetTableSpecialLogo(int id, int on) {
    if (id == 42) table_catalogue::gSpecialLogo42 = on ? 1 : 0;
    if (id == 73) table_catalogue::gSpecialLogo73 = on ? 1 : 0;
}

const char* GetTablePackageFile(int id) {
    return IsCatalogueId(id) ? table_catalogue::OrNull(table_catalogue::TableNames().package[id]) : nullptr;
}

const char* GetTableDefinitionFile(int id) {
    return IsCatalogueId(id) ? table_catalogue::OrNull(table_catalogue::TableNames().definition[id])
                             : nullptr;
}

const char* GetTableEnumFile(int id) {
    return IsCatalogueId(id) ? table_catalogue::OrNull(table_catalogue::TableNames().enumTable[id]) : nullptr;
}

TableSoundSet GetTableSoundSet(int id) {
    using table_catalogue::PackageEntry;
    // Ids 115 to 117 stop here although they have rows; they have neither a package nor a place in
    // the shared list.
    if (id < 0 || id > kLastMachineId) return {0, 0, 0};
    // Has to come before the general case, because tables 35, 64 and 76 have a package number and
    // would otherwise be sent to entries 7 to 9 of it.
    if (table_catalogue::UsesSharedSounds(id))
        return {PackageEntry(4336, 1), PackageEntry(4336, 6), PackageEntry(4336, 91)};
    // Table 11 takes its sounds from package 2011, not from package 2000 that its row names, and
    // at entries of their own.
    if (id == kFallbackSoundTable)
        return {PackageEntry(2011, 64), PackageEntry(2011, 39), PackageEntry(2011, 78)};
    // Every other table keeps its three sounds in entries 7 to 9 of its own package, after the
    // instructions of the five languages (entries 2 to 6).
    const int32_t package = table_catalogue::kRows[id].package;
    // For table 1, package 3450, these are 0x0D7A0007, 0x0D7A0008 and 0x0D7A0009. The package is
    // above 0 for each id that gets this far, since those with 0 were answered by the shared set.
    return {PackageEntry(package, 7), PackageEntry(package, 8), PackageEntry(package, 9)};
}

const char* GetTableTitle(int id) {
    if (!IsCatalogueId(id)) return "";
    const char* title = GetStringArray(2, id);
    // A missing title becomes the empty text, so callers such as IsTableListed can read the first
    // character without a null test.
    return title ? title : "";
}

const char* GetTableEnglishTitle(int id) {
    // The titles are the machines' names, the same in every language.
    return GetTableTitle(id);
}

const char* GetTableHistoryText(int id) {
    if (!IsCatalogueId(id)) return "";
    // A table of someone's own in the machine's place (the demo tables are the program's): its
    // definition names its maker, and the machine's release is not its history.
    const char* maker = TableCheck_OwnMaker(id);
    // TableCheck_OwnMaker returns an empty text, never null, when the package is absent or its
    // definition has no Maker row; the stock sentence built from the row then serves.
    if (!*maker) return table_catalogue::TableNames().history[id].c_str();
    // One string for each id, so texts of different tables can be held side by side. A further
    // call for the same id assigns its string again, and a pointer from the earlier call should
    // not be used after that.
    static std::string own[kCatalogueIds];
    char text[256];
    StrPrintf(text, sizeof text, "%s, a table made by %s.", GetTableTitle(id), maker);
    own[id] = text;
    return own[id].c_str();
}

const char* GetTableLegalText(int id) {
    return IsCatalogueId(id) ? table_catalogue::TableNames().legal[id].c_str() : "";
}

const char* GetTableText(const char* arrayName, int id) {
    // Null means there is no such text array or id, while an empty text means the array is known
    // and has nothing to say for this table. Array names are compared exactly, case included.
    if (!arrayName || !IsCatalogueId(id)) return nullptr;
    if (std::strcmp(arrayName, "TableNames") == 0) return GetTableTitle(id);
    if (std::strcmp(arrayName, "tableHistoryText") == 0) return GetTableHistoryText(id);
    if (std::strcmp(arrayName, "tableLegalText") == 0) return GetTableLegalText(id);
    if (std::strcmp(arrayName, "tableAvailabilityText") == 0) {
        // Kept until the next call: the one line that says why the table cannot be played.
        static char reason[kTableReasonMax];
        // The buffer is cleared for an available table so that nothing the check wrote there is
        // shown. It is shared by all ids: asking about a second table overwrites the line returned
        // for the first.
        if (IsTableAvailable(id, reason, int(sizeof reason))) reason[0] = '\0';
        return reason;
    }
    return nullptr;
}

const TablePack& GetTablePack(int pack) {
    // Gives the function something lasting to refer to for a pack number out of range; both ids
    // are 0, the same mark that a one-table pack uses for its second.
    static const TablePack kEmpty = {0, 0};
    return pack >= 0 && pack < kPackCount ? table_catalogue::kPacks[pack] : kEmpty;
}

int GetLatestReleaseList(const int32_t** list) {
    // Built once: the first table of the newest pack.
    static const int32_t kLatest[1] = {table_catalogue::kPacks[kPackCount - 1].first};
    if (list) *list = kLatest;
    return 1;
}

int PickRandomTableId() {
    const int32_t* list = nullptr;
    const int count = GetLatestReleaseList(&list);
    if (count < 2) return kFallbackSoundTable;
    const int32_t id = list[RandomBelow(count - 1)];
    return id < 0 ? kFallbackSoundTable : id;
}

int IsTableListed(int id) {
    // Tables 83 and 84 have classes and file names but picture index -1, so they are not listed.
    // Limited editions such as 91 have a picture and are listed if they have a title, even though
    // their package number is 0.
    return table_catalogue::IsMachineId(id) && GetTablePictureIndex(id) >= 0 && *GetTableTitle(id) ? 1 : 0;
}

// TableCheck_Run comes back with a complete answer, and when none is remembered or cached that can
// mean loading the table on a scratch table once for each choice it may draw, so this call can be
// slow. TableCheck_Ask answers without loading and queues the work instead. While another table is
// loaded no scratch load can run, and a table whose files pass then counts as available for the
// time being.
int IsTableAvailable(int id, char* reason, int reasonSize) {
    TableCheck check;
    TableCheck_Run(id, &check);
    // The reason goes through "%s" so that a percent sign in a file name or message is copied and
    // not read as a format.
    table_catalogue::SetReason(reason, reasonSize, "%s", check.reason);
    return check.offered ? 1 : 0;
}
