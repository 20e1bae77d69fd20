/*
 * Opens the game's one to three windows, gives each a swap chain on a shared GPU device, and keeps
 * the buffers and views in step with the window sizes. Initialize makes the windows, then the
 * device, then what depends on size. Later size changes enter at UpdateForWindowSizeChange, which
 * releases the views and runs the same sizing code again; a removed device, noticed while
 * presenting, comes back to that path through HandleDeviceLost. The screen count and rectangles
 * are globals read when the windows are made, so they must be set before Initialize.
 */
#include "platform/Direct3DBase.h"

#include "host/DebugOutput.h"
#include "platform/GpuProfiler.h"
#include "platform/WindowPlacement.h"

#include <cmath>
#include <ctime>

int32_t gMultiScreen = 0;
int32_t gCabinetScreens = 0;
int64_t gLastFullscreenPresent = 0;
int32_t gSecondSyncInterval = 0;
int32_t gThirdSyncInterval = 0;

namespace {

const float kDefaultScreenRects[3][4] = {{0, 0, 1080, 1920}, {0, 0, 1920, 1080}, {0, 0, 1280, 720}};
// Points at the caller's own array, which is not copied, so that array has to stay alive as long
// as it is set. CreateWindows compares this pointer with the default to learn whether rectangles
// were handed over, so even equal numbers in another array count as set up.
const float (*gScreenRects)[4] = kDefaultScreenRects;

const char kClassName[] = "GameWindowClass";
const char kTitle[] = "Silverdrome";

HostWindow* MakeWindow(uint32_t style, int32_t show, const ScreenRect& r) {
    HostWindow* w = Host_CreateWindow(kClassName, kTitle, style, r.x, r.y, r.w, r.h, nullptr, 0);
    if (w) Host_ShowWindow(w, show);
    return w;
}

// The displays as the system reports them (whole or usable areas); their count.
int32_t Displays(bool usable, ScreenRect out[8]) {
    int32_t n = 0;
    // At most eight displays fit in the callers' arrays. A display whose rectangle cannot be read
    // is skipped, so a position in out is not always the system's display index.
    for (int32_t i = 0; i < Host_GetDisplayCount() && n < 8; ++i) {
        HostRect r{};
        if (Host_GetDisplayRect(i, usable ? 1 : 0, &r))
            out[n++] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    return n;
}

GpuSwapChainDesc ChainDesc(HostWindow* window, int32_t w, int32_t h) {
    GpuSwapChainDesc d{};
    d.width = static_cast<uint32_t>(w > 0 ? w : 0);
    d.height = static_cast<uint32_t>(h > 0 ? h : 0);
    d.refreshNumerator = 60;
    d.refreshDenominator = 1;
    d.format = kGpuFormatBGRA8Unorm;
    d.scaling = kGpuScalingStretched;
    d.sampleCount = 1;
    d.sampleQuality = 0;
    d.bufferCount = 2;
    d.window = window;
    d.windowed = 1;
    d.flags = kGpuSwapChainAllowModeSwitch;
    return d;
}

} // namespace

void Direct3DBase_SetScreenRects(const float (*rects)[4]) {
    gScreenRects = rects ? rects : kDefaultScreenRects;
}

void ReportRendererError() {
    Host_OutputDebugString("error\n");
}

const float (*Direct3DBase_GetScreenRects())[4] {
    return gScreenRects;
}

int64_t Platform_QueryPerformanceCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole seconds and nanoseconds are joined into microseconds: 2 s and 500,000,000 ns give
    // 2,500,000. Platform_QueryPerformanceFrequency has to return the matching 1,000,000.
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t Platform_QueryPerformanceFrequency() {
    return 1000000;
}

Direct3DBase::Direct3DBase() = default;

Direct3DBase::~Direct3DBase() {
    // The GPU objects go first (members, in reverse order); then the windows and the class.
    mMainDsv = nullptr;
    mSecondDsv = nullptr;
    mThirdRtv = nullptr;
    mSecondRtv = nullptr;
    mMainRtv = nullptr;
    mContext = nullptr;
    mDevice = nullptr;
    mThirdSwapChain = nullptr;
    mSecondSwapChain = nullptr;
    mMainSwapChain = nullptr;
    for (HostWindow* w : {mThirdWindow, mSecondWindow, mMainWindow})
        if (w && Host_IsWindow(w)) Host_DestroyWindow(w);
    if (mRegisteredClass) Host_UnregisterWindowClass(kClassName);
}

// A failure part way leaves the windows made so far in their members and the class marked as
// registered; the destructor cleans them up, so nothing is undone here.
HResult Direct3DBase::CreateWindows(void* instance, int32_t show, HostWndProc procedure) {
    const HostWindowClass wc{kClassName, procedure,
                             kClassStyleHRedraw | kClassStyleVRedraw | kClassStyleOpenGL};
    if (!Host_RegisterWindowClass(&wc)) return kResultFail;
    mRegisteredClass = true;
    mInstance = instance;
    const bool setUp = gScreenRects != kDefaultScreenRects;
    ScreenRect displays[8];
    if (!gCabinetScreens) {
        // A desktop: the main window alone, framed, where the player left it or fitted to the display.
        const float* r = gScreenRects[0];
        const ScreenRect wanted = setUp
                                      ? ScreenRect{int32_t(r[0]), int32_t(r[1]), int32_t(r[2]), int32_t(r[3])}
                                      : mStoredWindowRect;
        const ScreenRect placed = PlaceDesktopWindow(wanted, displays, Displays(true, displays));
        mMainWindow = MakeWindow(kStyleOverlappedWindow, show, placed);
        if (!mMainWindow) return kResultFail;
        // The place the window was left at is its drawing area's, as the window procedure keeps
        // it, and so is the place fitted to the display in its stead: the frame a window manager
        // puts around it goes outside.
        if (!setUp) Host_MoveWindowClient(mMainWindow, placed.x, placed.y, placed.w, placed.h);
        return kResultOk;
    }
    ScreenRect placed[3];
    PlaceCabinetWindows(gScreenRects, setUp, displays, Displays(false, displays), placed);
    mMainWindow = MakeWindow(kStylePopup, show, placed[0]);
    if (!mMainWindow) return kResultFail;
    // The sizes of the extra windows are remembered because their swap chains and the second depth
    // buffer are created from them, not from the windows' client areas.
    mSecondW = placed[1].w;
    mSecondH = placed[1].h;
    mSecondWindow = MakeWindow(kStylePopup, show, placed[1]);
    if (!mSecondWindow) return kResultFail;
    if (gMultiScreen != 0) return kResultOk;
    mThirdW = placed[2].w;
    mThirdH = placed[2].h;
    mThirdWindow = MakeWindow(kStylePopup, show, placed[2]);
    if (!mThirdWindow) return kResultFail;
    return kResultOk;
}

HResult Direct3DBase::Initialize(void* instance, int32_t show, HostWndProc procedure, float) {
    const HResult hr = CreateWindows(instance, show, procedure);
    if (hr < 0) return hr;
    HostRect r{};
    Host_GetClientRect(mMainWindow, &r);
    mWindowWidth = r.right - r.left;
    mWindowHeight = r.bottom - r.top;
    mFullscreen = 0;
    mModeSwitched = false;
    CreateDeviceResources();
    CreateWindowSizeDependentResources(mMainWindow);
    // Without a device there is nothing to draw with: the caller ends the program.
    return mDevice ? kResultOk : mDeviceResult;
}

void Direct3DBase::CreateDeviceResources() {
    static const int32_t kLevels[6] = {kGpuFeatureLevel11_0, kGpuFeatureLevel10_1, kGpuFeatureLevel10_0,
                                       kGpuFeatureLevel9_3,  kGpuFeatureLevel9_2,  kGpuFeatureLevel9_1};
    GpuRef<GpuDevice> device;
    GpuRef<GpuContext> context;
    int32_t level = 0;
    const GpuResult r = Gpu_CreateDevice(0, kLevels, 6, device.Put(), &level, context.Put());
    if (r < 0) {
        ReportRendererError();
        mDeviceResult = r;
        mDevice = nullptr;
        mContext = nullptr;
        GpuProfiler::Get().SetDevice(nullptr, nullptr);
        return;
    }
    mDeviceResult = kResultOk;
    mFeatureLevel = level;
    mDevice = device;
    mContext = context;
    GpuProfiler::Get().SetDevice(mDevice.Get(), mContext.Get());
    gProfilerOn = 0;
}

float Direct3DBase::ConvertDipsToPixels(float dips) {
    // The scale is 96 / 96, that is 1, so this only rounds to the nearest whole pixel: 1279.6
    // becomes floor(1280.1) = 1280, and 1280 stays 1280.
    return std::floor(dips * 96.0f / 96.0f + 0.5f);
}

// Creates the swap chains on the first call and resizes them on later ones, then makes fresh views
// and depth buffers. On a resize the caller must have released the old views already, as
// UpdateForWindowSizeChange does, because a back buffer that is still referenced cannot be
// resized.
void Direct3DBase::CreateWindowSizeDependentResources(HostWindow* window) {
    mSwapChainWidth = static_cast<int32_t>(ConvertDipsToPixels(static_cast<float>(mWindowWidth)));
    mSwapChainHeight = static_cast<int32_t>(ConvertDipsToPixels(static_cast<float>(mWindowHeight)));
    const int32_t windowW = mSwapChainWidth, windowH = mSwapChainHeight;
    // A renderer may ask for fewer pixels than the window has. If a 1920 x 1080 window is fitted
    // to 1280 x 720, fitted is true and the resize below names 1280 x 720; otherwise it passes 0 x
    // 0.
    FitMainBuffer(&mSwapChainWidth, &mSwapChainHeight);
    const bool fitted = mSwapChainWidth != windowW || mSwapChainHeight != windowH;
    // mContext is set and cleared together with mDevice, so this test also covers its use at the
    // end.
    if (!mDevice) return;
    const bool three = gMultiScreen == 0;
    if (mMainSwapChain) {
        // 0 x 0: the window's drawable size.
        if (window == mMainWindow &&
            mMainSwapChain->ResizeBuffers(2, fitted ? static_cast<uint32_t>(mSwapChainWidth) : 0,
                                          fitted ? static_cast<uint32_t>(mSwapChainHeight) : 0,
                                          kGpuFormatBGRA8Unorm, kGpuSwapChainAllowModeSwitch) < 0)
            ReportRendererError();
        if (mSecondSwapChain &&
            mSecondSwapChain->ResizeBuffers(2, 0, 0, kGpuFormatBGRA8Unorm, kGpuSwapChainAllowModeSwitch) < 0)
            ReportRendererError();
        if (three && mThirdSwapChain &&
            mThirdSwapChain->ResizeBuffers(2, 0, 0, kGpuFormatBGRA8Unorm, kGpuSwapChainAllowModeSwitch) < 0)
            ReportRendererError();
    } else {
        // A failed swap chain creation writes nothing; that chain stays empty.
        mDevice->CreateSwapChain(ChainDesc(mMainWindow, mSwapChainWidth, mSwapChainHeight),
                                 mMainSwapChain.Put());
        if (mDevice->SetMaximumFrameLatency(1) < 0) ReportRendererError();
        if (mSecondWindow)
            mDevice->CreateSwapChain(ChainDesc(mSecondWindow, mSecondW, mSecondH), mSecondSwapChain.Put());
        if (three && mThirdWindow)
            mDevice->CreateSwapChain(ChainDesc(mThirdWindow, mThirdW, mThirdH), mThirdSwapChain.Put());
    }
    // A missing chain, whether its window was not wanted or its creation failed, just leaves the
    // view null. The view holds its own reference to the back buffer, so the local one may go at
    // the end.
    auto makeView = [this](GpuSwapChain* chain, GpuRef<GpuRenderTargetView>& view) {
        if (!chain) return;
        GpuRef<GpuTexture2D> buffer;
        if (chain->GetBuffer(0, buffer.Put()) < 0) {
            ReportRendererError();
            return;
        }
        if (mDevice->CreateRenderTargetView(buffer.Get(), nullptr, view.Put()) < 0) ReportRendererError();
    };
    makeView(mMainSwapChain.Get(), mMainRtv);
    makeView(mSecondSwapChain.Get(), mSecondRtv);
    if (three) makeView(mThirdSwapChain.Get(), mThirdRtv);

    // A texture needs at least one pixel each way, so a zero size, as a window without an area
    // gives, becomes 1 x 1.
    auto makeDepth = [this](int32_t w, int32_t h, GpuRef<GpuDepthStencilView>& view) {
        GpuTextureDesc td{static_cast<uint32_t>(w > 0 ? w : 1),
                          static_cast<uint32_t>(h > 0 ? h : 1),
                          1,
                          1,
                          kGpuFormatD24UnormS8Uint,
                          1,
                          0,
                          kGpuUsageDefault,
                          kGpuBindDepthStencil,
                          0,
                          0};
        GpuRef<GpuTexture2D> tex;
        if (mDevice->CreateTexture2D(td, nullptr, tex.Put()) < 0) {
            ReportRendererError();
            return;
        }
        GpuTargetViewDesc vd{kGpuFormatD24UnormS8Uint, kGpuViewTexture2D, 0, 0, 1};
        if (mDevice->CreateDepthStencilView(tex.Get(), &vd, view.Put()) < 0) ReportRendererError();
    };
    makeDepth(mSwapChainWidth, mSwapChainHeight, mMainDsv);
    if (mSecondWindow) makeDepth(mSecondW, mSecondH, mSecondDsv);

    mContext->RSSetViewport(
        {0, 0, static_cast<float>(mSwapChainWidth), static_cast<float>(mSwapChainHeight), 0.0f, 1.0f});
}

// An unchanged size returns at once; HandleDeviceLost and MoveWindows have to defeat this test
// when they need a rebuild.
void Direct3DBase::UpdateForWindowSizeChange(HostWindow* window, int32_t width, int32_t height) {
    if ((width == mWindowWidth && height == mWindowHeight) || !mContext) return;
    mWindowWidth = width;
    mWindowHeight = height;
    // The context holds references to bound targets, so they are unbound before the views are
    // dropped. Direct3D may also put off destroying objects, and the Flush below makes it let go
    // of the back buffers before they are resized.
    mContext->OMSetRenderTargets(nullptr, nullptr);
    mMainRtv = nullptr;
    mMainDsv = nullptr;
    mSecondRtv = nullptr;
    mSecondDsv = nullptr;
    mThirdRtv = nullptr;
    mContext->Flush();
    CreateWindowSizeDependentResources(window);
}

// Zeroing the size makes the client area count as a change, and emptying the chains sends
// CreateWindowSizeDependentResources down its creation branch, since the old chains belong to the
// lost device. If no new device can be made, mContext is null and the last call returns at once.
void Direct3DBase::HandleDeviceLost() {
    mWindowWidth = 0;
    mWindowHeight = 0;
    mMainSwapChain = nullptr;
    mSecondSwapChain = nullptr;
    mThirdSwapChain = nullptr;
    CreateDeviceResources();
    HostRect r{};
    Host_GetClientRect(mMainWindow, &r);
    UpdateForWindowSizeChange(mMainWindow, r.right - r.left, r.bottom - r.top);
}

void Direct3DBase::SetFullscreen(int32_t on) {
    if (on == mFullscreen) return;
    mFullscreen = on;
    mModeSwitched = true;
    if (!mMainSwapChain) return;
    GpuModeDesc mode{static_cast<uint32_t>(mFullscreenModeW),
                     static_cast<uint32_t>(mFullscreenModeH),
                     60,
                     1,
                     kGpuFormatBGRA8Unorm,
                     0,
                     kGpuScalingUnspecified};
    // The results are not looked at; the size change arrives through the window procedure.
    GpuRef<GpuSwapChain> chain = mMainSwapChain;
    if (on) {
        // The window's client area (its place and size), taken back when the window returns. Not
        // the frame around it: a window manager's frame is not known again at once after full
        // screen, and a size taken with it grew the window by the frame at every switch.
        HostRect client{};
        int32_t x = 0, y = 0;
        // A client rectangle starts at 0, 0, so right and bottom are its width and height: an area
        // of 1280 x 720 at (100, 50) is stored as (100, 50, 1380, 770). If either call fails the
        // rectangle stays empty, which the way back tests for.
        mWindowedClient = Host_GetClientRect(mMainWindow, &client) && Host_ClientToScreen(mMainWindow, &x, &y)
                              ? HostRect{x, y, x + client.right, y + client.bottom}
                              : HostRect{};
        chain->ResizeTarget(mode);
        chain->SetFullscreenState(on);
        chain->ResizeTarget(mode);
        return;
    }
    chain->SetFullscreenState(on);
    // Back in a window: the place and size the window had before it went full screen, not the
    // full-screen mode's size.
    const HostRect& c = mWindowedClient;
    // An empty rectangle means the place was not recorded, and the window then takes the
    // full-screen mode's size.
    if (c.right > c.left && c.bottom > c.top)
        Host_MoveWindowClient(mMainWindow, c.left, c.top, c.right - c.left, c.bottom - c.top);
    else
        chain->ResizeTarget(mode);
}

void Direct3DBase::PresentChain(GpuSwapChain* chain, uint32_t syncInterval) {
    if (!chain) return;
    // The pointer comes from a member that HandleDeviceLost empties, so this reference keeps the
    // chain alive until the method returns.
    GpuRef<GpuSwapChain> keep;
    keep.Share(chain);
    const GpuResult r = chain->Present(syncInterval, 0);
    if (r == kGpuErrDeviceRemoved)
        HandleDeviceLost();
    else if (r < 0)
        ReportRendererError();
}

void Direct3DBase::Present() {
    if (mFullscreen == 1) {
        // Never two full-screen presents within 15 ms: a busy wait on the counter.
        const uint64_t freq = static_cast<uint64_t>(Platform_QueryPerformanceFrequency());
        for (;;) {
            const uint64_t now = static_cast<uint64_t>(Platform_QueryPerformanceCounter());
            // With the frequency at 1,000,000 the result is plain microseconds: a difference of
            // 14,000 keeps waiting, 15,200 goes on. Before the first full-screen present the last
            // time is 0, so the wait normally ends at once.
            const uint64_t elapsed = (now - static_cast<uint64_t>(gLastFullscreenPresent)) * 1000000u / freq;
            if (elapsed >= 15000) break;
        }
        gLastFullscreenPresent = Platform_QueryPerformanceCounter();
    }
    PresentChain(mMainSwapChain.Get(), 1);
}

void Direct3DBase::PresentSecond() {
    PresentChain(mSecondSwapChain.Get(), static_cast<uint32_t>(gSecondSyncInterval));
}

void Direct3DBase::PresentThird() {
    PresentChain(mThirdSwapChain.Get(), static_cast<uint32_t>(gThirdSyncInterval));
}

// The main window has to go last: its size change sets off the rebuild, which resizes the chains
// and makes the second depth buffer from mSecondW and mSecondH. Those sizes and the other windows
// must be in place by then.
int32_t Direct3DBase::MoveWindows(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2,
                                  int32_t w2, int32_t h2, int32_t x3, int32_t y3, int32_t w3, int32_t h3) {
    if (mSecondWindow) {
        mSecondW = w2;
        mSecondH = h2;
        Host_MoveWindow(mSecondWindow, x2, y2, w2, h2, 1);
    }
    if (mThirdWindow && gMultiScreen == 0) {
        mThirdW = w3;
        mThirdH = h3;
        Host_MoveWindow(mThirdWindow, x3, y3, w3, h3, 1);
    }
    if (mMainWindow) {
        // The first move makes sure the main window's size changes, so the rebuild runs.
        Host_MoveWindow(mMainWindow, x1, y1, w1 + 1, h1, 1);
        Host_MoveWindow(mMainWindow, x1, y1, w1, h1, 1);
    }
    return 1;
}
