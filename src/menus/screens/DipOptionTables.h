#pragma once

#include "menus/screens/ScreenSupport.h"

#include <cstdint>

class CPBTable;

// The DIP-switch options of the seven machines that have a DIP-switch menu (table ids 46, 67,
// 74, 88, 94, 106 and 108): per option its name, the switch or switches it owns (1 to 40, read
// and written through the table object), the value text of each switch state and, for options
// with two switches, the order in which a press steps through the states. The switches of the
// machine are the only store: every text is computed from them when it is asked for.

enum DipOptionKind : uint8_t {
    kDipSwitchOption, // one switch: on and off
    kDipPairOption,   // two switches stepping through a fixed cycle
    kDipBallsOption,  // switches 31 and 32 coding the balls per game, 2 to 5
};

struct DipOption {
    MenuText5 name;
    DipOptionKind kind;
    uint8_t first;  // the switch (the first-named switch of a pair)
    uint8_t second; // the second switch of a pair
    // Switch option: [0] on, [1] off, [2] on while the linked switch is on. Pair: by state
    // (first on ? 2 : 0) + (second on ? 1 : 0). Balls: by value - 2.
    MenuText5 values[4];
    uint8_t next[4];     // pair: the state after each state
    uint8_t linkedSwitch; // switch option: a second switch that chooses the on text (0: none)
};

struct DipOptionTable {
    int32_t tableId;
    const DipOption* options;
    int32_t count;
};

// The option table of a table id; null for a table without a DIP-switch menu.
const DipOptionTable* DipOptionTable_Find(int tableId);

// The balls per game that switches 31 (a) and 32 (b) code: both off 3, b alone 4, both on 2,
// a alone 5.
int DecodeDipBallsPerGame(int switch31, int switch32);
// The inverse; a value outside 2 to 5 leaves both outputs as they were.
void EncodeDipBallsPerGame(int value, int* switch31, int* switch32);

// The value text of the option for the switches of the table (empty without a table).
const char* DipOption_ValueText(CPBTable* table, const DipOption& option);
// Writes the option's switches to their next setting. 1 when something was written.
int DipOption_Step(CPBTable* table, const DipOption& option);
// "name: value" of an option into a buffer of 260 bytes.
void DipOption_FormatLabel(CPBTable* table, const DipOption& option, char* out, int outSize);

// The DIP-switch menu's press on an option (its item's list number + 1): the option's switches
// step to their next setting and the labels that show them are rewritten.
void ChangeDipOption(int index);
