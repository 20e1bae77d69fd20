#pragma once

#include <cstdint>

// The engine's random generator: a seeded linear congruential generator with a 15-bit result
// (0 to 32,767), the range the game's arithmetic depends on. Every random number of the game
// comes from here; the C library's rand() is never called.
constexpr int RANDOM_MAX = 0x7FFF;

// Sets the generator's state (start-up seeds it from the clock).
void RandomSeed(uint32_t seed);

// Advances the state (x = x * 214013 + 2531011) and returns (x >> 16) & 0x7FFF.
int RandomNext();

// The generator's current state, so that a sequence can be replayed.
uint32_t RandomGetState();
