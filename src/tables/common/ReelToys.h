#pragma once

// The toys of the reel tables that show a score on digit wheels: five wheels (ten-thousands to
// units), one material of the toy's model each, showing digit textures (package << 16) + base +
// digit, base being the toy's first "Vars" value. The wheels follow the current player's score,
// or the score of the player that the toy's second "Vars" value names.

#include <cstdint>

class CPBUnique;

// The setters the tables register (the package of the digit textures differs per table).
int ReelToys_ScoreWheelEstrovel(CPBUnique* toy);
int ReelToys_ScoreWheelPellaquin(CPBUnique* toy);
int ReelToys_ScoreWheelPenhallow(CPBUnique* toy);
int ReelToys_ScoreWheelAbermoss(CPBUnique* toy); // the player of the toy's parameters

// The wheel's step of one frame (every wheel toy's update): the digits of the score.
int ReelToys_UpdateWheel(CPBUnique* toy);
