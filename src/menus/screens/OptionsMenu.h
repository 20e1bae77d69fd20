#pragma once

#include <cstdint>

// The options screens' shared state and ways out. Option changes raise the change flags; the save
// data is written only when the player leaves through the commit button (or the key-binding
// screen's back button), never while an options screen is open.

extern int32_t gOptionsChangedFlag;
extern int32_t gTableOptionsChangedFlag;
// Display options that take effect after a restart.
extern int32_t gGraphicsChangedFlag;

// The usual back button of an options screen: writes the save data when anything changed (and
// asks for the restart notice after a display change), clears the flags and goes back.
void CommitOptionsAndSave();
// Back from the key bindings: writes the save data whatever the flags say and goes back.
void SaveControlsAndLeave();
// Cancel on the sound screen: the saved volumes come back (faded where music plays), then
// LeaveSoundMenu.
void RestoreVolumesAndLeave();
// Back from the sound screen: the music starts again for where the player is, then the commit.
void LeaveSoundMenu();
// Back from a screen with the brightness controls: the current table's pair is stored in the
// lighting block and written when it changed.
void OptionsBackWithLighting();
