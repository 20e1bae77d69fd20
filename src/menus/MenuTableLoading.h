#pragma once

// The current table's package path ("PC11\" and the catalogue's package file), definition file
// name and enum table name, set when a table is loaded and read by the table load.
extern char gTablePackagePath[256];
extern char gTableDefinitionFile[256];
extern char gTableEnumFile[64];

// Opens the current table's package and loads the table object from its definition resource;
// 1 when loaded, 0 (with a log line) when there is no table object, the package cannot be
// opened or the load failed.
int LoadTablePackage(int tableId);

// The table whose load failed last (0: none, or the load after it succeeded): the table select
// the player is sent back to opens on it, though it is no longer offered.
extern int gFailedLoadTableId;
