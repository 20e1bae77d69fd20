// Mirendal's table: construction and Init, its lamps (numbered over four lamp groups), callouts on
// the effect voice, the playfield lighting modes, the score displays and the small overrides.

#include "tables/gottlieb/Mirendal.h"

#include "engine/LocalisedStrings.h"
#include "engine/Random.h"
#include "engine/SafeArea.h"
#include "gui/GuiPlatformServices.h"
#include "objects/CPBBall.h"
#include "objects/CPBTrap.h"
#include "objects/PBCallbackSets.h"
#include "platform/CPCApp.h"
#include "platform/CSoundManager.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "scene/CActor.h"
#include "scene/CVisibleObject.h"
#include "table/CPBPlayerInfo.h"
#include "table/CPBTableObject.h"
#include "table/GUIDuzerizLCDDisplay.h"
#include "table/TableGlobals.h"
#include "table/TableLinks.h"
#include "table/TableSound.h"
#include "tables/common/FrontEndValues.h"
#include "tables/common/LcdScores.h"
#include "tables/common/TableForms.h"

namespace mirendal {

ModuleState gModule;

constexpr PBHeadTrackPreset kHead[4] = {{{3, -2929, 3965}, {1, -1031, 767}},
                                        {{3, -2897, 4965}, {1, -854, 767}},
                                        {{3, -2558, 5968}, {1, -813, 929}},
                                        {{3, -2767, 2989}, {1, -1258, 767}}};
// PlayRandomCallout walks this list in order and wraps at its end, so the order here is the order
// heard.
constexpr RSID kCalloutList[6] = {2152, 2157, 2159, 2161, 2160, 2153};
constexpr RSID kDisplaySegments = 2176, kDisplayPanel = 2175;
constexpr RSID kBackglassTexture = 0x08380045;
constexpr int kGameOverLamp = 50, kFrontEndLamp = 51;
constexpr int kGateLamp = 12;
constexpr int kHudTextStyle = 79;

// The lamp group of a lamp number.
int GroupOf(int n) {
    // Lamps 0 to 30 are in group 0, 31 to 43 in group 1, 44 to 49 in group 2 and the rest in group
    // 3. A negative number would land in group 0, so the callers refuse it first.
    return n >= 50 ? 3 : (n >= 44 ? 2 : (n >= 31 ? 1 : 0));
}

void StopAllSounds() {
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->StopAll();
}

// The gate's heads-up text by the interface language (English where there is none).
const char* GateText(bool open) {
    // Both lists hold the languages in the same order, and a new language needs an entry in each
    // as well as a higher bound in the index check below.
    static const char* const kOpen[5] = {"Gate Open", "Portail ouvert", "Porta aperta", "Tor offen", "Puerta abierta"};
    // The accented letter is the single Latin-1 byte E9, not a UTF-8 pair.
    static const char* const kClosed[5] = {"Gate Closed", "Portail ferm\xE9", "Porta chiusa", "Tor geschlossen",
                                           "Puerta cerrada"};
    const int language = gLanguageIndex >= 0 && gLanguageIndex < 5 ? gLanguageIndex : 0;
    return open ? kOpen[language] : kClosed[language];
}

} // namespace mirendal

CPBTableMirendal::CPBTableMirendal(int tableId) : CPBTable(tableId) {
    // The module state outlives the table object, so without this a new table would start with the
    // last one's callout runs and remembered ball.
    mirendal::gModule.Reset();
    gTiltThreshold = 2.7f;
    for (int t = 0; t < kPBHeadTrackPresets; ++t) mHeadTracking[t] = mirendal::kHead[t];
}

CPBTableMirendal::~CPBTableMirendal() {
    // The pending callback holds a pointer to this table, so it is dropped before the object goes.
    if (TableSound_GetManager()) TableSound_SetPendingDone(nullptr, nullptr);
    ReleaseScoreDisplay();
}

// ---------------------------------------------------------------------------------------------
// Lamps
// ---------------------------------------------------------------------------------------------

CPBLampBase* CPBTableMirendal::Lamp(int n) const {
    // The lamp number is passed on whole, not counted from the start of its group. The cast is
    // there because the lookup takes a table that is not const.
    return n < 0 ? nullptr : TableForm_LampAt(const_cast<CPBTableMirendal&>(*this), mirendal::GroupOf(n), n);
}

void CPBTableMirendal::LightLamp(int n) {
    TableForm_SetLampState(Lamp(n), kPBLampOn);
}

void CPBTableMirendal::BlinkLamp(int n, int onMs, int offMs) {
    TableForm_BlinkLamp(Lamp(n), onMs, offMs);
}

