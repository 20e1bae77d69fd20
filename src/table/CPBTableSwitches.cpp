// Switches, solenoids and lamps between the table and its emulated machine: the switch
// numbering, the fan-out of a solenoid to the cabinet hardware, the ball trough, the knocker and
// the playfield objects, and the lamp-group helpers of the table classes.

#include "boards/BoardCommon.h"
#include "boards/BoardRom.h"
#include "emu/core/BallQueue.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "platform/CabinetSettings.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"

#include <cstring>

// The target points at the slot's own Data and Size, so it is valid only while the slot lives, and
// a write through it changes the slot itself.
PBRomTarget PBRomTarget_Of(BoardRomSlot& slot) {
    return {&slot.Data, &slot.Size};
}

// The same for a ROM piece, whose length field is DataSize.
PBRomTarget PBRomTarget_Of(BoardRomPiece& piece) {
    return {&piece.Data, &piece.DataSize};
}

namespace pb_table_switches {

// Switch 0 names no switch in a definition of version 1: a warning, and nothing happens.
bool SwitchZeroRefused(const CPBTable& table, int switchNumber) {
    // Only version 1 refuses the number; in other versions 0 goes on to the caller as an ordinary
    // switch.
    if (switchNumber != 0 || table.mDefinitionVersion != 1) return false;
    DebugTrace("Warning: Attemping to set switch #0");
    return true;
}

// Null covers a group or lamp out of range, a group without a set and an empty place in a set, so
// callers need just one test.
CPBLampBase* LampOf(const CPBTable& table, int group, int lamp) {
    if (group < 0 || group >= kPBLampGroups || lamp < 0 || lamp >= kPBLampSetLamps) return nullptr;
    const CPBLampSetBase* set = table.mLampGroups[group];
    return set ? set->lamps[lamp] : nullptr;
}

void Store(PBStoredLamp& out, const CPBLampBase& lamp) {
    // The closing 1 marks the entry as saved. Without it a lamp whose fields are all zero would
    // leave a zero entry, which NeverSaved takes for one that was not stored.
    out = PBStoredLamp{lamp.value,      lamp.disabled,
                       lamp.onTime,     lamp.offTime,
                       lamp.blinkTimer, lamp.userValue,
                       lamp.holdFrames, lamp.holdLeft,
                       lamp.giLevel,    lamp.state,
                       lamp.blinkPhase, lamp.override,
                       lamp.source,     1};
}

// Copies fields only: the caller must run ApplyState afterwards, and the saved mark stays behind
// in the entry.
void Restore(CPBLampBase& lamp, const PBStoredLamp& in) {
    lamp.value = in.value;
    lamp.disabled = in.disabled;
    lamp.onTime = in.onTime;
    lamp.offTime = in.offTime;
    lamp.blinkTimer = in.blinkTimer;
    lamp.userValue = in.userValue;
    lamp.holdFrames = in.holdFrames;
    lamp.holdLeft = in.holdLeft;
    lamp.giLevel = in.giLevel;
    lamp.state = in.state;
    lamp.blinkPhase = in.blinkPhase;
    lamp.override = in.override;
    lamp.source = in.source;
}

bool NeverSaved(const PBStoredLamp& entry) {
    static const PBStoredLamp kZero = {};
    // Compares whole entries byte by byte, so one nonzero byte is enough to count as saved.
    return std::memcmp(&entry, &kZero, sizeof entry) == 0;
}

// Ends blinking and clears its times, but leaves userValue, disabled, override, source and the
// hold fields as they are. ApplyState comes last so that it works from the new values.
void SwitchOff(CPBLampBase& lamp, bool clearValue) {
    lamp.state = kPBLampOff;
    lamp.blinkPhase = 0;
    lamp.onTime = lamp.offTime = lamp.blinkTimer = 0;
    if (clearValue) lamp.value = 0;
    lamp.ApplyState();
}

} // namespace pb_table_switches

// ---------------------------------------------------------------------------------------------
// Switches
// ---------------------------------------------------------------------------------------------

int CPBTable::SetSwitch(int switchNumber, int closed) {
    // The result is 1 even when nothing was set, so callers can't tell from it whether the switch
    // changed.
    if (switchNumber == kPBNoSwitch || pb_table_switches::SwitchZeroRefused(*this, switchNumber)) return 1;
    if (mEmulated) Emu_SetSwitch(switchNumber, closed ? 1 : 0);
    return 1;
}

int CPBTable::SetDedicatedSwitch(int switchNumber, int closed) {
    if (switchNumber == kPBNoSwitch || pb_table_switches::SwitchZeroRefused(*this, switchNumber)) return 1;
    // Four bytes of eight switches give the numbers 0 to 31. The test for negatives is needed
    // beside the division, because -3 / 8 is 0 and would pass, while -3 % 8 would be a negative
    // shift.
    if (!mEmulated || switchNumber < 0 || switchNumber / 8 > 3) return 1;
    uint8_t& byte = EMUIO.SystemSwitches[switchNumber / 8];
    // Switch 10, for example, is byte 1, bit 2, so the mask is 4.
    const uint8_t bit = static_cast<uint8_t>(1u << (switchNumber % 8));
    byte = closed ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
    return 1;
}

