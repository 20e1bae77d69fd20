/*
 * Carries switches, coils, lamps, scores and volumes between the emulator's state (EMUIO, EmuHW)
 * and the function pointers in gExtDll, in the way an ExtBridgeProfile selects. ExtBridge_Install
 * stores the profile and points the EmuHW hooks here; each ExtBridge_Step then sends the switches,
 * runs the machine once and takes back coils and lamps. Every gExtDll entry is tested for null
 * before it is called, so a library without one loses just that function. The lamp colour records
 * are shared: the step refreshes them, while the link functions tie materials to them for
 * ExtBridge_ColourSourceOf to look up.
 */
#include "tables/common/ExtBridge.h"

#include "emu/core/EmuCore.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "platform/CSoundManager.h"
#include "platform/MeshModel.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/ExtDll.h"

#include <cstring>

// Indexed by row * 8 + column, the same number as the lamp's bit in EMUIO.Lamps. Colour links hold
// the addresses of these records, so the array must stay in place.
ExtLampColour ExtLampColours[kExtLampRecords] = {};
ExtGiColour ExtGiColours[kExtGiRecords] = {};
ExtLampMaterialLists ExtLampMaterials = {};
// Called by ExtBridge_PlayerChange when the player changes while initials are still being entered;
// null means there is nothing to call.
void (*gExtBridgeMenuBack)() = nullptr;

