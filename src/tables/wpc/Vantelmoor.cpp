/*
 * Adds a turret camera and a video mode camera to Outrell's table class, along with its own
 * display texts. SetSwitch turns the turret camera on, while OnFrame hurries its return in a
 * multiball and watches the display for the video mode, whose camera OnSolenoid ends. The turret
 * toy writes mBallInTurret and the cradle toy writes mCradleFrames, which these methods read.
 */
#include "tables/wpc/Vantelmoor.h"

#include "emu/core/EmuSwitches.h"
#include "objects/CPBBall.h"
#include "table/TableGlobals.h"
#include "tables/common/CallbackSetNames.h"
#include "tables/common/TableForms.h"
#include "tables/wpc/VantelmoorToys.h"

namespace vantelmoor {

constexpr RSID kPackage = 0xE97;
constexpr int kTurretSwitch = 31;

constexpr PBCallbackSetEntry kToys[] = {{kCBVantelmoorTurret, VantelmoorTurretSet},
                                        {kCBVantelmoorBallCradle, VantelmoorBallCradleSet}};

constexpr WpcTableProfile Profile() {
    WpcTableProfile p = OutrellProfile("CPBTableVantelmoor", 45, kPackage, 3740);
    p.rom.attractState = RomRsid(kPackage, 2);
    p.rom.attractChoices = 8;
    p.rom.launchSound = RomRsid(0xE9A, 0);
    p.rom.toys = kToys;
    // Must match the number of entries in kToys.
    p.rom.toyCount = 2;
    p.textAddress = 0x386;
    p.forms |= kWpcLaunchTimer;
    return p;
}
constexpr WpcTableProfile kProfile = Profile();

} // namespace vantelmoor

CPBTableVantelmoor::CPBTableVantelmoor(int) : CPBTableOutrell(vantelmoor::kProfile) {
    mGoalText = 0x386;
}

const RomTableProfile& CPBTableVantelmoor::Profile() {
    return vantelmoor::kProfile.rom;
}

int CPBTableVantelmoor::OnInit() {
    mTurret = FindObject("Turret");
    SetObjectTexture("VisibleDMD", 1, RomRsid(0xE91, 0x3A));
    return 1;
}

void CPBTableVantelmoor::OnFrame() {
    if (mCradleFrames > 0) --mCradleFrames;
    // A cradle touch sets the count to 5, so in a multiball the turret camera is asked to hand
    // back from the fifth frame after the last touch.
    if (mCradleInMultiball && mTurretCameraOn && mCradleFrames == 0) mCameraRestoreMs = 1;
    CPBTableOutrell::OnFrame();
    // Cleared once the camera is off, so a later turret shot outside a multiball is not cut short.
    if (!mTurretCameraOn) mCradleInMultiball = 0;
    if (CountActiveBalls() != 0 || mVideoCamOn) return;
    // The video mode is recognised by two texts in turn. On the first frame without VIDEO MODE the
    // aiming text must be showing, or the sequence is forgotten.
    if (Shows("VIDEO MODE")) {
        mVideoModeSeen = 1;
    } else if (mVideoModeSeen) {
        mVideoModeSeen = 0;
        if (ShowsAny({"USE FLIPPER BUTTONS", "TO MOVE SIGHT"})) {
            mVideoCamOn = 1;
            SelectDefaultCamera(13, 1);
        }
    }
}

void CPBTableVantelmoor::ResetOwnGoals() {
    CPBTableOutrell::ResetOwnGoals();
    mCradleFrames = mCradleInMultiball = mBallInTurret = mVideoCamOn = mVideoModeSeen = 0;
}

// The champion text alone is not enough for the initials state: switches 15, 16 and 17 must all be
// closed as well.
int CPBTableVantelmoor::ShowsState(int kind) {
    switch (kind) {
    case kRomStateTilt:
        return Shows("TILT");
    case kRomStateGameOver:
        return ShowsAny({"GAME OVER", "SPIELENDE", "FIN DE PARTIE"});
    case kRomStateInitials:
        return ShowsAny({"TOP MARKSMEN", "INITIAL. EINGEBN", "ENTREZ INITIAL."}) ||
               (Shows("GRAND CHAMPION") && Emu_GetSwitch(15) && Emu_GetSwitch(16) && Emu_GetSwitch(17));
    default:
        return 0;
    }
}

int CPBTableVantelmoor::StateShow(int kind, RomStateShow* show) const {
    if (kind == kRomStateInitials) return ShowText(kind, "TOP MARKSMEN", show);
    return CPBWpcTable::StateShow(kind, show);
}

int CPBTableVantelmoor::SetSwitch(int switchNumber, int closed) {
    if (switchNumber == vantelmoor::kTurretSwitch) {
        const bool multiball = CountActiveBalls() >= 2 || TableForm_MultiballCameraOn();
        // During a multiball the turret switch moves the camera only within the few frames after a
        // cradle touch.
        if (!multiball || mCradleFrames >= 1) {
            if (multiball) mCradleInMultiball = 1;
            if (mCameraHoldMs == 0 && !mBallInTurret && !mTurretCameraOn) {
                mTurretCameraOn = 1;
                SelectDefaultCamera(12, 0);
            }
        }
    }
    return CPBWpcTable::SetSwitch(switchNumber, closed);
}

int CPBTableVantelmoor::OnSolenoid(int solenoid, int state) {
    if (state == 1 && (solenoid == 10 || solenoid == 20) && mVideoCamOn) {
        mVideoCamOn = 0;
        RestorePlayerCamera();
    }
    return CPBTableOutrell::OnSolenoid(solenoid, state);
}

int CPBTableVantelmoor::LaunchBall(CPBBallBase* ball) {
    if (!ball) ball = LaunchableBall();
    if (!ball) return 1;
    // The base launch may change this flag, so its value is put back afterwards.
    const int32_t launched = mLaunchCameraFlag;
    CPBWpcTable::LaunchBall(ball);
    mLaunchCameraFlag = launched;
    return 1;
}
