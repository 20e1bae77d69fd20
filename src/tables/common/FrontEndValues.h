#pragma once

#include <cstdint>

// Values of the front end that table modules read or change. The front end sits above the table
// modules, so the values live here and the front end writes them.
struct PBFrontEndValues {
    int32_t inPlayHud;     // the in-play heads-up display is up (table pictures draw over it)
    int32_t startRequest;  // a start was asked for from the title screen ("LogoScreenCB")
    int32_t startRequest2; // raised from it by one table before the first is cleared
    // The player pressed through the logo screen ("LogoScreenCB"); cleared with the application's
    // state.
    int32_t logoScreenPassed;
};
extern PBFrontEndValues gFrontEndValues;
