/*
 * Runs table 40 by watching what the emulated machine shows and does. Update turns player input
 * into lever kicks before the base class has its turn, and OnFrame marks parked balls, sets ball
 * speed limits and picks the video mode camera. FollowGameState and CheckForGoals read display
 * texts, pictures, totals and lamps over several calls, so flags and counters in the class carry
 * what was seen earlier. Launches, drains, solenoids and sound commands set or clear some of those
 * flags. Parked balls are left out of the count of free balls that the camera, the end of a ball
 * and one goal depend on.
 */
#include "tables/wpc/Larkspindle.h"

#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "objects/CPBBall.h"
#include "platform/ControllerState.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBSaveData.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/LarkspindleToys.h"

namespace larkspindle {

constexpr RSID kPackage = 0x10A3;
constexpr uint16_t kText = 0x386;
constexpr PBCallbackSetEntry kToys[] = {{kCBLarkspindleMagnet, LarkspindleMagnetSet},
                                        {kCBLarkspindlePlungerLever, LarkspindlePlungerLeverSet},
                                        {kCBLarkspindleVanishRamp, LarkspindleVanishRampSet},
                                        {kCBLarkspindleVanishTrigger, LarkspindleVanishTriggerSet},
                                        {kCBLarkspindleToggleRamp, LarkspindleToggleRampSet},
                                        {kCBLarkspindleSoundTrigger, LarkspindleSoundTriggerSet},
                                        {kCBLarkspindleLoopTrigger, LarkspindleLoopTriggerSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{-130, -2799, 3500}, {-130, -307, 767}},
                                        {{-130, -2910, 4500}, {-130, -235, 767}},
                                        {{-130, -2755, 5500}, {-130, -187, 767}},
                                        {{-130, -2394, 2500}, {-130, -420, 767}}};
// Reference pictures A to D: frames of the machine's display in the table's own package, or ours.
constexpr TablePictureSpec kPictures[] = {
    {"A", "the game's large outlined title picture in three shades", TablePictureRsid(4250, 0),
     kTablePictureBytes, [] { return CPBTableLarkspindle::Picture('A').data(); }},
    {"B", "the words KICKBACK over LIT in large letters", TablePictureRsid(4250, 1), kTablePictureBytes,
     [] { return CPBTableLarkspindle::Picture('B').data(); }},
    {"C", "the word SUPERCHARGER on the top half, a total line below (rows 0 to 15 compared)",
     TablePictureRsid(4250, 2), kTablePictureBytes, [] { return CPBTableLarkspindle::Picture('C').data(); }},
    {"D", "the word SECRET on the top half, a total line below (rows 0 to 15 compared)",
     TablePictureRsid(4250, 3), kTablePictureBytes, [] { return CPBTableLarkspindle::Picture('D').data(); }},
};

// The counts of toys and pictures are literals that must follow kToys and kPictures. CheckForGoals
// addresses the pictures by index, 0 to 3 for A to D, so their order matters too.
constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableLarkspindle",
            .tableId = 40,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .attractChoices = 3,
            .emuSamples = 4264,
            .defaultNvram = RomRsid(kPackage, 4),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .launchSound = RomRsid(0x10A6, 2),
            .ejectHoldoff = 500,
            .toys = kToys,
            .toyCount = 7,
            .switchGoals = 1,
            .addPlayers = 1,
            .pictures = kPictures,
            .pictureCount = 4},
    .textAddress = kText,
    .forms = kWpcEffectVoiceFade,
};

constexpr RSID kDisplayTexture = RomRsid(0x109E, 0x44);
// The centres lie 320.1 apart on y and the radius is 222 (222 x 222 = 49284), so the spheres
// overlap and leave no gap between them.
constexpr CVector3 kSpheres[2] = {{1279.1f, -230.5f, 1244.9f}, {1279.1f, 89.6f, 1244.9f}};
constexpr float kSphereRadiusSq = 49284.0f;
constexpr float kStickBeyond = 0.2f;
constexpr int kHelicopterSwitch = 77;
constexpr int kHelicopterUpdates = 600;
constexpr int kMatchUpdates = 240;
constexpr int kMusicChannel = 3;
constexpr int kAttractMusic = 8;
constexpr int kLampHeld = 180;
constexpr uint64_t kAfterTextTotal = 10000000;
constexpr int kStatusTextSize = 19;

bool ShowsPlayer(const CPBWpcTable& t) {
    return t.ShowsAny({"PLAYER 1", "PLAYER 2", "PLAYER 3", "PLAYER 4"});
}