namespace ext_bridge {

// Null before ExtBridge_Install and after ExtBridge_Reset. Only the pointer is held, so the
// profile must stay alive while it is installed.
const ExtBridgeProfile* gProfile = nullptr;
// The last state of the edge-detected service buttons (b0, b2..b5).
int32_t gButtonLatches[5] = {};
// The identity switch map and unmap of the direct handover.
int32_t gIdentityMap[EMU_SWITCH_MAP_SIZE] = {};
int32_t gIdentityUnmap[EMU_MATRIX_SWITCHES] = {};

// Materials whose colour comes from a colour record.
constexpr int kColourLinks = kExtLampRecords * kExtLampMaterials + 64;
// The material's address is the key, and AddColourLink keeps it unique in the list.
struct ColourLink {
    const void* material;
    const void* record;
};
// Filled from the front; only the first gColourLinkCount entries count.
ColourLink gColourLinks[kColourLinks] = {};
int32_t gColourLinkCount = 0;

constexpr uint32_t kColourDrivenFlag = MeshLayout::kFlagLampLightShading;

// Bit 10 is read from byte 1, position 2. There is no range check, so callers must keep the index
// inside the array.
int Bit(const uint8_t* bytes, int bit) {
    return (bytes[bit / 8] >> (bit % 8)) & 1;
}

void SetBit(uint8_t* bytes, int bit, int state) {
    const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    bytes[bit / 8] = state ? static_cast<uint8_t>(bytes[bit / 8] | mask) : static_cast<uint8_t>(bytes[bit / 8] & ~mask);
}

// Sends every switch on each step rather than only the changes, so the machine's view cannot drift
// from EMUIO.
void SendSwitches(const ExtBridgeProfile& p) {
    const auto matrix = gExtDll.halvard_set_switch_state_fn;
    const auto dedicated = gExtDll.halvard_set_dedicated_switch_state_fn;
    // This layout sends a closed switch as 0 and takes all 96 switches from EMUIO.Switches;
    // EMUIO.SystemSwitches is not used.
    if (p.switches == ExtSwitchHandover::kInverted64And32) {
        if (matrix)
            for (int group = 0; group < 4; ++group)
                for (int index = 0; index < 16; ++index)
                    matrix(index, group, 1 - Bit(EMUIO.Switches, group * 16 + index));
        // The dedicated groups follow the 64 matrix bits: group 1, index 5 reads bit 64 + 16 + 5 =
        // 85.
        if (dedicated)
            for (int group = 0; group < 2; ++group)
                for (int index = 0; index < 16; ++index)
                    dedicated(index, group, 1 - Bit(EMUIO.Switches, 64 + group * 16 + index));
        return;
    }
    // Four groups of 16 make 64 matrix switches, six make 96. In both direct layouts the dedicated
    // switches come from EMUIO.SystemSwitches.
    const int groups = p.switches == ExtSwitchHandover::kDirect64And16 ? 4 : 6;
    if (matrix)
        for (int group = 0; group < groups; ++group)
            for (int index = 0; index < 16; ++index) matrix(index, group, Bit(EMUIO.Switches, group * 16 + index));
    if (dedicated)
        for (int index = 0; index < 16; ++index) dedicated(index, 0, Bit(EMUIO.SystemSwitches, index));
}

void TakeCoils() {
    // The copy has to come before the clear, or the previous coil states would be lost.
    std::memcpy(EMUIO.PrevSolenoids, EMUIO.Solenoids, sizeof EMUIO.Solenoids);
    std::memset(EMUIO.Solenoids, 0, sizeof EMUIO.Solenoids);
    const auto capture = gExtDll.halvard_get_coil_capture_state_fn;
    // Without the capture entry all coils read as off, since the bits are already cleared.
    if (!capture) return;
    for (int coil = 0; coil < EMU_SOLENOIDS; ++coil) {
        // A capture of 1 for coil 10 sets bit 2 of byte 1.
        const uint8_t low = static_cast<uint8_t>(capture(coil) & 0xFF);
        EMUIO.Solenoids[coil / 8] = static_cast<uint8_t>(EMUIO.Solenoids[coil / 8] | (low << (coil % 8)));
    }
}

void TakeLamps(const ExtBridgeProfile& p) {
    // Twenty rows is the upper limit whatever the profile asks for. One row is one byte of
    // EMUIO.Lamps, so clearing `rows` bytes clears exactly the rows read below.
    const int rows = p.lampRows < 0 ? 0 : (p.lampRows > 20 ? 20 : p.lampRows);
    std::memset(EMUIO.Lamps, 0, static_cast<size_t>(rows));
    if (const auto colour = gExtDll.halvard_get_lamp_color) {
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < 8; ++column)
                colour(column, row, reinterpret_cast<uint8_t*>(&ExtLampColours[row * 8 + column].red));
        // These records come through the same colour entry as the lamps, at the fixed row 12.
        if (p.giColours)
            for (int column = 0; column < kExtGiRecords; ++column)
                colour(column, 12, reinterpret_cast<uint8_t*>(&ExtGiColours[column].red));
    }
    const auto state = gExtDll.halvard_get_lamp_state_fn;
    for (int column = 0; column < 8; ++column) {
        for (int row = 0; row < rows; ++row) {
            ExtLampColour& record = ExtLampColours[row * 8 + column];
            // The profile sets the fade speed for rows 0 to 9 only; later rows lose 4 a step.
            const int decay = row < 10 ? p.darkRowDecay : 4;
            // Fading comes before the lit test, so a lit lamp ends the step at full value and a
            // dark one sinks to 0. From 127 with a decay of 4, a lamp reaches 3 after 31 dark
            // steps and 0 on the next.
            record.intensity = static_cast<int8_t>(record.intensity > decay ? record.intensity - decay : 0);
            if (state && state(column, row)) {
                SetBit(EMUIO.Lamps, row * 8 + column, 1);
                // Lit lamps in rows before firstBrightRow get only 32, a quarter of the range.
                record.intensity = static_cast<int8_t>(row >= p.firstBrightRow ? 127 : 32);
            }
        }
    }
    if (!p.lampColourModes) return;
    // The cap keeps the loop within the rows refreshed above when the profile's list is longer.
    const int modeCount = p.lampColourModeCount < rows * 8 ? p.lampColourModeCount : rows * 8;
    for (int lamp = 0; lamp < modeCount; ++lamp) {
        // Lamps 65 to 67 keep the state that the lamp entry reported, whatever their colour.
        if (lamp >= 65 && lamp <= 67) continue;
        const ExtLampColour& c = ExtLampColours[lamp];
        const int mode = p.lampColourModes[lamp];
        // The mode names the one channel that counts as lit; a mode outside 0 to 2 gives 0 and so
        // adds nothing.
        const int channel = mode == 0 ? c.red : mode == 1 ? c.green : mode == 2 ? c.blue : 0;
        // Colour can only add a lit bit; a lamp already lit by its state stays lit when the
        // channel is 0.
        if (channel > 0) SetBit(EMUIO.Lamps, lamp, 1);
    }
}

