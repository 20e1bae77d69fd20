#pragma once

// The current table's package path ("PC11\" and the catalogue's package file), definition file
// name and enum table name, set when a table is loaded (TableLoad.h).
extern char gTablePackagePath[256];
extern char gTableDefinitionFile[256];
extern char gTableEnumFile[64];

// The table whose load failed last (0: none, or the load after it succeeded): the table select
// the player is sent back to opens on it, though it is no longer offered.
extern int gFailedLoadTableId;
