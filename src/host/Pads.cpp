/*
 * Turns game controllers into the pad record, one pad per slot. A state query goes through
 * ReadSnapshot, which asks the installed source if there is one and otherwise PadOf, which updates
 * SDL and refreshes the slots before handing out a pad; Host_PadTranslate then converts the
 * snapshot. Rumble and capability queries take the same fork between source and SDL. The SDL side
 * yields pads only between Host_PadsInit and Host_PadsShutdown, while a source works without
 * either.
 */
#include "host/Pads.h"

#include <SDL.h>

#include <cstring>

// ReadSnapshot fills the arrays up to SDL's own maximum, so a larger SDL enum would write past
// them.
static_assert(SDL_CONTROLLER_BUTTON_MAX <= kHostPadSdlButtons, "snapshot holds every SDL button");
static_assert(SDL_CONTROLLER_AXIS_MAX <= kHostPadSdlAxes, "snapshot holds every SDL axis");

namespace {

bool gSdlStarted = false;
HostPadSource gSource{};
bool gHaveSource = false;
SDL_GameController* gPads[kHostPadSlots] = {};

// The SDL button behind each bit of the button word.
struct ButtonMap {
    SDL_GameControllerButton sdl;
    uint16_t bit;
};
constexpr ButtonMap kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kHostPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kHostPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kHostPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kHostPadRight},
    {SDL_CONTROLLER_BUTTON_START, kHostPadStart},
    {SDL_CONTROLLER_BUTTON_BACK, kHostPadBack},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, kHostPadLeftThumb},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kHostPadRightThumb},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kHostPadLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kHostPadRightShoulder},
    {SDL_CONTROLLER_BUTTON_A, kHostPadA},
    {SDL_CONTROLLER_BUTTON_B, kHostPadB},
    {SDL_CONTROLLER_BUTTON_X, kHostPadX},
    {SDL_CONTROLLER_BUTTON_Y, kHostPadY},
};

int16_t Flip(int16_t v) {
    // SDL's y grows downwards; the pad record's grows upwards. -(-32768) does not fit.
    return v == INT16_MIN ? int16_t(INT16_MAX) : int16_t(-v);
}

// Scales 0..32767 to 0..255, rounding to nearest: 64 gives 0, 65 gives 1, 16384 gives 128 and
// 32767 gives 255. The product needs 32 bits.
uint8_t TriggerByte(int16_t v) {
    if (v <= 0) return 0;
    return uint8_t((int32_t(v) * 255 + 16383) / 32767);
}

// Keeps the slots filled with the game controllers SDL knows, in SDL's device order; a pad
// that was pulled out frees its slot, one plugged in later takes the first free slot.
void RefreshPads() {
    // Closing comes first, so a slot freed here can be filled again in the same pass.
    for (uint32_t i = 0; i < kHostPadSlots; ++i) {
        if (gPads[i] && !SDL_GameControllerGetAttached(gPads[i])) {
            SDL_GameControllerClose(gPads[i]);
            gPads[i] = nullptr;
        }
    }
    const int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device) {
        if (!SDL_IsGameController(device)) continue;
        // Device indices shift as pads come and go, so an open pad is recognised by its instance
        // id; without this check it would take a second slot.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
        bool open = false;
        for (uint32_t i = 0; i < kHostPadSlots && !open; ++i)
            open = gPads[i] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gPads[i])) == id;
        if (open) continue;
        for (uint32_t i = 0; i < kHostPadSlots; ++i) {
            // With no free slot the device is passed over. A failed open leaves the slot null, so
            // a later device or refresh can use it.
            if (gPads[i]) continue;
            gPads[i] = SDL_GameControllerOpen(device);
            break;
        }
    }
}

SDL_GameController* PadOf(uint32_t slot) {
    if (!gSdlStarted || slot >= kHostPadSlots) return nullptr;
    SDL_GameControllerUpdate();
    RefreshPads();
    return gPads[slot];
}

int ReadSnapshot(uint32_t slot, HostPadSdlSnapshot* out) {
    std::memset(out, 0, sizeof *out);
    if (slot >= kHostPadSlots) return 0;
    // An installed source shuts SDL out entirely: one without a read function reports no pads
    // rather than falling back.
    if (gHaveSource) return gSource.read ? gSource.read(slot, out, gSource.user) : 0;
    SDL_GameController* pad = PadOf(slot);
    if (!pad) return 0;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        out->buttons[b] = SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b)) ? 1 : 0;
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        out->axes[a] = SDL_GameControllerGetAxis(pad, SDL_GameControllerAxis(a));
    return 1;
}

} // namespace

