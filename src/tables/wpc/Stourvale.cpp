/*
 * Follows a running machine by polling the texts on its display and filtering its sound commands.
 * FollowGameState turns texts into latches and into changes of tilt, camera, cues and game end;
 * many steps need an earlier text first, so its order matters. FilterSoundCommand shares state
 * with it: it can start the music timer that FollowGameState counts down, and it swallows the
 * start sounds that AddMissingStourvalePlayers expects. OnSoundCommand and CheckForGoals turn
 * commands and texts into goals. StartNewGame sets up the request to add players and drops a
 * forced camera.
 */
#include "tables/wpc/Stourvale.h"

#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "gui/GUIControlBase.h"
#include "gui/GUIManager.h"
#include "objects/CPBTrap.h"
#include "platform/CSoundManager.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/CabinetButtons.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/BallToys.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/StourvaleToys.h"

namespace stourvale {

constexpr RSID kPackage = 0x07D9;
constexpr RSID kClipTexture = 0x07D40067;
constexpr RSID kInitialsAmbient = 0x07DB0094;
constexpr int kMusicChannel = 3, kCueChannel = 6, kVolume = 31;
// The restart delay is counted in calls of FollowGameState, not in milliseconds.
constexpr int kMusicCommand = 29, kMusicRestartUpdates = 80;
constexpr int kWyrmCommand = 600, kPrincessCommand = 3840;
constexpr int kForcedCameraFactor = 5;

// The toyCount in kProfile is written by hand as 7, the number of rows here, so a row added or
// removed needs that number changed too.
constexpr PBCallbackSetEntry kToys[] = {{kCBStourvaleLamp, StourvaleLampSet},
                                        {kCBStourvaleZalemburg, StourvaleZalemburgSet},
                                        {kCBStourvaleDropMagnet, StourvaleDropMagnetSet},
                                        {kCBStourvaleMagnetA, StourvaleMagnetASet},
                                        {kCBStourvaleRingMagnet, StourvaleRingMagnetSet},
                                        {kCBStourvaleMagnetC, StourvaleMagnetCSet},
                                        {kCBStourvaleVanishRamp, SlowBallVanishRampSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{-135, -3144, 3996}, {-119, -1639, 1921}},
                                        {{-135, -3205, 5014}, {-119, -1257, 1962}},
                                        {{-135, -3015, 6097}, {-119, -1122, 2191}},
                                        {{-135, -2801, 3000}, {-119, -1658, 1611}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -500, 3800}, {1500, 2500, 1000}, 90, 90);
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableStourvale",
            .tableId = 11,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 6),
            .emuSamples = 2013,
            .defaultNvram = RomRsid(kPackage, 7),
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 7},
};

// The texts of each kind in English, German, French and Spanish (null: none).
constexpr const char* kTexts[10][4] = {
    {"GAME OVER", "SPIELENDE", "FIN DE PARTIE", nullptr},
    {"MATCH FOR", nullptr, "LOTERIE", "PARTIDA PARA"},
    {"FREE GAME", "FREISPEIL", nullptr, "JUEGO GRATIS"},
    {"ENTER INITIALS", "INITIAL. EINGEBN", "ENTREZ INITIAL.", nullptr},
    {"TILT", nullptr, nullptr, nullptr},
    {"RESCUE THE", "RETTE DIE", "SAUVEZ LA", "RESCATAR"},
    {"PRINCESS", "PRINZESSIN", "PRINCESSE", "PRINCESA"},
    {"UNLIMITED BALLS", "UNBEGRENTZTE KUGEL", "BILLES ILLIMITEES", "BOLAS SIN LIMITE"},
    {"YOU WIN!", "DU GEWINNST!", "VOUS GAGNEZ!", "TU GANAS!"},
    {"ZALEMBURG WINS!", "ZALEMBURG GEWINNE!", "ZALEMBURG GAGNE!", "ZALEMBURG GANA!"},
};
// The address in the machine's RAM from which the display texts are read; FollowGameState also
// writes one character there.
constexpr uint16_t kText = 0x326;
constexpr int kOpenedAtStart[] = {31, 36, 37};

// A command on a channel unless that channel still plays it.
void PlayOnce(int command, int channel) {
    // While "RESCUE THE" and "PRINCESS" stand on the display together, FollowGameState gets here
    // on each call. Without this test the cue would start over every time.
    if (CPBWpcTable::ChannelCommand(channel) != command) Emu_PlaySoundCmd(command, channel, kVolume);
}

// An index outside 0 to 3 falls back to record 0, so mCurrentPlayer can be passed in unchecked.
PBPlayerRecord& Player(int index) {
    return CPBPlayerInfo::Instance()->Record(index >= 0 && index < 4 ? index : 0);
}

} // namespace stourvale

CPBTableStourvale::CPBTableStourvale(int) : CPBWpcTable(stourvale::kProfile) {}

const RomTableProfile& CPBTableStourvale::Profile() {
    return stourvale::kProfile.rom;
}