// A text, then the total the display shows next: 1 when it is at least ten million.
bool AfterText(const CPBWpcTable& t, int32_t& counter, const char* text) {
    // While the text shows, the counter is armed and no total is read. The first call that finds
    // the text gone disarms it and reads the total once: 12,000,000 gives true, while 9,000,000
    // gives false and the text must show again for another try.
    if (t.Shows(text)) {
        counter = 1;
        return false;
    }
    if (counter != 1) return false;
    counter = 0;
    return CPBTableLarkspindle::DisplayTotal() >= kAfterTextTotal;
}

// The current player's pad (an idle one when none is bound).
const ControllerState& Pad(int player) {
    static const ControllerState kIdle = {};
    const int index = CPBPlayerInfo::Instance()->GetControllerIndex(player);
    return index >= 0 && index < kControllerSlots ? gControllers[index] : kIdle;
}

bool Held(int action) {
    const PBSaveImage* save = CPBSaveData::Image();
    return CPBTable::IsInputHeld(save->padBindings[action]) ||
           CPBTable::IsInputHeld(save->keyBindings[action]);
}

} // namespace larkspindle

CPBTableLarkspindle::CPBTableLarkspindle(int) : CPBWpcTable(larkspindle::kProfile) {}

const RomTableProfile& CPBTableLarkspindle::Profile() {
    return larkspindle::kProfile.rom;
}

// The drawings are made on the first call and kept until the program ends, so the data pointers
// handed out through kPictures stay valid. A letter outside A to D yields picture A.
const DotPicture& CPBTableLarkspindle::Picture(char which) {
    static const DotPicture pictures[4] = {[] {
                                               DotPicture p{};
                                               DotPicture_Frame(p, 0, 0, 127, 31, 1, 1);
                                               DotPicture_CentredText(p, "LARKSPINDLE", 6, 2, 3);
                                               DotPicture_Frame(p, 4, 4, 123, 27, 1, 2);
                                               return p;
                                           }(),
                                           [] {
                                               DotPicture p{};
                                               DotPicture_CentredText(p, "KICKBACK", 1, 2, 3);
                                               DotPicture_CentredText(p, "LIT", 16, 3, 3);
                                               return p;
                                           }(),
                                           [] {
                                               DotPicture p{};
                                               DotPicture_CentredText(p, "SUPERCHARGER", 2, 2, 3);
                                               return p;
                                           }(),
                                           [] {
                                               DotPicture p{};
                                               DotPicture_CentredText(p, "SECRET", 2, 2, 3);
                                               return p;
                                           }()};
    const int i = which >= 'A' && which <= 'D' ? which - 'A' : 0;
    return pictures[i];
}

bool CPBTableLarkspindle::Parked(const CVector3& position) {
    using namespace larkspindle;
    return RomTable_InSpheres(position, kSpheres, 2, kSphereRadiusSq);
}

bool CPBTableLarkspindle::InPowerZone(const CVector3& p) {
    return p.x >= -1100.0f && p.x <= 1200.0f && p.y >= 700.0f && p.y <= 2700.0f && p.z >= -1350.0f &&
           p.z <= 1700.0f;
}

uint64_t CPBTableLarkspindle::DisplayTotal() {
    // The prefix is seven characters long, so the skip of 8 also passes the one character after
    // it.
    return StatusTotal(larkspindle::kStatusTextSize, TextShows(larkspindle::kText, "TOTAL =") ? 8 : 0);
}

int CPBTableLarkspindle::OnInit() {
    mPlungerLever = FindObject("PlungerLever");
    SetObjectTexture("VisibleDMD", 1, larkspindle::kDisplayTexture);
    return 1;
}

int CPBTableLarkspindle::Update() {
    LeverInput();
    return CPBWpcTable::Update();
}

void CPBTableLarkspindle::LeverInput() {
    using namespace larkspindle;
    // The held flags keep their values while input is ignored here, so a button that kicked before
    // the pause and is still down after it does not kick again.
    if (EmuHW.MachineEnterInitials || TableMenu_CurrentState() == kMenuNextPlayer || !mPlungerLever) return;
    bool forward = Held(kActionExtraLeft) || Held(kActionLaunch);
    bool back = Held(kActionExtraRight);
    const float stick = Pad(mCurrentPlayer).mRightStick[1];
    // A stick past 0.2 overrules the buttons: at 0.5 with the back button down, only forward
    // counts. With the stick at rest both buttons may be down together, and then both kicks are
    // given, forward first.
    if (stick > kStickBeyond) {
        forward = true;
        back = false;
    } else if (stick < -kStickBeyond) {
        back = true;
        forward = false;
    }
    // Each press gives one kick: the flag is set on the first update that finds the input down and
    // blocks further kicks until it is released.
    if (!forward)
        mLeverForwardHeld = 0;
    else if (!mLeverForwardHeld) {
        mLeverForwardHeld = 1;
        LarkspindleLeverKick(mPlungerLever, 0);
    }
    if (!back)
        mLeverBackHeld = 0;
    else if (!mLeverBackHeld) {
        mLeverBackHeld = 1;
        LarkspindleLeverKick(mPlungerLever, 1);
    }
}

