/*
 * Adapts the ROM table core to two board families, with a profile whose flag bits and values
 * choose each table's behaviour. Init checks the ROM pieces, runs the core's Init and then may put
 * the table's own DIP bytes in front of the machine. During play, the game state is read back from
 * the machine's memory, lamps and solenoids, and the player number follows the machine's. The
 * sound filters turn a machine command into the number to play, and some keep state from one
 * command to the next.
 */
#include "tables/common/GottliebTable.h"

#include "boards/GSys3.h"
#include "boards/GSys80.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/EmuVoiceLayer.h"
#include "emu/core/SoundChannels.h"
#include "engine/Log.h"
#include "table/TableNeeds.h"
#include "objects/CPBBall.h"
#include "objects/CPBBallDrain.h"
#include "objects/PBObjectKit.h"
#include "table/CPBPlayerInfo.h"
#include "table/CabinetButtons.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/TableGlobals.h"
#include "table/TableLoadReason.h"
#include "table/TableRoms.h"
#include "tables/common/ExtBridge.h"
#include "tables/common/TableForms.h"

#include <cstring>

namespace gottlieb_table {

constexpr int kMusicChannel = 3;
constexpr int kMusicFadeCommand = 136;
constexpr int kMusicFadeMs = 15000;
constexpr int kTiltLamp = 1;
constexpr int kTiltSolenoid = 30;

// Compares the characters without the closing zero, so a longer text in memory that starts with
// this one also matches.
bool Text(const uint8_t* memory, uint32_t address, const char* text) {
    return RomTable_MemoryMatches(memory, address, reinterpret_cast<const uint8_t*>(text),
                                  int(std::strlen(text))) != 0;
}

// Every piece of the System 80 set the table's CPU ROM package must hold is loaded.
bool Sys80PiecesLoaded(int tableId, RSID cpuRom) {
    PBRomRoute routes[kPBRomRoutesMax];
    const int count = TableRoms_Routes(tableId, routes, kPBRomRoutesMax);
    for (int i = 0; i < count; ++i) {
        if (!routes[i].required) continue;
        const RSID rsid = TableRoms_RouteRsid(routes[i], cpuRom);
        ResourceRecord* record = nullptr;
        // A route that resolves to id 0 is passed over; any other required piece must be found,
        // loaded and have data.
        if (rsid != 0 && (!LookupResource(rsid, &record) || !record || !record->loaded || !record->data)) {
            char id[24];
            TableNeed_FormatId(rsid, id, int(sizeof id));
            TableLoad_SetReason(
                "its CPU ROM image piece (%s) cannot be loaded: put it in its package, and the "
                "package's global index in its definition's Resources row (docs/tables.md, "
                "docs/definition.md)",
                id);
            return false;
        }
    }
    return true;
}

// Five bytes are kept for switches 1 to 40, but the board reads four banks, so switches 33 to 40
// stay with the table.
constexpr int kDipBytes = 5;
constexpr int kDipBanks = 4;

// The board's DIP reader of a table that keeps its DIP store.
int ReadTableDips(int bank) {
    const auto* table = dynamic_cast<const CPBGottliebTable*>(gCurrentTable);
    // Banks count from 1; a bank out of range, or a current table of another class, reads as 0.
    if (!table || bank < 1 || bank > kDipBanks) return 0;
    return table->mDips[bank - 1];
}

} // namespace gottlieb_table

CPBGottliebTable::CPBGottliebTable(const GottliebTableProfile& profile)
    : CPBRomTable(profile.rom), mGottlieb(profile) {
    mRom.switchGoals = 1;
    mRom.followGate = mGottlieb.board == kGottliebSys3 ? kFollowAllInGame : kFollowTiltInGame;
    if (mGottlieb.dipFactory)
        for (int i = 0; i < gottlieb_table::kDipBanks; ++i) mDips[i] = mGottlieb.dipFactory[i];
}

CPBGottliebTable::~CPBGottliebTable() {
    if (mGottlieb.forms & kGtbShutdownRatio) GSys3_DmdRatio = 0;
}

