#include "tables/TableClasses.h"

#include "tables/gottlieb/Ashvenna.h"
#include "tables/gottlieb/Brackenfold.h"
#include "tables/gottlieb/Brenfallow.h"
#include "tables/gottlieb/Drosselmay.h"
#include "tables/gottlieb/Heatherwick.h"
#include "tables/gottlieb/Glimmerholt.h"
#include "tables/gottlieb/Heskarra.h"
#include "tables/gottlieb/Ivorstane.h"
#include "tables/gottlieb/Mirendal.h"
#include "tables/gottlieb/Mondrasse.h"
#include "tables/gottlieb/Plimvarr.h"
#include "tables/gottlieb/Samvrey.h"
#include "tables/gottlieb/Thistlegate.h"
#include "tables/gottlieb/Ulverwick.h"
#include "tables/gottlieb/Wynholm.h"
#include "tables/gottlieb/Yarrowind.h"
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
#include "tables/other/Abbotsreach.h"
#include "tables/other/Arkenfell.h"
#include "tables/other/Corvallen.h"
#include "tables/other/Cresswater.h"
#include "tables/other/Dapplemere.h"
#include "tables/other/Dunmarrow.h"
#include "tables/other/Fenwarrick.h"
#include "tables/other/Foxendale.h"
#include "tables/other/Gilmorrow.h"
#include "tables/other/Hobbrenna.h"
#include "tables/other/Hollistrand.h"
#include "tables/other/Jadevarn.h"
#include "tables/other/Jasperholm.h"
#include "tables/other/Kelvarn.h"
#include "tables/other/Kestrabel.h"
#include "tables/other/Kilnavar.h"
#include "tables/other/Kingsvarrow.h"
#include "tables/other/Lambrecourt.h"
#include "tables/other/Lumbreck.h"
#include "tables/other/Millbrecken.h"
#include "tables/other/Quillmere.h"
#include "tables/other/Rossendrel.h"
#include "tables/other/Sarnhollow.h"
#include "tables/other/Salvington.h"
#include "tables/other/Morvane.h"
#include "tables/other/Owlsmere.h"
#include "tables/other/Qualmbury.h"
#include "tables/other/Strevenna.h"
#include "tables/other/Tessmoor.h"
#include "tables/other/Tolmere.h"
#include "tables/other/Ustavel.h"
#include "tables/other/Vorlisse.h"
#include "tables/other/Wendlebury.h"
#include "tables/other/Yellowmere.h"
#include "tables/wpc/Draxholt.h"
#include "tables/wpc/Easthollow.h"
#include "tables/wpc/Felmarch.h"
#include "tables/wpc/Elmsworth.h"
#include "tables/wpc/Gravenholt.h"
#include "tables/wpc/Halvercross.h"
#include "tables/wpc/Belvardine.h"
#include "tables/wpc/Colvenhurst.h"
#include "tables/wpc/Ilvesmark.h"
#include "tables/wpc/Inglevarre.h"
#include "tables/wpc/Ironvale.h"
#include "tables/wpc/Jesmondale.h"
#include "tables/wpc/Jorvanel.h"
#include "tables/wpc/Kettlewick.h"
#include "tables/wpc/Larkspindle.h"
#include "tables/wpc/Lindqvor.h"
#include "tables/wpc/Marrowdeep.h"
#include "tables/wpc/Nethrecomb.h"
#include "tables/wpc/Norrvasset.h"
#include "tables/wpc/Oskadale.h"
#include "tables/wpc/Outrell.h"
#include "tables/wpc/Palsenor.h"
#include "tables/wpc/Pemberlow.h"
#include "tables/wpc/Rothwyn.h"
#include "tables/wpc/Quarrendon.h"
#include "tables/wpc/Rilmoore.h"
#include "tables/wpc/Stourvale.h"
#include "tables/wpc/Threnby.h"
#include "tables/wpc/Trevanick.h"
#include "tables/wpc/Vantelmoor.h"
#include "tables/wpc/Varnhollow.h"
#include "tables/wpc/Wethercote.h"
#include "tables/wpc/Zennorvale.h"
#include "tables/wpc/Zephrymoor.h"
#include "tables/wpc/Umberlyn.h"
#include "tables/wpc/Velmour.h"
#include "tables/wpc/Ysolvane.h"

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
    // WPC tables II.
    {"CPBTableJesmondale", Create<CPBTableJesmondale>, nullptr},
    {"CPBTableRilmoore", Create<CPBTableRilmoore>, nullptr},
    {"CPBTableYsolvane", Create<CPBTableYsolvane>, nullptr},
    {"CPBTableQuarrendon", Create<CPBTableQuarrendon>, nullptr},
    {"CPBTableHalvercross", Create<CPBTableHalvercross>, nullptr},
    // The third group of WPC tables (by table id).
    {"CPBTableVantelmoor", Create<CPBTableVantelmoor>, nullptr},
    {"CPBTableJorvanel", Create<CPBTableJorvanel>, nullptr},
    {"CPBTableColvenhurst", Create<CPBTableColvenhurst>, nullptr},
    {"CPBTableIlvesmark", Create<CPBTableIlvesmark>, nullptr},
    {"CPBTableBelvardine", Create<CPBTableBelvardine>, nullptr},
    {"CPBTableOskadale", Create<CPBTableOskadale>, nullptr},
    {"CPBTableInglevarre", Create<CPBTableInglevarre>, nullptr},
    {"CPBTableNorrvasset", Create<CPBTableNorrvasset>, nullptr},
    {"CPBTableIronvale", Create<CPBTableIronvale>, nullptr},
    // The fourth group of WPC tables (by table id).
    {"CPBTablePalsenor", Create<CPBTablePalsenor>, nullptr},
    {"CPBTableFelmarch", Create<CPBTableFelmarch>, nullptr},
    {"CPBTableNethrecomb", Create<CPBTableNethrecomb>, nullptr},
    {"CPBTableDraxholt", Create<CPBTableDraxholt>, nullptr},
    {"CPBTableLindqvor", Create<CPBTableLindqvor>, nullptr},
    {"CPBTableRothwyn", Create<CPBTableRothwyn>, nullptr},
    {"CPBTableEasthollow", Create<CPBTableEasthollow>, nullptr},
    // The fifth group of WPC tables, second half.
    {"CPBTablePemberlow", Create<CPBTablePemberlow>, nullptr},
    {"CPBTableStourvale", Create<CPBTableStourvale>, nullptr},
    {"CPBTableVarnhollow", Create<CPBTableVarnhollow>, nullptr},
    // The fifth group of WPC tables.
    {"CPBTableKettlewick", Create<CPBTableKettlewick>, nullptr},
    {"CPBTableWethercote", Create<CPBTableWethercote>, nullptr},
    {"CPBTableTrevanick", Create<CPBTableTrevanick>, nullptr},
    {"CPBTableZennorvale", Create<CPBTableZennorvale>, nullptr},
    {"CPBTableZephrymoor", Create<CPBTableZephrymoor>, nullptr},
    {"CPBTableUmberlyn", Create<CPBTableUmberlyn>, nullptr},
    // Gottlieb System 80 and System 3 tables.
    {"CPBTableMirendal", Create<CPBTableMirendal>, nullptr},
    {"CPBTableBrackenfold", Create<CPBTableBrackenfold>, nullptr},
    {"CPBTableMondrasse", Create<CPBTableMondrasse>, nullptr},
    {"CPBTableIvorstane", Create<CPBTableIvorstane>, nullptr},
    {"CPBTableAshvenna", Create<CPBTableAshvenna>, nullptr},
    {"CPBTableWynholm", Create<CPBTableWynholm>, nullptr},
    {"CPBTableHeskarra", Create<CPBTableHeskarra>, nullptr},
    {"CPBTableUlverwick", Create<CPBTableUlverwick>, nullptr},
    {"CPBTablePlimvarr", Create<CPBTablePlimvarr>, nullptr},
    {"CPBTableGlimmerholt", Create<CPBTableGlimmerholt>, nullptr},
    {"CPBTableBrenfallow", Create<CPBTableBrenfallow>, nullptr},
    // The Gottlieb tables of the third group (by table id).
    {"CPBTableYarrowind", Create<CPBTableYarrowind>, nullptr},
    {"CPBTableThistlegate", Create<CPBTableThistlegate>, nullptr},
    {"CPBTableSamvrey", Create<CPBTableSamvrey>, nullptr},
    {"CPBTableDrosselmay", Create<CPBTableDrosselmay>, nullptr},
    {"CPBTableHeatherwick", Create<CPBTableHeatherwick>, nullptr},
    // The other-board tables.
    {"CPBTableKilnavar", Create<CPBTableKilnavar>, nullptr},
    {"CPBTableJasperholm", Create<CPBTableJasperholm>, nullptr},
    {"CPBTableOwlsmere", Create<CPBTableOwlsmere>, nullptr},
    {"CPBTableStrevenna", Create<CPBTableStrevenna>, nullptr},
    {"CPBTableHobbrenna", Create<CPBTableHobbrenna>, nullptr},
    {"CPBTableFoxendale", Create<CPBTableFoxendale>, nullptr},
    // The other-board tables of the second group.
    {"CPBTableUstavel", Create<CPBTableUstavel>, nullptr},
    {"CPBTableMillbrecken", Create<CPBTableMillbrecken>, nullptr},
    {"CPBTableLambrecourt", Create<CPBTableLambrecourt>, nullptr},
    {"CPBTableMorvane", Create<CPBTableMorvane>, nullptr},
    {"CPBTableLumbreck", Create<CPBTableLumbreck>, nullptr},
    {"CPBTableKingsvarrow", Create<CPBTableKingsvarrow>, nullptr},
    {"CPBTableAbbotsreach", Create<CPBTableAbbotsreach>, nullptr},
    {"CPBTableVorlisse", Create<CPBTableVorlisse>, nullptr},
    {"CPBTableFenwarrick", Create<CPBTableFenwarrick>, nullptr},
    // The System 11 group.
    {"CPBTableYellowmere", Create<CPBTableYellowmere>, nullptr},
    {"CPBTableRossendrel", Create<CPBTableRossendrel>, nullptr},
    {"CPBTableDunmarrow", Create<CPBTableDunmarrow>, nullptr},
    {"CPBTableTolmere", Create<CPBTableTolmere>, Tolmere_Ready},
    {"CPBTableDapplemere", Create<CPBTableDapplemere>, nullptr},
    {"CPBTableWendlebury", Create<CPBTableWendlebury>, nullptr},
    // The System 11 group: Kestrabel, Corvallen, Kelvarn.
    {"CPBTableKestrabel", Create<CPBTableKestrabel>, nullptr},
    {"CPBTableCorvallen", Create<CPBTableCorvallen>, nullptr},
    {"CPBTableKelvarn", Create<CPBTableKelvarn>, nullptr},

    // The System 11 group: Sarnhollow, Tessmoor, Qualmbury, Arkenfell.
    {"CPBTableSarnhollow", Create<CPBTableSarnhollow>, nullptr},
    {"CPBTableTessmoor", Create<CPBTableTessmoor>, nullptr},
    {"CPBTableQualmbury", Create<CPBTableQualmbury>, nullptr},
    {"CPBTableArkenfell", Create<CPBTableArkenfell>, nullptr},

    // The Data East, Corvexa and Alvin G group.
    {"CPBTableSalvington", Create<CPBTableSalvington>, nullptr},
    {"CPBTableCresswater", Create<CPBTableCresswater>, nullptr},
    {"CPBTableHollistrand", Create<CPBTableHollistrand>, nullptr},
    {"CPBTableJadevarn", Create<CPBTableJadevarn>, nullptr},
    {"CPBTableQuillmere", Create<CPBTableQuillmere>, nullptr},
    {"CPBTableGilmorrow", Create<CPBTableGilmorrow>, nullptr},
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
