// A stand-in outside machine library with the full interface. It keeps no rules of its own: the
// tests write its outputs (lamps, colours, coils, scores, game state, goals, sound) and read back
// what the table handed over (switch levels, high scores, volumes, resets, mutes).

#include "FakeHalvardState.h"

#include "../../../src/tables/common/ExtLibraryApi.h"

#include <cstring>
#include <new>

namespace fake_halvard {

// One shared record stands behind the whole C interface: the getters answer from its fields, while
// the setters store their arguments there and bump call counters. A test reaches the same record
// through fake_halvard_state, so it can set up an answer before the table asks and check
// afterwards what the table sent. The sound call also reads atomic flags for a replacement in
// progress and for termination, which lets it count calls that came at the wrong moment.
FakeHalvardState gState;

// Rebuilds the record in place, so its address stays the same and a pointer from
// fake_halvard_state stays good. No other thread may be using the record meanwhile.
void Clear() {
    gState.~FakeHalvardState();
    new (&gState) FakeHalvardState();
    // -1 tells a channel whose volume was never set from one set to 0.
    for (int32_t& v : gState.volumes) v = -1;
    // Each sound call reports 800 values by default, and they read 1, 2, 3 up to 800: no sample is
    // 0, and a sample's value tells its position.
    gState.soundValues.store(800);
    for (int i = 0; i < 1000; ++i) gState.sound[i] = static_cast<int16_t>(i + 1);
}

// Defined after gState in the same file, so it is constructed after it and the defaults stand once
// the library is loaded.
struct Init {
    Init() { Clear(); }
} gInit;

// Marks a stretch during which the machine's state is being replaced: a sound call in it would
// read a machine in pieces.
struct Busy {
    // The flag is no counter: stretches must not nest, or the end of the inner one would clear it
    // early.
    Busy() { gState.busy.store(1); }
    ~Busy() {
        // Some work, so that a sound call that races the change has a window to land in.
        for (int i = 0; i < 2000; ++i) gState.busy.fetch_add(0);
        gState.busy.store(0);
    }
};

} // namespace fake_halvard

using fake_halvard::gState;

