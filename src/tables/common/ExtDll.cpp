/*
 * Opens one machine library at a time and turns its exported names into the function pointers of
 * gExtDll, which the main thread calls. The audio thread does not read that struct: it goes
 * through gSoundEntry, an atomic copy of the sound pointer that is set once the struct is filled
 * and cleared before the library closes. A failed load leaves both empty, so forwarding calls then
 * do nothing or return null.
 */
#include "tables/common/ExtDll.h"

#include "engine/Log.h"
#include "host/DynLib.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

ExtDllEntries gExtDll = {};

namespace ext_dll {

// Non-null exactly while a library is open; ExtDll_Load returns at once when it is set, so
// changing libraries needs an unload first.
DynLib* gModule = nullptr;
// The sound entry point as the audio thread reads it.
std::atomic<decltype(&::halvard_get_sound_buffer)> gSoundEntry{nullptr};

using Store = void (*)(void* address);

struct EntryName {
    const char* name;
    Store store;
};

// One token gives both the symbol name to look up and the field to write, so the two cannot drift
// apart. The lambda captures nothing, which lets it convert to the plain function pointer Store.
#define PB_EXTDLL_ENTRY(entry)                                                                     \
    {#entry, [](void* address) { gExtDll.entry = reinterpret_cast<decltype(gExtDll.entry)>(address); }}

// A row too many does not compile, but a row too few would leave a null store that the loop in
// ExtDll_Load would call.
const EntryName kEntries[kExtDllEntryCount] = {
    PB_EXTDLL_ENTRY(halvard_init_fn),
    PB_EXTDLL_ENTRY(halvard_step_fn),
    PB_EXTDLL_ENTRY(halvard_step_rate_fn),
    PB_EXTDLL_ENTRY(halvard_term_fn),
    PB_EXTDLL_ENTRY(halvard_reset_fn),
    PB_EXTDLL_ENTRY(halvard_get_dmd_fbuffer_fn),
    PB_EXTDLL_ENTRY(halvard_get_dmd_bbuffer_fn),
    PB_EXTDLL_ENTRY(halvard_get_lamp_state_fn),
    PB_EXTDLL_ENTRY(halvard_get_switch_state_fn),
    PB_EXTDLL_ENTRY(halvard_set_switch_state_fn),
    PB_EXTDLL_ENTRY(halvard_get_dedicated_switch_state_fn),
    PB_EXTDLL_ENTRY(halvard_set_dedicated_switch_state_fn),
    PB_EXTDLL_ENTRY(halvard_get_coil_state_fn),
    PB_EXTDLL_ENTRY(halvard_coil_capture_clr_fn),
    PB_EXTDLL_ENTRY(halvard_get_coil_capture_state_fn),
    PB_EXTDLL_ENTRY(halvard_sound_mute_fn),
    PB_EXTDLL_ENTRY(halvard_set_rom_data_fn),
    PB_EXTDLL_ENTRY(halvard_set_persistant_data_fn),
    PB_EXTDLL_ENTRY(halvard_get_persistant_data_fn),
    PB_EXTDLL_ENTRY(halvard_get_player_score_fn),
    PB_EXTDLL_ENTRY(halvard_set_player_score_fn),
    PB_EXTDLL_ENTRY(halvard_get_grand_champion_fn),
    PB_EXTDLL_ENTRY(halvard_get_high_score_fn),
    PB_EXTDLL_ENTRY(halvard_set_grand_champion_fn),
    PB_EXTDLL_ENTRY(halvard_set_high_score_fn),
    PB_EXTDLL_ENTRY(halvard_is_high_score_enter_fn),
    PB_EXTDLL_ENTRY(halvard_is_match_fn),
    PB_EXTDLL_ENTRY(halvard_is_game_over_fn),
    PB_EXTDLL_ENTRY(halvard_set_free_play_fn),
    PB_EXTDLL_ENTRY(halvard_player_changed_fn),
    PB_EXTDLL_ENTRY(halvard_player_fn),
    PB_EXTDLL_ENTRY(halvard_num_players_fn),
    PB_EXTDLL_ENTRY(halvard_get_sound_buffer),
    PB_EXTDLL_ENTRY(halvard_get_lamp_color),
    PB_EXTDLL_ENTRY(halvard_get_goal_complete_fn),
    PB_EXTDLL_ENTRY(halvard_set_hp_switch_entry),
    PB_EXTDLL_ENTRY(halvard_set_volume_fn),
    PB_EXTDLL_ENTRY(halvard_set_print_fn),
    PB_EXTDLL_ENTRY(halvard_get_motor_pos_fn),
    PB_EXTDLL_ENTRY(halvard_get_motor_dir_fn),
    PB_EXTDLL_ENTRY(halvard_get_lcd_frame_fn),
    PB_EXTDLL_ENTRY(halvard_get_current_ball_in_play_fn),
};

#undef PB_EXTDLL_ENTRY

// The reason code of a failed load: 2 when the file is not there, else the system's error
// (or 0xC1, a file that is not a loadable library).
int LoadErrorCode(const char* fileName) {
    // Read first, because the calls below may change errno.
    const int saved = errno;
    char path[PATH_MAX];
    if (!DynLib_PathOf(fileName, path, sizeof path)) return 0x7B; // not a plain library name
    if (access(path, F_OK) != 0) return 2;
    // The file exists at this point, so a saved ENOENT would mislead and becomes 0xC1, as does no
    // error at all. The log prints the code in hex: 13 appears as d.
    return saved != 0 && saved != ENOENT ? saved : 0xC1;
}

} // namespace ext_dll

void ExtDll_Load(const char* fileName) {
    using namespace ext_dll;
    if (gModule) return;
    // Cleared so that LoadErrorCode cannot pick up an error left by an earlier call.
    errno = 0;
    DynLib* module = DynLib_Open(fileName);
    if (!module) {
        DebugLog("Failed to load DLL |%s| err = %x\n", fileName ? fileName : "", LoadErrorCode(fileName));
        gExtDll = {};
        return;
    }
    gModule = module;
    for (const EntryName& entry : kEntries) entry.store(DynLib_Symbol(module, entry.name));
    gSoundEntry.store(gExtDll.halvard_get_sound_buffer);
}

void ExtDll_Unload() {
    using namespace ext_dll;
    gSoundEntry.store(nullptr);
    if (gModule) DynLib_Close(gModule);
    gModule = nullptr;
    gExtDll = {};
}

DynLib* ExtDll_Module() {
    return ext_dll::gModule;
}

void ExtDll_SoundMute(int mute) {
    if (gExtDll.halvard_sound_mute_fn) gExtDll.halvard_sound_mute_fn(mute);
}

const int16_t* ExtDll_PullSound(int32_t* count) {
    const auto entry = ext_dll::gSoundEntry.load();
    if (!entry) return nullptr;
    uint32_t n = 0;
    const int16_t* samples = entry(&n);
    // A count above 0x7FFFFFFF would turn negative in the cast, so 0x80000000 is returned as
    // 0x7FFFFFFF.
    if (count) *count = n > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(n);
    return samples;
}

void ExtDll_QuiesceSound() {
    Audio_ReleaseSoundPull();
}

void ExtDll_ResumeSound() {
    gSoundPullFn.store(ExtDll_PullSound);
}
