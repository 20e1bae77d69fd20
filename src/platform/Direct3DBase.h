#pragma once

#include "host/Gpu.h"
#include "host/Window.h"
#include "platform/WindowPlacement.h"

#include <cstdint>

// The base of the renderer: the game's windows (main or playfield, second or backglass, third
// or dot-matrix), the GPU device and its immediate context, one swap chain per window with a
// render-target view of its back buffer, depth buffers for the first two windows and the
// viewport. It follows size changes of the windows, switches the main window to and from full
// screen, presents each screen and rebuilds everything when the device is lost.

using HResult = int32_t;
constexpr HResult kResultOk = 0;
constexpr HResult kResultFail = kGpuErrFail;

// The "MultiScreen" setting: 0 three screens; any other value two (no third window).
extern int32_t gMultiScreen;
// 1 while the cabinet's extra screens are open (the second window, and the third with
// "MultiScreen" 0); 0 on a desktop, where the main window is the only one. Set from the
// "CabinetScreens" setting and the displays before the windows are made.
extern int32_t gCabinetScreens;
// Performance-counter value of the last full-screen present of the main screen.
extern int64_t gLastFullscreenPresent;
// Present sync intervals of the second and third screens (0: no wait).
extern int32_t gSecondSyncInterval;
extern int32_t gThirdSyncInterval;

// The three screen rectangles (x, y, width, height) the cabinet's windows are placed at. Until
// the cabinet settings hand theirs over they are (0, 0, 1080, 1920), (0, 0, 1920, 1080) and (0, 0,
// 1280, 720), which only say the windows' sizes: each goes to a display of its own. Rectangles
// handed over (set up by an operator) are kept where they are while a display shows them; the
// first also sizes the desktop's one window.
void Direct3DBase_SetScreenRects(const float (*rects)[4]);
const float (*Direct3DBase_GetScreenRects())[4];
// The renderer's report of a failed device call: "error" on the debug output.
void ReportRendererError();

// The performance counter (microsecond ticks of the monotonic clock) the presents are paced by.
int64_t Platform_QueryPerformanceCounter();
int64_t Platform_QueryPerformanceFrequency();

class Direct3DBase {
public:
    Direct3DBase();
    virtual ~Direct3DBase();
    Direct3DBase(const Direct3DBase&) = delete;
    Direct3DBase& operator=(const Direct3DBase&) = delete;

    virtual HResult Initialize(void* instance, int32_t showCommand, HostWndProc procedure, float dpi);
    virtual void HandleDeviceLost();
    virtual void CreateDeviceResources();
    virtual void CreateWindowSizeDependentResources(HostWindow* window);
    virtual void UpdateForWindowSizeChange(HostWindow* window, int32_t width, int32_t height);
    virtual void Render() = 0;
    virtual void Present();
    virtual void PresentSecond();
    virtual void PresentThird();
    virtual float ConvertDipsToPixels(float dips);

    HResult CreateWindows(void* instance, int32_t showCommand, HostWndProc procedure);
    void SetFullscreen(int32_t on);
    int32_t MoveWindows(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2,
                        int32_t h2, int32_t x3, int32_t y3, int32_t w3, int32_t h3);

    HostWindow* MainWindow() const { return mMainWindow; }
    HostWindow* SecondWindow() const { return mSecondWindow; }
    HostWindow* ThirdWindow() const { return mThirdWindow; }
    GpuDevice* Device() const { return mDevice.Get(); }
    GpuContext* Context() const { return mContext.Get(); }
    int32_t FeatureLevel() const { return mFeatureLevel; }
    int32_t IsFullscreen() const { return mFullscreen; }
    // Whether the window went to full screen or back to a window since it opened.
    bool ModeSwitched() const { return mModeSwitched; }
    int32_t WindowWidth() const { return mWindowWidth; }
    int32_t WindowHeight() const { return mWindowHeight; }
    int32_t SwapChainWidth() const { return mSwapChainWidth; }
    int32_t SwapChainHeight() const { return mSwapChainHeight; }
    GpuSwapChain* MainSwapChain() const { return mMainSwapChain.Get(); }
    GpuSwapChain* SecondSwapChain() const { return mSecondSwapChain.Get(); }
    GpuSwapChain* ThirdSwapChain() const { return mThirdSwapChain.Get(); }
    GpuRenderTargetView* MainTargetView() const { return mMainRtv.Get(); }
    GpuRenderTargetView* SecondTargetView() const { return mSecondRtv.Get(); }
    GpuRenderTargetView* ThirdTargetView() const { return mThirdRtv.Get(); }
    GpuDepthStencilView* MainDepthView() const { return mMainDsv.Get(); }
    GpuDepthStencilView* SecondDepthView() const { return mSecondDsv.Get(); }
    void SetFullscreenModeSize(int32_t w, int32_t h) { mFullscreenModeW = w, mFullscreenModeH = h; }
    int32_t FullscreenModeWidth() const { return mFullscreenModeW; }
    int32_t FullscreenModeHeight() const { return mFullscreenModeH; }
    int32_t SecondWidth() const { return mSecondW; }
    int32_t SecondHeight() const { return mSecondH; }
    int32_t ThirdWidth() const { return mThirdW; }
    int32_t ThirdHeight() const { return mThirdH; }
    // Where the desktop's window was left last time (client area, desktop coordinates; zero size
    // when not known), for CreateWindows.
    void SetStoredWindowRect(const ScreenRect& r) { mStoredWindowRect = r; }

protected:
    // The main window's back buffer size, given the window's: the window's unless a renderer draws
    // its picture at fewer pixels (the swap then scales the buffer up to the window).
    virtual void FitMainBuffer(int32_t* width, int32_t* height) const {}
    // Presents one swap chain; a removed device is rebuilt, other failures write "error\n".
    void PresentChain(GpuSwapChain* chain, uint32_t syncInterval);

    void* mInstance = nullptr;
    HostWindow* mMainWindow = nullptr;
    HostWindow* mSecondWindow = nullptr;
    HostWindow* mThirdWindow = nullptr;
    GpuRef<GpuSwapChain> mMainSwapChain, mSecondSwapChain, mThirdSwapChain;
    GpuRef<GpuDevice> mDevice;
    GpuRef<GpuContext> mContext;
    GpuRef<GpuRenderTargetView> mMainRtv, mSecondRtv, mThirdRtv;
    GpuRef<GpuDepthStencilView> mMainDsv, mSecondDsv;
    int32_t mFeatureLevel = 0;
    int32_t mSwapChainWidth = 0, mSwapChainHeight = 0;
    int32_t mSecondW = 0, mSecondH = 0;
    int32_t mThirdW = 0, mThirdH = 0;
    int32_t mWindowWidth = 0, mWindowHeight = 0;
    int32_t mFullscreen = 0;
    bool mModeSwitched = false;
    int32_t mFullscreenModeW = 800, mFullscreenModeH = 600;
    HostRect mWindowedClient{}; // the main window's client area on the desktop before it went full screen
    // Result of the last device creation (kResultOk once a device exists).
    HResult mDeviceResult = kResultOk;
    bool mRegisteredClass = false;
    ScreenRect mStoredWindowRect{0, 0, 0, 0};
};
