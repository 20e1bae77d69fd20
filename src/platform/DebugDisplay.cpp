#include "platform/DebugDisplay.h"

#include "engine/SafeArea.h"
#include "platform/FontRenderer.h"
#include "platform/FrameTiming.h"

void CDebugDisplay::Render() {
    Font_SetStyle(gDebugTextStyle);
    const int lineHeight = Font_GetLineHeight();

    gTextAlign = 0;
    int y = gSafeArea.bottom - lineHeight;
    for (auto it = mKeyedLines.rbegin(); it != mKeyedLines.rend(); ++it) {
        Font_Printf(gSafeArea.left, y, "%s", it->second.c_str());
        y -= lineHeight;
    }

    gTextAlign = 1;
    y = gSafeArea.bottom - lineHeight;
    for (const Text& line : mLines) {
        Font_Printf(gSafeArea.right, y, "%s", line.c_str());
        y -= lineHeight;
    }
    mLines.clear();
}

void CDebugDisplay::AddLine(const char* text) {
    mLines.emplace_back(text ? text : "");
}

void CDebugDisplay::SetKeyedLine(uint32_t key, const char* text) {
    mKeyedLines[key] = text ? text : "";
}

void CDebugDisplay::RemoveKeyedLine(uint32_t key) {
    mKeyedLines.erase(key);
}

CDebugDisplay* DebugDisplay_Instance() {
    // Built in static storage (not the OBJECT heap) and destroyed at exit, before the heaps its
    // lines live in (the heap manager is made first, so it is torn down after).
    HeapManager_StlHeap();
    static CDebugDisplay instance;
    return &instance;
}