// Passes on a change and ignores repeats, so a button that is held or left alone does not
// overwrite a switch that something else has set since.
void SetSwitchOnChange(int latch, int value, int switchNumber) {
    const int state = value ? 1 : 0;
    if (gButtonLatches[latch] == state) return;
    gButtonLatches[latch] = state;
    Emu_SetSwitch(switchNumber, state);
}

// Works on the second byte of EMUIO.SystemSwitches: bit 3 lands at position 11. The latches are
// the same ones SetSwitchOnChange uses, so a latch must serve one button only.
void SetSystemBitOnChange(int latch, int value, int bit) {
    const int state = value ? 1 : 0;
    if (gButtonLatches[latch] == state) return;
    gButtonLatches[latch] = state;
    SetBit(EMUIO.SystemSwitches, 8 + bit, state);
}

// Gives the flipper hook a real function to call when the profile picks neither input method.
void NoFlipperInput(int, int) {}

// The saved grand champion and high scores of the table into the machine.
void WriteSavedHighScores() {
    CPBSaveData::WriteHighScoresToMachine();
}

// Runs the machine silently for a number of steps, then restores sound in one of two orders.
void WarmUpSteps(int steps, int initOrder) {
    ExtDll_SoundMute(1);
    for (int i = 0; i < steps; ++i) ExtBridge_Step();
    // In the first order the saved scores and the volumes are in place before the sound returns.
    // The other order unmutes first and leaves the machine's scores alone.
    if (initOrder) {
        WriteSavedHighScores();
        ExtBridge_SetVolumes();
        ExtDll_SoundMute(0);
    } else {
        ExtDll_SoundMute(0);
        ExtBridge_SetVolumes();
    }
}

// The player-turn screen (menu state 34) of the front end.
void RequestPlayerTurnScreen() {
    TableMenu_SetNextState(kMenuNextPlayer);
}

int MachineVolume() {
    CSoundManager* manager = TableSound_GetManager();
    // Only the low byte of the volume is used; without a sound manager the machine gets the full
    // 255.
    return manager ? static_cast<int>(manager->mVolumes[2] & 0xFF) : 255;
}

// Linking a material again replaces its record instead of adding a second entry, so the last link
// wins.
void AddColourLink(const void* material, const void* record) {
    if (!material) return;
    for (int i = 0; i < gColourLinkCount; ++i)
        if (gColourLinks[i].material == material) {
            gColourLinks[i].record = record;
            return;
        }
    // A full list drops the new link without notice; ExtBridge_ColourSourceOf then returns null
    // for that material.
    if (gColourLinkCount >= kColourLinks) return;
    gColourLinks[gColourLinkCount++] = {material, record};
}

// The material's flags word takes the colour-record bit.
void FlagColourDriven(const void* material) {
    uint32_t flags = 0;
    // The flags word is the first four bytes of the material. Copying it in and out avoids
    // assuming alignment, and the write changes the loaded resource data itself.
    std::memcpy(&flags, material, sizeof flags);
    flags |= kColourDrivenFlag;
    std::memcpy(const_cast<void*>(material), &flags, sizeof flags);
}

