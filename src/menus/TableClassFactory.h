#pragma once

#include "table/TableNeeds.h"

class CPBTable;

// The table classes the class factory can create, registered by class name. The catalogue names
// the class of every table id; a table module registers its class once (RegisterTableClasses),
// and the data-driven fallback class registers under kFallbackTableClass. An id whose class is
// not registered falls back to the fallback class; while neither is registered, the id has no
// class and the table is not offered.

// Creates the table object for the id (with new, on the OBJECT heap); null when it cannot.
using TableCreateFn = CPBTable* (*)(int tableId);
// Whether the class finds what the table needs to run (its ROM images, an outside library): 1
// when it does; else 0 with a reason for the player (one short sentence).
using TableReadyFn = int (*)(int tableId, char* reason, int reasonSize);
// What a table of the class needs from its package beyond its definition (TableNeeds.h), from
// the class's profile: appended to list (count so far), the new count.
using TableNeedsFn = int (*)(int tableId, TableNeed* list, int count, int max);

// Registers a class (a second registration of a name replaces the first); 0 for a null name or
// creator, or when the registry is full.
int TableFactory_RegisterClass(const char* className, TableCreateFn create, TableReadyFn ready = nullptr,
                               TableNeedsFn needs = nullptr);
// Removes every registration (tests).
void TableFactory_ClearClasses();

// The class the factory creates for the id: 1 when one is registered (its own, else the
// fallback). className receives the catalogue's class name of the id either way.
int TableFactory_FindClass(int tableId, const char** className);
// The class's readiness test for the id; 1 for a class without one.
int TableFactory_ClassReady(int tableId, char* reason, int reasonSize);
// What the id's class needs from its package beyond the definition, appended to list; the new
// count (count itself for a class without needs or an id without a class).
int TableFactory_ClassNeeds(int tableId, TableNeed* list, int count, int max);
// Creates the object of the id's class and stores the id in it; null for id 0, an id without a
// registered class, or a failed allocation.
CPBTable* TableFactory_Create(int tableId);

// Registers the table classes that are built into the program (called once at start-up).
void RegisterTableClasses();
