#pragma once

// The toys of the reel tables that show a score on digit wheels: five wheels (ten-thousands to
// units), one material of the toy's model each, showing digit textures (package << 16) + base +
// digit, base being the toy's first "Vars" value. The wheels follow the current player's score,
// or the score of the player that the toy's second "Vars" value names.

#include <cstdint>

#include "objects/CPBUnique.h"

class CActor;

// Fills a toy's six callbacks: the three given, no solenoid callback, the state block freed on
// destruction and a reset that changes nothing. Answers 1 (a setter's answer).
int ReelToys_Install(CPBUnique* toy, int (*create)(CPBUnique*), int (*update)(CPBUnique*),
                     int (*contact)(CPBUnique*, ContactRecord*));

// A toy's callbacks as one set, in this order (a setter lists them up to its last one): a null
// contact or solenoid is none, a null reset changes nothing and answers 1, a null destroy frees
// the state block.
struct ReelToysCallbacks {
    PBUniqueFn create = nullptr;
    PBUniqueFn update = nullptr;
    PBUniqueContactFn contact = nullptr;
    PBUniqueSolenoidFn solenoid = nullptr;
    PBUniqueResetFn reset = nullptr;
    PBUniqueFn destroy = nullptr;
};
int ReelToys_Install(CPBUnique* toy, const ReelToysCallbacks& callbacks);

// How a toy that keeps balls or positions takes a reset of that kind: 2 for the machine's resets
// (1, 2 and 5, always), 1 for a new game or game over (0 and 4) while the coin-door screen is not
// open, 0 for none.
int ReelToys_ResetKind(int kind);

// The setters the tables register (the package of the digit textures differs per table).
int ReelToys_ScoreWheelEstrovel(CPBUnique* toy);
int ReelToys_ScoreWheelPellaquin(CPBUnique* toy);
int ReelToys_ScoreWheelPenhallow(CPBUnique* toy);
int ReelToys_ScoreWheelAbermoss(CPBUnique* toy);  // the player of the toy's parameters
int ReelToys_ScoreWheelFerrowick(CPBUnique* toy); // as Abermoss, two further for players 3 and 4
int ReelToys_ScoreWheelGaldrun(CPBUnique* toy);   // four places, the current player
// A reel of its own model that turns forwards about x to the digit of 10 to the power of the
// toy's first value (4 degrees a frame, 36 a digit).
int ReelToys_TurningReel(CPBUnique* toy);
// A toy left as loaded: its create and update do nothing.
int ReelToys_Inert(CPBUnique* toy);

// The digits a score wheel shows now, highest place first; answers the number of places (0 for a
// toy without a wheel's state).
int ReelToys_WheelDigits(CPBUnique* toy, int* digits);

// The state of a turning reel.
struct ReelToysTurningReel {
    CActor* actor;
    int32_t target;   // the digit turned to
    int32_t exponent; // the place: the digit of 10 to this power
    float angle;      // degrees, in [0, 360)
    int32_t atRest;
};

// The wheel's step of one frame (every wheel toy's update): the digits of the score.
int ReelToys_UpdateWheel(CPBUnique* toy);
