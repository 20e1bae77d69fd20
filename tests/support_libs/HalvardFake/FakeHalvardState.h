#pragma once

// What the stand-in outside machine library records and answers. The tests reach the one state
// block through the library's fake_halvard_state entry point and script the machine by writing
// its outputs; every call into the library is counted.

#include <atomic>
#include <cstdint>

struct FakeHalvardState {
    // ---- Calls ----
    int32_t initCalls, stepCalls, termCalls, resetCalls, freePlayCalls, coilClearCalls;
    int32_t lastResetFull;
    int32_t muteCalls, lastMute;
    int32_t stepsWhileMuted; // steps taken while muted
    int32_t romSize, persistentSize, persistentCalls;
    uint8_t romFirstByte;
    int32_t volumes[4]; // last value per channel (-1 never set)
    int32_t hpSwitchArgs[4];
    uint8_t hpSwitchStates[66];
    int32_t hpSwitchCalls;

    // ---- What the table handed over in the last step ----
    int32_t matrix[6][16];    // levels per (group, index)
    int32_t dedicated[2][16];

    // ---- Outputs the tests script ----
    int32_t lampOn[8][20];         // (column, row)
    int8_t lampRgb[20][8][3];      // (row, column)
    int8_t giRgb[4][3];
    int32_t coilsNextStep[64];     // fired during the next step (then captured)
    int32_t coilsEveryStep[64];    // fired in every step
    int32_t captured[64];
    uint64_t scores[4];
    char highInitials[4][4];
    uint64_t highScores[4];
    char championInitials[4];
    uint64_t championScore;
    uint64_t writtenScores[4];
    uint64_t writtenHighScores[4];
    uint64_t writtenChampion;
    int32_t gameOver, match, highScoreEnter;
    int32_t numPlayers, player, playerChangedOnce;
    int32_t goals[10];
    int32_t goalQueries[10];
    int32_t motorPos, motorDir, lcdFrame, ballInPlay;
    uint8_t front[128 * 32];
    uint8_t back[128 * 32];

    // ---- Sound ----
    std::atomic<int32_t> soundValues;        // values handed out per call
    std::atomic<int32_t> soundCalls;
    std::atomic<int32_t> soundCallsWhileBusy; // calls that met a reset or term in progress
    std::atomic<int32_t> soundCallsAfterTerm;
    std::atomic<int32_t> busy;
    std::atomic<int32_t> terminated;
    int16_t sound[1000];
};

using FakeHalvardStateFn = FakeHalvardState* (*)();
// Every output and counter back to its start.
using FakeHalvardResetFn = void (*)();
