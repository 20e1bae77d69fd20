#pragma once

// The objects the Gilmorrow table looks up, as definition rows: eight drop targets on switches 41
// to 48, the stopper and the trap that holds the camera.

#include "support/tables/RomTableSmoke.h"

#include <string>

namespace gilmorrow_rows {

inline std::string Objects() {
    std::string rows;
    for (int i = 1; i <= 8; ++i)
        rows += rom_table_smoke::SmokeObject("DropTarget" + std::to_string(i), "PB_OBJECTTYPE_TILE",
                                             rom_table_smoke::SmokeVars({60, 10, 10}) + "Switch, " +
                                                 std::to_string(40 + i) + "\n");
    return rows + rom_table_smoke::SmokeObject("Stopper", "PB_OBJECTTYPE_COLLISION") +
           rom_table_smoke::SmokeObject("TrapB", "PB_OBJECTTYPE_TRAP", "Solenoid, 5\n");
}

} // namespace gilmorrow_rows