void CPBTableLarkspindle::OnFrame() {
    BallPass();
    VideoModeCamera();
}

// Both settings are renewed on each frame for a ball in play, so one that leaves a sphere or the
// zone gets its ordinary values back. The magnet toy scales its kick to the mMaxSpeed set here.
void CPBTableLarkspindle::BallPass() {
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        if (!ball || ball->mState != kPBBallInPlay) continue;
        const CVector3 at = ball->GetPosition();
        RomTable_ParkBall(ball, Parked(at) ? 1 : 0);
        ball->mMaxSpeed = InPowerZone(at) ? mPowerBallSpeedLimit : mBallSpeedLimit;
    }
}

void CPBTableLarkspindle::VideoModeCamera() {
    if (CountActiveBalls() != 0 || mVideoModeCamera) return;
    bool wanted = Shows("STEER LEFT AND RIGHT");
    // The words "VIDEO MODE" do not start the camera by themselves, because "IS LIT" may follow
    // them. They are remembered, and once they are gone the camera is wanted unless "IS LIT"
    // shows.
    if (Shows("VIDEO MODE")) {
        mVideoModeTextSeen = 1;
    } else if (mVideoModeTextSeen) {
        mVideoModeTextSeen = 0;
        if (!Shows("IS LIT")) wanted = true;
    }
    if (!wanted) return;
    mVideoModeCamera = 1;
    SelectDefaultCamera(12, 1);
}

int CPBTableLarkspindle::ShowsState(int kind) {
    switch (kind) {
    case kRomStateTilt:
        return ShowsAny({"TILT"}) ? 1 : 0;
    case kRomStateGameOver:
        return ShowsAny({"GAME OVER", "SPIELENDE", "FIN DE PARTIE"}) ? 1 : 0;
    case kRomStateInitials:
        return ShowsAny({"ACE DRIVER", "GRAND CHAMPION", "TOP PILOTE", "FAHRER-ASS"}) ? 1 : 0;
    default:
        return 0;
    }
}

int CPBTableLarkspindle::StateShow(int kind, RomStateShow* show) const {
    if (kind == kRomStateInitials) return ShowText(kind, "ACE DRIVER", show);
    return CPBWpcTable::StateShow(kind, show);
}

void CPBTableLarkspindle::FollowGameState() {
    using namespace larkspindle;
    if (!gTilted && gGameStarted && ShowsState(kRomStateTilt)) {
        gTilted = 1;
        if (mAddPlayersRequest) AddMissingPlayers();
    }
    if (!EmuHW.MachineGameOver) {
        // The countdown is reloaded on each update that shows "MATCH", so in effect it starts when
        // the text goes.
        if (Shows("MATCH")) mMatchCountdown = kMatchUpdates;
        if (gGameStarted && ShowsState(kRomStateGameOver)) {
            EmuHW.MachineGameOver = 1;
            EmuHW.MachineEnterInitials = 0;
        }
    }
    // This holds from the drain of the last free ball to the next launch. "LOOP CHAMPION" counts
    // only if a player text was seen on an earlier update; an update that shows neither text
    // starts the sequence over.
    if (mBallEnded) {
        if (gGameStarted && ShowsState(kRomStateInitials)) EmuHW.MachineEnterInitials = 1;
        if (!mPlayerTextSeen) {
            mPlayerTextSeen = ShowsPlayer(*this) ? 1 : 0;
        } else if (Shows("LOOP CHAMPION")) {
            EmuHW.MachineEnterInitials = 1;
            mPlayerTextSeen = 0;
            Goal(2);
        } else if (!ShowsPlayer(*this)) {
            mPlayerTextSeen = 0;
        }
    }
    // The music is tested once, on the update where the countdown reaches zero. If another tune is
    // playing then, the game goes on until a later "MATCH" or a game over text.
    if (mMatchCountdown > 0 && --mMatchCountdown == 0 && ChannelCommand(kMusicChannel) == kAttractMusic)
        EmuHW.MachineGameOver = 1;
    FollowMachineGameOver();
}

