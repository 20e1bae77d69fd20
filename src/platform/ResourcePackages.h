#pragma once

// The resource archives the program opens at start-up, from the folder "PC11\Resource\", and the
// per-table screen geometry read from global resource 241.

// Opens "PC11\Resource\<name>" through the resource manager; true when an archive results (an
// archive opened before counts).
int OpenResourcePackage(const char* name);
// The same for an archive the program cannot run without: when it does not open, the start fails
// with the reason (the file missing, unreadable or damaged) and what to do.
int OpenRequiredPackage(const char* name);

// The start-up list of archives (the body of CPCApp::LoadResources). registerTextStyles creates
// the start-up text styles and must succeed (a null hook counts as success). Returns 1 when every
// required archive opened and the last one ("Adverts.rez") opened, else 0, stopping at the first
// failing required step; archives opened before it stay open.
int LoadResourcePackages(int (*registerTextStyles)());
// The file names (under "PC11\Resource\") of every archive the game opens at its start, whose
// global indices no table's package may share; null-terminated.
const char* const* GameArchiveNames();

// Fills the geometry map from global resource 241: one row of 26 numbers per key. A missing
// resource leaves the map empty. Returns 1.
int LoadTableScreenGeometry();

// The geometry key of the current table, set by the render phase (0 or negative: none).
void SetTableScreenGeometryKey(int key);
// Element index (0 to 25) of the row of the current key; 0.0 when there is no such row.
float GetTableScreenGeometry(int index);
