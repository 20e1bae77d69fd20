/*
 * Ties the name of a table class, as text, to the functions that build the table and answer
 * questions about it before it exists. One constant array holds a row per class, and templates
 * generate the create and needs functions for each row, so a class needs no registration code of
 * its own. A caller gets a row by name or walks the rows by index, then calls through the row's
 * function pointers. Nothing here changes at run time, so the lookups need no setup call and may
 * be made in any order.
 */
#include "tables/TableClasses.h"

#include "tables/common/RomTable.h"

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

// Gives every table class a plain function of the same signature, which is what lets classes with
// different constructors' bodies and sizes share one column of the array. A class used here must
// have a constructor that accepts the table id and must convert to CPBTable*, or its row does not
// compile. Create<CPBTableQuenly> called with 7, for example, runs new CPBTableQuenly(7) and
// returns it as a CPBTable*. The id is passed on as it is, without a check that it belongs to the
// class.
template <class Table> CPBTable* Create(int tableId) {
    // Each call makes a new object and no pointer to it is kept here, so the caller has to take
    // charge of it. Plain new reports lack of memory by throwing, so this does not return null.
    return new Table(tableId);
}

// The needs of a class with a ROM profile: what its profile names.
template <class Table> int ProfileNeeds(int, TableNeed* list, int count, int max) {
    // The profile comes from the class alone, which is why the first argument has no name and no
    // effect on the result. It stays in the signature so that the function fits the pointer type
    // NeedsOf returns. The list, the count and the limit go on unchanged, and the caller gets the
    // result of RomTableProfile_Needs as it is.
    return RomTableProfile_Needs(Table::Profile(), list, count, max);
}

// Chooses the needs function while compiling: ProfileNeeds for a class where Table::Profile() is a
// valid call, null for the others. The call is written without an object, so Profile has to be a
// static member that is accessible and takes no required arguments; one inherited from a base
// class counts too. The branch not taken is discarded, so ProfileNeeds is never built for a class
// that has no profile. A Profile that is renamed or given a required parameter therefore turns the
// pointer into null without a compile error.
template <class Table> constexpr int (*NeedsOf())(int, TableNeed*, int, int) {
    if constexpr (requires { Table::Profile(); })
        return ProfileNeeds<Table>;
    else
        return nullptr;
}