int CPBGottliebTable::Init() {
    using namespace gottlieb_table;
    // Checked before the core's Init, so that a missing piece ends the load with a reason that
    // names it.
    if (mGottlieb.board == kGottliebSys80 && mCpuRomRsid != 0 && !Sys80PiecesLoaded(mTableId, mCpuRomRsid))
        return 0;
    if (!CPBRomTable::Init()) return 0;
    if (mGottlieb.dipFactory && mEmulated) {
        // The machine was set up with the board's bytes: from now on it reads the table's.
        GSys80_DipReader = ReadTableDips;
        for (int i = 0; i < kDipBanks; ++i) GSys80_DipBanks[i] = mDips[i];
    }
    return 1;
}

// Switches count from 1, and the answer is the bit in its place, not 0 or 1: switch 10 is bit 1 of
// byte 1 and gives 2 when on.
int CPBGottliebTable::GetDipSwitch(int dipSwitch) {
    if (!mGottlieb.dipFactory || dipSwitch < 1 || (dipSwitch - 1) / 8 >= gottlieb_table::kDipBytes) return 0;
    return mDips[(dipSwitch - 1) / 8] & (1 << ((dipSwitch - 1) % 8));
}

void CPBGottliebTable::SetDipSwitch(int dipSwitch, int value) {
    if (!mGottlieb.dipFactory || dipSwitch < 1 || (dipSwitch - 1) / 8 >= gottlieb_table::kDipBytes) return;
    const int byte = (dipSwitch - 1) / 8;
    const uint8_t mask = uint8_t(1u << ((dipSwitch - 1) % 8));
    mDips[byte] = value ? uint8_t(mDips[byte] | mask) : uint8_t(mDips[byte] & ~mask);
    // The board's copy is changed only while the table's reader is installed; before that the
    // banks are not this table's to write.
    if (byte < gottlieb_table::kDipBanks && GSys80_DipReader == gottlieb_table::ReadTableDips)
        GSys80_DipBanks[byte] = mDips[byte];
}

int CPBGottliebTable::UpdateMachineRestart() {
    // The factory bytes go in before the core handles restart state 1, so the restarted machine
    // finds them in place.
    if (mGottlieb.dipFactory && mRestartState == 1 && mRestartFactory) {
        for (int i = 0; i < gottlieb_table::kDipBanks; ++i) mDips[i] = mGottlieb.dipFactory[i];
        if (GSys80_DipReader == gottlieb_table::ReadTableDips)
            for (int i = 0; i < gottlieb_table::kDipBanks; ++i) GSys80_DipBanks[i] = mDips[i];
    }
    return CPBRomTable::UpdateMachineRestart();
}

int CPBGottliebTable::Shutdown() {
    // The destructor does the same, so the ratio is cleared whichever of the two runs.
    if (mGottlieb.forms & kGtbShutdownRatio) GSys3_DmdRatio = 0;
    return 1;
}

int CPBGottliebTable::StartNewGame(int start) {
    // Calls the table core directly, so the start steps of CPBRomTable, the class between, do not
    // run here.
    CPBTable::StartNewGame(start);
    if (!(mGottlieb.forms & kGtbNoPlayersHook) && EmuHW.SetAdjustment) EmuHW.SetAdjustment(gNumPlayers);
    Cabinet_ArmCoinPulses(gNumPlayers);
    const GottliebPulseSchedule& s = mGottlieb.schedule;
    // Applied after the coin pulses are armed, so that the profile's timings stand. The first gap
    // decides for all three: when it is 0 the delays stay as they are, and when it is set the
    // other two are written even if 0.
    if (s.gaps[0] > 0) {
        gCabinetPresses.delayFrames = gGameMode == 5 ? 60 : 1;
        for (int i = 0; i < 3; ++i) gCabinetPresses.perPressDelay[i] = s.gaps[i];
    }
    if (s.length > 0) gStartButtonHold = s.length;
    if (s.addPlayersDelay > 0) mAddPlayersTimer = s.addPlayersDelay;
    RequestAddPlayers();
    if (mGottlieb.forms & kGtbGiAtStart) EMUIO.GI[0] = 8;
    OnNewGame();
    return 1;
}

