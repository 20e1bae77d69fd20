#pragma once

// What the two System 7 tables (Hobbrenna and Ustavel) share: the knocker's sound held on the
// sound-effect voice until a tenth of a second after its release, and flasher 10 lit from the
// line of the solenoid port rather than from the solenoid (a port-fed flasher that the System 11
// Dapplemere has too).

#include "engine/ResourceArchive.h"

#include <cstdint>

class CPBTable;

struct Sys7Knocker {
    int32_t sounding = 0;
    int32_t stopMs = 0; // after a release, until the sound stops

    // The knocker solenoid: on plays the sound (once, while none plays), off starts the stop.
    void OnSolenoid(int state, RSID sound);
    // The stop's count-down (each update, before the core's update).
    void Step();
    // The sound stopped at once (the game's end).
    void Stop();
};

// After the core's light pass: an inverted flasher lit by the port's line (portFlag 0) rather than
// by its solenoid, its hold still following the solenoid (unless `held` is false: then the port's
// line alone); `before` is its level before the pass.
void Sys7_PortFlasher(CPBTable& table, int flasher, float before, int32_t portFlag, bool held = true);
