/*
 * Runs the two-step launch of a ball, the shade overlay on the display and the screens that report
 * the machine's state. The feed solenoid moves a ball from the trough into the hold, and the
 * launch solenoid sends it off and empties the hold again. The held flag and the shooter switch
 * change together, so the emulated machine sees the same state as this code.
 */
#include "tables/common/DataEastPieces.h"

#include "emu/core/BallQueue.h"
#include "emu/core/EmuHW.h"
#include "emu/core/EmuSwitches.h"
#include "engine/Log.h"
#include "table/CPBTable.h"
#include "table/TableGlobals.h"
#include "tables/common/RomTable.h"
#include "tables/common/TableForms.h"

#include <cstring>

namespace data_east_pieces {
// Screen bytes: a kind, the shown mark, the screen's number.
constexpr uint8_t kShown = 0x9B;
constexpr uint8_t kTiltScreen[3] = {0x02, kShown, 225};
constexpr uint8_t kInitialsScreen[3] = {0x02, kShown, 221};
constexpr uint8_t kGameOverScreen[3] = {0x02, kShown, 248};
constexpr uint8_t kAttractScreen[3] = {0x02, kShown, 1}; // means nothing to a follower
} // namespace data_east_pieces

int DataEastScreenStateShow(int kind, uint32_t screenBytes, RomStateShow* show) {
    using namespace data_east_pieces;
    switch (kind) {
    case kRomStateTilt:
        show->Memory(screenBytes, kTiltScreen, 3, kShowDisplayCpu);
        return 1;
    case kRomStateInitials:
        show->Memory(screenBytes, kInitialsScreen, 3, kShowDisplayCpu);
        return 1;
    case kRomStateGameOver:
        show->Memory(screenBytes, kGameOverScreen, 3, kShowDisplayCpu)
            .Wait(60)
            .Memory(screenBytes, kAttractScreen, 3, kShowDisplayCpu);
        return 1;
    default:
        return 0;
    }
}

void DataEastShooter::OnSolenoid(CPBTable& table, int solenoid, int state) {
    if (!state) return;
    if (solenoid == kDataEastFeedSolenoid && !held && table.mTroughEjectHoldoff == 0 &&
        table.mGameState != kPBGameNone) {
        // The tag is read before the eject, which takes the entry off the queue. Tags count from
        // 1, so tag 3 means mBalls[2]; a tag out of range still fills the hold, but with a null
        // ball.
        const int tag = BallQueue_PeekTag(&table.mTrough);
        if (BallQueue_Eject(&table.mTrough)) {
            ball =
                tag > 0 && tag <= table.mBallCount && tag <= kPBTableBalls ? table.mBalls[tag - 1] : nullptr;
            held = 1;
            Emu_SetSwitch(kDataEastShooterSwitch, 1);
        }
    }
    if (solenoid == kDataEastLaunchSolenoid && held) {
        if (table.mGameState == kPBGameWaitFirstEject) table.mGameState = kPBGameBallInPlay;
        gTilted = 0;
        table.LaunchBall(ball);
        // The hold-off restarts at the launch, so the next feed has to wait for it. Release comes
        // last because it clears the ball that is being launched.
        table.mTroughEjectHoldoff = table.mTroughEjectInterval;
        Release();
    }
}

void DataEastShooter::Release() {
    ball = nullptr;
    held = 0;
    Emu_SetSwitch(kDataEastShooterSwitch, 0);
}

int DataEastShooter::FillTrough(CPBTable& table) {
    Release();
    return TableForm_FillTroughTagged(&table, BALLQUEUE_MAX_POSITIONS, table.mTroughSwitchCount, true);
}

const uint8_t* DataEast_LoadOverlay(RSID overlay, const char* table) {
    ResourceRecord* record = nullptr;
    // These failures return null without a log line; only an image that is too short is logged.
    if (!LoadResource(overlay) || !LookupResource(overlay, &record) || !record || !record->loaded ||
        !record->data)
        return nullptr;
    if (record->unpackedSize < uint32_t(EMU_DMD_SHADE_BYTES)) {
        DebugLog("%s: shade overlay %x refused: %d bytes, %d needed", table, unsigned(overlay),
                 int(record->unpackedSize), EMU_DMD_SHADE_BYTES);
        return nullptr;
    }
    // The pointer leads into the resource's own data, so the caller must not free it.
    return static_cast<const uint8_t*>(record->data);
}

void DataEast_StepOverlay(const uint8_t* image, int32_t on, int32_t& countdown) {
    // With the overlay off and a countdown of 3, three more updates cover the display and the
    // fourth returns here. While it is on the countdown stands still, and a null image does not
    // stop it from running down.
    if (!on && countdown == 0) return;
    if (image) std::memcpy(EMUIO.DmdShades, image, EMU_DMD_SHADE_BYTES);
    if (!on && countdown > 0) --countdown;
}