int CPBGottliebTable::LaunchBall(CPBBallBase* ball) {
    if (mGottlieb.launchTiltHoldOff > 0) mTiltHoldOff = mGottlieb.launchTiltHoldOff;
    return CPBRomTable::LaunchBall(ball);
}

// Parks the fourth ball, at rest, at a fixed spot. The core's reset runs first so that this
// position is the last one written. The rest switch is closed even when the table has no fourth
// ball.
int CPBGottliebTable::ResetBallsWithRestingBall(int value, float z, int restSwitch) {
    CPBRomTable::ResetBalls(value);
    if (mBallCount > 3)
        if (auto* ball = dynamic_cast<CPBBall*>(mBalls[3])) {
            ball->mBallSoundCooldownMs = 2000;
            ball->Activate();
            ball->SetPosition(-75, -2613, z);
            PBBall_SetAllVelocities(ball, {0, 0, 0});
        }
    Emu_SetSwitch(restSwitch, 1);
    return 1;
}

// One ball held in the outhole makes the whole count 0. A null drain, or one of another class,
// skips that test. Otherwise the first four balls count in any state but none, which is wider than
// the in-play test of CountActiveBalls.
int CPBGottliebTable::CountBallsInPlayUnlessDrained(const CPBTableObject* drain) const {
    if (const auto* outhole = dynamic_cast<const CPBBallDrainOld*>(drain))
        for (int i = 0; i < outhole->mHeldCount && i < kPBTableBalls; ++i)
            if (outhole->mHeld[i]) return 0;
    int n = 0;
    for (int i = 0; i < 4 && i < mBallCount && i < kPBTableBalls; ++i)
        n += mBalls[i] && mBalls[i]->mState != kPBBallNone;
    return n;
}

void CPBGottliebTable::LayerFrame() {
    if (mTiltHoldOff > 0) --mTiltHoldOff;
    if (mGottlieb.forms & kGtbAddPlayersEveryFrame) UpdateAddPlayers();
    // The machine's initials flag can outlast its screen; once the text is gone the flag is
    // cleared and the menu is told to go back.
    if ((mGottlieb.forms & kGtbInitialsClose) && EmuHW.MachineEnterInitials && !ShowsState(kRomStateInitials)) {
        EmuHW.MachineEnterInitials = 0;
        if (gExtBridgeMenuBack) gExtBridgeMenuBack();
    }
    if (mGottlieb.forms & kGtbMusicFade) TableForm_FadeTwoVoicesBack(&mSoundResumed, true);
}

int CPBGottliebTable::OnBallDrained(CPBBallBase* ball) {
    if (mGottlieb.forms & kGtbDrainClearsInitials) {
        // Both flags are cleared before the core handles the drain, so it does not see an old
        // initials entry.
        mPrevInitialsEntry = 0;
        EmuHW.MachineEnterInitials = 0;
    }
    return CPBTable::OnBallDrained(ball);
}

int CPBGottliebTable::OnPlungerExit() {
    if (mGottlieb.forms & kGtbPlungerCamera) {
        CPBPlayerInfo* players = CPBPlayerInfo::Instance();
        // A player number out of range falls back to the first player, which keeps the lookups
        // within the player table.
        const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
        SelectDefaultCamera(players->GetMultiballCamera(player) == 1 ? 5 : players->GetCameraMode(player), 0);
    }
    return CPBTable::OnPlungerExit();
}

int CPBGottliebTable::SetSoundActive(int resume) {
    if (mGottlieb.forms & kGtbMusicFade)
        return TableForm_SetSoundActiveTwoVoices(this, resume, &mSoundResumed, true);
    return CPBTable::SetSoundActive(resume);
}

