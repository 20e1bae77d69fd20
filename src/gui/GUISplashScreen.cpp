#include "gui/GUISplashScreen.h"

#include "engine/Str.h"
#include "gui/GUIButtonBase.h"
#include "gui/GUIManager.h"
#include "gui/GUIOverlay.h"
#include "gui/GUITextLabel.h"

namespace {

const char kSkipButtonName[] = "SkipButton";

} // namespace

GUISplashScreen::GUISplashScreen()
    : GUIScreen(), mElapsed(0), mIgnoreSkipTime(0), mFadeInTime(0), mFadeOutTime(0), mTimeToShow(0),
      mFadeProgress(0.0f), mFadeValue(0), mFinished(0), mSkipButtonMask(0), mBgIndex(0),
      mBgCount(0), mBgList{} {}

GUISplashScreen::GUISplashScreen(RSID backgroundRSID, int timeToShow, int fadeInTime, int fadeOutTime,
                                 int ignoreSkipTime, int skipButtonMask)
    : GUIScreen(backgroundRSID, nullptr), mElapsed(0), mIgnoreSkipTime(ignoreSkipTime),
      mFadeInTime(fadeInTime), mFadeOutTime(fadeOutTime), mTimeToShow(timeToShow), mFadeProgress(0.0f),
      mFadeValue(fadeInTime != 0 ? 0 : 255), mFinished(0), mSkipButtonMask(skipButtonMask), mBgIndex(0),
      mBgCount(0), mBgList{} {}

GUISplashScreen::GUISplashScreen(const GUISplashScreen& other)
    : GUIScreen(other), mElapsed(other.mElapsed), mIgnoreSkipTime(other.mIgnoreSkipTime),
      mFadeInTime(other.mFadeInTime), mFadeOutTime(other.mFadeOutTime), mTimeToShow(other.mTimeToShow),
      mFadeProgress(other.mFadeProgress), mFadeValue(other.mFadeValue), mFinished(other.mFinished),
      mSkipButtonMask(other.mSkipButtonMask), mBgIndex(other.mBgIndex), mBgCount(other.mBgCount) {
    for (int i = 0; i < kMaxBackgrounds; ++i) mBgList[i] = other.mBgList[i];
}

GUISplashScreen::~GUISplashScreen() = default;

GUIControlBase* GUISplashScreen::Clone() {
    return new GUISplashScreen(*this);
}

GUIControlBase* GUISplashScreen::FindSkipButton() {
    return GUIScreen::FindControl(kGUIButton, kSkipButtonName);
}

int GUISplashScreen::Update() {
    if (GUIControlBase* logo = GUIManager::Instance()->FindControl(kGUIGraphic, "GBLogoGraphic"))
        logo->SetActiveAndVisible(0);
    if (!mActive) return 1;

    mElapsed += GuiPlatform::FrameTimeMs();
    if (mTimeToShow != 0 && mElapsed >= mTimeToShow) {
        ++mBgIndex;
        if (mBgIndex >= mBgCount) {
            // End of the sequence: the skip button is released once.
            if (mFinished) return 1;
            if (mFadeOutTime != 0) mBackgroundAlpha = 0;
            GUIControlBase* skip = FindSkipButton();
            if (skip) {
                mFinished = 1;
                static_cast<GUIButtonBase*>(skip)->ReleaseNow();
            }
            return 1;
        }
        mElapsed = 0;
        const int index = mBgIndex < kMaxBackgrounds ? mBgIndex : kMaxBackgrounds - 1;
        SetRSID(mBgList[index]);
    }
    const bool fadingIn = mFadeInTime != 0 && mElapsed < mFadeInTime;
    const bool fadingOut = mTimeToShow != 0 && mFadeOutTime != 0 && mElapsed > mTimeToShow - mFadeOutTime;
    if (!fadingIn && !fadingOut) {
        // Between the fades a background is shown at full strength, also one that follows a
        // faded-out one without a fade-in of its own.
        mBackgroundAlpha = 255;
        mFadeValue = 255;
    }
    if (fadingIn) {
        mFadeProgress = float(mElapsed) / float(mFadeInTime);
        const uint8_t a = uint8_t(int(mFadeProgress * 255.0f));
        mBackgroundAlpha = a;
        mFadeValue = a;
    }
    if (fadingOut) {
        mFadeProgress = float(mTimeToShow - mElapsed) / float(mFadeOutTime);
        const int v = int(mFadeProgress * 255.0f);
        const uint8_t a = uint8_t(v < 0 ? 0 : v);
        mBackgroundAlpha = a;
        mFadeValue = a;
    }
    return GUIScreen::Update();
}

int GUISplashScreen::HandleInput(SGUIEvent* event) {
    if (!mVisible || !mActive) return 1;
    if (mElapsed < mIgnoreSkipTime) return 1;
    if (!event) return 1;
    if (!mFinished) {
        if (mFadeOutTime != 0) mBackgroundAlpha = 0;
        if (GUIControlBase* skip = FindSkipButton())
            if (skip->HandleInput(event) == 2) mFinished = 1;
    }
    if (event->mButtonsPressed & uint32_t(mSkipButtonMask)) {
        if (mTimeToShow != 0) mElapsed = mTimeToShow + 1;
        return 2;
    }
    return 1;
}

