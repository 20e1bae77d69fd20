#pragma once

// Driving the program from inside its own process, as a player would: keys pushed into SDL's
// queue for the main window, the window's focus, the menu on show and the keys that move the
// table grid's highlight, the main screen's last frame read back through the GPU layer, pictures
// written and read as PNG files, and the program's run, headless, in a folder of its own.
// Header-only: the screenshot tool, the demo play test
// and the look test share it.

#include "host/Window.h"
#include "menus/CMenuManager.h"
#include "menus/components/GUIComponentScreen.h"
#include "menus/components/GUISelectionComponent.h"
#include "platform/CrashHandlers.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/ProgramEntry.h"
#include "platform/RunLoop.h"

#include <SDL2/SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int PinballMain(int argc, char** argv); // the program's entry (src/main.cpp)

namespace program_driver {

inline void Key(SDL_Scancode scancode, bool down) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    if (SDL_Window* w = static_cast<SDL_Window*>(Host_GetNativeWindow(gMainWindow)))
        e.key.windowID = SDL_GetWindowID(w);
    SDL_PushEvent(&e);
}

// A key tapped: its press and its release pushed together, as a quick tap gives them. A key held
// over passes would be held for as long as the passes take, and a held direction repeats after
// the input's delay: on a slow or busy machine a few passes outlast it.
inline void Tap(SDL_Scancode scancode) {
    Key(scancode, true);
    Key(scancode, false);
}

// The window takes the keyboard focus, as a player's click on it gives it; the offscreen video
// driver never reports the application active, so the flag that activation sets is set too.
inline void Focus() {
    gAppActive = 1;
    SDL_Window* w = static_cast<SDL_Window*>(Host_GetNativeWindow(gMainWindow));
    if (!w) return;
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    e.window.windowID = SDL_GetWindowID(w);
    SDL_PushEvent(&e);
}

// The menu on show.
inline int Menu() {
    return CMenuManager::Instance()->mCurrentState;
}

// The launch button of a table in the grid on show (found by the table id it carries), or null.
inline GUIControlBase* GridButton(GUIControlBase* c, int table) {
    if (!c) return nullptr;
    if (c->mType == kGUIButton && c->mIntData == table && std::strcmp(c->mName, "TableButton") == 0) return c;
    auto* container = dynamic_cast<GUIContainer*>(c);
    for (int i = 0; container && i < container->GetChildCount(); ++i)
        if (GUIControlBase* found = GridButton(container->GetChild(i), table)) return found;
    return nullptr;
}

// The grid button that the highlight of the selection stands on, or null.
inline GUIControlBase* HighlightedGridButton() {
    GUIComponentScreen* screen = gFocusedComponentScreen;
    auto* selection = screen ? dynamic_cast<GUISelectionComponent*>(screen->mSelectionComponent) : nullptr;
    return selection ? selection->mCurrent : nullptr;
}

// The key that moves the grid's highlight towards the button, Enter once it is there.
inline SDL_Scancode KeyTowards(GUIControlBase* target) {
    GUIControlBase* current = HighlightedGridButton();
    if (current == target) return SDL_SCANCODE_RETURN;
    if (!current) return SDL_SCANCODE_DOWN;
    const float dy = (target->mTop + target->mBottom - current->mTop - current->mBottom) * 0.5f;
    const float dx = (target->mLeft + target->mRight - current->mLeft - current->mRight) * 0.5f;
    if (std::fabs(dy) > (current->mBottom - current->mTop) * 0.5f)
        return dy > 0.0f ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP;
    return dx > 0.0f ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_LEFT;
}

// The main screen's last frame as RGBA rows (opaque); empty when it cannot be read.
inline std::vector<uint8_t> ReadFrame(uint32_t* width, uint32_t* height) {
    LumenorRenderer* renderer = LumenorRenderer::Instance();
    GpuSwapChain* chain = renderer->MainSwapChain();
    GpuContext* context = renderer->Context();
    GpuTexture2D* buffer = nullptr;
    if (!chain || !context || chain->GetBuffer(0, &buffer) != kGpuOk || !buffer) return {};
    *width = uint32_t(renderer->SwapChainWidth());
    *height = uint32_t(renderer->SwapChainHeight());
    std::vector<uint8_t> pixels(size_t(*width) * *height * 4);
    bool read = context->ReadTexture(buffer, 0, pixels.data(), *width * 4) == kGpuOk;
    if (!read) read = context->ReadTexture(buffer, 0, pixels.data(), *width * 4) == kGpuOk;
    buffer->Release();
    if (!read) return {};
    // The swap chain holds BGRA.
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4) {
        std::swap(pixels[i], pixels[i + 2]);
        pixels[i + 3] = 255;
    }
    return pixels;
}

// Points the program's home, settings and save folders into `folder` and has it run headless:
// offscreen video, no sound device, software OpenGL.
inline void UseFolder(const std::string& folder) {
    setenv("HOME", (folder + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/share").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

// Runs the program's entry (src/main.cpp's, built in as PinballMain) as "pinball" without
// arguments, `hook` called after every pass of its run loop, each pass one update step whatever
// the clock says; the watchdog the program arms on its way out is disarmed, so the caller goes on.
inline int RunProgram(void (*hook)()) {
    RunLoop_SetPassHook(hook);
    RunLoop_SetFixedSteps(1);
    char name[] = "pinball";
    char* argv[] = {name, nullptr};
    const int code = PinballMain(1, argv);
    // The program's watchdog would end this process a while after the run: the caller goes on.
    ShutdownWatchdog_Arm(0);
    return code;
}

// Writes RGBA rows as a PNG file, scaled down to `width` pixels across when that is given and
// smaller (each pixel the mean of the pixels it covers); false when it cannot be written.
inline bool WritePng(const std::string& path, std::vector<uint8_t> pixels, uint32_t w, uint32_t h,
                     uint32_t width) {
    if (pixels.size() < size_t(w) * h * 4 || w == 0 || h == 0) return false;
    uint32_t ow = w, oh = h;
    if (width > 0 && width < w) {
        ow = width;
        oh = std::max(1u, h * ow / w);
        std::vector<uint8_t> scaled(size_t(ow) * oh * 4);
        for (uint32_t y = 0; y < oh; ++y)
            for (uint32_t x = 0; x < ow; ++x) {
                const uint32_t x0 = x * w / ow, x1 = std::max(x0 + 1, (x + 1) * w / ow);
                const uint32_t y0 = y * h / oh, y1 = std::max(y0 + 1, (y + 1) * h / oh);
                uint32_t sum[4] = {}, n = 0;
                for (uint32_t sy = y0; sy < y1; ++sy)
                    for (uint32_t sx = x0; sx < x1; ++sx, ++n)
                        for (int c = 0; c < 4; ++c) sum[c] += pixels[(size_t(sy) * w + sx) * 4 + size_t(c)];
                for (int c = 0; c < 4; ++c) scaled[(size_t(y) * ow + x) * 4 + size_t(c)] = uint8_t(sum[c] / n);
            }
        pixels.swap(scaled);
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = ow;
    image.height = oh;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// Reads a PNG file as RGBA rows; false when it cannot be read.
inline bool ReadPng(const std::string& path, std::vector<uint8_t>* rgba, uint32_t* w, uint32_t* h) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) return false;
    *w = image.width, *h = image.height;
    return true;
}

} // namespace program_driver