// Tries all languages of the kind, so the caller need not know which one the machine is set to.
// Null entries are skipped, and a kind outside 0 to 9 is refused before it can index the table.
bool CPBTableStourvale::IsDisplayShowing(int kind) {
    if (kind < 0 || kind > 9) return false;
    for (const char* text : stourvale::kTexts[kind])
        if (text && TextShows(stourvale::kText, text)) return true;
    return false;
}

int CPBTableStourvale::OnInit() {
    mGenericR = FindObject("GenericR");
    mTrapB = FindObject("TrapB");
    SetObjectTexture("VisibleClip", 7, stourvale::kClipTexture);
    return 1;
}

int CPBTableStourvale::StartNewGame(int start) {
    CPBTable::StartNewGame(start);
    for (int n : stourvale::kOpenedAtStart) Emu_SetSwitch(n, 0);
    StourvaleToys_ClearRubs();
    // One start is paid; the others come from start presses once the machine has begun.
    Cabinet_ArmCoinPulses(1);
    // A game left during unlimited balls would otherwise pass the forced camera, and its longer
    // delay, on to the next one.
    mMultiballCameraForced = 0;
    // Only a request: the players are added once the machine plays command 152 or 469, or shows
    // its tilt text.
    if (gNumPlayers > 1) mAddPlayersRequest = 1;
    return 1;
}

// Clears the request first, so that one request is served once. With four players
// mAddPlayersActive becomes 3, the number of start sounds FilterSoundCommand will swallow.
void CPBTableStourvale::AddMissingStourvalePlayers() {
    mAddPlayersRequest = 0;
    mAddPlayersActive = gNumPlayers - 1;
    if (gNumPlayers > 1 && EmuHW.GetNumPlayers) {
        const int inGame = EmuHW.GetNumPlayers();
        // No presses are armed when the machine reports no players yet, or already has as many as
        // wanted.
        if (inGame > 0 && inGame != gNumPlayers) Cabinet_ArmPlayerStarts();
    }
}

// Returns 0 when the pulse is refused because start presses are still pending. Otherwise it
// returns 1, even if the table's tilt switch number lies outside the matrix and nothing was
// pulsed.
int CPBTableStourvale::PulseTiltSwitch() {
    if (gCabinetPresses.pressesLeft > 0) return 0;
    if (mTiltSwitch >= 1 && mTiltSwitch < EMU_MATRIX_SWITCHES) Emu_PulseSwitch(mTiltSwitch, 100);
    return 1;
}

// While the camera is forced, the sign is ignored and the delay is five times as long: a length of
// 200 stores and returns 1000. Otherwise a negative request stores -200 but still returns 200.
int CPBTableStourvale::SetMultiballCameraDelay(int negative) {
    if (mMultiballCameraForced) {
        mMultiballCameraDelay = stourvale::kForcedCameraFactor * mMultiballCameraDelayLength;
        return mMultiballCameraDelay;
    }
    mMultiballCameraDelay = negative ? -mMultiballCameraDelayLength : mMultiballCameraDelayLength;
    return mMultiballCameraDelayLength;
}

void CPBTableStourvale::OnFrame() {
    // The cast gives null for a missing object and for one that is no trap; in both cases GenericR
    // stops affecting the physics.
    auto* trap = dynamic_cast<CPBTrap*>(mTrapB);
    if (mGenericR) mGenericR->mAffectsPhysics = trap && trap->IsHoldingBall() ? 1 : 0;
}

int CPBTableStourvale::StateShow(int kind, RomStateShow* show) const {
    // The game over is the match, then its free-game text.
    if (kind != kRomStateGameOver) return CPBWpcTable::StateShow(kind, show);
    // The order is the one FollowGameState needs: it takes the free-game text as the end of the
    // game only after it has seen the match text.
    show->Text(stourvale::kText, "MATCH FOR").Wait(2).Text(stourvale::kText, "FREE GAME");
    return 1;
}