int GUISplashScreen::Render() {
    if (!mVisible) {
        RenderAlwaysVisible();
        return 1;
    }
    const int previousAlpha = GuiPlatform::DrawAlpha();
    GuiPlatform::SetDrawAlpha(mBackgroundAlpha);
    GuiPlatform::SetFillColour(mFadeValue, mFadeValue, mFadeValue);
    if (mBackgroundQuad.mQuad.bitmap && mBackgroundQuad.Draw() != 0) return 0;
    if (mElapsed >= mIgnoreSkipTime) {
        if (mOverlay && mOverlay->Render() == 0) return 0;
    } else if (mOverlay) {
        // The skip button stays hidden during the ignore time.
        for (size_t i = 0; i < mOverlay->mChildren.size(); ++i) {
            GUIControlBase* child = mOverlay->mChildren[i];
            if (!StrEqualNoCase(child->mName, kSkipButtonName)) child->Render();
        }
    }
    GuiPlatform::SetDrawAlpha(uint8_t(previousAlpha));
    return 1;
}

int GUISplashScreen::WriteXML(FILE* file, int indent) {
    if (indent > kGUIMaxDumpIndent) return 0;
    char prefix[kGUIMaxDumpIndent + 2];
    MakeDumpPrefix(prefix, indent);
    if (!WriteDumpLine(file, "%s<GUISplashScreen>", prefix)) return 0;
    char name[256];
    if (!GUIDump_ResourceName(mBackgroundRSID, name, sizeof name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mBackgroundRSID>%s</mBackgroundRSID>", prefix, name)) return 0;
    if (!WriteDumpLine(file, "%s\t<mTimeToShow>%d</mTimeToShow>", prefix, mTimeToShow)) return 0;
    if (!WriteDumpLine(file, "%s\t<mFadeInTime>%d</mFadeInTime>", prefix, mFadeInTime)) return 0;
    if (!WriteDumpLine(file, "%s\t<mFadeOutTime>%d</mFadeOutTime>", prefix, mFadeOutTime)) return 0;
    if (!WriteDumpLine(file, "%s\t<mIgnoreSkipTime>%d</mIgnoreSkipTime>", prefix, mIgnoreSkipTime)) return 0;
    if (mOverlay && !mOverlay->WriteXML(file, indent + 1)) return 0;
    return WriteDumpLine(file, "%s</GUISplashScreen>", prefix);
}

int GUISplashScreen::BuildFromSpecification(const char* fileName, RSID rsid) {
    if (!GUIEnums_Open()) return 0;
    GUIScreenSpecification spec(fileName, rsid);
    GUIEnums_Close();

    const RSID background = spec.GetInt("mBackgroundRSID");
    const int timeToShow = spec.GetInt("mTimeToShow");
    const int fadeIn = spec.GetInt("mFadeInTime");
    const int fadeOut = spec.GetInt("mFadeOutTime");
    const int ignore = spec.GetInt("mIgnoreSkipTime");
    const int mask = int(int16_t(spec.mControllerButtons));
    const RSID more[3] = {RSID(spec.GetInt("mBg[1]")), RSID(spec.GetInt("mBg[2]")),
                          RSID(spec.GetInt("mBg[3]"))};

    if (background > 0) {
        mBgList[0] = background;
        mBgCount = 1;
    }
    for (int i = 0; i < 3; ++i) {
        if (more[i] <= 0) continue;
        mBgList[i + 1] = more[i];
        mBgCount = i + 2;
    }

    SetOverlay(spec.TakeOverlay());
    ReleaseBackground();
    mBackgroundRSID = background;
    LoadResources();
    // Controls outside the overlay are not shown: they stay with the specification, which
    // deletes them.
    for (GUIControlBase* c : spec.mCreatedControls)
        if (c) c->SetParent(this);

    mFadeValue = fadeIn != 0 ? 0 : 255;
    mTimeToShow = timeToShow;
    mFadeInTime = fadeIn;
    mFadeOutTime = fadeOut;
    mIgnoreSkipTime = ignore;
    mSkipButtonMask = mask;
    mElapsed = 0;
    spec.ApplyBaseSettings(this);
    return 1;
}

GUIControlBase* GUISplashScrnSpecification::CreateControl(GUIControlBase*) {
    GUISplashScreen* splash = new GUISplashScreen(
        GetInt("mBackgroundRSID"), GetInt("mTimeToShow"), GetInt("mFadeInTime"), GetInt("mFadeOutTime"),
        GetInt("mIgnoreSkipTime"), int(int16_t(mControllerButtons)));
    if (!splash) return nullptr;
    splash->SetOverlay(TakeOverlay());
    // Controls outside the overlay are not shown: nobody keeps them.
    for (GUIControlBase* c : mCreatedControls) delete c;
    mCreatedControls.clear();
    ApplyBaseSettings(splash);
    mControlsHandedOver = 1;
    return splash;
}
