#pragma once

// The outside per-table machine library: one library at a time, opened by name through the
// host's library layer (lib<name>.so by absolute path from the program's folder) and resolved
// entry point by entry point. Every pointer may be null (no library, or an entry point the
// library lacks): callers test each one and read a missing one as 0 or no effect.
//
// The library's sound is pulled on the audio thread through the platform's pull function
// (AudioVoices.h). Before a reset, a shutdown or an unload the main thread quiesces it
// (ExtDll_QuiesceSound): the pull function is cleared and the wait lasts until no audio pass
// can still be inside the library; ExtDll_ResumeSound sets it again.

#include "platform/AudioVoices.h"
#include "tables/common/ExtLibraryApi.h"

#include <atomic>
#include <cstdint>

struct DynLib;

// The entry points, in the order the loader resolves them.
struct ExtDllEntries {
    decltype(&::halvard_init_fn) halvard_init_fn;
    decltype(&::halvard_step_fn) halvard_step_fn;
    decltype(&::halvard_step_rate_fn) halvard_step_rate_fn;
    decltype(&::halvard_term_fn) halvard_term_fn;
    decltype(&::halvard_reset_fn) halvard_reset_fn;
    decltype(&::halvard_get_dmd_fbuffer_fn) halvard_get_dmd_fbuffer_fn;
    decltype(&::halvard_get_dmd_bbuffer_fn) halvard_get_dmd_bbuffer_fn;
    decltype(&::halvard_get_lamp_state_fn) halvard_get_lamp_state_fn;
    decltype(&::halvard_get_switch_state_fn) halvard_get_switch_state_fn;
    decltype(&::halvard_set_switch_state_fn) halvard_set_switch_state_fn;
    decltype(&::halvard_get_dedicated_switch_state_fn) halvard_get_dedicated_switch_state_fn;
    decltype(&::halvard_set_dedicated_switch_state_fn) halvard_set_dedicated_switch_state_fn;
    decltype(&::halvard_get_coil_state_fn) halvard_get_coil_state_fn;
    decltype(&::halvard_coil_capture_clr_fn) halvard_coil_capture_clr_fn;
    decltype(&::halvard_get_coil_capture_state_fn) halvard_get_coil_capture_state_fn;
    decltype(&::halvard_sound_mute_fn) halvard_sound_mute_fn;
    decltype(&::halvard_set_rom_data_fn) halvard_set_rom_data_fn;
    decltype(&::halvard_set_persistant_data_fn) halvard_set_persistant_data_fn;
    decltype(&::halvard_get_persistant_data_fn) halvard_get_persistant_data_fn;
    decltype(&::halvard_get_player_score_fn) halvard_get_player_score_fn;
    decltype(&::halvard_set_player_score_fn) halvard_set_player_score_fn;
    decltype(&::halvard_get_grand_champion_fn) halvard_get_grand_champion_fn;
    decltype(&::halvard_get_high_score_fn) halvard_get_high_score_fn;
    decltype(&::halvard_set_grand_champion_fn) halvard_set_grand_champion_fn;
    decltype(&::halvard_set_high_score_fn) halvard_set_high_score_fn;
    decltype(&::halvard_is_high_score_enter_fn) halvard_is_high_score_enter_fn;
    decltype(&::halvard_is_match_fn) halvard_is_match_fn;
    decltype(&::halvard_is_game_over_fn) halvard_is_game_over_fn;
    decltype(&::halvard_set_free_play_fn) halvard_set_free_play_fn;
    decltype(&::halvard_player_changed_fn) halvard_player_changed_fn;
    decltype(&::halvard_player_fn) halvard_player_fn;
    decltype(&::halvard_num_players_fn) halvard_num_players_fn;
    // Read on the audio thread through ExtDll_PullSound, which keeps its own atomic copy.
    decltype(&::halvard_get_sound_buffer) halvard_get_sound_buffer;
    decltype(&::halvard_get_lamp_color) halvard_get_lamp_color;
    decltype(&::halvard_get_goal_complete_fn) halvard_get_goal_complete_fn;
    decltype(&::halvard_set_hp_switch_entry) halvard_set_hp_switch_entry;
    decltype(&::halvard_set_volume_fn) halvard_set_volume_fn;
    decltype(&::halvard_set_print_fn) halvard_set_print_fn;
    decltype(&::halvard_get_motor_pos_fn) halvard_get_motor_pos_fn;
    decltype(&::halvard_get_motor_dir_fn) halvard_get_motor_dir_fn;
    decltype(&::halvard_get_lcd_frame_fn) halvard_get_lcd_frame_fn;
    decltype(&::halvard_get_current_ball_in_play_fn) halvard_get_current_ball_in_play_fn;
};
constexpr int kExtDllEntryCount = 42;
static_assert(sizeof(ExtDllEntries) == kExtDllEntryCount * sizeof(void (*)()), "42 entry points");

// The entry points of the loaded library (all null while none is loaded). Main thread.
extern ExtDllEntries gExtDll;

// Loads the library of that file name ("HalvardBrisvane.dll": libHalvardBrisvane.so) and resolves
// the entry points. Nothing happens when a library is already loaded. A library that cannot be
// loaded is logged ("Failed to load DLL |name| err = code") and leaves every pointer null.
void ExtDll_Load(const char* fileName);
// Releases the library and clears every pointer. The caller quiesces the sound first.
void ExtDll_Unload();
// The library handle (null while none is loaded).
DynLib* ExtDll_Module();

// Forwards to the library's mute entry point when present (the EmuHW sound-mute slot).
void ExtDll_SoundMute(int mute);
// Forwards to the library's sound entry point when present, else null; the pull function of the
// audio thread (it takes at most 800 and plays silence for fewer than 792 values).
const int16_t* ExtDll_PullSound(int32_t* count);

// The main thread's hand-over before the library's state changes: the pull function is cleared,
// the pull flag raised, and the call returns once no audio pass can still be inside the library
// (a bounded wait: one library call at most).
void ExtDll_QuiesceSound();
// The pull function set to ExtDll_PullSound again.
void ExtDll_ResumeSound();

// Other names of the same things.
inline std::atomic<SoundPullFn>& ExtSoundPull = gSoundPullFn;
inline std::atomic<SoundPullFn>& ExtDll_SoundPull = gSoundPullFn;
inline std::atomic<int32_t>& ExtSoundPullWait = gSoundPullBusy;
inline std::atomic<int32_t>& ExtDll_SoundReleasePending = gSoundPullBusy;
inline constexpr auto& ExtDll_GetSoundBuffer = ExtDll_PullSound;
