#pragma once

// The priority stack of a machine's mode music, which several tables keep in their sound filter:
// the newest mode's music plays, the background music waits under it. Commands that the rules do
// not name pass unchanged.

#include <cstdint>
#include <vector>

struct ModeMusicRules {
    bool (*silenced)(int command);   // played as 0
    bool (*background)(int command); // remembered; played only while no mode music runs
    bool (*modeStart)(int command);  // pushed (an earlier copy taken out) and played
    bool (*modeEnd)(int command);    // ends the mode command - 1
    int32_t popsAny;                 // a mode end that pops whatever is on top (0: none)
    int32_t neverPlayed;             // an answer that is played as 0 (0: none)
};
struct ModeMusicStack {
    int32_t background = 0;
    std::vector<int32_t> stack; // oldest first

    // The command to play for a command of the machine. A mode end whose start is on top pops it
    // and plays the mode below (or the background music); one whose start lies deeper takes that
    // start out and plays nothing; with an empty stack it plays nothing.
    int Filter(const ModeMusicRules& rules, int command);
};
