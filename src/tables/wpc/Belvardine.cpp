/*
 * Follows one machine through its display text, two drawn reference pictures and its sound
 * commands, and turns them into game states and goals. OnSoundCommand raises mGameFlag at the tilt
 * sound, ShowsState reports it, and FollowGameState turns it into gTilted and clears it. The same
 * pass tracks the match, the game over and the initials entry, and writes the results to EmuHW.
 * CheckForGoals opens windows when it is given a switch number and tests the display when the
 * number is negative.
 */
#include "tables/wpc/Belvardine.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/wpc/BelvardineToys.h"

#include <cmath>

namespace belvardine {

constexpr PBCallbackSetEntry kToys[] = {{kCBBelvardineHead, BelvardineHeadSet},
                                        {kCBBelvardineComicMouth, BelvardineComicMouthSet},
                                        {kCBBelvardineDummy, BelvardineDummySet},
                                        {kCBBelvardineComboLamp, BelvardineComboLampSet}};
// The hook receives the byte whose bits 6 and 7 drive the head's motor.
constexpr BoardModuleHooks kHooks = {{nullptr, nullptr, BLVHeadMotorHook, nullptr}};
constexpr PBHeadTrackPreset kHead[4] = {{{-131, -2377, 2000}, {-131, -2080, 767}},
                                        {{-131, -2525, 3000}, {-131, -1527, 767}},
                                        {{-131, -2394, 4000}, {-131, -1123, 767}},
                                        {{-131, -1929, 1000}, {-131, -3006, 767}}};
constexpr RSID kPackage = 0x10BD;
// The reference pictures: frames of the machine's display in the table's own package, or ours.
constexpr uint32_t kOwnPackage = 4275;
// These numbers select the picture both in TablePictureRsid and in PictureShown, so kPictures must
// keep the same order.
enum : int { kPictureExtra, kPictureTitle };
// Each entry holds a function instead of a pointer, so a picture is drawn only when its bytes are
// first asked for.
constexpr TablePictureSpec kPictures[] = {
    {"A",
     "a framed picture: EXTRA in outline capitals over a larger line of outline letters, a cartoon face at "
     "the right",
     TablePictureRsid(kOwnPackage, kPictureExtra), kTablePictureBytes,
     [] { return CPBTableBelvardine::ExtraPicture().data(); }},
    {"B",
     "the game's title in large inverted capitals across rows 0 to 18 (compared), a row of small figures "
     "below",
     TablePictureRsid(kOwnPackage, kPictureTitle), kTablePictureBytes,
     [] { return CPBTableBelvardine::TitlePicture().data(); }},
};
// No attract state and no default NVRAM: the machine starts from its own reset (the demo data's
// package holds a ROM program of ours and neither of them).
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableBelvardine",
            .tableId = 61,
            .cpuRom = RomRsid(kPackage, 0),
            .emuSamples = 4290,
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 4,
            .boardHooks = &kHooks,
            .switchGoals = 1,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 2},
    .textAddress = 0x383,
    .forms = kWpcEffectVoiceFade | kWpcCameraResetWithoutHold,
};

constexpr RSID kDisplayTexture = RomRsid(0x10B7, 0x3F);
constexpr int kTiltSound = 216;
// Updates to wait after the last "MATCH" before the music is checked.
constexpr int kMatchUpdates = 240;
constexpr int kMusicChannel = 3;
constexpr int kAttractMusic = 8;

} // namespace belvardine

CPBTableBelvardine::CPBTableBelvardine(int) : CPBWpcTable(belvardine::kProfile) {}

const RomTableProfile& CPBTableBelvardine::Profile() {
    return belvardine::kProfile.rom;
}

const DotPicture& CPBTableBelvardine::ExtraPicture() {
    // Drawn once, at the first call; the reference stays valid for the rest of the program.
    static const DotPicture picture = [] {
        DotPicture p{};
        DotPicture_Frame(p, 0, 0, 127, 31, 1, 3);
        DotPicture_Text(p, "EXTRA", 6, 3, 2, 3);
        DotPicture_Text(p, "BALL", 6, 17, 2, 2);
        for (int y = 2; y < 30; ++y)
            for (int x = 88; x < 124; ++x) {
                // Draws a ring around (106, 16) from the dots at distance 11 up to, but not
                // including, 13. The dot at (118, 16) lies at 12 and is set, while (119, 16) lies
                // at 13 and is not.
                const float d = std::hypot(float(x) - 106.0f, float(y) - 16.0f);
                if (d >= 11.0f && d < 13.0f) DotPicture_Dot(p, x, y, 3);
            }
        DotPicture_Box(p, 101, 11, 102, 13, 3);
        DotPicture_Box(p, 110, 11, 111, 13, 3);
        DotPicture_Box(p, 101, 21, 111, 21, 2);
        return p;
    }();
    return picture;
}

const DotPicture& CPBTableBelvardine::TitlePicture() {
    static const DotPicture picture = [] {
        DotPicture p{};
        // The filled block must come before the text, which is then cut out of it with level 0.
        DotPicture_Box(p, 0, 0, 127, 18, 3);
        DotPicture_CentredText(p, "BELVARDINE", 2, 2, 0);
        // Ten small blocks in rows 24 to 30, starting at x = 4, 16 and so on up to 112. They lie
        // below the compared rows, so they have no effect on goal 6.
        for (int x = 4; x < 124; x += 12) DotPicture_Box(p, x, 24, x + 4, 30, 1);
        return p;
    }();
    return picture;
}

