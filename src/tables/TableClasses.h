#pragma once

// The table classes built into the program: one entry per class, in one list, so the front end's
// class factory registers every class at start-up by walking the list:
//
//     for (int i = 0; i < TableClasses_Count(); ++i) {
//         const TableClassEntry* e = TableClasses_Entry(i);
//         TableFactory_RegisterClass(e->className, e->create, e->ready, e->needs);
//     }

#include "table/TableNeeds.h"

class CPBTable;

struct TableClassEntry {
    const char* className; // the catalogue's class name ("CPBTableEstrovel")
    // Creates the class for a table id (zero-filled, on the OBJECT heap); null when it cannot.
    CPBTable* (*create)(int tableId);
    // 1 when the table can run; else 0 with a reason for the player. Null: always ready.
    int (*ready)(int tableId, char* reason, int reasonSize);
    // What a table of the class needs from its package beyond its definition, from the class's
    // profile (TableNeeds.h): appended to list, the new count. Null: nothing more.
    int (*needs)(int tableId, TableNeed* list, int count, int max);
};

int TableClasses_Count();
// Entry i; null outside 0 to count - 1.
const TableClassEntry* TableClasses_Entry(int i);
// The entry of a class name; null when the name is not built in.
const TableClassEntry* TableClasses_Find(const char* className);