int CPBGottliebTable::FillTrough() {
    if (mGottlieb.forms & kGtbThreeBallTrough) return TableForm_FillTroughTagged(this, 3, 3);
    return CPBTable::FillTrough();
}

int CPBGottliebTable::CountActiveBalls() {
    if (!(mGottlieb.forms & kGtbCountFourBalls)) return CPBTable::CountActiveBalls();
    int n = 0;
    for (int i = 0; i < 4 && i < mBallCount && i < kPBTableBalls; ++i)
        n += mBalls[i] && mBalls[i]->mState == kPBBallInPlay;
    return n;
}

int CPBGottliebTable::CanResetCamera() {
    switch (mGottlieb.camera) {
    case kGtbCameraNoActiveBall:
        return TableForm_CanResetCameraNoActiveBall(this);
    case kGtbCameraNoBallInPlay:
        return TableForm_CanResetCameraNoBallInPlay(this);
    case kGtbCameraAlways:
        return 1;
    default:
        return CPBTable::CanResetCamera();
    }
}

// Follows the machine's player, which counts from 1, into mCurrentPlayer, which counts from 0.
// Answers 1 when play simply goes on, and 0 when it has paused the game and asked for the
// next-player menu.
int CPBGottliebTable::UpdateCurrentPlayer() {
    if (mGottlieb.playerChange == kGtbPlayerCore) return CPBTable::UpdateCurrentPlayer();
    if (gNumPlayers < 2 || !mEmulated || EmuHW.MachineGameOver) return 1;
    const int machine = EMUIO.CurrentPlayer;
    if (machine < 1 || machine > 4 || machine == mCurrentPlayer + 1) return 1;
    const int old = mCurrentPlayer >= 0 && mCurrentPlayer < 4 ? mCurrentPlayer : 0;
    const int maxBalls = EmuHW.GetMaxBalls ? EmuHW.GetMaxBalls() : 0;
    bool real;
    // When the last player has finished the last ball, the number is followed without a menu: with
    // two players and three balls, player 2 on ball 3 gives no next-player screen.
    if (mCurrentPlayer == gNumPlayers - 1 && EMUIO.PlayerBall[old] == maxBalls)
        real = false;
    else
        real = mGottlieb.playerChange == kGtbPlayerChangeB || EMUIO.PlayerBall[old] != 0;
    // For the other change kind, an old player with ball 0 has not played yet, so that change is
    // quiet too; kind B counts it as real.
    mAddPlayersActive = 0;
    gTilted = 0;
    gHudStatusFlag2 = 0;
    mCurrentPlayer = machine - 1;
    if (!real) return 1;
    // An open initials entry is closed first, so that the next-player menu does not come up over
    // it.
    if (EmuHW.MachineEnterInitials) {
        if (gExtBridgeMenuBack) gExtBridgeMenuBack();
        EmuHW.MachineEnterInitials = 0;
    }
    TableMenu_SetNextState(kMenuNextPlayer);
    gGamePaused = 1;
    return 0;
}

int CPBGottliebTable::FindHudDisplays() {
    if (!(mGottlieb.forms & kGtbAlphaHud)) return CPBTable::FindHudDisplays();
    CPBTable::FindHudDisplays();
    // The core's answer is not used; what counts is whether it left an LCD display to set up.
    if (!mHudLcdDisplay) return 0;
    if (mGottlieb.board == kGottliebSys3) mHudLcdDisplay->SetSegmentMap(kGottliebSys3SegmentMap);
    mHudLcdDisplay->mColumnsPerRow = 20;
    return 1;
}