// Looks up without loading, so a material that is not in memory yet comes back as null and goes
// unlinked.
const void* LoadedData(RSID rsid) {
    ResourceRecord* record = nullptr;
    if (!LookupResource(rsid, &record) || !record || !record->loaded || !record->data) return nullptr;
    return record->data;
}

void AppendMaterial(int lamp, const void* material) {
    if (lamp < 0 || lamp >= kExtLampRecords || !material) return;
    int32_t& count = ExtLampMaterials.counts[lamp];
    // Materials beyond the per-lamp limit are dropped, which keeps `count` a valid bound for the
    // list.
    if (count >= kExtLampMaterials) return;
    ExtLampMaterials.materials[lamp][count++] = material;
}

} // namespace ext_bridge

const ExtBridgeProfile* ExtBridge_Profile() {
    return ext_bridge::gProfile;
}

// Makes the profile current and routes the EmuHW hooks to this bridge. A null profile only clears
// the pointer and the latches; hooks set earlier remain.
void ExtBridge_Install(const ExtBridgeProfile* profile) {
    using namespace ext_bridge;
    gProfile = profile;
    std::memset(gButtonLatches, 0, sizeof gButtonLatches);
    if (!profile) return;
    EmuHW.Step = ExtBridge_Step;
    EmuHW.Reset = ExtBridge_MachineReset;
    EmuHW.ReadGameStatus = ExtBridge_ReadGameStatus;
    EmuHW.WriteGameStatus = ExtBridge_WriteGameStatus;
    EmuHW.PressStart = ExtBridge_StartButton;
    EmuHW.SetServiceButtons = ExtBridge_ServiceButtons;
    EmuHW.FlipperInput = profile->flipperInput == kExtFlipperInputLibrary    ? ExtBridge_FlipperInput
                         : profile->flipperInput == kExtFlipperInputSwitches ? ExtBridge_FlipperInputSwitches
                                                                             : NoFlipperInput;
    EmuHW.SoundMute = ExtDll_SoundMute;
    EmuHW.DmdWidth = 128;
    EmuHW.DmdHeight = 32;
    // EmuHW keeps pointers to these tables, which is why they are globals. With the inverted
    // layout the maps already in EmuHW are left untouched.
    if (profile->switches == ExtSwitchHandover::kDirect96And16 ||
        profile->switches == ExtSwitchHandover::kDirect64And16) {
        for (int n = 0; n < EMU_SWITCH_MAP_SIZE; ++n) gIdentityMap[n] = n + 1;
        for (int i = 0; i < EMU_MATRIX_SWITCHES; ++i) gIdentityUnmap[i] = i;
        EmuHW.SwitchMap = gIdentityMap;
        EmuHW.SwitchUnmap = gIdentityUnmap;
    }
}

void ExtBridge_Reset() {
    using namespace ext_bridge;
    // The EmuHW hooks stay set, but step, reset, start button and service buttons return at once
    // while the profile is null.
    gProfile = nullptr;
    std::memset(gButtonLatches, 0, sizeof gButtonLatches);
    std::memset(ExtLampColours, 0, sizeof ExtLampColours);
    std::memset(ExtGiColours, 0, sizeof ExtGiColours);
    // Without this, materials of the table just left could still be matched by address.
    ExtBridge_ClearLampLinks();
}

// ---------------------------------------------------------------------------------------------
// The machine step and reset
// ---------------------------------------------------------------------------------------------

void ExtBridge_Step() {
    using namespace ext_bridge;
    const ExtBridgeProfile* p = gProfile;
    if (!p) return;
    Emu_PreStep();
    // Switches go in before the machine runs, so this step already reacts to them.
    SendSwitches(*p);
    // Clearing just before the step limits what TakeCoils reads afterwards to this step's coils.
    if (gExtDll.halvard_coil_capture_clr_fn) gExtDll.halvard_coil_capture_clr_fn();
    // The plain step is preferred; the rate version at 1.0 is used only when the plain one is
    // absent.
    if (gExtDll.halvard_step_fn)
        gExtDll.halvard_step_fn();
    else if (gExtDll.halvard_step_rate_fn)
        gExtDll.halvard_step_rate_fn(1.0f);
    TakeCoils();
    TakeLamps(*p);
    Emu_PostStep();
}