void CPBTableMirendal::PutOutLamp(int n) {
    TableForm_SetLampState(Lamp(n), kPBLampOff);
}

// Goes further than PutOutLamp: it also clears the blink phase and times, so nothing of an earlier
// blink is left. The fields are written first, because ApplyState has to see the finished state.
void CPBTableMirendal::LampOff(int n, int clearOnFlag) {
    CPBLampBase* lamp = Lamp(n);
    if (!lamp) return;
    lamp->state = kPBLampOff;
    lamp->blinkPhase = 0;
    lamp->onTime = lamp->offTime = 0;
    if (clearOnFlag) lamp->value = 0;
    lamp->ApplyState();
}

// The mode is stored unchecked, as ShowBonus also stores digit values in it.
void CPBTableMirendal::SetLampModeByte(int n, int mode) {
    if (CPBLampBase* lamp = Lamp(n)) {
        lamp->state = uint8_t(mode);
        lamp->ApplyState();
    }
}

int CPBTableMirendal::LampModeOf(int hint, int n) const {
    if (n < 0) return -1;
    // Numbers below 31 exist in groups 0 and 1, and only the hint tells them apart: hint 1 with
    // lamp 12 reads group 1, while a hint of 0 reads group 0. From 31 on the hint has no effect.
    const int group = n < 31 ? (hint == 1 ? 1 : 0) : mirendal::GroupOf(n);
    const CPBLampBase* lamp = TableForm_LampAt(const_cast<CPBTableMirendal&>(*this), group, n);
    return lamp ? lamp->state : -1;
}

int CPBTableMirendal::ResetLampGroup0() {
    // Reaches over groups 0 to 2 despite the method's name. Lamps 50 and 51, for game over and the
    // front end, keep their state, and the lamps' on flags stay as they are.
    for (int n = 0; n <= 49; ++n) LampOff(n, 0);
    return 1;
}

void CPBTableMirendal::ShowBonus() {
    // The bonus lamps hold six digits, so the bonus itself is capped here, not just what is shown.
    if (mBonus > 999990) mBonus = 999990;
    if (mBonus == 0) {
        for (int n = 44; n <= 49; ++n) PutOutLamp(n);
        return;
    }
    int32_t value = mBonus;
    int digits[6];
    for (int i = 5; i >= 0; --i, value /= 10) digits[i] = value % 10;
    bool shown = false;
    for (int i = 0; i < 6; ++i) {
        shown = shown || digits[i] != 0;
        // Mode 0 is a dark leading position and a shown digit is its value plus one. A bonus of
        // 12340 gives digits 0 1 2 3 4 0 and modes 0 2 3 4 5 1, so the last zero stays visible.
        const int mode = shown ? digits[i] + 1 : 0;
        // Lamps already in the right mode are left alone.
        if (LampMode(44 + i) != mode) SetLampModeByte(44 + i, mode);
    }
}

// ---------------------------------------------------------------------------------------------
// Callouts
// ---------------------------------------------------------------------------------------------

int CPBTableMirendal::PlayCallout(RSID rsid, void (*followUp)()) {
    if (mCalloutLocked) return 0;
    // Cleared before the sounds stop, so an end reported during the stop cannot reach
    // OnCalloutFinished and run the old follow-up.
    TableSound_SetPendingDone(nullptr, nullptr);
    mirendal::StopAllSounds();
    // Replaces a follow-up still waiting from an earlier callout, which is then never run.
    mCalloutFollowUp = followUp;
    mLastCallout = rsid;
    TableSound_SetPendingDone(this, OnCalloutFinished);
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(rsid, 1, TableSound_OnReelSoundDone);
    return 1;
}

int CPBTableMirendal::OnCalloutFinished(void* context) {
    auto* table = static_cast<CPBTableMirendal*>(context);
    // A late call for a table that is no longer the current one is ignored before any of its
    // fields are read.
    if (!table || table != gCurrentTable) return 1;
    if (void (*followUp)() = table->mCalloutFollowUp) {
        // Cleared before the call, so the follow-up can start a callout with a follow-up of its
        // own without losing it.
        table->mCalloutFollowUp = nullptr;
        followUp();
    }
    // The lock opens only after the follow-up has run, so a callout requested inside it is refused
    // while the lock is on.
    table->mCalloutLocked = 0;
    // PlayCallout stopped the ambient sound along with the rest, so it is started again here.
    if (table->mAmbientRsid != 0)
        if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayAmbient(table->mAmbientRsid, -1, nullptr);
    return 1;
}