extern "C" {

__attribute__((visibility("default"))) FakeHalvardState* fake_halvard_state() {
    return &gState;
}

__attribute__((visibility("default"))) void fake_halvard_reset() {
    fake_halvard::Clear();
}

void halvard_init_fn(void) {
    ++gState.initCalls;
}

// A coil in coilsNextStep fires for one step, one in coilsEveryStep at each step. Either way the
// capture latches: with coilsNextStep[5] set, one step makes captured[5] 1 and drops the request,
// and captured[5] stays 1 until the capture is cleared.
void halvard_step_fn(void) {
    ++gState.stepCalls;
    if (gState.lastMute) ++gState.stepsWhileMuted;
    for (int c = 0; c < 64; ++c) {
        if (gState.coilsNextStep[c] || gState.coilsEveryStep[c]) gState.captured[c] = 1;
        gState.coilsNextStep[c] = 0;
    }
}

void halvard_step_rate_fn(float) {}

// The terminated flag goes up while busy is still held, so a sound call in that window counts
// under both.
void halvard_term_fn(void) {
    fake_halvard::Busy busy;
    ++gState.termCalls;
    gState.terminated.store(1);
}

void halvard_reset_fn(int full) {
    fake_halvard::Busy busy;
    ++gState.resetCalls;
    gState.lastResetFull = full;
}

const uint8_t* halvard_get_dmd_fbuffer_fn(void) {
    return gState.front;
}

const uint8_t* halvard_get_dmd_bbuffer_fn(void) {
    return gState.back;
}

// Lamp states are indexed column first, the colours in lampRgb row first.
int halvard_get_lamp_state_fn(int column, int row) {
    if (column < 0 || column >= 8 || row < 0 || row >= 20) return 0;
    return gState.lampOn[column][row];
}

int halvard_get_switch_state_fn(int, int) {
    return 0;
}

// The group comes first in the array: index 3 of group 2 lands in matrix[2][3].
void halvard_set_switch_state_fn(int index, int group, int level) {
    if (index >= 0 && index < 16 && group >= 0 && group < 6) gState.matrix[group][index] = level;
}

int halvard_get_dedicated_switch_state_fn(int, int) {
    return 0;
}

void halvard_set_dedicated_switch_state_fn(int index, int group, int level) {
    if (index < 0 || index >= 16 || group < 0 || group >= 2) return;
    gState.dedicated[group][index] = level;
}

int halvard_get_coil_state_fn(int) {
    return 0;
}

void halvard_coil_capture_clr_fn(void) {
    ++gState.coilClearCalls;
    std::memset(gState.captured, 0, sizeof gState.captured);
}

int halvard_get_coil_capture_state_fn(int coil) {
    return coil >= 0 && coil < 64 ? gState.captured[coil] : 0;
}

void halvard_sound_mute_fn(int mute) {
    ++gState.muteCalls;
    gState.lastMute = mute;
}

void halvard_set_rom_data_fn(const void* data, int size) {
    gState.romSize = size;
    gState.romFirstByte = data && size > 0 ? *static_cast<const uint8_t*>(data) : 0;
}

void halvard_set_persistant_data_fn(const void*, int size) {
    ++gState.persistentCalls;
    gState.persistentSize = size;
}

int halvard_get_persistant_data_fn(void*, int) {
    return 0;
}

uint64_t halvard_get_player_score_fn(int player) {
    return player >= 0 && player < 4 ? gState.scores[player] : 0;
}

// Kept apart from scores, so a score the table writes does not change what the getter answers.
void halvard_set_player_score_fn(int player, uint64_t score) {
    if (player >= 0 && player < 4) gState.writtenScores[player] = score;
}

void halvard_get_grand_champion_fn(char* initials, uint64_t* score) {
    std::memcpy(initials, gState.championInitials, 4);
    *score = gState.championScore;
}

// An index out of range leaves both outputs untouched; otherwise initials needs room for four
// bytes.
void halvard_get_high_score_fn(int index, char* initials, uint64_t* score) {
    if (index < 0 || index >= 4) return;
    std::memcpy(initials, gState.highInitials[index], 4);
    *score = gState.highScores[index];
}

void halvard_set_grand_champion_fn(const char*, const uint64_t* score) {
    gState.writtenChampion = *score;
}

void halvard_set_high_score_fn(int index, const char*, const uint64_t* score) {
    if (index >= 0 && index < 4) gState.writtenHighScores[index] = *score;
}

int halvard_is_high_score_enter_fn(void) {
    return gState.highScoreEnter;
}

int halvard_is_match_fn(void) {
    return gState.match;
}

int halvard_is_game_over_fn(void) {
    return gState.gameOver;
}

void halvard_set_free_play_fn(void) {
    ++gState.freePlayCalls;
}

// Reading the flag clears it, so one change is reported once.
int halvard_player_changed_fn(void) {
    const int changed = gState.playerChangedOnce;
    gState.playerChangedOnce = 0;
    return changed;
}

int halvard_player_fn(void) {
    return gState.player;
}

int halvard_num_players_fn(void) {
    return gState.numPlayers;
}

const int16_t* halvard_get_sound_buffer(uint32_t* count) {
    ++gState.soundCalls;
    if (gState.busy.load()) ++gState.soundCallsWhileBusy;
    if (gState.terminated.load()) ++gState.soundCallsAfterTerm;
    const int32_t n = gState.soundValues.load();
    *count = static_cast<uint32_t>(n < 0 ? 0 : n);
    return gState.sound;
}

// Row 12 is split: columns 0 to 3 come from giRgb, columns 4 to 7 from lampRgb like other rows.
// The giRgb test must stay first, since the general range includes row 12 too.
void halvard_get_lamp_color(int column, int row, uint8_t* rgb) {
    if (column < 0 || column >= 8) return;
    const int8_t* source = nullptr;
    if (row == 12 && column < 4)
        source = gState.giRgb[column];
    else if (row >= 0 && row < 20)
        source = gState.lampRgb[row][column];
    if (source) std::memcpy(rgb, source, 3);
}

int halvard_get_goal_complete_fn(int goal) {
    if (goal < 0 || goal >= 10) return 0;
    ++gState.goalQueries[goal];
    return gState.goals[goal];
}

// The caller's array must hold at least as many bytes as hpSwitchStates; with null the states of
// the call before remain.
void halvard_set_hp_switch_entry(int a, int b, int c, int d, const uint8_t* states) {
    ++gState.hpSwitchCalls;
    gState.hpSwitchArgs[0] = a;
    gState.hpSwitchArgs[1] = b;
    gState.hpSwitchArgs[2] = c;
    gState.hpSwitchArgs[3] = d;
    if (states) std::memcpy(gState.hpSwitchStates, states, sizeof gState.hpSwitchStates);
}

void halvard_set_volume_fn(int channel, int value) {
    if (channel >= 0 && channel < 4) gState.volumes[channel] = value;
}

void halvard_set_print_fn(void (*)(const char*)) {}

int halvard_get_motor_pos_fn(int) {
    return gState.motorPos;
}

int halvard_get_motor_dir_fn(int) {
    return gState.motorDir;
}

int halvard_get_lcd_frame_fn(int) {
    return gState.lcdFrame;
}

int halvard_get_current_ball_in_play_fn(void) {
    return gState.ballInPlay;
}

} // extern "C"