// Gives the library a resource of the profile's package: item 0 through the ROM entry, any other
// item through the persistent data entry. Returns 1 only if the data was handed over; the resource
// must already be loaded, as nothing here loads it.
int ExtBridge_HandOverResource(int item) {
    const ExtBridgeProfile* p = ext_bridge::gProfile;
    if (!p) return 0;
    const auto entry = item == 0 ? gExtDll.halvard_set_rom_data_fn : gExtDll.halvard_set_persistant_data_fn;
    if (!entry) return 0;
    ResourceRecord* record = nullptr;
    // Package 0x12 with item 3 gives 0x120003.
    const RSID rsid = (static_cast<RSID>(p->romPackage) << 16) | static_cast<RSID>(item);
    if (!LookupResource(rsid, &record) || !record || !record->loaded || !record->data) return 0;
    entry(record->data, static_cast<int>(record->unpackedSize));
    return 1;
}

void ExtBridge_SetVolumes() {
    const ExtBridgeProfile* p = ext_bridge::gProfile;
    if (!p || !gExtDll.halvard_set_volume_fn) return;
    gExtDll.halvard_set_volume_fn(0, ext_bridge::MachineVolume());
    gExtDll.halvard_set_volume_fn(3, p->volumeChannel3);
}

void ExtBridge_WarmUp(int initOrder) {
    const ExtBridgeProfile* p = ext_bridge::gProfile;
    if (!p) return;
    ext_bridge::WarmUpSteps(p->warmupSteps, initOrder);
}

// Restarts the machine with sound quiesced from start to finish. The persistent data goes in
// before the reset call, and the warm-up comes last, when switches and trough have been put in
// order.
void ExtBridge_MachineReset() {
    const ExtBridgeProfile* p = ext_bridge::gProfile;
    if (!p) return;
    ExtDll_QuiesceSound();
    ExtBridge_HandOverResource(p->resetPersistentItem);
    // The argument is 0 in operator mode and 1 otherwise.
    if (gExtDll.halvard_reset_fn) gExtDll.halvard_reset_fn(gOperatorMode ? 0 : 1);
    if (gExtDll.halvard_set_free_play_fn) gExtDll.halvard_set_free_play_fn();
    if (p->clearsSystemSwitches) std::memset(EMUIO.SystemSwitches, 0, sizeof EMUIO.SystemSwitches);
    if (p->resetRefillFlag) *p->resetRefillFlag = 1;
    if (gCurrentTable) gCurrentTable->FillTrough();
    // A reset count of zero or less falls back to the normal warm-up count. Order 0 means the
    // saved high scores are not written again here.
    ext_bridge::WarmUpSteps(p->resetWarmupSteps > 0 ? p->resetWarmupSteps : p->warmupSteps, 0);
    ExtDll_ResumeSound();
}

// ---------------------------------------------------------------------------------------------
// Game status
// ---------------------------------------------------------------------------------------------

void ExtBridge_ReadGameStatus() {
    // Without a score entry the players' scores become 0, whereas high scores and champion below
    // keep their old values.
    for (int player = 0; player < 4; ++player)
        EMUIO.PlayerScores[player].Set(
            gExtDll.halvard_get_player_score_fn ? gExtDll.halvard_get_player_score_fn(player) : 0);
    if (gExtDll.halvard_get_high_score_fn) {
        for (int i = 0; i < 4; ++i) {
            // Starts at 0 so that a defined value is stored even if the entry leaves it alone.
            uint64_t score = 0;
            gExtDll.halvard_get_high_score_fn(i, EMUIO.HighScoreInitials[i], &score);
            EMUIO.HighScores[i].Set(score);
        }
    }
    if (gExtDll.halvard_get_grand_champion_fn) {
        uint64_t score = 0;
        gExtDll.halvard_get_grand_champion_fn(EMUIO.ChampionInitials, &score);
        EMUIO.ChampionScore.Set(score);
    }
}

