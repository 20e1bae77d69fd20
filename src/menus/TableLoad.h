#pragma once

#include "menus/TableCheck.h"

class CPBTable;

// The one way a table is loaded. The front end's Play runs it, and the table check runs the same
// function on a scratch table that is never drawn (TableCheck.h), so that a table the check offers
// starts and a table it refuses is refused in the load's own words.
//
// The steps, in order; the first that fails stops the load with its reason (TableLoad_Reason):
//   1. the table id: a table of the catalogue with a package of its own;
//   2. its class: built, and ready (the class's own test: a board for its machine, an outside
//      library); a table no files can make playable says so here, with or without a package;
//   3. its package file: there, readable as an archive;
//   4. what its class needs from the package (TableNeeds.h), each there in the size it wants;
//   5. no other archive the game opens shares the package's global indices;
//   6. the package opened in the resource tables, the class's object made (it is gCurrentTable
//      from here on) and loaded from its definition: CPBTable::LoadTable's steps, from the
//      definition's package and the Resources row to the objects the class names and its start.
// Steps 1 to 5 read files alone (TableLoad_Prepare); step 6 needs the engine: the resource
// tables, no table loaded.

// Steps 1 to 5, from the files: the facts go to facts (its class, package, what the class needs and
// what the package holds of it, the overlap). 1 when they pass; 0 with the reason in
// facts->reason, a sentence for the player ("Tessmoor cannot be played: ...").
int TableLoad_Prepare(int tableId, TableCheck* facts);

// The whole load: 1 to 6. The table, loaded and current (gCurrentTable), or null with the reason
// (TableLoad_Reason: a sentence of step 1 to 5, or the clause of the step that stopped it), and
// nothing of it left (no table, no machine). Nothing is logged: the caller says the reason once.
CPBTable* TableLoad_Load(int tableId);

// The player's sentence for a failed load of the table: the reason as it stands when it is a
// sentence of its own, else "<Title> cannot be played: <reason>.".
void TableLoad_Sentence(int tableId, const char* reason, char* out, int size);