int Host_PadsInit() {
    // Repeated calls start the subsystem once, which keeps it paired with the single quit in
    // Host_PadsShutdown.
    if (gSdlStarted) return 1;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return 0;
    gSdlStarted = true;
    RefreshPads();
    return 1;
}

void Host_PadsShutdown() {
    if (!gSdlStarted) return;
    // Handles must be closed while the subsystem still runs, and nulled so a later Host_PadsInit
    // starts with free slots.
    for (SDL_GameController*& pad : gPads) {
        if (pad) SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    gSdlStarted = false;
}

int32_t Host_PadSlotOfInstance(int32_t instance) {
    if (gHaveSource) return instance >= 0 && instance < int32_t(kHostPadSlots) ? instance : -1;
    // Looks only at the slots as last refreshed; a pad plugged in since then gives -1 until a
    // refresh has opened it.
    for (uint32_t i = 0; i < kHostPadSlots; ++i)
        if (gPads[i] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gPads[i])) == instance)
            return int32_t(i);
    return -1;
}

int32_t Host_PadButtonIndex(int32_t sdlButton) {
    // Each entry holds a single bit, so its trailing zeros are the index: kHostPadA, 0x0400, gives
    // 10.
    for (const ButtonMap& m : kButtons)
        if (m.sdl == sdlButton) return int32_t(__builtin_ctz(m.bit));
    return -1;
}

void Host_PadTranslate(const HostPadSdlSnapshot* in, HostPadState* out) {
    std::memset(out, 0, sizeof *out);
    for (const ButtonMap& m : kButtons)
        if (in->buttons[m.sdl]) out->buttons |= m.bit;
    out->leftX = in->axes[SDL_CONTROLLER_AXIS_LEFTX];
    out->leftY = Flip(in->axes[SDL_CONTROLLER_AXIS_LEFTY]);
    out->rightX = in->axes[SDL_CONTROLLER_AXIS_RIGHTX];
    out->rightY = Flip(in->axes[SDL_CONTROLLER_AXIS_RIGHTY]);
    out->leftTrigger = TriggerByte(in->axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT]);
    out->rightTrigger = TriggerByte(in->axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT]);
}

int Host_PadGetState(uint32_t slot, HostPadState* out) {
    HostPadSdlSnapshot snapshot;
    if (!ReadSnapshot(slot, &snapshot)) {
        if (out) std::memset(out, 0, sizeof *out);
        return 0;
    }
    if (out) Host_PadTranslate(&snapshot, out);
    return 1;
}

int Host_PadSetRumble(uint32_t slot, uint16_t lowSpeed, uint16_t highSpeed) {
    if (slot >= kHostPadSlots) return 0;
    if (gHaveSource) return gSource.rumble ? gSource.rumble(slot, lowSpeed, highSpeed, gSource.user) : 0;
    SDL_GameController* pad = PadOf(slot);
    if (!pad) return 0;
    // A pad without motors takes the speeds and does nothing, as the game expects of it. The
    // motors run until the next call: SDL wants a duration, so give it its longest one.
    if (!SDL_GameControllerHasRumble(pad)) return 1;
    return SDL_GameControllerRumble(pad, lowSpeed, highSpeed, 0xFFFF) == 0 ? 1 : 0;
}

int Host_PadGetCapabilities(uint32_t slot, HostPadCapabilities* out) {
    if (out) std::memset(out, 0, sizeof *out);
    if (slot >= kHostPadSlots) return 0;
    if (gHaveSource) {
        HostPadSdlSnapshot snapshot;
        // Read only to learn whether a pad is there; the snapshot's content is dropped.
        if (!ReadSnapshot(slot, &snapshot)) return 0;
        if (out) {
            out->buttons = 0x3FFF;
            out->hasRumble = gSource.rumble != nullptr;
        }
        return 1;
    }
    SDL_GameController* pad = PadOf(slot);
    if (!pad) return 0;
    if (out) {
        for (const ButtonMap& m : kButtons)
            if (SDL_GameControllerHasButton(pad, m.sdl)) out->buttons |= m.bit;
        out->hasRumble = SDL_GameControllerHasRumble(pad) ? 1 : 0;
    }
    return 1;
}

void Host_PadSetSource(const HostPadSource* source) {
    // A rumble function alone is enough to replace SDL. The table is copied, so the caller's
    // struct may go away, but what user points to must last as long as the callbacks need it.
    gHaveSource = source && (source->read || source->rumble);
    gSource = gHaveSource ? *source : HostPadSource{};
}
