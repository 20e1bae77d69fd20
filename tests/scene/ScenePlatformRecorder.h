/*
 * Replaces the platform's drawing hooks with functions that log their arguments or answer from
 * preset values, so a test can compare the order and content of calls as plain text. Install
 * resets the state and fills the hook table, the code under test runs, and Take hands over the log
 * and leaves it empty. The two matrix hooks stay out of the log and keep just the latest matrix
 * and a call count. The state is global to the test program, so a changed size or mode lasts until
 * the next Install.
 */
#pragma once

// Recording platform hooks for the cameras, particles and head tracking: every call lands in one
// log of short texts, and the target size, frame time, line height and text widths are set by
// the test.

#include "engine/CPCHeapManager.h"
#include "scene/ScenePlatformHooks.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace platform_recorder {

inline std::vector<std::string> gLog;
inline uint16_t gWidth = 1920, gHeight = 1080;
inline int32_t gMode2D = 1;
inline int gLineHeight = 20;
inline float gLastView[16], gLastProjection[16];
inline int gViewCalls = 0, gProjectionCalls = 0;

// The attribute lets the compiler check the arguments against the format. It sits on a separate
// declaration because GCC does not accept it in this position on a definition.
inline void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Log(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut off instead of overrunning the buffer.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    gLog.emplace_back(buffer);
}

inline void SetView(const float m[16]) {
    // The size is taken from the destination: m is a pointer here, so sizeof m would not give the
    // 64 bytes of the matrix.
    std::memcpy(gLastView, m, sizeof gLastView);
    ++gViewCalls;
}
inline void SetProjection(const float m[16]) {
    std::memcpy(gLastProjection, m, sizeof gLastProjection);
    ++gProjectionCalls;
}
inline void TargetSize(uint16_t* w, uint16_t* h) {
    *w = gWidth;
    *h = gHeight;
}
inline void BlendMode(int32_t mode) {
    Log("blend %d", mode);
}
inline void Transition(int32_t effect, RSID rsid, float progress) {
    Log("transition %d %d %.4f", effect, rsid, progress);
}
inline int32_t Get2D() {
    return gMode2D;
}
inline void Set2D(int32_t mode) {
    // Kept so that a later Get2D returns the mode just set.
    gMode2D = mode;
    Log("mode %d", mode);
}
inline int SetStyle(int32_t style) {
    Log("style %d", style);
    return 1;
}
inline void Align(int32_t mode) {
    Log("align %d", mode);
}
inline int Text(int x, int y, const char* text) {
    Log("text %d %d %s", x, y, text);
    return 1;
}
// Ten pixels per character.
inline int Measure(const char* text) {
    return 10 * static_cast<int>(std::strlen(text));
}
inline int LineHeight() {
    return gLineHeight;
}
inline void Rect(float x, float y, float w, float h) {
    Log("rect %g %g %g %g", x, y, w, h);
}
inline void Fill(uint8_t r, uint8_t g, uint8_t b) {
    Log("fill %d %d %d", r, g, b);
}
inline void Draw(uint8_t r, uint8_t g, uint8_t b) {
    Log("draw %d %d %d", r, g, b);
}
inline void Colour(float r, float g, float b) {
    Log("colour %g %g %g", r, g, b);
}
inline int16_t NoKeys(int32_t) {
    return 0;
}

// Installs the recorders with a 1920 x 1080 target and an empty log.
inline void Install() {
    gLog.clear();
    gWidth = 1920, gHeight = 1080;
    gMode2D = 1;
    gLineHeight = 20;
    // The counts restart but the stored matrices keep their old values, so a test should check the
    // count before reading a matrix.
    gViewCalls = gProjectionCalls = 0;
    ScenePlatform_SetHooks(nullptr);
    ScenePlatformHooks hooks = {};
    hooks.setViewMatrix = SetView;
    hooks.setProjectionMatrix = SetProjection;
    hooks.targetSize = TargetSize;
    hooks.setBlendMode = BlendMode;
    hooks.screenTransition = Transition;
    hooks.get2DScreenMode = Get2D;
    hooks.set2DScreenMode = Set2D;
    hooks.fontSetStyle = SetStyle;
    hooks.setTextAlign = Align;
    hooks.fontDrawText = Text;
    hooks.fontMeasureLine = Measure;
    hooks.fontLineHeight = LineHeight;
    hooks.drawScreenRect = Rect;
    hooks.setFillColour = Fill;
    hooks.setDrawColour = Draw;
    hooks.setRendererColour = Colour;
    hooks.keyState = NoKeys;
    ScenePlatform_SetHooks(&hooks);
    CPCHeapManager::GetInstance();
}

inline std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(gLog);
    return out;
}

} // namespace platform_recorder
