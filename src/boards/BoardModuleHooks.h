#pragma once

// Hooks that a table module gives its machine: functions of the table's own code (toys driven
// from solenoid banks or auxiliary outputs, a veto on sound-channel stops, an extra debug
// drawer) and its sound reply scripts. A table module registers them by table id when it is
// created; the family set-up of the table id places those that the table's row names into
// EmuHW. A slot without a registered function stays empty (every caller tests it).

#include "emu/core/EmuHW.h"

// A table names only the hooks it has; the others are empty.
struct BoardModuleHooks {
    void (*SolenoidBank[4])(int value) = {};
    void (*AuxOutput)(int value) = nullptr;
    int (*AllowChannelStop)(int channel) = nullptr;
    void (*DebugDrawExtra)() = nullptr;
    const EmuSoundReplyScript* ReplyScripts = nullptr; // ends with a record whose command is 0 or less
};

// Copies the hooks of a table id (1 to 127); null removes them.
void Board_SetModuleHooks(int tableId, const BoardModuleHooks* hooks);
// The registered hooks of a table id, or hooks that are all empty.
const BoardModuleHooks& Board_GetModuleHooks(int tableId);
// The function of a solenoid bank (0 to 3) that a family's set-up places for a table whose row
// hooks that bank: the table module's own when it registered one, else the board's own forwarder.
using BoardByteHook = void (*)(int value);
BoardByteHook Board_SolenoidBankHook(int tableId, int bank, BoardByteHook boardOwn);
