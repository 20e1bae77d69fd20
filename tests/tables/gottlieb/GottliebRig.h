#pragma once

// Pieces the Gottlieb table tests share: definition rows of a plain object, the playfield's own
// object classes, and lamp and solenoid bits of the I/O block written at once.

#include "support/tables/RomTableSmoke.h"

#include "emu/core/EmuHW.h"
#include "objects/PBObjects.h"
#include "table/PBObjectRegistry.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace gottlieb_rig {

using rom_table_smoke::SmokeToy;

// A plain object of a type (a trap, a drop target) with its values and solenoid.
inline std::string ObjectRows(const std::string& name, const std::string& type, const std::vector<float>& vars = {},
                              int solenoid = -1) {
    std::string rows = rom_table_smoke::SmokeVars(vars);
    if (solenoid >= 0) rows += "Solenoid, " + std::to_string(solenoid) + "\n";
    return rom_table_smoke::SmokeObject(name, type, rows);
}

// The playfield's own object classes and balls (a table loaded after it makes real objects, and
// balls that traps and toys can hold and move).
inline void UsePlayfieldObjects() {
    PBObjects_Register();
    PBObjectServices services = PBObjects_GetServices();
    services.createBall = PBObjects_CreateBall;
    PBObjects_SetServices(services);
}

inline void SetBit(uint8_t* bytes, int n, bool on) {
    if (on)
        bytes[n / 8] = uint8_t(bytes[n / 8] | (1u << (n % 8)));
    else
        bytes[n / 8] = uint8_t(bytes[n / 8] & ~(1u << (n % 8)));
}
inline void Lamp(int n, bool on) {
    SetBit(EMUIO.Lamps, n, on);
}
inline void Lamps(std::initializer_list<int> lit, bool on = true) {
    for (int n : lit) Lamp(n, on);
}
inline void Solenoid(int n, bool on) {
    SetBit(EMUIO.Solenoids, n, on);
}

} // namespace gottlieb_rig
