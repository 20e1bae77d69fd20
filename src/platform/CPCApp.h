#pragma once

#include "engine/CPCHeapManager.h"
#include "engine/IFiniteStateMachine.h"

#include <cstdint>

class CPCRenderInterface;
class CPCRenderState;
class CPCLighting;
class CSoundManager;
class CPCFactory;

// The application interface: a small state machine with the operations of the run loop.
class IGameApp : public IFiniteStateMachine {
public:
    const char* GetClassName() const override { return "IGameApp"; }
    int GetClassId() const override { return 36; }

    virtual int Init() = 0;
    virtual int Run() { return 1; }
    virtual int Render() = 0;
    virtual int PollInput() = 0;
    virtual int PrepareInput() = 0;
    virtual int UpdateFrame() = 0;
    virtual int LoadResources() = 0;
    virtual int Reserved12() { return 0; }
};

// The one application object: it owns the platform services the game layers reach through it,
// brings them up in Init and carries the run loop, the frame's drawing and the frame's update.
// Its state is -1 after construction, then 0 (which starts the sound manager), then 1.
class CPCApp : public IGameApp {
public:
    CPCApp();
    ~CPCApp() override;
    CPCApp(const CPCApp&) = delete;
    CPCApp& operator=(const CPCApp&) = delete;

    int ChangeState() override;
    int Init() override;
    int Run() override;
    int Render() override;
    int PollInput() override;
    int PrepareInput() override;
    int UpdateFrame() override;
    int LoadResources() override;

    int RequestQuit();
    void PauseIfPlaying();
    void PlayerData_ClearUserID();
    void ProfileBegin();
    void ProfileEnd(const char* label, int lineEnd);
    int ClearControllerFlags();

    CPCRenderInterface* mRenderInterface = nullptr;
    CPCRenderState* mRenderState = nullptr;
    CPCLighting* mLighting = nullptr;
    IHeapManager* mHeapManager = nullptr;
    CSoundManager* mSoundManager = nullptr;
    CPCFactory* mFactory = nullptr;
    void* mLeaderboard = nullptr; // created by the online layer
    int32_t mRunning = 0;
    int32_t mLeaveLoop = 0;
};

extern CPCApp* gApp;

// Process-wide values set by the application.
extern int32_t gDisplayClass;
extern int32_t gPortrait;
extern int32_t gLandscapeLayout;
extern int32_t gLandscapeMenus;
extern int32_t gWideScreen;
extern int32_t gHudLayout;
extern int32_t gNewContentAvailable;

// The display class of a screen size: 2 when the shorter side is at least 1080, 1 when at least
// 720, else 0; portrait when taller than wide. Sets gDisplayClass, gPortrait and the two
// landscape flags.
void App_SetDisplayClass(int32_t width, int32_t height);
// The HUD layout of a render target: gWideScreen, then gHudLayout 12 or 2, plus 1 when the target
// is taller than wide.
void App_SetHudLayout(int32_t width, int32_t height);
// The default view of step 16 of Init for a screen size.
struct DefaultViewSetup;
DefaultViewSetup App_DefaultView(float width, float height);

// The content-version check: reads the decimal number of resource 8609 and compares it with the
// "update" value of "p.dat"; 0 when the resource or its number is missing.
int App_CheckContentVersion();
constexpr int32_t kContentVersionRsid = 8609;

// The fill colour and the depth test of the application's render state (for layers that draw
// through the platform without its render-state class).
void App_SetFillColour(uint8_t red, uint8_t green, uint8_t blue);
void App_SetDepthTest(int on);

// Creates the application object on the OBJECT heap (zero-filled) and stores it in gApp.
CPCApp* App_Create();
