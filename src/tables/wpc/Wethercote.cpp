/*
 * Follows the emulated machine from outside: it reads the ROM's display text, lamp 76 and sound
 * commands and turns them into tilt, initials and game over flags and into goals. The profile
 * hands the base class the table's resources, toys, picture and mirror objects. After that the
 * base class works through the overrides: FollowGameState polls text and lamp, CheckForGoals
 * compares the picture, and the two sound command methods judge commands as they come. The tilt
 * latch and two counters carry state from call to call until ResetOwnGoals clears them.
 */
#include "tables/wpc/Wethercote.h"

#include "boards/Wpc.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "emu/core/SoundChannels.h"
#include "objects/PBObjectGlobals.h"
#include "platform/CSoundManager.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/WethercoteToys.h"

namespace wethercote {

constexpr RSID kPackage = 2734;
constexpr RSID kBackglassTexture = RomRsid(2729, 84);
constexpr RSID kAmbientLoop = RomRsid(2736, 0);
// Address of the display text in WpcAddressSpace. The profile, the defacing of the tilt text and
// the initials test all depend on it.
constexpr uint16_t kText = 0x326;
constexpr int kLamp76Updates = 300;
constexpr int kInitialsUpdates = 60;

constexpr PBCallbackSetEntry kToys[] = {{kCBWethercoteChest, WethercoteChestSet},
                                        {kCBWethercoteChestMagnet, WethercoteChestMagnetSet},
                                        {kCBWethercoteRingMagnet, WethercoteRingMagnetSet},
                                        {kCBWethercoteTrapDoor, WethercoteTrapDoorSet},
                                        {kCBWethercotePlungeExit, WethercotePlungeExitSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{-135, -2841, 3000}, {-132, -647, -73}},
                                        {{-135, -2801, 4000}, {-132, -889, 347}},
                                        {{-135, -2542, 4956}, {-132, -368, -73}},
                                        {{-135, -2528, 1816}, {-132, -719, -178}}};
constexpr PBFreeCam kFreeCam = RomFreeCam({0, -500, 3100}, {1500, 2500, 1100}, 90, 90);
// The REPLAY picture of goal 4: the machine's frame in the table's own package, or ours.
constexpr TablePictureSpec kPictures[] = {
    {"REPLAY", "the word REPLAY in large letters (goal 4)", TablePictureRsid(2725, 0), kTablePictureBytes,
     [] { return CPBTableWethercote::ReplayPicture().data(); }},
};
// The mirror's surface, then its hidden copies in drawing order; the balls after "MirrorRubbers".
// The start needs each one's model.
constexpr TableObjectNeed kMirrorObjects[] = {
    {"Mirror", "the mirror's surface (hidden; its first three vertices give the mirror's plane)"},
    {"MirrorFloor", "the mirror's copy of the playfield"},
    {"MirrorVisibleLights", "the mirror's copy of the lights"},
    {"MirrorPop_Bumpers", "the mirror's copy of the pop bumpers"},
    {"MirrorMetal_Pieces", "the mirror's copy of the metal pieces"},
    {"MirrorMetal_Walls", "the mirror's copy of the metal walls"},
    {"MirrorPlastic_Posts", "the mirror's copy of the plastic posts"},
    {"MirrorRubbers", "the mirror's copy of the rubbers"},
    {"MirrorPlastics", "the mirror's copy of the plastics"},
    {"MirrorLeft_Ramp", "the mirror's copy of the left ramp"},
    {"MirrorFlashers", "the mirror's copy of the flashers"},
};
// Counted among the hidden copies with MirrorFloor as 0, so 6 is MirrorRubbers; the surface in the
// first row is not counted. Moving a row above MirrorRubbers means changing this number too.
constexpr int kMirrorBallSlot = 6;

// toyCount and pictureCount are written by hand and must match the rows of kToys and kPictures;
// objectCount follows its array by itself.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableWethercote",
            .tableId = 18,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 7),
            .emuSamples = 2739,
            .freeCam = &kFreeCam,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 5,
            .pictures = kPictures,
            .pictureCount = 1,
            .objects = kMirrorObjects,
            .objectCount = int32_t(std::size(kMirrorObjects))},
    .textAddress = kText,
    .forms = kWpcUntaggedDrain,
    .follow = kWpcFollowAlways,
};

} // namespace wethercote

CPBTableWethercote::CPBTableWethercote(int) : CPBWpcTable(wethercote::kProfile) {}

const RomTableProfile& CPBTableWethercote::Profile() {
    return wethercote::kProfile.rom;
}

const DotPicture& CPBTableWethercote::ReplayPicture() {
    // Drawn once, on the first call, and kept for the life of the program, because the kPictures
    // row hands out a bare pointer to its data.
    static const DotPicture picture = [] {
        DotPicture p{};
        DotPicture_CentredText(p, "REPLAY", 6, 4, 3);
        return p;
    }();
    return picture;
}

int CPBTableWethercote::OnInit() {
    using namespace wethercote;
    // Without a working mirror the start ends here with 0, before the view is saved or the
    // backglass texture is set.
    if (!TableMirror_Init(&mMirror, *this, kMirrorObjects, int(std::size(kMirrorObjects)), kMirrorBallSlot))
        return 0;
    mMirror.savedMirroredView = gMirroredView;
    SetObjectTexture("Cabinet_Backglass", 1, kBackglassTexture);
    return 1;
}

