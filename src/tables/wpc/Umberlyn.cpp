/*
 * Follows a game on the emulated machine through its display texts, sound commands and solenoids,
 * and turns them into goals, camera changes and the end of the game. FilterSoundCommand may
 * replace or drop a command and leaves flags that FollowGameState uses to time the end. In the
 * other direction, FollowGameState latches texts that OnSoundCommand checks when a later command
 * arrives. The video camera is a loop of its own, switched on in OnFrame and off in OnSolenoid.
 */
#include "tables/wpc/Umberlyn.h"

#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "engine/Random.h"
#include "platform/CSoundManager.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/UmberlynToys.h"

#include <cstdlib>

namespace umberlyn {

constexpr RSID kPackage = 0x07F2;
constexpr RSID kDisplayTexture = 0x07ED0052;
constexpr RSID kInitialsMusic = 0x07F40007, kEndMusic = 0x07F40001;
constexpr int kMusicChannel = 3;
constexpr int kEndWaitUpdates = 120;
constexpr int kVideoSolenoid = 9;
// 746 is in the list itself, so the remap can also leave the command as it was.
constexpr int kRemapChoices[8] = {700, 744, 745, 746, 793, 794, 795, 1230};

constexpr PBCallbackSetEntry kToys[] = {{kCBUmberlynTroll, UmberlynTrollSet},
                                        {kCBUmberlynCastleGate, UmberlynCastleGateSet},
                                        {kCBUmberlynDrawbridge, UmberlynDrawbridgeSet},
                                        {kCBUmberlynMoatFlasher, UmberlynMoatFlasherSet},
                                        {kCBUmberlynDragonFlasher, UmberlynDragonFlasherSet},
                                        {kCBUmberlynCastleTower, UmberlynCastleTowerSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{-97, -3024, 4000}, {-100, 121, 767}},
                                        {{-97, -2996, 5000}, {-100, 158, 767}},
                                        {{-97, -2678, 6000}, {-100, 175, 767}},
                                        {{-97, -2777, 3000}, {-100, 71, 767}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -500, 4250}, {1500, 2500, 1750}, 90, 90);
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableUmberlyn",
            .tableId = 12,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 6),
            .emuSamples = 2038,
            .defaultNvram = RomRsid(kPackage, 7),
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .multiballCameraDelay = 3000,
            .toys = kToys,
            .toyCount = 6,
            .patchSoundRows = CPBTableUmberlyn::PatchSoundTable},
    .forms = kWpcUntaggedDrain,
};

// The row is the kind given to DisplayShows. Languages without a text here are null pointers,
// which the loop there skips.
constexpr const char* kTexts[5][4] = {
    {"TILT"},
    {"CASTLE DESTROYED", "CASTLE ZERSTOERT", "CHATEAU DETRUIT", "CASTILLO DESTRUIDO"},
    {"GAME OVER", "SPIELENDE", "FIN DE PARTIE"},
    {"MATCH FOR FREE GAME"},
    {"ENTER INITIALS", "INITIAL. EINGEBN", "ENTREZ INITIAL."},
};

void PlayAmbient(RSID rsid) {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayAmbient(rsid, -1, nullptr);
}

// A sound channel runs one of the end-of-game commands.
bool ChannelHoldsEndCommand() {
    for (int channel = 0; channel < EMU_SOUND_CHANNELS; ++channel) {
        const int command = RomTable_ChannelCommand(channel);
        if (command == 344 || command == 14) return true;
    }
    return false;
}

} // namespace umberlyn

CPBTableUmberlyn::CPBTableUmberlyn(int) : CPBWpcTable(umberlyn::kProfile) {}

const RomTableProfile& CPBTableUmberlyn::Profile() {
    return umberlyn::kProfile.rom;
}

int CPBTableUmberlyn::DisplayShows(int kind) {
    if (kind < 0 || kind > 4) return 0;
    for (const char* text : umberlyn::kTexts[kind])
        if (text && TextShows(0x326, text)) return 1;
    return 0;
}

bool CPBTableUmberlyn::EndSequenceHeard() {
    const int newest = RomTable_NewestCommand();
    // As the numbers all differ, the three tests together fix the order: 292, then 426 or 427,
    // then 344 or 14, with nothing between them.
    return RomTable_RecentCommand(292, 3) && (RomTable_RecentCommand(426, 2) || RomTable_RecentCommand(427, 2)) &&
           (newest == 344 || newest == 14);
}

