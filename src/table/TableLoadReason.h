#pragma once

// Why the last table load stopped, for the player: one short clause ("its CPU ROM image 4285:0
// cannot be loaded"), set where the load stops. The front end clears it before a load and shows
// it when the load fails. Empty when no reason was given.
void TableLoad_ClearReason();
void TableLoad_SetReason(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* TableLoad_Reason();