int CPBGottliebTable::ShowsState(int kind) {
    const bool sys3 = mGottlieb.board == kGottliebSys3;
    if (sys3 && mGottlieb.texts) {
        if (kind < 0 || kind > 2) return 0;
        // The tilt needs its solenoid as well as its text, so the word alone on the display does
        // not count.
        if (kind == kRomStateTilt && !Emu_GetSolenoid(gottlieb_table::kTiltSolenoid)) return 0;
        const uint8_t* memory = mGottlieb.texts->displayCpu ? GSys3Dmd_Memory : GSys3_Memory;
        // Any one of the listed texts is enough, and entries without a text are skipped.
        for (const GottliebText& t : mGottlieb.texts->texts[kind])
            if (t.text && gottlieb_table::Text(memory, t.address, t.text)) return 1;
        return 0;
    }
    switch (kind) {
    case kRomStateTilt:
        return sys3 ? Emu_GetSolenoid(gottlieb_table::kTiltSolenoid) && Sys3TextShowing(0)
                    : Emu_GetLamp(gottlieb_table::kTiltLamp) && Sys80TiltShowing();
    case kRomStateInitials:
        if (sys3) return Sys3TextShowing(2);
        return mGottlieb.initialsSegments &&
               Emu_AlphaMatches(mGottlieb.initialsSegments, 0, mGottlieb.initialsCount, 20);
    default:
        return 0;
    }
}

int CPBGottliebTable::StateShow(int kind, RomStateShow* show) const {
    using namespace gottlieb_table;
    const bool sys3 = mGottlieb.board == kGottliebSys3;
    // Waits two longer than the hold-off that a launch sets, so that the hold-off has run out
    // first.
    if (kind == kRomStateTilt && mGottlieb.launchTiltHoldOff > 0) show->Wait(mGottlieb.launchTiltHoldOff + 2);
    if (sys3 && mGottlieb.texts) {
        // Only the first listed text is shown, so a kind whose first entry is empty cannot be
        // shown, although ShowsState would accept a later one.
        if (kind < 0 || kind > 2 || !mGottlieb.texts->texts[kind][0].text) return 0;
        if (kind == kRomStateTilt) show->Solenoid(kTiltSolenoid);
        const GottliebText& text = mGottlieb.texts->texts[kind][0];
        show->Text(text.address, text.text, mGottlieb.texts->displayCpu ? kShowDisplayCpu : kShowMainCpu);
        return 1;
    }
    switch (kind) {
    case kRomStateTilt:
        if (sys3)
            show->Solenoid(kTiltSolenoid).Text(0x2B, "TILT");
        else
            show->Lamp(kTiltLamp).Text(34, "TILT");
        return 1;
    case kRomStateInitials:
        if (sys3) {
            show->Text(0x29, "ENTER INITIALS");
            return 1;
        }
        if (!mGottlieb.initialsSegments) return 0;
        show->Row(0, mGottlieb.initialsSegments, mGottlieb.initialsCount);
        return 1;
    default:
        return 0;
    }
}

int CPBGottliebTable::FilterSys80Prefix(int command) {
    // Tested before the prefix, so 31 also drops a prefix that is still waiting for its number.
    if (command == 31) {
        Emu_ResetSoundChannels();
        mSoundPrefix = 0;
        return -1;
    }
    if (mSoundPrefix) {
        // The number after a prefix is read from the board's last sound command: 5 becomes 261
        // after 29 and 517 after 30. This comes before the prefix test below, so a 30 that follows
        // 29 is a number and gives 286.
        const int offset = mSoundPrefix == 30 ? 512 : 256;
        mSoundPrefix = 0;
        return RomTable_BoundCommand(GSys80_Block.LastSoundCommand + offset);
    }
    if (command == 29 || command == 30) {
        // The prefix makes no sound itself; it is kept for the next call and answered with -1.
        mSoundPrefix = command;
        return -1;
    }
    return command;
}

// Starts a 15 second fade of the music voice to silence, as a side effect. The command is returned
// unchanged in every case, also when no music is playing or there is no voice layer.
int CPBGottliebTable::FilterSys3MusicFade(int command) {
    using namespace gottlieb_table;
    if (command != kMusicFadeCommand) return command;
    EmuSoundChannel& music = Emu_SoundChannels[kMusicChannel];
    IEmuVoiceLayer* voices = Emu_GetVoiceLayer();
    if (music.Stopped || !music.Voice || !voices) return command;
    voices->FadeVolume(music.Voice, 0, kMusicFadeMs);
    music.FadeHold = 1;
    return command;
}

