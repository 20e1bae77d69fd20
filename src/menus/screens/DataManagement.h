#pragma once

#include <cstdint>

// The data management screen (menu 77): the tables whose archives lie in the download folder,
// one line each with the title and the archive's size. Its delete and download buttons do nothing.

// The download folder the listing looks in, with its trailing separator ("D:\Resource\").
extern char gDownloadFolder[260];
// Table id by id when its archive was found, else 0.
extern int32_t gListedTables[118];
// The selection the list's scroll moves: the listed table at the position (0: none).
extern int32_t gDataManagementSelected;
void DataManagement_OnScroll(int position);
