#pragma once

// Driving the program from inside its own process, as a player would: keys pushed into SDL's
// queue for the main window, the window's focus, and the main screen's last frame read back
// through the GPU layer. Header-only: the screenshot tool and the demo play test share it.

#include "host/Window.h"
#include "platform/LumenorRenderer.h"
#include "platform/MainWindowProc.h"
#include "platform/ProgramEntry.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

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

} // namespace program_driver