void CPBTableUmberlyn::PatchSoundTable() {
    // Row 264 takes the sample of row 9 and stops being a duplicate, so that 265 can point to it.
    EmuSoundCommand* row9 = RomTable_SoundRow(9);
    if (EmuSoundCommand* row = RomTable_SoundRow(264)) {
        if (row9) row->Sample = row9->Sample;
        row->DuplicateOf = 0;
        row->DuckPercent = 90;
    }
    if (EmuSoundCommand* row = RomTable_SoundRow(265)) row->DuplicateOf = 264;
    // Set before the loop, which fills in 40 just where the duck is still 0. On channel 6 the loop
    // writes 20 over whatever was there.
    for (auto [command, duck] : {std::pair{102, 30}, std::pair{812, 20}, std::pair{814, 30}})
        if (EmuSoundCommand* row = RomTable_SoundRow(command)) row->DuckPercent = duck;
    for (int command = 0; command < 4095; ++command) {
        EmuSoundCommand* row = RomTable_SoundRow(command);
        if (!row) continue;
        if (row->Channel == 6) row->DuckPercent = 20;
        else if (row->Channel != umberlyn::kMusicChannel && row->DuckPercent == 0) row->DuckPercent = 40;
    }
}

int CPBTableUmberlyn::OnInit() {
    SetObjectTexture("VisibleDMD", 3, umberlyn::kDisplayTexture);
    return 1;
}

void CPBTableUmberlyn::OnNewGame() {
    for (int sw : {31, 36, 37, 41, 57}) Emu_SetSwitch(sw, 0);
    Emu_SetSwitch(56, 1);
    if (gNumPlayers >= 2) {
        // The added players' start sounds are counted down from the number chosen.
        mAddPlayersRequest = 1;
        mAddPlayersActive = gNumPlayers;
    }
}

void CPBTableUmberlyn::OnFrame() {
    // While the camera is on, this exit keeps the cue from firing again.
    if (CountActiveBalls() != 0 || mVideoCameraActive) return;
    if (Shows("VIDEO MODE")) {
        mVideoModeSeen = 1;
    } else if (mVideoModeSeen) {
        // The flag ends at the first update without VIDEO MODE, so DESTROY 30 EVIL has to be on
        // the display in that same update; with another text in between the camera does not
        // change.
        mVideoModeSeen = 0;
        if (Shows("DESTROY 30 EVIL")) {
            mVideoCameraActive = 1;
            SelectDefaultCamera(12, 1);
        }
    }
}

void CPBTableUmberlyn::FollowGameState() {
    using namespace umberlyn;
    const bool running = gGameStarted != 0;
    // The tilt follows the display every update.
    gTilted = running && DisplayShows(0) ? 1 : 0;
    if (!EmuHW.MachineGameOver && running && DisplayShows(3)) EmuHW.MachineGameOver = 1;
    // Not cleared here when the text goes away, because FilterSoundCommand needs it when command 6
    // arrives.
    if (!EmuHW.MachineEnterInitials) EmuHW.MachineEnterInitials = running && DisplayShows(4) ? 1 : 0;
    const bool gameOverText = running && DisplayShows(2);
    if (Shows("GOOD JOB! YOU HAVE")) mGoodJobSeen = 1;
    if (ShowsAny({"SAVED THE CHILDREN!", "SAVED THE CALVES!"})) mSavedSeen = 1;
    // One count for each arming by command 270, however long the text stays up. The first castle
    // gives nothing; from the second on, Goal(1) is called.
    if (mCastleArmed && running && DisplayShows(1)) {
        mCastleArmed = 0;
        if (++mCastleCount >= 2) Goal(1);
    }
    if (!gameOverText && !mEndArmed && EndSequenceHeard()) mEndArmed = 1;
    if (mEndArmed) {
        // This return and the next also skip the game-over text and FollowMachineGameOver below,
        // so an armed end waits for the closing sounds first.
        if (ChannelHoldsEndCommand()) return;
        const int music = RomTable_ChannelCommand(kMusicChannel);
        // The flags stand in for the channel: FilterSoundCommand answers 0 for commands 6 and 2
        // when it starts its own tracks, so channel 3 need not show them.
        if (!mInitialsMusicOn && !mEndMusicOn && music != 2 && music != 6) return;
        ++mEndTimer;
        // The end music finishes the game at once. With the initials music alone the timer must
        // reach 120, counted over the updates that get this far.
        if (music == 2 || mEndMusicOn || mEndTimer >= kEndWaitUpdates) {
            mEndTimer = mEndArmed = 0;
            // With the old sequence still in the history, EndSequenceHeard could arm the end
            // again.
            Emu_ClearSoundHistory();
            EmuHW.MachineGameOver = 1;
            FollowMachineGameOver();
            return;
        }
    }
    if (gameOverText) EmuHW.MachineGameOver = 1;
    FollowMachineGameOver();
}