// Each row holds the class name, its create function, a ready function or null, and its needs
// function or null. Code that calls through the last two must test them for null first. Most rows
// have no ready function; those that do include Brisvane, Westeray and Tolmere, so it is not tied
// to one group of tables. The name is a separate string that the compiler does not compare with
// the template arguments, so a new row must repeat the same class in all its places. The order of
// rows matters to index access, and to name lookup only if a name occurred twice.
const TableClassEntry kEntries[] = {
    {"CPBTableEstrovel", Create<CPBTableEstrovel>, nullptr, NeedsOf<CPBTableEstrovel>()},
    {"CPBTablePenhallow", Create<CPBTablePenhallow>, nullptr, NeedsOf<CPBTablePenhallow>()},
    {"CPBTablePellaquin", Create<CPBTablePellaquin>, nullptr, NeedsOf<CPBTablePellaquin>()},
    {"CPBTableAbermoss", Create<CPBTableAbermoss>, nullptr, NeedsOf<CPBTableAbermoss>()},
    {"CPBTableEmbervick", Create<CPBTableEmbervick>, nullptr, NeedsOf<CPBTableEmbervick>()},
    {"CPBTableBrisvane", Create<CPBTableBrisvane>, ExtTables_ReadyBrisvane, NeedsOf<CPBTableBrisvane>()},
    {"CPBTableOrmsdale", Create<CPBTableOrmsdale>, ExtTables_ReadyOrmsdale, NeedsOf<CPBTableOrmsdale>()},
    {"CPBTableCadwellin", Create<CPBTableCadwellin>, ExtTables_ReadyCadwellin, NeedsOf<CPBTableCadwellin>()},
    {"CPBTableZalemburg", Create<CPBTableZalemburg>, nullptr, NeedsOf<CPBTableZalemburg>()},
    {"CPBTableFerrowick", Create<CPBTableFerrowick>, nullptr, NeedsOf<CPBTableFerrowick>()},
    {"CPBTableGrisselby", Create<CPBTableGrisselby>, nullptr, NeedsOf<CPBTableGrisselby>()},
    {"CPBTableGaldrun", Create<CPBTableGaldrun>, nullptr, NeedsOf<CPBTableGaldrun>()},
    {"CPBTableQuenly", Create<CPBTableQuenly>, nullptr, NeedsOf<CPBTableQuenly>()},
    // The outside-library tables Westeray, Orrisford and Fallowmere.
    {"CPBTableWesteray", Create<CPBTableWesteray>, Westeray_Ready, NeedsOf<CPBTableWesteray>()},
    {"CPBTableOrrisford", Create<CPBTableOrrisford>, Orrisford_Ready, NeedsOf<CPBTableOrrisford>()},
    {"CPBTableFallowmere", Create<CPBTableFallowmere>, Fallowmere_Ready, NeedsOf<CPBTableFallowmere>()},
    {"CPBTableNettlevane", Create<CPBTableNettlevane>, nullptr, NeedsOf<CPBTableNettlevane>()},
    {"CPBTableGrantholme", Create<CPBTableGrantholme>, nullptr, NeedsOf<CPBTableGrantholme>()},
    // WPC tables.
    {"CPBTableLarkspindle", Create<CPBTableLarkspindle>, nullptr, NeedsOf<CPBTableLarkspindle>()},
    {"CPBTableThrenby", Create<CPBTableThrenby>, nullptr, NeedsOf<CPBTableThrenby>()},
    {"CPBTableVelmour", Create<CPBTableVelmour>, nullptr, NeedsOf<CPBTableVelmour>()},
    {"CPBTableMarrowdeep", Create<CPBTableMarrowdeep>, nullptr, NeedsOf<CPBTableMarrowdeep>()},
    {"CPBTableGravenholt", Create<CPBTableGravenholt>, nullptr, NeedsOf<CPBTableGravenholt>()},
    {"CPBTableElmsworth", Create<CPBTableElmsworth>, nullptr, NeedsOf<CPBTableElmsworth>()},
    {"CPBTableOutrell", Create<CPBTableOutrell>, nullptr, NeedsOf<CPBTableOutrell>()},
    // WPC tables II.
    {"CPBTableJesmondale", Create<CPBTableJesmondale>, nullptr, NeedsOf<CPBTableJesmondale>()},
    {"CPBTableRilmoore", Create<CPBTableRilmoore>, nullptr, NeedsOf<CPBTableRilmoore>()},
    {"CPBTableYsolvane", Create<CPBTableYsolvane>, nullptr, NeedsOf<CPBTableYsolvane>()},
    {"CPBTableQuarrendon", Create<CPBTableQuarrendon>, nullptr, NeedsOf<CPBTableQuarrendon>()},
    {"CPBTableHalvercross", Create<CPBTableHalvercross>, nullptr, NeedsOf<CPBTableHalvercross>()},
    // The third group of WPC tables (by table id).
    {"CPBTableVantelmoor", Create<CPBTableVantelmoor>, nullptr, NeedsOf<CPBTableVantelmoor>()},
    {"CPBTableJorvanel", Create<CPBTableJorvanel>, nullptr, NeedsOf<CPBTableJorvanel>()},
    {"CPBTableColvenhurst", Create<CPBTableColvenhurst>, nullptr, NeedsOf<CPBTableColvenhurst>()},
    {"CPBTableIlvesmark", Create<CPBTableIlvesmark>, nullptr, NeedsOf<CPBTableIlvesmark>()},
    {"CPBTableBelvardine", Create<CPBTableBelvardine>, nullptr, NeedsOf<CPBTableBelvardine>()},
    {"CPBTableOskadale", Create<CPBTableOskadale>, nullptr, NeedsOf<CPBTableOskadale>()},
    {"CPBTableInglevarre", Create<CPBTableInglevarre>, nullptr, NeedsOf<CPBTableInglevarre>()},
    {"CPBTableNorrvasset", Create<CPBTableNorrvasset>, nullptr, NeedsOf<CPBTableNorrvasset>()},
    {"CPBTableIronvale", Create<CPBTableIronvale>, nullptr, NeedsOf<CPBTableIronvale>()},
    // The fourth group of WPC tables (by table id).
    {"CPBTablePalsenor", Create<CPBTablePalsenor>, nullptr, NeedsOf<CPBTablePalsenor>()},
    {"CPBTableFelmarch", Create<CPBTableFelmarch>, nullptr, NeedsOf<CPBTableFelmarch>()},
    {"CPBTableNethrecomb", Create<CPBTableNethrecomb>, nullptr, NeedsOf<CPBTableNethrecomb>()},
    {"CPBTableDraxholt", Create<CPBTableDraxholt>, nullptr, NeedsOf<CPBTableDraxholt>()},
    {"CPBTableLindqvor", Create<CPBTableLindqvor>, nullptr, NeedsOf<CPBTableLindqvor>()},
    {"CPBTableRothwyn", Create<CPBTableRothwyn>, nullptr, NeedsOf<CPBTableRothwyn>()},
    {"CPBTableEasthollow", Create<CPBTableEasthollow>, nullptr, NeedsOf<CPBTableEasthollow>()},
    // The fifth group of WPC tables, second half.
    {"CPBTablePemberlow", Create<CPBTablePemberlow>, nullptr, NeedsOf<CPBTablePemberlow>()},
    {"CPBTableStourvale", Create<CPBTableStourvale>, nullptr, NeedsOf<CPBTableStourvale>()},
    {"CPBTableVarnhollow", Create<CPBTableVarnhollow>, nullptr, NeedsOf<CPBTableVarnhollow>()},
    // The fifth group of WPC tables.
    {"CPBTableKettlewick", Create<CPBTableKettlewick>, nullptr, NeedsOf<CPBTableKettlewick>()},
    {"CPBTableWethercote", Create<CPBTableWethercote>, nullptr, NeedsOf<CPBTableWethercote>()},
    {"CPBTableTrevanick", Create<CPBTableTrevanick>, nullptr, NeedsOf<CPBTableTrevanick>()},
    {"CPBTableZennorvale", Create<CPBTableZennorvale>, nullptr, NeedsOf<CPBTableZennorvale>()},
    {"CPBTableZephrymoor", Create<CPBTableZephrymoor>, nullptr, NeedsOf<CPBTableZephrymoor>()},
    {"CPBTableUmberlyn", Create<CPBTableUmberlyn>, nullptr, NeedsOf<CPBTableUmberlyn>()},
    // Gottlieb System 80 and System 3 tables.
    {"CPBTableMirendal", Create<CPBTableMirendal>, nullptr, NeedsOf<CPBTableMirendal>()},
    {"CPBTableBrackenfold", Create<CPBTableBrackenfold>, nullptr, NeedsOf<CPBTableBrackenfold>()},
    {"CPBTableMondrasse", Create<CPBTableMondrasse>, nullptr, NeedsOf<CPBTableMondrasse>()},
    {"CPBTableIvorstane", Create<CPBTableIvorstane>, nullptr, NeedsOf<CPBTableIvorstane>()},
    {"CPBTableAshvenna", Create<CPBTableAshvenna>, nullptr, NeedsOf<CPBTableAshvenna>()},
    {"CPBTableWynholm", Create<CPBTableWynholm>, nullptr, NeedsOf<CPBTableWynholm>()},
    {"CPBTableHeskarra", Create<CPBTableHeskarra>, nullptr, NeedsOf<CPBTableHeskarra>()},
    {"CPBTableUlverwick", Create<CPBTableUlverwick>, nullptr, NeedsOf<CPBTableUlverwick>()},
    {"CPBTablePlimvarr", Create<CPBTablePlimvarr>, nullptr, NeedsOf<CPBTablePlimvarr>()},
    {"CPBTableGlimmerholt", Create<CPBTableGlimmerholt>, nullptr, NeedsOf<CPBTableGlimmerholt>()},
    {"CPBTableBrenfallow", Create<CPBTableBrenfallow>, nullptr, NeedsOf<CPBTableBrenfallow>()},
    // The Gottlieb tables of the third group (by table id).
    {"CPBTableYarrowind", Create<CPBTableYarrowind>, nullptr, NeedsOf<CPBTableYarrowind>()},
    {"CPBTableThistlegate", Create<CPBTableThistlegate>, nullptr, NeedsOf<CPBTableThistlegate>()},
    {"CPBTableSamvrey", Create<CPBTableSamvrey>, nullptr, NeedsOf<CPBTableSamvrey>()},
    {"CPBTableDrosselmay", Create<CPBTableDrosselmay>, nullptr, NeedsOf<CPBTableDrosselmay>()},
    {"CPBTableHeatherwick", Create<CPBTableHeatherwick>, nullptr, NeedsOf<CPBTableHeatherwick>()},
    // The other-board tables.
    {"CPBTableKilnavar", Create<CPBTableKilnavar>, nullptr, NeedsOf<CPBTableKilnavar>()},
    {"CPBTableJasperholm", Create<CPBTableJasperholm>, nullptr, NeedsOf<CPBTableJasperholm>()},
    {"CPBTableOwlsmere", Create<CPBTableOwlsmere>, nullptr, NeedsOf<CPBTableOwlsmere>()},
    {"CPBTableStrevenna", Create<CPBTableStrevenna>, nullptr, NeedsOf<CPBTableStrevenna>()},
    {"CPBTableHobbrenna", Create<CPBTableHobbrenna>, nullptr, NeedsOf<CPBTableHobbrenna>()},
    {"CPBTableFoxendale", Create<CPBTableFoxendale>, nullptr, NeedsOf<CPBTableFoxendale>()},
    // The other-board tables of the second group.
    {"CPBTableUstavel", Create<CPBTableUstavel>, nullptr, NeedsOf<CPBTableUstavel>()},
    {"CPBTableMillbrecken", Create<CPBTableMillbrecken>, nullptr, NeedsOf<CPBTableMillbrecken>()},
    {"CPBTableLambrecourt", Create<CPBTableLambrecourt>, nullptr, NeedsOf<CPBTableLambrecourt>()},
    {"CPBTableMorvane", Create<CPBTableMorvane>, nullptr, NeedsOf<CPBTableMorvane>()},
    {"CPBTableLumbreck", Create<CPBTableLumbreck>, nullptr, NeedsOf<CPBTableLumbreck>()},
    {"CPBTableKingsvarrow", Create<CPBTableKingsvarrow>, nullptr, NeedsOf<CPBTableKingsvarrow>()},
    {"CPBTableAbbotsreach", Create<CPBTableAbbotsreach>, nullptr, NeedsOf<CPBTableAbbotsreach>()},
    {"CPBTableVorlisse", Create<CPBTableVorlisse>, nullptr, NeedsOf<CPBTableVorlisse>()},
    {"CPBTableFenwarrick", Create<CPBTableFenwarrick>, nullptr, NeedsOf<CPBTableFenwarrick>()},
    // The System 11 group.
    {"CPBTableYellowmere", Create<CPBTableYellowmere>, nullptr, NeedsOf<CPBTableYellowmere>()},
    {"CPBTableRossendrel", Create<CPBTableRossendrel>, nullptr, NeedsOf<CPBTableRossendrel>()},
    {"CPBTableDunmarrow", Create<CPBTableDunmarrow>, nullptr, NeedsOf<CPBTableDunmarrow>()},
    {"CPBTableTolmere", Create<CPBTableTolmere>, Tolmere_Ready, NeedsOf<CPBTableTolmere>()},
    {"CPBTableDapplemere", Create<CPBTableDapplemere>, nullptr, NeedsOf<CPBTableDapplemere>()},
    {"CPBTableWendlebury", Create<CPBTableWendlebury>, nullptr, NeedsOf<CPBTableWendlebury>()},
    // The System 11 group: Kestrabel, Corvallen, Kelvarn.
    {"CPBTableKestrabel", Create<CPBTableKestrabel>, nullptr, NeedsOf<CPBTableKestrabel>()},
    {"CPBTableCorvallen", Create<CPBTableCorvallen>, nullptr, NeedsOf<CPBTableCorvallen>()},
    {"CPBTableKelvarn", Create<CPBTableKelvarn>, nullptr, NeedsOf<CPBTableKelvarn>()},

    // The System 11 group: Sarnhollow, Tessmoor, Qualmbury, Arkenfell.
    {"CPBTableSarnhollow", Create<CPBTableSarnhollow>, nullptr, NeedsOf<CPBTableSarnhollow>()},
    {"CPBTableTessmoor", Create<CPBTableTessmoor>, nullptr, NeedsOf<CPBTableTessmoor>()},
    {"CPBTableQualmbury", Create<CPBTableQualmbury>, nullptr, NeedsOf<CPBTableQualmbury>()},
    {"CPBTableArkenfell", Create<CPBTableArkenfell>, nullptr, NeedsOf<CPBTableArkenfell>()},

    // The Data East, Corvexa and Alvin G group.
    {"CPBTableSalvington", Create<CPBTableSalvington>, nullptr, NeedsOf<CPBTableSalvington>()},
    {"CPBTableCresswater", Create<CPBTableCresswater>, nullptr, NeedsOf<CPBTableCresswater>()},
    {"CPBTableHollistrand", Create<CPBTableHollistrand>, nullptr, NeedsOf<CPBTableHollistrand>()},
    {"CPBTableJadevarn", Create<CPBTableJadevarn>, nullptr, NeedsOf<CPBTableJadevarn>()},
    {"CPBTableQuillmere", Create<CPBTableQuillmere>, nullptr, NeedsOf<CPBTableQuillmere>()},
    {"CPBTableGilmorrow", Create<CPBTableGilmorrow>, nullptr, NeedsOf<CPBTableGilmorrow>()},
};

