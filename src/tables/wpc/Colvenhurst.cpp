/*
 * Runs a table whose ROM drives a three-reel slot machine, adding sounds, pictures, goals and
 * memory bytes to the shared WPC table. The constants come together in one profile that the
 * constructor hands to the base class. Reel steps arrive as flags in mReelMoved, set by
 * ColvenhurstReel_Step; Update turns them into a reel sound and then clears them. OnInit creates
 * the reply script that FilterSoundCommand consults and Shutdown destroys. Goals come from the
 * display text and a lamp, with the bet and the bonus keeping their progress in mGoalProgress
 * between calls.
 */
#include "tables/wpc/Colvenhurst.h"

#include "boards/Wpc.h"
#include "emu/core/EmuDisplay.h"
#include "emu/core/EmuHW.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "platform/CSoundManager.h"
#include "table/TableGlobals.h"
#include "table/TableSound.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/ColvenhurstToys.h"
#include "tables/wpc/IlvesmarkToys.h"

#include <algorithm>
#include <cstring>

namespace colvenhurst {

constexpr RSID kPackage = 0xFAA;
constexpr RSID kReelSound = RomRsid(0xFAD, 5);
constexpr RSID kDisplayTexture = RomRsid(0xFA4, 0x40);
constexpr int32_t kBetWindow = 600;
constexpr uint64_t kBigBonus = 1000000000ull;

constexpr PBCallbackSetEntry kToys[] = {{kCBColvenhurstReel, ColvenhurstReelSet},
                                        {kCBColvenhurstBallSpeedChange, IlvesmarkBallSpeedChangeSet}};
constexpr PBHeadTrackPreset kHead[4] = {{{-110, -3058, 2500}, {-110, -2035, 767}},
                                        {{-110, -3191, 3500}, {-110, -1566, 767}},
                                        {{-110, -3046, 4500}, {-110, -1226, 767}},
                                        {{-110, -2663, 1500}, {-110, -2760, 767}}};
// The third slot takes the writes for solenoids 17 to 24 and steps reel A; the fourth takes 25 to
// 28 and steps reels B and C.
constexpr BoardModuleHooks kHooks = {
    .SolenoidBank = {nullptr, nullptr, ColvenhurstReelHookA, ColvenhurstReelHookBC}};

// Commands 15 and 16 play command 5's sample from later on.
void PatchRows() {
    EmuSoundCommand five = {};
    if (!RomTable_LoadedSoundRow(5, &five)) return;
    for (const auto& [command, start] : {std::pair{15, 26.897f}, std::pair{16, 43.063f}}) {
        EmuSoundCommand* row = RomTable_SoundRow(command);
        if (!row) continue;
        // The copy stops just before StartPosition, so the fields ahead of it come from command 5
        // and those behind it stay the row's own. A field added ahead of StartPosition is copied
        // too.
        std::memcpy(row, &five, offsetof(EmuSoundCommand, StartPosition));
        row->StartPosition = start;
    }
}

// The machine's contact page (compared on rows 25 to 31) and the page the table shows in its
// place: from the table's own package, or ours.
constexpr uint32_t kOwnPackage = 4000;
// These numbers serve twice, as the item in the package and as the index given to PictureShown and
// PictureData, so the rows of kPictures must keep this order.
enum : int { kPictureContact, kPictureReplacement };
constexpr TablePictureSpec kPictures[] = {
    {"contact page",
     "the machine's contact page: its small-print contact line along rows 25 to 31 (compared)",
     TablePictureRsid(kOwnPackage, kPictureContact), kTablePictureBytes,
     [] { return CPBTableColvenhurst::ContactPage().data(); }},
    {"replacement",
     "the page the table shows in place of the contact page (the display's 6,144-byte shade layout)",
     TablePictureRsid(kOwnPackage, kPictureReplacement), kTablePageBytes,
     [] { return CPBTableColvenhurst::ReplacementPage().data(); }},
};

constexpr WpcTableProfile kProfile = {
    .rom = {.className = "CPBTableColvenhurst",
            .tableId = 52,
            .cpuRom = RomRsid(kPackage, 0),
            .attractState = RomRsid(kPackage, 1),
            .emuSamples = 4015,
            .defaultNvram = RomRsid(kPackage, 2),
            .freeCam = &kRomFreeCamStandard,
            .headTracking = kHead,
            .toys = kToys,
            .toyCount = 2,
            .boardHooks = &kHooks,
            .patchSoundRows = PatchRows,
            .pictures = kPictures,
            .pictureCount = 2},
    .forms = kWpcEffectVoiceFade,
};

// The sound board's replies (0x200 and 0x100 close a key's list; a 0x100 with a negative time
// steps back that many steps).
constexpr SoundEventStep kReplies[] = {{12, 0x01, 1.053f},   {12, 0x200, 0.0f},     {12, 0x01, 0.6067f},
                                       {12, 0x01, 1.153f},   {12, 0x100, -2.0f},    {17, 0x01, 0.6067f},
                                       {17, 0x01, 1.153f},   {17, 0x100, 0.0f},     {1002, 0x83, 0.0027f},
                                       {1002, 0x84, 0.0563f}};

// The high-score initials the table keeps in the machine: "QRV" and its two marks, then the
// table's own initials and the checksum of the nine bytes before it.
constexpr uint16_t kFirstInitials = 0x1744, kOwnInitials = 0x1739, kChecksum = 0x1742;
// Three characters with no closing zero, so sizeof gives 3 and WriteMachineBytes leaves the byte
// after them alone.
constexpr char kOwnLetters[3] = {'C', 'L', 'V'};

} // namespace colvenhurst