void CPBTableStourvale::FollowGameState() {
    using namespace stourvale;
    const bool inGame = gGameStarted != 0;
    if (!gTilted) {
        // The latch is still set but gTilted has been cleared elsewhere, so the tilt is over. The
        // character at the text address is overwritten before the tilt text is looked for again
        // just below.
        if (mTiltLatch) {
            mTiltLatch = 0;
            Wpc_WriteRam(kText, 'D');
        }
        if (inGame && IsDisplayShowing(4)) {
            mTiltLatch = gTilted = 1;
            // A tilt also settles a pending request, which would otherwise go on waiting for
            // command 152 or 469.
            if (mAddPlayersRequest) AddMissingStourvalePlayers();
        }
    }
    // Testing for above 0 first keeps an idle timer at 0. The music starts on the one call that
    // takes the count from 1 to 0.
    if (mMusicRestartTimer > 0 && --mMusicRestartTimer == 0) PlayOnce(kMusicCommand, kMusicChannel);
    // "MORVAL AND", then (whatever stands between) "THE WYRM".
    if (!mMorvalSeen) mMorvalSeen = TextShows(kText, "MORVAL AND") ? 1 : 0;
    // FilterSoundCommand drops the machine's own command 600, so this text decides when the cue is
    // heard.
    if (mMorvalSeen && TextShows(kText, "THE WYRM")) {
        mMorvalSeen = 0;
        PlayOnce(kWyrmCommand, kCueChannel);
    }
    bool forcedNow = false;
    if (inGame) {
        // Tested before the princess text, so that both lines appearing in the same call still
        // give the cue. "PRINCESS" without an earlier "RESCUE THE" does nothing.
        if (IsDisplayShowing(5)) mRescueSeen = 1;
        if (IsDisplayShowing(6) && mRescueSeen) {
            PlayOnce(kPrincessCommand, kCueChannel);
            mRescueSeen = 0;
        }
        if (IsDisplayShowing(7)) {
            // Keeps the release below from undoing the forced camera in the same call, should a
            // win text show as well.
            forcedNow = true;
            mMultiballCameraForced = 1;
            Player(mCurrentPlayer).multiballCamera = 1;
            if (!CPBSaveData::Image()->multiballCameraOff) SelectDefaultCamera(5, 0);
            mMultiballCameraDelay = 0;
            TableMenu_UpdateCameraButton(1);
        }
    }
    // A win text ends the forced camera only if one was set. The player then gets back the camera
    // mode kept in the player record.
    if (!forcedNow && mMultiballCameraForced && inGame && (IsDisplayShowing(8) || IsDisplayShowing(9))) {
        mMultiballCameraForced = 0;
        PBPlayerRecord& player = Player(mCurrentPlayer);
        player.multiballCamera = 0;
        SelectDefaultCamera(player.cameraMode, 0);
        mMultiballCameraDelay = 0;
        TableMenu_UpdateCameraButton(0);
    }
    if (!EmuHW.MachineGameOver) {
        // The match text is remembered because the free-game text may come up after it has gone; a
        // free-game text with no match before it does not end the game.
        if (!mMatchSeen) mMatchSeen = inGame && IsDisplayShowing(1) ? 1 : 0;
        if (mMatchSeen && TableMenu_CurrentState() == kMenuEnterInitials)
            if (GUIManager* gui = GUIManager::Instance())
                if (GUIControlBase* control = gui->FindControl(11, "")) control->SetActiveAndVisible(0);
        if (mMatchSeen && inGame && IsDisplayShowing(2)) EmuHW.MachineGameOver = 1;
    }
    if (!EmuHW.MachineEnterInitials) EmuHW.MachineEnterInitials = inGame && IsDisplayShowing(3) ? 1 : 0;
    // The game-over text ends the game as the latched game over does: once per game.
    if ((inGame && IsDisplayShowing(0)) || EmuHW.MachineGameOver) {
        if (mGameEndPending) {
            mGameEndPending = 0;
            GameOver(1);
        }
    }
}

// Goals 5 and 9 are read from the display, and only for a negative argument; the other goals come
// from sound commands, except goal 6, which the spinning lamp gives.
void CPBTableStourvale::CheckForGoals(int argument) {
    if (argument >= 0) return;
    if (TextShows(stourvale::kText, "FIRST PLACE")) Goal(5);
    if (TextShows(stourvale::kText, "YOU WIN!")) Goal(9);
}

void CPBTableStourvale::ResetOwnGoals() {
    mTiltLatch = mMusicRestartTimer = mRescueSeen = mMorvalSeen = mMatchSeen = 0;
}

// Returns the command to play, or 0 when it is swallowed. Commands that pass may still have an
// effect, as 152 and 469 do when players are waiting to be added.
int CPBTableStourvale::FilterSoundCommand(int command) {
    using namespace stourvale;
    if (command == 8 && (EmuHW.MachineGameOver || EmuHW.MachineEnterInitials || (gGameStarted && IsDisplayShowing(3)))) {
        if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayAmbient(kInitialsAmbient, -1, nullptr);
        return 0;
    }
    if (command == kWyrmCommand) return 0;
    if (command == kMusicCommand && RomTable_RecentCommand(195, 3)) {
        // FollowGameState plays the held music after 80 of its calls. Another music command held
        // back in the meantime starts the count again.
        mMusicRestartTimer = kMusicRestartUpdates;
        return 0;
    }
    // With three players the count is 2, so the first two start sounds are dropped and a third one
    // is heard.
    if (mAddPlayersActive > 0 && command >= 644 && command <= 646) {
        --mAddPlayersActive;
        return 0;
    }
    if (mAddPlayersRequest && (command == 152 || command == 469)) AddMissingStourvalePlayers();
    return command;
}

int CPBTableStourvale::OnSoundCommand(int command) {
    switch (command) {
    case 21: Goal(8); break;
    case 23:
        // Commands 23 and 196 count only shortly after another command, 22 and 32 in turn; alone
        // they earn nothing.
        if (RomTable_RecentCommand(22, 6)) Goal(0);
        break;
    case 28: Goal(1); break;
    case 105: Goal(3); break;
    case 196:
        if (RomTable_RecentCommand(32, 4)) Goal(2);
        break;
    case 788: Goal(4); break;
    case 804:
        if (!EmuHW.MachineEnterInitials) Goal(7);
        break;
    default: break;
    }
    return 1;
}
