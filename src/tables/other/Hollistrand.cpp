/*
 * Follows the display's screens, the main board's text, lamp 4 and the sound commands to give
 * goals and to set tilt, initials and game over. Tilt and game over take two steps:
 * FollowGameState notes a screen, and a later sound command in OnSoundCommand acts on the note.
 * FilterSoundCommand holds command 2 back, and FollowGameState sends it when its count runs out.
 * ResetOwnGoals clears these notes and counts together.
 */
#include "tables/other/Hollistrand.h"

#include "boards/Corvexa.h"
#include "emu/core/EmuHW.h"
#include "emu/core/SoundChannels.h"
#include "emu/core/SoundCommands.h"
#include "platform/CSoundManager.h"
#include "table/PBObjectClasses.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"

#include <algorithm>
#include <cstring>

namespace hollistrand {

constexpr RSID kPackage = 0x0A96;
constexpr PBCallbackSetEntry kToys[] = {{kCBHollistrandHammer, HollistrandHammerSet},
                                        {kCBHollistrandDiverterA, HollistrandDiverterSet}};

constexpr OtherBoardTableProfile kProfile = {
    .rom = {.className = "CPBTableHollistrand",
            .tableId = 16,
            .cpuRom = RomRsid(kPackage, 0),
            .dmdRom = RomRsid(kPackage, 1),
            .attractState = RomRsid(kPackage, 8),
            .emuSamples = 2715,
            .freeCam = &kFreeCamE,
            .multiballCameraDelay = 3000,
            .toys = kToys,
            .toyCount = 2,
            .addPlayers = 1},
};

constexpr RSID kMiniBitmap = RomRsid(0x0A91, 0);
constexpr RSID kInitialsAmbient = RomRsid(0x0A98, 0), kCommand8Ambient = RomRsid(0x0A98, 7);
constexpr int kLamp4 = 4;
constexpr int32_t kLamp4Updates = 300; // goal 3 in the update after
constexpr int32_t kDelayUpdates = 30;
constexpr int kDelayedCommand = 2, kDelayedChannel = 3, kDelayedVolume = 31;

constexpr uint8_t kInitialsEnd[3] = {0x0B, 0x9B, 0x7D}; // this machine's own
constexpr uint8_t kGoal8[3] = {0x02, 0x9B, 0xD8};

bool Shows(const uint8_t* pattern) {
    return Corvexa_Shows(pattern);
}
// The main board's RAM holds the text from the address.
bool Says(uint32_t address, const char* text) {
    // The length leaves out the closing zero, but spaces at the end of a text are part of the
    // match.
    return RomTable_MemoryMatches(Corvexa_Memory, address, reinterpret_cast<const uint8_t*>(text),
                                  int(std::strlen(text))) != 0;
}
// The n-th newest command of the sound history (1 the newest); -1 when it holds fewer.
int Newest(int n) {
    // The history is stored oldest first, so with 5 commands held the newest is entry 4. The clamp
    // keeps the index inside the array, and -1 equals none of the commands asked for.
    const int count = std::clamp(Emu_SoundHistory.Count, 0, EMU_SOUND_HISTORY);
    return n >= 1 && n <= count ? Emu_SoundHistory.Commands[count - n] : -1;
}

void PlayAmbient(RSID sound) {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayAmbient(sound, -1, nullptr);
}

} // namespace hollistrand

CPBTableHollistrand::CPBTableHollistrand(int) : CPBOtherBoardTable(hollistrand::kProfile) {}

const RomTableProfile& CPBTableHollistrand::Profile() {
    return hollistrand::kProfile.rom;
}

int CPBTableHollistrand::OnInit() {
    mMini.SetBitmap(static_cast<BitmapHeader*>(LoadResource(hollistrand::kMiniBitmap)));
    // The trap may be missing; SetMultiballCameraDelay copes with null.
    mTrap = FindObject("Trap1");
    return 1;
}

int CPBTableHollistrand::Render() {
    mMini.Render();
    CPBOtherBoardTable::Render();
    return 1;
}

