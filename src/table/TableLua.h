#pragma once

#include "engine/ResourceArchive.h"

class CLua;

// The Lua state of a table's script: a state of its own with only the safe libraries (base
// without dofile and loadfile, string, table, math, coroutine; no os, io, package or debug),
// the script text of a table resource run in it, held as the Lua host's shared instance (the
// second pool entry) with the table as its owner.

// The shared instance running the script, or null (logged) when the resource is missing, is a
// precompiled chunk, or fails to load or run. A previous script's state is closed first.
CLua* TableLua_OpenShared(RSID script, const char* name, void* owner);
// Closes the shared instance's state (nothing when none is open).
void TableLua_CloseShared();