CPBTableColvenhurst::CPBTableColvenhurst(int) : CPBWpcTable(colvenhurst::kProfile) {}

const RomTableProfile& CPBTableColvenhurst::Profile() {
    return colvenhurst::kProfile.rom;
}

CPBTableColvenhurst::~CPBTableColvenhurst() {
    Shutdown();
}

const SoundEventStep* CPBTableColvenhurst::ReplySteps(int* count) {
    if (count) *count = int(std::size(colvenhurst::kReplies));
    return colvenhurst::kReplies;
}

// Runs at start and again after a quiet game end. The sum covers the nine bytes from 0x1739 to
// 0x1741, the three letters and six bytes already in memory, so the letters must be in place
// before the loop.
void CPBTableColvenhurst::WriteMachineBytes() {
    using namespace colvenhurst;
    const uint8_t first[5] = {'Q', 'R', 'V', 0xFF, 0x1A};
    std::memcpy(&WpcAddressSpace[kFirstInitials], first, sizeof first);
    std::memcpy(&WpcAddressSpace[kOwnInitials], kOwnLetters, sizeof kOwnLetters);
    uint16_t sum = 0;
    for (uint16_t a = kOwnInitials; a < kOwnInitials + 9; ++a) sum = uint16_t(sum + WpcAddressSpace[a]);
    // The checksum is the complement of the sum, stored high byte first. With C, L and V (67 + 76
    // + 86 = 229) and six zero bytes the sum is 0x00E5, and 0xFF and 0x1A are stored.
    const uint16_t check = uint16_t(~sum);
    WpcAddressSpace[kChecksum] = uint8_t(check >> 8);
    WpcAddressSpace[kChecksum + 1] = uint8_t(check & 0xFF);
}

const DotPicture& CPBTableColvenhurst::ContactPage() {
    // Drawn once, on the first call; being static, it keeps the pointer that kPictures hands out
    // valid.
    static const DotPicture page = [] { // the machine's contact line along the bottom rows
        DotPicture p{};
        DotPicture_Box(p, 0, 25, 127, 25, 2);
        DotPicture_CentredText(p, "CONTACT", 26, 1, 3);
        return p;
    }();
    return page;
}

const DotShades& CPBTableColvenhurst::ReplacementPage() {
    static const DotShades shades = [] {
        DotPicture p{};
        DotPicture_Frame(p, 0, 0, 127, 31, 1, 2);
        DotPicture_CentredText(p, "COLVENHURST", 6, 1, 3);
        DotPicture_CentredText(p, "HOTEL", 17, 1, 3);
        return DotPicture_Shades(p);
    }();
    return shades;
}

int CPBTableColvenhurst::ReplaceContactPage() {
    if (!PictureShown(colvenhurst::kPictureContact, 25, 31)) return 0;
    // The length is that of the display buffer, so the picture must hold at least that many bytes.
    std::memcpy(EMUIO.DmdShades, PictureData(colvenhurst::kPictureReplacement), sizeof EMUIO.DmdShades);
    return 1;
}

int CPBTableColvenhurst::OnInit() {
    mSoundScript.Create(colvenhurst::kReplies, int(std::size(colvenhurst::kReplies)));
    WriteMachineBytes();
    SetObjectTexture("VisibleDMD", 1, colvenhurst::kDisplayTexture);
    return 1;
}

int CPBTableColvenhurst::Shutdown() {
    mSoundScript.Destroy();
    return 1;
}

int CPBTableColvenhurst::DrawHud() {
    // Comes before the base draw, so that the display buffer already holds the replacement by
    // then.
    ReplaceContactPage();
    return CPBWpcTable::DrawHud();
}

int CPBTableColvenhurst::Update() {
    // When the base update returns 0 the reel flags stay as they are, so steps made meanwhile
    // still count at the next full update.
    const int updated = CPBWpcTable::Update();
    if (!updated) return 0;
    const auto any = [](const std::array<int32_t, 3>& flags) {
        return std::any_of(flags.begin(), flags.end(), [](int32_t f) { return f != 0; });
    };
    CSoundManager* sounds = TableSound_GetManager();
    // The sound follows changes: it starts at the first update with a moved reel after one
    // without, and stops at the first without movement. Reels turning together share one sound,
    // which lasts until the last of them rests.
    if (any(mReelMoved) && !any(mReelMovedPrev)) {
        if (sounds) sounds->PlayEffectVoice(colvenhurst::kReelSound, -1, nullptr);
    } else if (!any(mReelMoved) && any(mReelMovedPrev)) {
        if (sounds) sounds->StopEffectVoice();
    }
    mReelMovedPrev = mReelMoved;
    mReelMoved = {};
    return 1;
}

