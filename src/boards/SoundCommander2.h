#pragma once

// The second sound-command page of the emulation test menu: dials any command number from 0 to
// 0xFFF and plays it through the running table's sound-command table, with no board simulator in
// between. The step-mode flag it shows is the menu's, shared with the first page
// (SoundCommander.SingleStep).

#include <cstdint>

// The selected command, always within 0..0xFFF.
extern int32_t SoundCommander2_Current;

// Actions: 0 selects command 0 and stops channel 0; 1 and 2 step by +1 and -1; 3 and 4 by +n and
// -n; 5 plays the selected command. A step past either end goes to the far end.
void SoundCommander2_Input(int n, int action);
// Plays the selected command's root (after the table's filter) on the root's channel at full
// volume, every channel stopped first. Returns what Emu_PlaySoundCmd returns.
int SoundCommander2_PlayCurrent();
// The page with its top-left text origin at (x, y).
void SoundCommander2_Draw(float x, float y);
