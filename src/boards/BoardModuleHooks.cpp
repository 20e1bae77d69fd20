/*
 * Keeps one hook record per table id in a fixed array, copied at registration, so the caller's
 * record need not outlive the call. Unknown ids read as the empty record.
 */
#include "boards/BoardModuleHooks.h"

namespace board_module_hooks {
constexpr int kTables = 128;
BoardModuleHooks gHooks[kTables];
const BoardModuleHooks kNone = {};
} // namespace board_module_hooks

void Board_SetModuleHooks(int tableId, const BoardModuleHooks* hooks) {
    using namespace board_module_hooks;
    if (tableId < 1 || tableId >= kTables) return;
    gHooks[tableId] = hooks ? *hooks : kNone;
}

const BoardModuleHooks& Board_GetModuleHooks(int tableId) {
    using namespace board_module_hooks;
    if (tableId < 1 || tableId >= kTables) return kNone;
    return gHooks[tableId];
}

BoardByteHook Board_SolenoidBankHook(int tableId, int bank, BoardByteHook boardOwn) {
    // A bank outside 0 to 3 gets the board's own function, which keeps the array index in range.
    if (bank < 0 || bank > 3) return boardOwn;
    const BoardByteHook own = Board_GetModuleHooks(tableId).SolenoidBank[bank];
    return own ? own : boardOwn;
}
