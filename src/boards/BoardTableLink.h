#pragma once

// What the boards reach of the loaded table. The boards sit below the table layer, so the table
// core installs these entry points when a table is created and clears them when it goes; every
// entry may be empty.
struct BoardTableLink {
    // The current table's sound-command filter: the command to play, or a negative value to play
    // nothing.
    int (*FilterSoundCommand)(int command);
    // Tells the current table that the machine sent a sound command.
    void (*OnSoundCommand)(int command);
    // Marks the current table enabled after a successful machine set-up (clears the flag that
    // the table's Enable operation clears too). Empty while no table object exists.
    void (*SetTableEnabled)();
    // The current table's DIP switch n (1-based): 1 on, 0 off. Empty while no table is loaded.
    int (*GetDipSwitch)(int number);
};

extern BoardTableLink gBoardTableLink;

// The two forwarders that every family's set-up places in EmuHW.FilterSoundCommand and
// EmuHW.OnSoundCommand. Without a table the filter passes the command unchanged.
int Board_ForwardFilterSoundCommand(int command);
void Board_ForwardOnSoundCommand(int command);
