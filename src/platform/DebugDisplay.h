#pragma once

#include "engine/CObject.h"
#include "engine/CPCHeapManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The on-screen debug text list drawn over every main-screen frame: lines that live for one
// frame (right-aligned at the safe area's right edge, the first at the bottom) and lines kept
// under 32-bit keys until removed (left-aligned at the safe area's left edge, the largest key at
// the bottom). Both lists draw their memory from the STL heap.
class CDebugDisplay : public CObject {
public:
    using Text = std::basic_string<char, std::char_traits<char>, StlHeapAllocator<char>>;

    CDebugDisplay() = default;
    ~CDebugDisplay() override = default;
    const char* GetClassName() const override { return "Debug Display"; }
    int GetClassId() const override { return 0; }

    // Draws both lists with the debug text style, then empties the per-frame list. The text
    // alignment is left right-aligned.
    void Render();

    void AddLine(const char* text);
    void SetKeyedLine(uint32_t key, const char* text);
    void RemoveKeyedLine(uint32_t key);

    std::vector<Text, StlHeapAllocator<Text>> mLines;
    std::map<uint32_t, Text, std::less<uint32_t>, StlHeapAllocator<std::pair<const uint32_t, Text>>>
        mKeyedLines;
};

// The one instance, made on first use and destroyed at process exit.
CDebugDisplay* DebugDisplay_Instance();