void ExtBridge_WriteGameStatus() {
    for (int i = 0; i < 4; ++i) {
        if (gExtDll.halvard_set_player_score_fn) gExtDll.halvard_set_player_score_fn(i, EMUIO.PlayerScores[i].Value());
        if (gExtDll.halvard_set_high_score_fn) {
            const uint64_t score = EMUIO.HighScores[i].Value();
            gExtDll.halvard_set_high_score_fn(i, EMUIO.HighScoreInitials[i], &score);
        }
    }
    if (gExtDll.halvard_set_grand_champion_fn) {
        const uint64_t score = EMUIO.ChampionScore.Value();
        gExtDll.halvard_set_grand_champion_fn(EMUIO.ChampionInitials, &score);
    }
}

// ---------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------

void ExtBridge_StartButton(int action, int ms) {
    const ExtBridgeProfile* p = ext_bridge::gProfile;
    if (!p) return;
    // Action 2 is a timed press of `ms`; any other nonzero action holds the switch until a call
    // with 0 releases it, and `ms` is ignored.
    if (action == 2)
        Emu_PulseSwitch(p->startSwitch, ms);
    else
        Emu_SetSwitch(p->startSwitch, action ? 1 : 0);
}

void ExtBridge_ServiceButtons(int b0, int b1, int b2, int b3, int b4, int b5, int) {
    using namespace ext_bridge;
    const ExtBridgeProfile* p = gProfile;
    if (!p) return;
    // The first two layouts break out to share switches 85 to 88 for b2 to b5; the last two return
    // early because they put those buttons in the system switches.
    switch (p->serviceButtons) {
    case ExtServiceButtons::kSwitch16And53:
        SetSwitchOnChange(0, b0, 16);
        // b1 is written on every call, unlike b0, so it has no latch.
        Emu_SetSwitch(53, b1 ? 1 : 0);
        break;
    case ExtServiceButtons::kSwitch65:
        Emu_SetSwitch(65, b1 ? 1 : 0);
        break;
    case ExtServiceButtons::kSwitch78And81:
    case ExtServiceButtons::kSwitch52And53:
        if (p->serviceButtons == ExtServiceButtons::kSwitch52And53) {
            Emu_SetSwitch(52, b0 ? 1 : 0);
            Emu_SetSwitch(53, b1 ? 1 : 0);
        } else {
            Emu_SetSwitch(78, b0 ? 1 : 0);
            Emu_SetSwitch(81, b1 ? 1 : 0);
        }
        // The order is reversed: b2 to b5 go to system bits 11 down to 8.
        SetSystemBitOnChange(1, b2, 3);
        SetSystemBitOnChange(2, b3, 2);
        SetSystemBitOnChange(3, b4, 1);
        SetSystemBitOnChange(4, b5, 0);
        return;
    }
    SetSwitchOnChange(1, b2, 85);
    SetSwitchOnChange(2, b3, 86);
    SetSwitchOnChange(3, b4, 87);
    SetSwitchOnChange(4, b5, 88);
}

// Reports both flipper buttons to the library on each call, pressed as 0 and released as 1, and
// also pulses a matrix switch for each pressed button. A release causes no pulse.
void ExtBridge_FlipperInput(int left, int right) {
    if (const auto dedicated = gExtDll.halvard_set_dedicated_switch_state_fn) {
        dedicated(8, 0, left ? 0 : 1);
        dedicated(10, 0, right ? 0 : 1);
    }
    if (left) Emu_PulseSwitch(73, 50);
    if (right) Emu_PulseSwitch(75, 50);
}