int CPBTableBelvardine::OnInit() {
    SetObjectTexture("VisibleDMD", 1, belvardine::kDisplayTexture);
    return 1;
}

int CPBTableBelvardine::ShowsState(int kind) {
    // With no game running every state reads 0, even if the text is on the display or the tilt
    // flag is set.
    if (!gGameRunning) return 0;
    switch (kind) {
    case kRomStateTilt:
        return mGameFlag ? 1 : 0;
    case kRomStateGameOver:
        // One text for each display language: English, German and French.
        return ShowsAny({"GAME OVER", "SPIELENDE", "FIN DE PARTIE"});
    case kRomStateInitials:
        return ShowsAny({"ENTER INITIALS", "INITIAL. EINGEBN", "ENTREZ INITIAL."});
    default:
        return 0;
    }
}

int CPBTableBelvardine::StateShow(int kind, RomStateShow* show) const {
    // The tilt is its sound; the game over and the initials are the layer's texts.
    if (kind != kRomStateTilt) return CPBWpcTable::StateShow(kind, show);
    show->Sound(belvardine::kTiltSound);
    return 1;
}

void CPBTableBelvardine::FollowGameState() {
    using namespace belvardine;
    // Clearing mGameFlag makes one tilt sound give one tilt. A pending request for more players is
    // carried out at the same moment.
    if (!gTilted && gGameRunning && mGameFlag) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
        mGameFlag = 0;
    }
    if (!EmuHW.MachineGameOver) {
        if (Shows("MATCH")) {
            mMatchSeen = 1;
            // Set again on each pass that shows "MATCH", so the wait runs from the last of them.
            // The end of the same pass already takes one off, which leaves 239.
            mMatchCountdown = kMatchUpdates;
        }
        if (ShowsState(kRomStateGameOver)) {
            EmuHW.MachineGameOver = 1;
            EmuHW.MachineEnterInitials = 0;
        }
    }
    if (ShowsState(kRomStateInitials)) {
        // Reads the display directly, because ShowsState answers 0 once gGameRunning is off.
        mInitialsState = 1;
    } else if (mInitialsState && ShowsAny({"GAME OVER", "SPIELENDE", "FIN DE PARTIE"})) {
        // The machine left the entry: the front end's entry screen must not come back.
        mInitialsState = 0;
        EmuHW.MachineEnterInitials = 0;
    }
    // While the entry lasts, the score texts lower the flag without ending the entry; it rises
    // again when they go.
    if (mInitialsState) EmuHW.MachineEnterInitials = ShowsAny({"HIGH SCORE", "GRAND CHAMPION"}) ? 0 : 1;
    // Reaches the game over without its text: the countdown must run out in this very pass while
    // the attract music is on channel 3. With other music playing, nothing is set and the
    // countdown stays at 0.
    if (mMatchCountdown > 0 && --mMatchCountdown == 0 && mMatchSeen &&
        ChannelCommand(kMusicChannel) == kAttractMusic)
        EmuHW.MachineGameOver = 1;
    // Comes last so that it sees the flags this pass has just set.
    FollowMachineGameOver();
}

void CPBTableBelvardine::CheckForGoals(int argument) {
    switch (argument) {
    case 65:
        ArmGoalWindow(0, 120);
        return;
    case 55:
    case 58:
        ArmGoalWindow(4, 600);
        return;
    case 63:
        ArmGoalWindow(8, 120);
        return;
    default:
        // Other switches do nothing; a negative argument goes on to the display tests below.
        if (argument >= 0) return;
    }
    StepGoalWindow(0, [this] { return Shows("DOOR PRIZE") != 0; });
    // Goal 1 needs the two texts in order and in separate passes, since the second test is in the
    // else branch. Nothing in this method drops the request while the amount is awaited.
    int32_t& request = mGoalProgress[1];
    if (request == 0 && Shows("REQUEST TIME")) {
        request = 1;
    } else if (request == 1 && Shows("250,000")) {
        request = 0;
        Goal(1);
    }
    StepGoalWindow(4, [this] { return Shows("END ZONE BONUS") != 0; });
    StepGoalWindow(8, [this] { return PictureShown(belvardine::kPictureExtra); });
    // Only rows 0 to 18 are compared, so the figures below the title may differ.
    if (PictureShown(belvardine::kPictureTitle, 0, 18)) Goal(6);
}

int CPBTableBelvardine::OnSoundCommand(int command) {
    switch (command) {
    case belvardine::kTiltSound:
        mGameFlag = 1;
        break;
    case 49:
        Goal(3);
        break;
    case 191:
        Goal(5);
        break;
    case 294:
        Goal(2);
        break;
    case 311:
        Goal(7);
        break;
    case 293:
        if (mGoalProgress[9] == 1) Goal(9);
        break;
    default:
        break;
    }
    // Command 293 counts goal 9 only when 201 was the last other command. So 201, 293 counts, but
    // 201, 49, 293 does not, because 49 clears the mark.
    if (command != 293) mGoalProgress[9] = command == 201 ? 1 : 0;
    return 1;
}

void CPBTableBelvardine::ResetOwnGoals() {
    // A tilt or match countdown left over from before would otherwise act in the next pass of
    // FollowGameState.
    mGameFlag = 0;
    mMatchCountdown = mMatchSeen = mInitialsState = 0;
}

int CPBTableBelvardine::GetTrackedBall() {
    return TrackBall([this](int i) { return BallKindByState(i); }, 2, true, &mTrackedBall);
}
