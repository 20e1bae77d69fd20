#pragma once

// The toys of the reel tables that show a score on digit wheels: five wheels (ten-thousands to
// units), one material of the toy's model each, showing digit textures (package << 16) + base +
// digit, base being the toy's first "Vars" value. The wheels follow the current player's score,
// or the score of the player that the toy's second "Vars" value names.

#include <cstdint>

#include "objects/PBContact.h"

class CPBUnique;

// Fills a toy's six callbacks: the three given, no solenoid callback, the state block freed on
// destruction and a reset that changes nothing. Answers 1 (a setter's answer).
int ReelToys_Install(CPBUnique* toy, int (*create)(CPBUnique*), int (*update)(CPBUnique*),
                     int (*contact)(CPBUnique*, ContactRecord*));

// The setters the tables register (the package of the digit textures differs per table).
int ReelToys_ScoreWheelEstrovel(CPBUnique* toy);
int ReelToys_ScoreWheelPellaquin(CPBUnique* toy);
int ReelToys_ScoreWheelPenhallow(CPBUnique* toy);
int ReelToys_ScoreWheelAbermoss(CPBUnique* toy); // the player of the toy's parameters

// The wheel's step of one frame (every wheel toy's update): the digits of the score.
int ReelToys_UpdateWheel(CPBUnique* toy);