void CPBTableMirendal::PlayRandomCallout(int picker) {
    mirendal::CalloutPicker& p = mirendal::gModule.pickers[picker];
    // A length of 0 occurs only before the first run, when the starting entry is drawn at random.
    if (p.runLength == 0) {
        p.index = RandomNext() % 6;
        p.runLength = RandomNext() % 5 + 1;
        p.plays = 0;
    }
    PlayCallout(mirendal::kCalloutList[p.index]);
    // Each entry plays 1 to 5 times before the next takes over. From index 4 with a run of 2, clip
    // 2160 plays twice, then 2153 starts a run of new length, and index 0 follows. A callout
    // refused by the lock still counts as a play.
    if (++p.plays >= p.runLength) {
        p.plays = 0;
        p.runLength = RandomNext() % 5 + 1;
        p.index = (p.index + 1) % 6;
    }
}

int CPBTableMirendal::OnTilt(int warning) {
    // A warning picks one of clips 2113 to 2117; the tilt itself uses 2115.
    const RSID clip = warning ? RSID(2113 + RandomNext() % 5) : RSID(2115);
    TableSound_FireDone();
    if (CSoundManager* sounds = TableSound_GetManager()) sounds->PlayEffectVoice(clip, 1, nullptr);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Lighting
// ---------------------------------------------------------------------------------------------

int CPBTableMirendal::SetLightingMode(int mode) {
    if (mode != mLightingMode) {
        // Modes 3 and 4 are passing modes: going from 2 to 0 runs as 3, and from 0 to 2 as 4.
        // StepLighting turns them into 0 and 2 when their time is up.
        if (mLightingMode == 2 && mode == 0) mode = 3;
        if (mLightingMode == 0 && mode == 2) mode = 4;
        mLightingMode = mode;
        // The two flickering modes, 1 and 4, last 500 ms and the plain fades 250 ms. Asking for
        // the mode already set leaves the timer running.
        mLightingTimer = mode == 1 || mode == 4 ? 500 : 250;
    }
    // Done even when the mode has not changed, so a repeated call still corrects the plastics.
    // They show only in modes 0 and 3.
    CActor* actor = mClearPlastics ? mClearPlastics->GetActor() : nullptr;
    if (CVisibleModelObject* visible = actor ? actor->GetVisible() : nullptr)
        visible->SetVisible(mLightingMode == 0 || mLightingMode == 3 ? 1 : 0);
    return 1;
}

void CPBTableMirendal::StepLighting() {
    if (mLightingTimer <= 0) return;
    mLightingTimer -= gFrameTimeMs;
    const float t = float(mLightingTimer);
    // A ramp from near 0 up to 1 that repeats each 125 ms, four times in a 500 ms mode: 400 ms
    // left gives 1 - 25/125 = 0.8, and 375 gives 1.
    const float flicker = 1.0f - float(mLightingTimer % 125) / 125.0f;
    switch (mLightingMode) {
    case 0:
        mLowerViewLevel = mLowerLightsLevel = t / 250.0f;
        break;
    case 1:
        mLowerViewLevel = 1.0f - t / 500.0f;
        mLowerLightsLevel = flicker;
        break;
    case 2:
        // The lower lights stay full while only the view level falls.
        mLowerLightsLevel = 1.0f;
        mLowerViewLevel = t / 250.0f;
        break;
    case 3:
        mLowerViewLevel = 0.0f;
        mLowerLightsLevel = t / 250.0f;
        break;
    case 4:
        mLowerViewLevel = 0.0f;
        mLowerLightsLevel = flicker;
        break;
    default:
        break;
    }
    // Levels from 0 to 1 (the last step of a fade may pass its end).
    auto clamp = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
    mLowerViewLevel = clamp(mLowerViewLevel);
    mLowerLightsLevel = clamp(mLowerLightsLevel);
    // The objects of solenoid 0 follow the view level and those of solenoid 1 the lights level.
    // The loop is held to the array size as well as to the count.
    for (int solenoid = 0; solenoid < 2; ++solenoid) {
        const PBSolenoidObjects& list = mSolenoidObjects[solenoid];
        for (int i = 0; i < list.count && i < kPBSolenoidObjects; ++i)
            if (list.objects[i]) list.objects[i]->SetActorFloat(solenoid == 0 ? mLowerViewLevel : mLowerLightsLevel, 1);
    }
    // The end levels have already gone out to the objects above, so later frames can return early
    // and the levels keep their last values.
    if (mLightingTimer <= 0) {
        mLightingTimer = 0;
        if (mLightingMode == 3) mLightingMode = 0;
        if (mLightingMode == 4) mLightingMode = 2;
    }
}

void CPBTableMirendal::ResetLighting() {
    mLowerViewLevel = mLowerLightsLevel = float(mLightingTimer) / 250.0f;
    SetLightingMode(0);
    // SetLightingMode may have chosen passing mode 3 and started a timer. Both are overwritten
    // here, so mode 0 holds at once; the call is still needed for the plastics.
    mLightingTimer = 0;
    mLightingMode = 0;
    SetObjectGroupParam(0, 0.0f);
    SetObjectGroupParam(1, 0.0f);
}

float CPBTableMirendal::GetLightLevel(int kind, int index) {
    switch (kind) {
    case kPBLightLamp:
        // Below 31 this needs the lamp lit in both groups. A missing lamp reads -1 and counts as
        // lit, so an index found only in group 0 depends on that lamp alone.
        return LampModeOf(0, index) != 0 && LampModeOf(1, index) != 0 ? 1.0f : 0.0f;
    case kPBLightFlasher:
        return LampModeOf(1, index) != 0 ? 1.0f : 0.0f;
    case kPBLightGI1:
        // Runs against the view level: full at 0 and dark once the lower view has fully come in.
        return 1.0f - mLowerViewLevel;
    case kPBLightGI1 + 1:
        return mLowerLightsLevel;
    case kPBLightUnique:
        return index >= 0 && mLighting.GetUniqueLight(index) ? 1.0f : 0.0f;
    case kPBLightGI1 + 2:
    case kPBLightGI1 + 3:
    case kPBLightGI1 + 4:
    case kPBLightOn:
        return 1.0f;
    default:
        return 0.0f;
    }
}

int CPBTableMirendal::GetTrackedBall() {
    if (mForcedTrackedBall >= 0 && mForcedTrackedBall < mBallCount) return mForcedTrackedBall;
    int32_t& remembered = mirendal::gModule.trackedBall;
    int inPlay = 0, lastInPlay = -1, resting = 0, lastResting = -1;
    for (int i = 0; i < mBallCount && i < kPBTableBalls; ++i) {
        if (!mBalls[i]) continue;
        const int state = mBalls[i]->mState;
        if (state == kPBBallInPlay) ++inPlay, lastInPlay = i;
        if (state == kPBBallTrapping || state == kPBBallCaptive) ++resting, lastResting = i;
    }
    // One ball in play is followed and remembered, and several give -1. With none in play, two or
    // more resting balls keep the remembered answer. A single resting ball is returned without
    // being remembered, and with no ball at all the result is -2.
    if (inPlay == 1) return remembered = lastInPlay;
    if (inPlay > 1) return remembered = -1;
    if (resting >= 2) return remembered;
    return resting == 1 ? lastResting : -2;
}

// ---------------------------------------------------------------------------------------------
// Init, displays and the frame
// ---------------------------------------------------------------------------------------------

int CPBTableMirendal::Init() {
    mTrap1 = FindObject("Trap1");
    mTrap3 = FindObject("Trap3");
    mTrap4 = FindObject("Trap4");
    mClearPlastics = FindObject("ClearPlastics");
    OnSolenoid(7, 1); // the gate closed
    ResetPlayfieldLamps();
    mScoreHud.Init();
    for (const char* name : {"ClearPlastics2", "Metalarc"})
        if (CPBTableObject* object = FindObject(name)) object->SetVisible(0);
    SetObjectTexture("BackGlass", 0, mirendal::kBackglassTexture);
    CreateScoreDisplay();
    LightLamp(mirendal::kGameOverLamp);
    return CPBTable::Init();
}

int CPBTableMirendal::Shutdown() {
    ReleaseScoreDisplay();
    return 1;
}

void CPBTableMirendal::CreateScoreDisplay() {
    using namespace mirendal;
    // Frees an earlier display first, so a second call does not leak it.
    ReleaseScoreDisplay();
    for (int i = 0; i < kDisplaySlots; ++i) mScoreCellX[i] = mScoreCellY[i] = mScoreCellKind[i] = 0;
    // Cells come in blocks of eight for each player's display: six digits 33 apart, then two cells
    // of kind 2. The fourth digit of the second display is cell 8 + 3 = 11, at x 462 and y 22.
    static constexpr int32_t kLeftX[6] = {43, 76, 109, 142, 175, 208};
    static constexpr int32_t kRightX[6] = {363, 396, 429, 462, 495, 528};
    auto digits = [this](int first, const int32_t* x, int32_t y) {
        for (int i = 0; i < 6; ++i) {
            mScoreCellX[first + i] = x[i];
            mScoreCellY[first + i] = y;
            mScoreCellKind[first + i] = 1;
        }
    };
    digits(0, kLeftX, 22);
    digits(8, kRightX, 22);
    digits(16, kLeftX, 98);
    digits(24, kRightX, 98);
    for (int c : {6, 7, 14, 15, 22, 23}) mScoreCellKind[c] = 2;
    for (int c = 30; c <= 48 && c < kDisplaySlots; ++c) mScoreCellKind[c] = 2;
    mScoreDisplay = new GUIDuzerizLCDDisplay(kDisplaySegments, kDisplayCells, mScoreCellX, mScoreCellY, mScoreCellKind,
                                             kDisplayPanel);
    mScoreDisplay->SetName("LCD HUD");
    mScoreDisplay->LoadResources();
    // Without the object, its actor or its model the material stays null, as ReleaseScoreDisplay
    // left it.
    const CPBTableObject* display = FindObject("VisibleDMD");
    if (display && display->GetActor() && display->mModel)
        mDisplayMaterial = MeshHeader_MaterialRecord(static_cast<const MeshHeader*>(display->mModel), 0);
}

// May run more than once, from Shutdown and again from the destructor, because the pointers are
// cleared. The material is only forgotten, not freed, as it lies in the object's model.
void CPBTableMirendal::ReleaseScoreDisplay() {
    delete mScoreDisplay;
    mScoreDisplay = nullptr;
    mDisplayMaterial = nullptr;
}

int CPBTableMirendal::LayoutScoreDisplay() {
    // Kept within 0 to 2 because it serves as a shift count on the next line.
    const int s = gDisplayClass < 0 ? 0 : (gDisplayClass > 2 ? 2 : gDisplayClass);
    const int16_t scale = int16_t(1 << s); // 1 : 2 : 4
    PBScoreLayout& layout = mScoreHud.mLayout;
    layout = {};
    layout.panelRsid = s == 2 ? 2174 : 2173;
    layout.digitCount = 6;
    layout.digitWidth = uint16_t(30 * scale);
    // The division is in whole numbers and drops the rest: 95, 191 and 382 become 23, 47 and 95.
    layout.digitHeight = uint16_t(s == 0 ? 95 : (s == 1 ? 191 : 382)) / 4;
    for (int p = 0; p < kScorePanels; ++p) {
        PBScorePanelLayout& panel = layout.panels[p];
        panel.x = int16_t(gSafeArea.left);
        // Panels are 26 units apart and 24 high, which leaves a gap of 2: at scale 4, panel 1
        // starts 104 below the top and is 96 high.
        panel.y = int16_t(gSafeArea.top + p * 26 * scale);
        panel.w = int16_t(120 * scale);
        panel.h = int16_t(24 * scale);
        // Positions run from right to left: at scale 2, digit 0 is at 200 and digit 5 at 0.
        for (int k = 0; k < 6; ++k) panel.digitX[k] = int16_t((100 - 20 * k) * scale);
    }
    for (int p = 0; p < kPBPlayers; ++p) mScoreHud.mPanelDrawn[p] = 0;
    return 1;
}

int CPBTableMirendal::DrawHud() {
    CPBTable::DrawHud();
    if (!gFrontEndValues.inPlayHud) return 1;
    GuiPlatform::Font_SetStyle(mirendal::kHudTextStyle);
    GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignCentre);
    // The test is greater than 0, so a missing gate lamp, which reads -1, shows the closed text,
    // unlike Lit, which would count it as lit.
    GuiPlatform::Font_Printf(int(gSafeArea.centreX), int(gSafeArea.top), "%s",
                             mirendal::GateText(LampMode(mirendal::kGateLamp) > 0));
    // Puts the alignment back so that text drawn later is not centred.
    GuiPlatform::SetTextAlign(GuiPlatform::kTextAlignLeft);
    return 1;
}

int CPBTableMirendal::Update() {
    // Refreshed before the game steps, so points scored in StepGame appear on the next frame.
    LcdScores_Refresh(*this, mScoreDisplay, mDisplayMaterial);
    if (TableMenu_CurrentState() == kMenuInGame)
        PutOutLamp(mirendal::kFrontEndLamp);
    else
        LightLamp(mirendal::kFrontEndLamp);
    // When the base stops the frame the rules do not step, though the display and the front-end
    // lamp are already up to date.
    if (!CPBTable::Update()) return 0;
    return StepGame();
}
