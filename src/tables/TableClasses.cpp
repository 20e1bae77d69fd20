#include "tables/TableClasses.h"

#include "tables/gottlieb/Ashvenna.h"
#include "tables/gottlieb/Brackenfold.h"
#include "tables/gottlieb/Heskarra.h"
#include "tables/gottlieb/Ivorstane.h"
#include "tables/gottlieb/Mirendal.h"
#include "tables/gottlieb/Mondrasse.h"
#include "tables/gottlieb/Wynholm.h"
#include "tables/nonrom/Abermoss.h"
#include "tables/nonrom/Embervick.h"
#include "tables/nonrom/Estrovel.h"
#include "tables/nonrom/ExtLibraryTables.h"
#include "tables/nonrom/Fallowmere.h"
#include "tables/nonrom/Ferrowick.h"
#include "tables/nonrom/Galdrun.h"
#include "tables/nonrom/Grantholme.h"
#include "tables/nonrom/Grisselby.h"
#include "tables/nonrom/Nettlevane.h"
#include "tables/nonrom/Orrisford.h"
#include "tables/nonrom/Pellaquin.h"
#include "tables/nonrom/Penhallow.h"
#include "tables/nonrom/Quenly.h"
#include "tables/nonrom/Westeray.h"
#include "tables/nonrom/Zalemburg.h"
#include "tables/other/Foxendale.h"
#include "tables/other/Hobbrenna.h"
#include "tables/other/Jasperholm.h"
#include "tables/other/Kilnavar.h"
#include "tables/other/Owlsmere.h"
#include "tables/other/Strevenna.h"
#include "tables/wpc/Elmsworth.h"
#include "tables/wpc/Gravenholt.h"
#include "tables/wpc/Larkspindle.h"
#include "tables/wpc/Marrowdeep.h"
#include "tables/wpc/Outrell.h"
#include "tables/wpc/Threnby.h"
#include "tables/wpc/Velmour.h"

#include <cstring>

namespace table_classes {

template <class Table> CPBTable* Create(int tableId) {
    return new Table(tableId);
}

const TableClassEntry kEntries[] = {
    {"CPBTableEstrovel", Create<CPBTableEstrovel>, nullptr},
    {"CPBTablePenhallow", Create<CPBTablePenhallow>, nullptr},
    {"CPBTablePellaquin", Create<CPBTablePellaquin>, nullptr},
    {"CPBTableAbermoss", Create<CPBTableAbermoss>, nullptr},
    {"CPBTableEmbervick", Create<CPBTableEmbervick>, nullptr},
    {"CPBTableBrisvane", Create<CPBTableBrisvane>, ExtTables_ReadyBrisvane},
    {"CPBTableOrmsdale", Create<CPBTableOrmsdale>, ExtTables_ReadyOrmsdale},
    {"CPBTableCadwellin", Create<CPBTableCadwellin>, ExtTables_ReadyCadwellin},
    {"CPBTableZalemburg", Create<CPBTableZalemburg>, nullptr},
    {"CPBTableFerrowick", Create<CPBTableFerrowick>, nullptr},
    {"CPBTableGrisselby", Create<CPBTableGrisselby>, nullptr},
    {"CPBTableGaldrun", Create<CPBTableGaldrun>, nullptr},
    {"CPBTableQuenly", Create<CPBTableQuenly>, nullptr},
    // The outside-library tables Westeray, Orrisford and Fallowmere.
    {"CPBTableWesteray", Create<CPBTableWesteray>, Westeray_Ready},
    {"CPBTableOrrisford", Create<CPBTableOrrisford>, Orrisford_Ready},
    {"CPBTableFallowmere", Create<CPBTableFallowmere>, Fallowmere_Ready},
    {"CPBTableNettlevane", Create<CPBTableNettlevane>, nullptr},
    {"CPBTableGrantholme", Create<CPBTableGrantholme>, nullptr},
    // WPC tables.
    {"CPBTableLarkspindle", Create<CPBTableLarkspindle>, nullptr},
    {"CPBTableThrenby", Create<CPBTableThrenby>, nullptr},
    {"CPBTableVelmour", Create<CPBTableVelmour>, nullptr},
    {"CPBTableMarrowdeep", Create<CPBTableMarrowdeep>, nullptr},
    {"CPBTableGravenholt", Create<CPBTableGravenholt>, nullptr},
    {"CPBTableElmsworth", Create<CPBTableElmsworth>, nullptr},
    {"CPBTableOutrell", Create<CPBTableOutrell>, nullptr},
    // Gottlieb System 80 and System 3 tables.
    {"CPBTableMirendal", Create<CPBTableMirendal>, nullptr},
    {"CPBTableBrackenfold", Create<CPBTableBrackenfold>, nullptr},
    {"CPBTableMondrasse", Create<CPBTableMondrasse>, nullptr},
    {"CPBTableIvorstane", Create<CPBTableIvorstane>, nullptr},
    {"CPBTableAshvenna", Create<CPBTableAshvenna>, nullptr},
    {"CPBTableWynholm", Create<CPBTableWynholm>, nullptr},
    {"CPBTableHeskarra", Create<CPBTableHeskarra>, nullptr},
    // The other-board tables.
    {"CPBTableKilnavar", Create<CPBTableKilnavar>, nullptr},
    {"CPBTableJasperholm", Create<CPBTableJasperholm>, nullptr},
    {"CPBTableOwlsmere", Create<CPBTableOwlsmere>, nullptr},
    {"CPBTableStrevenna", Create<CPBTableStrevenna>, nullptr},
    {"CPBTableHobbrenna", Create<CPBTableHobbrenna>, nullptr},
    {"CPBTableFoxendale", Create<CPBTableFoxendale>, nullptr},
};

constexpr int kEntryCount = int(sizeof kEntries / sizeof kEntries[0]);

} // namespace table_classes

int TableClasses_Count() {
    return table_classes::kEntryCount;
}

const TableClassEntry* TableClasses_Entry(int i) {
    return i >= 0 && i < table_classes::kEntryCount ? &table_classes::kEntries[i] : nullptr;
}

const TableClassEntry* TableClasses_Find(const char* className) {
    if (!className) return nullptr;
    for (const TableClassEntry& e : table_classes::kEntries)
        if (std::strcmp(e.className, className) == 0) return &e;
    return nullptr;
}