// Pulses only, without the dedicated switches, so a release has no effect.
void ExtBridge_FlipperInputSwitches(int left, int right) {
    if (left) Emu_PulseSwitch(3, 50);
    if (right) Emu_PulseSwitch(4, 50);
}

void ExtBridge_SetSwitchBit(int bit, int state) {
    // SetBit does no checking of its own, so this guard is what keeps a wrong bit from writing
    // outside the switches.
    if (bit < 0 || bit >= EMU_MATRIX_SWITCHES) return;
    ext_bridge::SetBit(EMUIO.Switches, bit, state);
}

void ExtBridge_SetFlipperButtons(int first, int second, int third, int fourth) {
    const ExtBridgeProfile* p = ext_bridge::gProfile;
    if (!p) return;
    const int states[4] = {first, second, third, fourth};
    // A negative entry in flipperBits means that the profile has no such button, and the state is
    // dropped.
    for (int i = 0; i < 4; ++i)
        if (p->flipperBits[i] >= 0) ExtBridge_SetSwitchBit(p->flipperBits[i], states[i] ? 1 : 0);
}

// Replaces each button state with the captured state of its flipper coil, so the flippers follow
// the machine rather than the player's hand. The incoming values are not read; a null pointer is
// skipped, and a flipper with no coil, profile or capture entry gets 0.
void ExtBridge_FilterFlipperButtons(int* first, int* second, int* third, int* fourth) {
    const ExtBridgeProfile* p = ext_bridge::gProfile;
    int* states[4] = {first, second, third, fourth};
    const auto capture = gExtDll.halvard_get_coil_capture_state_fn;
    for (int i = 0; i < 4; ++i) {
        if (!states[i]) continue;
        const int coil = p ? p->flipperCoils[i] : -1;
        *states[i] = capture && coil >= 0 ? capture(coil) : 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Game state and players
// ---------------------------------------------------------------------------------------------

void ExtBridge_DetectGameState(CPBTable* table) {
    // Initials are raised first, then cleared by match or game over, so these two win when the
    // machine reports several states in one call.
    if (!EmuHW.MachineEnterInitials && gExtDll.halvard_is_high_score_enter_fn &&
        gExtDll.halvard_is_high_score_enter_fn())
        EmuHW.MachineEnterInitials = 1;
    if (gExtDll.halvard_is_match_fn && gExtDll.halvard_is_match_fn()) EmuHW.MachineEnterInitials = 0;
    if (gExtDll.halvard_is_game_over_fn && gExtDll.halvard_is_game_over_fn()) {
        EmuHW.MachineEnterInitials = 0;
        EmuHW.MachineGameOver = 1;
    }
    // Comes last so that the table sees the flags as just updated.
    if (table) table->FollowMachineGameOver();
}

// Returns 1 when play goes on and 0 when a change of player has paused the game for the turn
// screen.
int ExtBridge_PlayerChange(CPBTable* table) {
    // A game with fewer than two players ends here, before the library is asked about a change.
    if (!gExtDll.halvard_num_players_fn || gExtDll.halvard_num_players_fn() < 2) return 1;
    if (!gExtDll.halvard_player_changed_fn || !gExtDll.halvard_player_changed_fn()) return 1;
    // The initials screen has to be left before the turn screen is requested below.
    if (EmuHW.MachineEnterInitials) {
        if (gExtBridgeMenuBack) gExtBridgeMenuBack();
        EmuHW.MachineEnterInitials = 0;
    }
    if (table) table->mCurrentPlayer = gExtDll.halvard_player_fn ? gExtDll.halvard_player_fn() : 0;
    ext_bridge::RequestPlayerTurnScreen();
    gGamePaused = 1;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Lamp colours
// ---------------------------------------------------------------------------------------------

void ExtBridge_ClearLampLinks() {
    std::memset(&ExtLampMaterials, 0, sizeof ExtLampMaterials);
    std::memset(ext_bridge::gColourLinks, 0, sizeof ext_bridge::gColourLinks);
    ext_bridge::gColourLinkCount = 0;
}

void ExtBridge_LinkLampColours(CPBTable* table, uint16_t materialPackage, const int* groups,
                               const int* flagGroups) {
    using namespace ext_bridge;
    // Only the per-lamp lists start afresh; colour links from earlier calls stay until
    // ExtBridge_ClearLampLinks.
    std::memset(&ExtLampMaterials, 0, sizeof ExtLampMaterials);
    if (!table || !groups) return;
    // The list ends at the first negative number, so the caller must supply one.
    for (const int* g = groups; *g >= 0; ++g) {
        const int group = *g;
        if (group >= kPBLampGroups || !table->mLampGroups[group]) continue;
        const PBLampGroupDefs& defs = table->mLampDefs[group];
        for (int i = 0; i < defs.count && i < kPBLampsPerGroup; ++i) {
            const PBLampDef& lamp = defs.lamps[i];
            const RSID package = static_cast<RSID>(materialPackage) << 16;
            const void* first = lamp.firstItem >= 0 ? LoadedData(package | static_cast<RSID>(lamp.firstItem)) : nullptr;
            const void* second =
                lamp.secondItem >= 0 ? LoadedData(package | static_cast<RSID>(lamp.secondItem)) : nullptr;
            AppendMaterial(lamp.lamp, first);
            // A missing second material is replaced by the first, so such a lamp lists the same
            // material twice.
            AppendMaterial(lamp.lamp, second ? second : first);
        }
    }
    // Lamps are linked in rising order and the last link wins: a material shared by lamps 5 and 9
    // follows lamp 9. Repeated materials do no harm, as they just renew their link.
    for (int lamp = 0; lamp < kExtLampRecords; ++lamp) {
        for (int m = 0; m < ExtLampMaterials.counts[lamp]; ++m) {
            const void* material = ExtLampMaterials.materials[lamp][m];
            FlagColourDriven(material);
            AddColourLink(material, &ExtLampColours[lamp]);
            // Lamp 19 gets column 3 and row 2, the inverse of row * 8 + column.
            ExtLampColours[lamp].column = static_cast<uint8_t>(lamp % 8);
            ExtLampColours[lamp].row = static_cast<uint8_t>(lamp / 8);
        }
    }
    // Models are flagged as well as materials; without a list of its own this pass uses the same
    // groups.
    for (const int* g = flagGroups ? flagGroups : groups; *g >= 0; ++g) ExtBridge_FlagLampGroupModel(table, *g);
}

void ExtBridge_FlagLampGroupModel(CPBTable* table, int group) {
    if (!table || group < 0 || group >= kPBLampGroups || !table->mLampGroups[group]) return;
    // The bit is added to the flags already in the model's header, so the others survive.
    void* model = table->mLampGroups[group]->mModel;
    if (model)
        MeshHeader_Write32(model, MeshLayout::kFlags,
                           MeshHeader_Read32(model, MeshLayout::kFlags) | ext_bridge::kColourDrivenFlag);
}

void ExtBridge_LinkGiMaterial(const void* material) {
    if (!material) return;
    ext_bridge::FlagColourDriven(material);
    // Every material linked this way shares the first record, not one record each.
    ext_bridge::AddColourLink(material, ExtGiColours);
    // The colours stay zero until a step with giColours set reads them again.
    std::memset(ExtGiColours, 0, sizeof ExtGiColours);
}

// Returns the linked record untyped, either a lamp's or the first of ExtGiColours, or null for a
// material with no link. The search is linear over the links in use.
const void* ExtBridge_ColourSourceOf(const void* material) {
    for (int i = 0; i < ext_bridge::gColourLinkCount; ++i)
        if (ext_bridge::gColourLinks[i].material == material) return ext_bridge::gColourLinks[i].record;
    return nullptr;
}