int CPBGottliebTable::FilterSys3RisingSeries(int command, int32_t* step) {
    if (command == 243) {
        // Repeated 243s play 256, 257 and so on up to 264, which then repeats.
        const int played = 256 + *step;
        if (*step < 8) ++*step;
        return played;
    }
    FilterSys3MusicFade(command);
    // A command whose sound row is on the music channel starts the series again at 256; other
    // sounds leave it where it is.
    if (const EmuSoundCommand* row = RomTable_SoundRow(command); row && row->Channel == gottlieb_table::kMusicChannel)
        *step = 0;
    return command;
}

// Answers 1 for its two switch numbers even when nothing changes, and 0 for the rest. The camera
// moves only on closing, with exactly one ball in play and the player's multiball camera off.
int CPBGottliebTable::CameraSwitch(int switchNumber, int closed) {
    if (switchNumber != 1001 && switchNumber != 1002) return 0;
    CPBPlayerInfo* players = CPBPlayerInfo::Instance();
    const int player = mCurrentPlayer >= 0 && mCurrentPlayer < kPBPlayers ? mCurrentPlayer : 0;
    if (!closed || players->GetMultiballCamera(player) == 1 || CountBallsInPlay() != 1) return 1;
    // The flag pairs the switches: 1001 changes the view once, and 1002 restores the player's
    // camera only after that.
    if (switchNumber == 1001 && !mCameraSwitched) {
        mCameraSwitched = 1;
        SelectDefaultCamera(12, 0);
    } else if (switchNumber == 1002 && mCameraSwitched) {
        mCameraSwitched = 0;
        SetCameraMode(players->GetCameraMode(player));
    }
    return 1;
}

int CPBGottliebTable::Sys80TiltShowing() {
    for (uint16_t address : {2, 14, 22, 34})
        if (GSys80_TextIsTilt(address)) return 1;
    return 0;
}

int CPBGottliebTable::Sys3TextShowing(int kind) {
    using gottlieb_table::Text;
    if (kind == 0) {
        for (uint32_t address : {0x2Bu, 0x37u, 0x3Fu, 0x4Bu})
            if (Text(GSys3_Memory, address, "TILT")) return 1;
        return 0;
    }
    // Kind 2 is the initials entry; kinds other than 0 and 2 are never showing.
    return kind == 2 && Text(GSys3_Memory, 0x29, "ENTER INITIALS") ? 1 : 0;
}

// Takes the number through the machine's solenoid map when there is one. Numbers outside the map,
// or mapped outside 1 to EMU_SOLENOIDS, are dropped. Solenoids count from 1, so 10 is bit 1 of
// byte 1.
void Gottlieb_SetSolenoid(int solenoid, int on) {
    int m = solenoid;
    if (EmuHW.SolenoidMap) {
        if (solenoid < 0 || solenoid >= EMU_SOLENOID_MAP_SIZE) return;
        m = EmuHW.SolenoidMap[solenoid];
    }
    if (m < 1 || m > EMU_SOLENOIDS) return;
    uint8_t& byte = EMUIO.Solenoids[(m - 1) / 8];
    const uint8_t mask = uint8_t(1u << ((m - 1) % 8));
    byte = on ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
}

void Gottlieb_CopyLampsToSolenoids(const GottliebLampCopy* copies, int count) {
    // Unlit lamps are copied too, so a solenoid drops again when its lamp goes out; a null list
    // does nothing.
    for (int i = 0; copies && i < count; ++i) Gottlieb_SetSolenoid(copies[i].solenoid, Emu_GetLamp(copies[i].lamp));
}

bool Gottlieb_DisplayShows(uint32_t address, const char* text) {
    // Reads the display processor's memory, whereas Sys3TextShowing looks in the main processor's.
    return gottlieb_table::Text(GSys3Dmd_Memory, address, text);
}