void CPBTableWethercote::OnNewGame() {
    if (gNumPlayers < 2) return;
    mAddPlayersRequest = 1;
    // Two start sounds to drop for each player after the first: 3 players give 2 * 3 - 2 = 4.
    // FilterSoundCommand counts this down.
    mAddPlayersActive = 2 * gNumPlayers - 2;
}

void CPBTableWethercote::OnFrame() {
    // Taken again here so that the mirror follows a change of gMirroredView made after OnInit.
    mMirror.savedMirroredView = gMirroredView;
}

int CPBTableWethercote::RenderExtra() {
    TableMirror_Draw(mMirror, *this);
    return 1;
}

int CPBTableWethercote::StateShow(int kind, RomStateShow* show) const {
    if (kind == kRomStateInitials) return ShowText(kind, "INITIALS FOR", show);
    if (kind == kRomStateGameOver) return ShowText(kind, "OVER", show);
    return CPBWpcTable::StateShow(kind, show);
}

void CPBTableWethercote::FollowGameState() {
    using namespace wethercote;
    // The tilt: once the table core has cleared it, the stale "TILT" is defaced so that it does
    // not tilt the table again.
    if (!gTilted) {
        // The latch outlives gTilted, which is how this call knows that the core has just cleared
        // a tilt. The byte must be changed before the test for "TILT" below, or the old text would
        // set both flags again at once.
        if (mTiltLatch) {
            mTiltLatch = 0;
            WpcAddressSpace[kText] = 'D';
        }
        if (Shows("TILT")) mTiltLatch = gTilted = 1;
    }
    if (Shows("GRAND FINALE")) Goal(7);
    // 110 and then 60 the newest two commands.
    if (Shows("40,000,000") && RomTable_NewestCommand() == 60 && RomTable_RecentCommand(110, 2)) Goal(8);
    if (Emu_GetLamp(76)) {
        // The lamp must stay lit for 301 updates in a row; one dark update starts the count again.
        // After the goal the count also restarts from 0.
        if (++mLamp76Updates > kLamp76Updates) {
            mLamp76Updates = 0;
            Goal(7);
        }
    } else {
        mLamp76Updates = 0;
    }
    if (!EmuHW.MachineEnterInitials) {
        // Compares from the fourth character, so "INITIALS FOR" is matched by its "TIALS FOR" and
        // the first three characters do not matter.
        EmuHW.MachineEnterInitials = TextShows(kText + 3, "TIALS FOR") ? 1 : 0;
        // The countdown is set back to 60 on each update that still shows the text, so the wait
        // for the sound runs from its last appearance.
        if (!EmuHW.MachineEnterInitials && Shows("GREAT SCORE")) mInitialsCountdown = kInitialsUpdates;
    }
    if (mInitialsCountdown >= 1) {
        --mInitialsCountdown;
        // Command 8 on channel 3 confirms the initials entry. If it does not come before the
        // countdown reaches 0, "GREAT SCORE" alone changes nothing.
        if (ChannelCommand(3) == 8) {
            mInitialsCountdown = 0;
            EmuHW.MachineEnterInitials = 1;
        }
    }
    // Tested after the initials, so when both apply in one update the game over wins.
    // FollowMachineGameOver comes last and sees the flags as this update left them.
    if (Shows("OVER")) {
        EmuHW.MachineGameOver = 1;
        EmuHW.MachineEnterInitials = 0;
    }
    FollowMachineGameOver();
}

void CPBTableWethercote::CheckForGoals(int argument) {
    // Only the calls with a negative argument compare the picture, and none do once goal 4 is
    // done.
    if (argument >= 0 || GoalDone(4)) return;
    if (PictureShown(0)) Goal(4);
}

void CPBTableWethercote::ResetOwnGoals() {
    mTiltLatch = mLamp76Updates = mInitialsCountdown = 0;
}

void CPBTableWethercote::StartAmbientLoop(int) {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayAmbient(wethercote::kAmbientLoop, -1, nullptr);
}

int CPBTableWethercote::FilterSoundCommand(int command) {
    if (command == 7) Emu_SoundEndWatch = {7, 1, StartAmbientLoop};
    // Commands outside 701 to 705 pass through and do not use up the count. A dropped command is
    // returned as 0.
    if (mAddPlayersActive > 0 && command >= 701 && command <= 705) {
        --mAddPlayersActive;
        return 0;
    }
    return command;
}

int CPBTableWethercote::OnSoundCommand(int command) {
    // Some goals need a sequence: 747 counts when the newest recorded command is 400 and 50 is
    // among the last 8, and command 1 needs 583 and 71 in the same way.
    const int newest = RomTable_NewestCommand();
    switch (command) {
    case 53: Goal(0); break;
    case 15: Goal(1); break;
    case 747:
        if (newest == 400 && RomTable_RecentCommand(50, 8)) Goal(2);
        break;
    case 514: Goal(3); break;
    case 500: Goal(4); break;
    // Goal 4 can come from 58, from 500 or from the REPLAY picture. Goal 8 needs 110 among the
    // last two commands as well, and has a second route through the display text in
    // FollowGameState.
    case 58:
        Goal(4);
        if (RomTable_RecentCommand(110, 2)) Goal(8);
        break;
    case 507: Goal(5); break;
    case 613:
        if (RomTable_RecentCommand(61, 8)) Goal(6);
        break;
    case 749: Goal(7); break;
    case 1:
        if (newest == 583 && RomTable_RecentCommand(71, 8)) Goal(9);
        break;
    default: break;
    }
    return 1;
}
