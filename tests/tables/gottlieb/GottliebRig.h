#pragma once

// Pieces the Gottlieb table tests share: definition rows of a toy or a plain object (their
// "Vars" row with its count first, as the definition reader wants it), and lamp and solenoid bits
// of the I/O block written at once.

#include "emu/core/EmuHW.h"
#include "objects/PBObjects.h"
#include "table/PBObjectRegistry.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace gottlieb_rig {

// The rows of a toy object: its set (none: a plain toy), values, links, solenoid and switch (none
// below 0), a sphere of its own at a place.
inline std::string ToyRows(const std::string& name, const std::string& set, const std::vector<float>& vars = {},
                           const std::vector<std::string>& links = {}, int solenoid = -1, int switchNumber = -1,
                           const std::string& type = "PB_OBJECTTYPE_UNIQUE") {
    std::string rows = "Table = PBObject:" + name + "\nObject, " + type + ", 1\n";
    if (!set.empty()) rows += "Func, " + set + "\n";
    if (!vars.empty()) {
        rows += "Vars, " + std::to_string(vars.size());
        for (float v : vars) rows += ", " + std::to_string(v);
        rows += "\n";
    }
    if (!links.empty()) {
        rows += "Links, " + std::to_string(links.size());
        for (const std::string& link : links) rows += ", " + link;
        rows += "\n";
    }
    if (solenoid >= 0) rows += "Solenoid, " + std::to_string(solenoid) + "\n";
    if (switchNumber >= 0) rows += "Switch, " + std::to_string(switchNumber) + "\n";
    return rows + "Collision, Sphere, Manual, 0, 0, 0, 50\nTableEnd = PBObject:" + name + "\n";
}

// A plain object of a type (a trap, a flipper) with its values and solenoid.
inline std::string ObjectRows(const std::string& name, const std::string& type, const std::vector<float>& vars = {},
                              int solenoid = -1) {
    return ToyRows(name, "", vars, {}, solenoid, -1, type);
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
