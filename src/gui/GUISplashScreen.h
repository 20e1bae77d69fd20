#pragma once

#include "gui/GUIScreen.h"

// A timed screen: up to four full-screen backgrounds shown one after the other, each for a fixed
// time with a fade-in and a fade-out. After an ignore time the player may skip ahead with the
// configured controller buttons or the "SkipButton" control of the overlay; at the end of the
// sequence the "SkipButton" is released once, and its release callback moves the front end on.
class GUISplashScreen : public GUIScreen {
public:
    static constexpr int kMaxBackgrounds = 4;

    GUISplashScreen();
    GUISplashScreen(RSID backgroundRSID, int timeToShow, int fadeInTime, int fadeOutTime, int ignoreSkipTime,
                    int skipButtonMask);
    GUISplashScreen(const GUISplashScreen& other);
    ~GUISplashScreen() override;

    GUIControlBase* Clone() override;
    int HandleInput(SGUIEvent* event) override;
    int Render() override;
    int Update() override;
    int WriteXML(FILE* file, int indent) override;
    int BuildFromSpecification(const char* fileName, RSID rsid) override;

    int32_t mElapsed;
    int32_t mIgnoreSkipTime;
    int32_t mFadeInTime;
    int32_t mFadeOutTime;
    int32_t mTimeToShow;
    float mFadeProgress;
    uint8_t mFadeValue;
    int32_t mFinished;
    int32_t mSkipButtonMask;
    int32_t mBgIndex;
    int32_t mBgCount;
    RSID mBgList[kMaxBackgrounds];

private:
    // The "SkipButton" of the screen's subtree, or null.
    GUIControlBase* FindSkipButton();
};

// The element GUISplashScreen: the screen's keys and mTimeToShow, mFadeInTime, mFadeOutTime,
// mIgnoreSkipTime, mSkipButton and mBg[1] to mBg[3].
class GUISplashScrnSpecification : public GUIScreenSpecification {
public:
    explicit GUISplashScrnSpecification(const XmlElement* element) : GUIScreenSpecification(element) {}

    const char* GetClassName() const override { return "GUISplashScrnSpecification"; }
    GUIControlBase* CreateControl(GUIControlBase* parent) override;
};
