#pragma once

// The players' scores on a rules-in-code table's own segment display (a GUIDuzerizLCDDisplay of
// the table's making): each player's six lowest digits as seven-segment codes in the I/O block's
// segment rows (player 1 at row 0, positions 0 to 5; player 2 at row 0 from the second column on,
// 8 to 13 unless the table places it elsewhere; players 3 and 4 at row 1 likewise), which the
// control's cells show, for the players chosen. Each frame the control draws into its two images by turns
// (the display blink phase flips each time they wrap), uploads the image and hands it to the table's display
// material.

#include <cstdint>

class CPBTable;
class GUIDuzerizLCDDisplay;

// The seven-segment codes of the digits 0..9 (the 6 without its top bar, the 9 without its bottom).
extern const uint16_t kLcdDigitCodes[10];

// One frame of the display: the scores written, the control's next image composed and shown on the
// material (null: none). A null control only writes the scores.
void LcdScores_Refresh(CPBTable& table, GUIDuzerizLCDDisplay* display, void* material, int secondColumn = 8);