void CPBTableHollistrand::FollowGameState() {
    using namespace hollistrand;
    if (IsLampOn(kLamp4)) {
        // Goal 3 comes on the 301st follow in a row with the lamp lit, and the count then starts
        // again. One follow with the lamp off loses it all.
        if (++mLamp4Count > kLamp4Updates) {
            mLamp4Count = 0;
            Goal(3);
        }
    } else {
        mLamp4Count = 0;
    }
    // The screen alone does not tilt the game: it arms mTiltScreen, which waits for command 454
    // even after the screen has gone. Any follow without the screen ends the tilt.
    if (Shows(kCorvexaTilt))
        mTiltScreen = 1;
    else
        gTilted = 0;
    // Testing the flag first keeps the sound from being started again on each follow while the
    // initials screen stays up.
    if (!EmuHW.MachineEnterInitials && (Shows(kCorvexaInitials) || Shows(kCorvexaInitials2))) {
        EmuHW.MachineEnterInitials = 1;
        CSoundManager* sounds = TableSound_GetManager();
        if (!sounds || !sounds->IsAmbientPlaying()) {
            // A command 2 still waiting is dropped, so that it does not come in over the initials'
            // sound.
            mDelayedCommand = 0;
            PlayAmbient(kInitialsAmbient);
        }
    }
    // The filter sets 30, so the command goes out on the 30th follow after it was held.
    if (mDelayedCommand > 0 && --mDelayedCommand == 0)
        Emu_PlaySoundCmd(kDelayedCommand, kDelayedChannel, kDelayedVolume);
    if (Shows(kInitialsEnd)) {
        // This note stays set until ResetOwnGoals. While it stands, the initials flag is cleared
        // in the same follow that sets it.
        mInitialsEnded = 1;
        gTilted = 0;
    }
    if (EmuHW.MachineEnterInitials && mInitialsEnded) EmuHW.MachineEnterInitials = 0;
    if (EmuHW.MachineGameOver)
        FollowMachineGameOver();
    else if (!Shows(kCorvexaGameOver))
        mPlayScreen = 1;
}

void CPBTableHollistrand::CheckForGoals(int argument) {
    using namespace hollistrand;
    // Switch numbers are of no use here; the goals are read on the regular pass alone.
    if (argument != -1) return;
    if (Says(0x55A, "QUIBBEN JACKPOT     IS LIT ")) Goal(4);
    // The same text can stand at either of two addresses, and both give goal 1.
    if (Says(0x56A, "COMBO ")) Goal(1);
    if (Says(0x576, "COMBO ")) Goal(1);
    if (Says(0x562, "MILLION PLUS")) Goal(6);
    if (Shows(kGoal8)) Goal(8);
}

int CPBTableHollistrand::OnSoundCommand(int command) {
    using hollistrand::Newest;
    switch (command) {
    case 109: Goal(2); break;
    case 142: case 344: case 582: Goal(3); break;
    case 148: Goal(5); break;
    case 336:
        // The check expects the history to end just before command 336: 64, 448, 8, 140 and then
        // 336. One other command may stand between 64 and 448.
        if (Newest(1) == 140 && Newest(2) == 8 && Newest(3) == 448 && (Newest(4) == 64 || Newest(5) == 64))
            Goal(0);
        break;
    case 343: Goal(7); break;
    case 454:
        if (mTiltScreen) {
            gTilted = 1;
            mTiltScreen = 0;
        }
        break;
    case 472: case 474:
        // Both notes are needed, so these commands cannot end a game before a play screen and the
        // end of the initials have been seen.
        if (mPlayScreen && mInitialsEnded) EmuHW.MachineGameOver = 1;
        break;
    case 576: case 577: case 578: Goal(9); break;
    case 696: Goal(4); break;
    default: break;
    }
    return 1;
}

int CPBTableHollistrand::FilterSoundCommand(int command) {
    using namespace hollistrand;
    if (command == kDelayedCommand) {
        // Another command 2 during the wait starts the count over, so a burst of them is sent
        // once.
        mDelayedCommand = kDelayUpdates;
        return 0;
    }
    if (command == 8 && mInitialsEnded) {
        PlayAmbient(kCommand8Ambient);
        return 0;
    }
    if (command == 31) Corvexa_InitialsOver();
    // Each of these commands that is swallowed uses up one of the count; at zero they pass through
    // again.
    if (mAddPlayersActive > 0 && command >= 565 && command <= 567) {
        --mAddPlayersActive;
        return 0;
    }
    return command;
}

int CPBTableHollistrand::SetMultiballCameraDelay(int negative) {
    if (negative != 0) {
        // The sign carries the caller's request, so the trap is not asked in this case.
        mMultiballCameraDelay = -mMultiballCameraDelayLength;
        return 1;
    }
    auto* trap = dynamic_cast<CPBTrapBase*>(mTrap);
    // A ball held in the trap doubles the delay, 3000 becoming 6000. A missing trap or an object
    // of another class counts as holding none.
    mMultiballCameraDelay = trap && trap->IsHoldingBall() ? 2 * mMultiballCameraDelayLength : mMultiballCameraDelayLength;
    return 1;
}

int CPBTableHollistrand::OnBallDrained(CPBBallBase*) {
    return CPBOtherBoardTable::OnBallDrained(nullptr);
}

void CPBTableHollistrand::ResetOwnGoals() {
    // Clearing mDelayedCommand keeps a command held before the reset from sounding after it.
    mLamp4Count = mTiltScreen = mPlayScreen = mInitialsEnded = mDelayedCommand = 0;
}

// The tilt screen and the sound the follower waits for with it; the game over after this
// machine's own initials' end screen, with its sound.
int CPBTableHollistrand::StateShow(int kind, RomStateShow* show) const {
    // 454 and 472 must stay in step with the cases in OnSoundCommand that set tilt and game over.
    return Corvexa_StateShow(kind, CorvexaShows{454, 472, hollistrand::kInitialsEnd}, show);
}