int CPBTable::SetAnySwitch(int switchNumber, int state) {
    if (switchNumber == kPBNoSwitch) return 1;
    // The sign chooses the kind: -5 sets dedicated switch 5, and 5 goes to SetSwitch. The
    // no-switch value has to be sorted out before the sign is looked at.
    if (switchNumber < 0) return SetDedicatedSwitch(-switchNumber, state);
    if (pb_table_switches::SwitchZeroRefused(*this, switchNumber)) return 1;
    return SetSwitch(switchNumber, state);
}

int CPBTable::PulseSwitch(int switchNumber, int ms) {
    // Acts on the current table, not on this one; without a current table, or from number 1000 up,
    // nothing is pulsed.
    CPBTable* t = gCurrentTable;
    if (!t || switchNumber >= 1000 || pb_table_switches::SwitchZeroRefused(*t, switchNumber)) return 1;
    if (t->mEmulated) Emu_PulseSwitch(switchNumber, ms);
    return 1;
}

void CPBTable::OpenTiltSwitch() {
    if (mTiltSwitch < 0) {
        // Negative tilt numbers count dedicated switches from -1: -1 is byte 0, bit 0, and -10
        // gives n = 9, which is byte 1, bit 1.
        const int n = -mTiltSwitch - 1;
        if (n / 8 <= 3) EMUIO.SystemSwitches[n / 8] &= static_cast<uint8_t>(~(1u << (n % 8)));
    } else {
        Emu_SetSwitch(mTiltSwitch, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Solenoids
// ---------------------------------------------------------------------------------------------

int CPBTable::OnSolenoid(int solenoid, int state) {
    // The cabinet hook hears each event, on and off, before the holdoffs below can hold anything
    // back.
    if (gCabinetLibrary.solenoidEvent) gCabinetLibrary.solenoidEvent(mTableId, solenoid, state);
    if (solenoid == mTroughEjectSolenoid) {
        // Only switching on ejects, and only with the holdoff at 0 and a game under way, so a
        // solenoid pulsed in quick succession does not send out several balls.
        if (state && mTroughEjectHoldoff == 0 && mGameState != kPBGameNone) {
            // The tag must be read before the eject takes the ball out of the queue. Tags count
            // from 1: tag 3 launches mBalls[2], and a tag outside 1 to kPBTableBalls launches with
            // null.
            const int tag = BallQueue_PeekTag(&mTrough);
            if (BallQueue_Eject(&mTrough)) {
                if (mGameState == kPBGameWaitFirstEject) mGameState = kPBGameBallInPlay;
                gTilted = 0;
                LaunchBall(tag > 0 && tag <= kPBTableBalls ? mBalls[tag - 1] : nullptr);
                // Set only after a successful eject, so a failed attempt leaves the holdoff at 0
                // and the next pulse tries again.
                mTroughEjectHoldoff = mTroughEjectInterval;
            }
        }
    } else if (solenoid == mKnockerSolenoid) {
        // Stands outside the holdoff test: with one player or none, each knocker pulse ends
        // initials entry, even when its sound is held back.
        if (gNumPlayers <= 1 && state) EmuHW.MachineEnterInitials = 0;
        if (state && mKnockerHoldoff == 0) {
            if (mKnockerSound)
                TableSound_PlayResource(mKnockerSound, static_cast<uint32_t>(TableSound_EffectsVolume()));
            else
                TableSound_PlayScaled(32, 1.0f);
            mKnockerHoldoff = 500;
        }
    }
    // Trough and knocker solenoids reach their playfield objects as well, and objects are told of
    // both on and off. Their OnSolenoid takes the state first and the number second.
    if (solenoid >= 0 && solenoid < kPBSolenoidNumbers) {
        const PBSolenoidObjects& list = mSolenoidObjects[solenoid];
        for (int i = 0; i < list.count && i < kPBSolenoidObjects; ++i)
            if (list.objects[i]) list.objects[i]->OnSolenoid(state, solenoid);
    }
    return 1;
}

int CPBTable::IsLampOn(int lamp) {
    if (lamp < 0 || lamp >= EMU_LAMPS) return 0;
    // Lamps are packed eight to a byte, lowest bit first: lamp 19 is byte 2, bit 3.
    return (EMUIO.Lamps[lamp / 8] >> (lamp % 8)) & 1;
}

int CPBTable::IsSolenoidOn(int solenoid) {
    if (solenoid < 0 || solenoid >= EMU_SOLENOIDS) return 0;
    return (EMUIO.Solenoids[solenoid / 8] >> (solenoid % 8)) & 1;
}

int CPBTable::MatchAlphaDisplay(const uint16_t* codes, int first, int count, int row) {
    // Nothing to compare counts as a match, even with null codes, so this test has to precede the
    // null check.
    if (count <= 0) return 1;
    if (!codes || row < 0 || row >= EMU_ALPHA_ROWS || first < 0 || first + count > EMU_ALPHA_POSITIONS)
        return 0;
    // codes is indexed by display position, not from first: with first 4 and count 3, codes[4] to
    // codes[6] are read, so the array must reach that far.
    for (int p = first; p < first + count; ++p)
        if (codes[p] != EMUIO.AlphaSegments[p][row]) return 0;
    return 1;
}

int CPBTable::MatchAlphaDisplayExcept(const uint16_t* codes, int skip) {
    if (!codes) return 0;
    // Covers positions 0 to 15 of row 0, so codes needs 16 entries. A skip outside that range
    // leaves out no position.
    for (int p = 0; p < 16; ++p)
        if (p != skip && codes[p] != EMUIO.AlphaSegments[p][0]) return 0;
    return 1;
}

int CPBTable::SetObjectGroupParam(int group, float value) {
    if (group < 0 || group >= kPBObjectGroups) return 1;
    const PBObjectGroup& g = mObjectGroups[group];
    for (int i = 0; i < g.count && i < kPBTableObjects; ++i)
        if (g.objects[i]) g.objects[i]->SetActorFloat(value, 1);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Lamps
// ---------------------------------------------------------------------------------------------

int CPBTable::ResetLamp(int group, int lamp, int flag) {
    if (CPBLampBase* l = pb_table_switches::LampOf(*this, group, lamp))
        pb_table_switches::SwitchOff(*l, flag != 0);
    return 1;
}

int CPBTable::SetLampUserValue(int group, int lamp, int value) {
    // Unlike ResetLamp, this reports a lamp that isn't there, with 0. The value is only stored;
    // ApplyState is not run.
    CPBLampBase* l = pb_table_switches::LampOf(*this, group, lamp);
    if (!l) return 0;
    l->userValue = value;
    return 1;
}

int CPBTable::SetLampState(int group, int lamp, int value, int includeSecond) {
    if (group < 0 || group >= kPBLampGroups || !mLampGroups[group]) return 1;
    if (lamp < 0 || lamp >= kPBLampSetLamps) return 1;
    mLampGroups[group]->SetLampState(lamp, value, includeSecond);
    return 1;
}

int CPBTable::GetLampMode(int group, int lamp) {
    const CPBLampBase* l = pb_table_switches::LampOf(*this, group, lamp);
    // -1 means no such lamp. GetLampSource answers 0 in that case, which can't be told from a
    // stored source of 0.
    return l ? l->state : -1;
}

int CPBTable::GetLampSource(int group, int lamp) {
    const CPBLampBase* l = pb_table_switches::LampOf(*this, group, lamp);
    return l ? l->source : 0;
}

int CPBTable::ResetLampGroup0() {
    CPBLampSetBase* set = mLampGroups[0];
    if (!set) return 1;
    for (CPBLampBase* lamp : set->lamps)
        if (lamp) pb_table_switches::SwitchOff(*lamp, true);
    return 1;
}

int CPBTable::SavePlayerLamps(int player) {
    if (player < 0 || player >= kPBPlayers) return 1;
    PBPlayerRecord& record = CPBPlayerInfo::Instance()->mPlayers[player];
    for (int g = 0; g < kPBLampGroups; ++g)
        for (int l = 0; l < kPBLampSetLamps; ++l) {
            // Groups lie one after another in the record, kPBLampSetLamps entries each;
            // RestorePlayerLamps must use the same formula.
            PBStoredLamp& entry = record.lamps[g * kPBLampSetLamps + l];
            const CPBLampBase* lamp = pb_table_switches::LampOf(*this, g, l);
            if (lamp)
                pb_table_switches::Store(entry, *lamp);
            else
                entry = PBStoredLamp{};
        }
    return 1;
}

int CPBTable::RestorePlayerLamps(int player) {
    if (player < 0 || player >= kPBPlayers) return 0;
    const PBPlayerRecord& record = CPBPlayerInfo::Instance()->mPlayers[player];
    // Goes only as far as mLampGroupCount, while saving covers all kPBLampGroups. A missing set or
    // an unsaved entry ends the work with 0, and lamps restored up to then keep their restored
    // state.
    for (int g = 0; g < mLampGroupCount && g < kPBLampGroups; ++g) {
        const CPBLampSetBase* set = mLampGroups[g];
        if (!set) return 0;
        for (int l = 0; l < kPBLampSetLamps; ++l) {
            CPBLampBase* lamp = set->lamps[l];
            // Empty places are passed over before the NeverSaved test, because SavePlayerLamps
            // zeroes their entries and they would otherwise stop the restore.
            if (!lamp) continue;
            const PBStoredLamp& entry = record.lamps[g * kPBLampSetLamps + l];
            if (pb_table_switches::NeverSaved(entry)) return 0;
            pb_table_switches::Restore(*lamp, entry);
            lamp->ApplyState();
        }
    }
    return 1;
}