void CPBTableUmberlyn::CheckForGoals(int argument) {
    if (argument >= 0) return;
    StepGoalWindow(0, [this] { return Shows("SKILL SHOT"); });
}

void CPBTableUmberlyn::ResetOwnGoals() {
    mVideoModeSeen = mVideoCameraActive = mEndTimer = mGoodJobSeen = mSavedSeen = 0;
    // Clearing mSoundRemapDone allows another remap of 746, and clearing mCastleCount asks for two
    // castles again.
    mCastleArmed = mEndArmed = mSoundRemapDone = mCastleCount = mInitialsMusicOn = mEndMusicOn = 0;
}

int CPBTableUmberlyn::FilterSoundCommand(int command) {
    using namespace umberlyn;
    if (command == 6 && EmuHW.MachineEnterInitials) {
        mInitialsMusicOn = 1;
        PlayAmbient(kInitialsMusic);
        return 0;
    }
    if (command == 2 && EndSequenceHeard()) {
        mEndMusicOn = 1;
        PlayAmbient(kEndMusic);
        return 0;
    }
    if (command == 746 && !mSoundRemapDone) {
        mSoundRemapDone = 1;
        // A random value of 13 gives index 5 and so 794. As 32768 is a multiple of 8, the first
        // remainder does not change the index.
        return kRemapChoices[std::abs(RandomNext()) % 32768 % 8];
    }
    // The count starts at the number of players. With 4, the first 360 leaves 3 and passes, and
    // the next three leave 2, 1 and 0 and are silenced; with 2, both are silenced. At 0 the
    // command passes again.
    if (command == 360 && mAddPlayersActive >= 1) return --mAddPlayersActive < 3 ? 0 : 360;
    return command;
}

int CPBTableUmberlyn::OnSoundCommand(int command) {
    switch (command) {
    case 20: Goal(4); break;
    case 26: Goal(5); break;
    case 168: ArmGoalWindow(0, 60); break;
    case 190:
        // Goal 8 needs both texts and 374 as the newest command. The flags are cleared even when
        // it fails, so old texts cannot count for a later 190.
        if (mGoodJobSeen && mSavedSeen && RomTable_NewestCommand() == 374) Goal(8);
        mGoodJobSeen = mSavedSeen = 0;
        break;
    case 264: Goal(2); break;
    case 270: mCastleArmed = 1; break;
    case 312:
    case 1727: Goal(3); break;
    case 737: Goal(6); break;
    case 761: Goal(7); break;
    case 1703: Goal(9); break;
    default: break;
    }
    return 1;
}

int CPBTableUmberlyn::OnSolenoid(int solenoid, int state) {
    // Solenoid 9 switching on ends the video view; the base class gets the call in either case.
    if (state == 1 && solenoid == umberlyn::kVideoSolenoid && mVideoCameraActive) {
        mVideoCameraActive = 0;
        RestorePlayerCamera();
    }
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

int CPBTableUmberlyn::ResetObjects(int kind) {
    CPBWpcTable::ResetObjects(kind);
    // The trough refilled, with every ball out of play first: a ball still on the playfield
    // would otherwise be counted twice.
    if (kind == 2 || kind == 5) ResetBalls(1);
    return 1;
}

int CPBTableUmberlyn::CanResetCamera() {
    return TableForm_CanResetCameraNoBallInPlay(this);
}
