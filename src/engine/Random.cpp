/*
 * Steps a 32-bit state by wrapping unsigned arithmetic; seed 1 gives state 2,745,024 and result
 * 41.
 */
#include "engine/Random.h"

namespace {
uint32_t gRandomState = 1;
}

void RandomSeed(uint32_t seed) {
    gRandomState = seed;
}

int RandomNext() {
    gRandomState = gRandomState * 214013u + 2531011u;
    return static_cast<int>((gRandomState >> 16) & 0x7FFFu);
}

uint32_t RandomGetState() {
    return gRandomState;
}