int CPBTableColvenhurst::EndGame(int quiet) {
    CPBWpcTable::EndGame(quiet);
    if (quiet) WriteMachineBytes();
    return 1;
}

void CPBTableColvenhurst::CheckForGoals(int argument) {
    if (argument != -1) return;
    if (Shows("SUPER SKILL SHOT")) Goal(0);
    if (Shows("CASE CLOSED")) Goal(6);
    if (Shows("ELEVATOR MADNESS")) Goal(2);
    if (Shows("PENTHOUSE PARTY")) Goal(8);
    if (Shows("MAP AWARD")) Goal(7);
    if (Shows("FLASHLIGHT")) Goal(3);
    if (Shows("MULTIBALL")) Goal(4);
    // The bet: red or black, then that colour within 600 updates.
    int32_t& bet = mGoalProgress[5];
    if (Shows("COME ON RED")) {
        bet = colvenhurst::kBetWindow;
        mBetRed = 1;
    } else if (Shows("COME ON BLACK")) {
        bet = colvenhurst::kBetWindow;
        mBetRed = 0;
    }
    // A prompt refills the window at each check that shows it. The count drops before the colour
    // is looked for, so the check that takes it from 1 to 0 can still win and the next cannot.
    if (bet > 0) {
        --bet;
        if (Shows(mBetRed ? "RED" : "BLACK")) {
            bet = 0;
            Goal(5);
        }
    }
    HeldGoal(1, IsLampOn(30) != 0, 120);
    // The end-of-ball bonus: "END OF BALL BONUS", "TOTAL BONUS", then the total.
    int32_t& bonus = mGoalProgress[9];
    if (Shows("END OF BALL BONUS")) {
        bonus = 1;
        return;
    }
    if (Shows("TOTAL BONUS")) {
        bonus = bonus == 1 ? 2 : 0;
        return;
    }
    if (bonus != 2) return;
    // Read in 64 bits: a total above 2^31 - 1 once overflowed.
    const uint64_t total = StatusTotal(19);
    // A total of 0 keeps the state at 2, so a later check reads again. The first other total ends
    // the wait, whether or not it is above the limit; exactly 1,000,000,000 earns nothing.
    if (total == 0) return;
    bonus = 0;
    if (total > colvenhurst::kBigBonus) Goal(9);
}

void CPBTableColvenhurst::ResetOwnGoals() {
    mBetRed = 0;
    mSoundScript.Reset();
}

CPBBall* CPBTableColvenhurst::TroughTrapBall() const {
    const auto* trap = dynamic_cast<const CPBTrap*>(FindObject("TroughTrap"));
    return trap ? trap->GetTrappedBall() : nullptr;
}

int CPBTableColvenhurst::ResetBalls(int value) {
    // A ball is kept back only for value 0 with a full trap; otherwise the base class resets the
    // balls.
    CPBBall* kept = value == 0 ? TroughTrapBall() : nullptr;
    if (!kept) return CPBWpcTable::ResetBalls(value);
    // The trapped ball stays for the next game; the others go to the trough.
    BallQueue& trough = mTrough;
    BallQueue_Init(&trough, mTroughSwitchCount, mTroughSwitchCount);
    for (int i = 0; i < trough.PositionCount && i < BALLQUEUE_MAX_POSITIONS && i < kPBTroughSwitches; ++i)
        trough.PositionSwitch[i] = mTroughSwitches[i];
    for (int i = 0; i < BALLQUEUE_MAX_POSITIONS; ++i) trough.Occupied[i] = 0;
    trough.BallCount = 0;
    BallQueue_ApplySwitches(&trough);
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        auto* ball = dynamic_cast<CPBBall*>(mBalls[i]);
        if (!ball || ball == kept) continue;
        ball->Deactivate();
        // A ball beyond the trough's capacity has already been taken out of play, but it gets no
        // position in the queue.
        if (trough.BallCount >= trough.Capacity) continue;
        trough.Occupied[trough.BallCount++] = 1;
        BallQueue_ApplySwitches(&trough);
    }
    return 1;
}

int CPBTableColvenhurst::CanResetCamera() {
    // With the trapped ball as the one ball counted, 1 - 1 = 0 and the multiball camera decides; a
    // second ball leaves 1 and refuses the reset.
    const int inPlay = CountBallsInPlay() - (TroughTrapBall() ? 1 : 0);
    if (inPlay >= 1) return 0;
    return TableForm_MultiballCameraOn() ? 0 : 1;
}

int CPBTableColvenhurst::FilterSoundCommand(int command) {
    return mSoundScript.Filter(command);
}