// An argument of 0 or more is a switch number; a negative one asks for the pass over display,
// lamps and balls. The slots of mGoalProgress go by goal number, which keeps the sequences apart.
void CPBTableLarkspindle::CheckForGoals(int argument) {
    using namespace larkspindle;
    if (argument == kHelicopterSwitch) {
        mHelicopterWindow = kHelicopterUpdates;
        return;
    }
    if (argument >= 0) return;
    if (CountActiveBalls() > 2) Goal(4);
    if (PictureShown(0)) Goal(0);
    if (PictureShown(1)) Goal(1);
    // Comparing the heading rows alone keeps the changing total below from spoiling the match. The
    // total is then tested separately: at least 50,000,000 here and at least 15,000,000 for the
    // next picture.
    if (PictureShown(2, 0, 15) && DisplayTotal() > 49999999) Goal(5);
    if (PictureShown(3, 0, 15) && DisplayTotal() > 14999999) Goal(6);
    // Counts passes in a row with lamp 33 on and drops to 0 when it is off, so a blinking lamp
    // does not add up. The goal comes on pass 181.
    int32_t& lamp = mGoalProgress[3];
    lamp = IsLampOn(33) ? lamp + 1 : 0;
    if (lamp > kLampHeld) Goal(3);
    if (TextsInTurn(mGoalProgress[2], "YOU ARE THE", "LOOP CHAMPION")) Goal(2);
    if (AfterText(*this, mGoalProgress[8], "TWO-WAY COMBO")) Goal(8);
    if (TextsInTurn(mGoalProgress[9], "SUPER JACKPOT", "150,000,000")) Goal(9);
    // The bonus must come within 600 passes of switch 77, and each hit starts the 600 again.
    // Scoring closes the window, as does solenoid 9.
    if (mHelicopterWindow > 0) {
        --mHelicopterWindow;
        if (AfterText(*this, mGoalProgress[7], "HELICOPTER BONUS")) {
            Goal(7);
            mHelicopterWindow = 0;
        }
    }
}

// The base class gets each event, whatever is done here. Solenoid 9 hands the camera back only if
// the video mode had taken it.
int CPBTableLarkspindle::OnSolenoid(int solenoid, int state) {
    if (state == 1 && solenoid == 9) {
        mHelicopterWindow = 0;
        if (mVideoModeCamera) {
            mVideoModeCamera = 0;
            RestorePlayerCamera();
        }
    }
    if (state == 1 && solenoid == 12 && mCameraMode == 3) SelectPlayCamera();
    return CPBWpcTable::OnSolenoid(solenoid, state);
}

int CPBTableLarkspindle::LaunchBall(CPBBallBase* ball) {
    mBallEnded = 0;
    if (!ball) ball = LaunchableBall();
    if (!ball) return 1;
    return CPBWpcTable::LaunchBall(ball);
}

int CPBTableLarkspindle::OnBallDrained(CPBBallBase* ball) {
    // Parked balls do not count, so the ball is over even while another rests in a sphere.
    if (CountActiveBalls() == 0) mBallEnded = 1;
    return CPBWpcTable::OnBallDrained(ball);
}

int CPBTableLarkspindle::CountActiveBalls() {
    int free = 0;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i)
        if (mBalls[i] && mBalls[i]->mState == kPBBallInPlay && !Parked(mBalls[i]->GetPosition())) ++free;
    return free;
}

int CPBTableLarkspindle::GetTrackedBall() {
    return TrackBall(
        [this](int i) { return Parked(mBalls[i]->GetPosition()) ? int(kRomBallHeld) : BallKindByState(i); },
        1, false, &mTrackedBall);
}

int CPBTableLarkspindle::CanResetCamera() {
    if (CountActiveBalls() > 0) return 0;
    return TableForm_MultiballCameraOn() ? 0 : 1;
}

int CPBTableLarkspindle::FilterSoundCommand(int command) {
    // Command 180 opens the gate, and 197 shuts it after passing through itself. Of 180, 192, 197,
    // 192 in that order, the first three are returned unchanged and the last becomes 0.
    if (command == 180) mSoundGate = 1;
    if (command >= 192 && command <= 197) {
        if (!mSoundGate) return 0;
        if (command == 197) mSoundGate = 0;
    }
    return command;
}

int CPBTableLarkspindle::OnSoundCommand(int command) {
    // A second way to goal 4, beside the three free balls in CheckForGoals.
    if (command == 145) Goal(4);
    return 1;
}

// With the held flags cleared, a lever button that is still down counts as a new press the next
// time LeverInput reads it.
void CPBTableLarkspindle::ResetOwnGoals() {
    mPlayerTextSeen = 0;
    mVideoModeCamera = 0;
    mLeverForwardHeld = mLeverBackHeld = 0;
    mHelicopterWindow = 0;
    mSoundGate = 0;
    mVideoModeTextSeen = 0;
    mBallEnded = 0;
}
