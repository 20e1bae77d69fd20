#pragma once

#include <cstdint>

class CResourceManager;

// The start-up work of the application outside the platform services: the resource groups that
// stay loaded for the whole run, the enum-name tables and the Lua host, the program's text
// styles, and the two resets of the game state before the game starts.

struct StartupGroup {
    const char* name;
    int32_t first, last; // -1: no range (the current group name is only set)
};
constexpr int kStartupGroupCount = 6;
extern const StartupGroup kStartupGroups[kStartupGroupCount];

int StartGameLayers();
int LoadStartupGroups();
int UnloadStartupGroups();
using ResourceRangeOp = int (*)(CResourceManager* manager, int32_t first, int32_t last);
int ForEachStartupGroup(CResourceManager* manager, ResourceRangeOp op);
int LoadRangeOp(CResourceManager* manager, int32_t first, int32_t last);
int UnloadRangeOp(CResourceManager* manager, int32_t first, int32_t last);
int EnsureLuaManager();

// One text style of the program.
struct TextStyleDef {
    int32_t id;
    int32_t fontRsid;
    float size; // times the screen scale s unless fixed
    bool fixedSize;
    float tracking;
    uint8_t fill[3], outline[3];
    float outlineFactor;
};
constexpr int kTextStyleDefCount = 15;
extern const TextStyleDef kTextStyleDefs[kTextStyleDefCount];
// s = max(screen width, screen height) / 1600.
float TextStyleScale();
int RegisterTextStyles();

int ResetGameOptions();
int ResetAppState();
