#pragma once

// The C interface of an outside per-table machine library: the 42 entry points, declared once
// with the types the program calls them with. The program never links against these names; it
// opens the library at run time and looks each one up (ExtDll.h). A library built against this
// header gets its signatures checked by the compiler.
//
// Conventions of the interface:
// - Dot frames are 128 x 32 bytes, dot (x, y) at byte y x 128 + x; the low three bits are the
//   brightness, and a front byte with any of its upper four bits set defers to the back frame.
// - Lamps are addressed by (column 0..7, row 0..19), plus row 12, columns 0..3, as four
//   colour-only GI entries; a lamp colour is three bytes (red, green, blue) read as signed.
// - Switches come in groups of 16 (matrix groups 0..5, dedicated groups 0..1).
// - Coils 0..63 are captured between a clear and the next read (0 or 1).
// - Scores are unsigned 64-bit; initials fields are 4 bytes (three letters and one more byte).
// - Sound: interleaved 16-bit stereo at 24,000 Hz, 800 values per call.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void halvard_init_fn(void);
void halvard_step_fn(void);
void halvard_step_rate_fn(float rate);
void halvard_term_fn(void);
void halvard_reset_fn(int full);
const uint8_t* halvard_get_dmd_fbuffer_fn(void);
const uint8_t* halvard_get_dmd_bbuffer_fn(void);
int halvard_get_lamp_state_fn(int column, int row);
int halvard_get_switch_state_fn(int index, int group);
void halvard_set_switch_state_fn(int index, int group, int level);
int halvard_get_dedicated_switch_state_fn(int index, int group);
void halvard_set_dedicated_switch_state_fn(int index, int group, int level);
int halvard_get_coil_state_fn(int coil);
void halvard_coil_capture_clr_fn(void);
int halvard_get_coil_capture_state_fn(int coil);
void halvard_sound_mute_fn(int mute);
void halvard_set_rom_data_fn(const void* data, int size);
void halvard_set_persistant_data_fn(const void* data, int size);
int halvard_get_persistant_data_fn(void* data, int size);
uint64_t halvard_get_player_score_fn(int player);
void halvard_set_player_score_fn(int player, uint64_t score);
void halvard_get_grand_champion_fn(char* initials, uint64_t* score);
void halvard_get_high_score_fn(int index, char* initials, uint64_t* score);
void halvard_set_grand_champion_fn(const char* initials, const uint64_t* score);
void halvard_set_high_score_fn(int index, const char* initials, const uint64_t* score);
int halvard_is_high_score_enter_fn(void);
int halvard_is_match_fn(void);
int halvard_is_game_over_fn(void);
void halvard_set_free_play_fn(void);
int halvard_player_changed_fn(void);
int halvard_player_fn(void);
int halvard_num_players_fn(void);
const int16_t* halvard_get_sound_buffer(uint32_t* count);
void halvard_get_lamp_color(int column, int row, uint8_t* rgb);
int halvard_get_goal_complete_fn(int goal);
void halvard_set_hp_switch_entry(int a, int b, int c, int d, const uint8_t* states);
void halvard_set_volume_fn(int channel, int value);
void halvard_set_print_fn(void (*print)(const char* text));
int halvard_get_motor_pos_fn(int motor);
int halvard_get_motor_dir_fn(int motor);
int halvard_get_lcd_frame_fn(int display);
int halvard_get_current_ball_in_play_fn(void);

#ifdef __cplusplus
} // extern "C"
#endif