// Worked out from the array itself, so adding or removing a row needs no change here. With the
// present 105 rows the valid indices are 0 to 104. The cast to int keeps comparisons with a signed
// index signed; against an unsigned count, an index of -1 would turn into a huge value.
constexpr int kEntryCount = int(sizeof kEntries / sizeof kEntries[0]);

} // namespace table_classes

// The upper bound for walking the rows with TableClasses_Entry: start at 0 and stop before this
// value. It is fixed when the program is built, so a caller may read it once and keep it.
int TableClasses_Count() {
    return table_classes::kEntryCount;
}

// Returns a pointer into the constant array, not a copy, so it stays valid for the whole run and
// must not be freed. An index outside the array gives null: with 105 rows, 104 is the last row,
// while -1 and 105 both return null. An index is only a position, not a table id, and it shifts
// when rows are inserted above it, so it is no good as a stored key.
const TableClassEntry* TableClasses_Entry(int i) {
    return i >= 0 && i < table_classes::kEntryCount ? &table_classes::kEntries[i] : nullptr;
}

// Looks a class up by its exact name, with case and the CPBTable prefix included: "CPBTableQuenly"
// finds its row, while "Quenly" and "cpbtablequenly" do not. The row returned belongs to the
// array, as with TableClasses_Entry. A caller has to handle null, which stands both for a null
// name and for a name that no row has.
const TableClassEntry* TableClasses_Find(const char* className) {
    // strcmp must not be given a null pointer, so a missing name is answered here before the
    // search.
    if (!className) return nullptr;
    // A plain search from the top that stops at the first match, so the rows need no sorting. The
    // loop variable has to stay a reference: with a copy, the address returned would point at a
    // local that is gone after the return.
    for (const TableClassEntry& e : table_classes::kEntries)
        if (std::strcmp(e.className, className) == 0) return &e;
    // An empty or unknown name ends here after all rows have been compared; there is no default
    // class to fall back on.
    return nullptr;
}
