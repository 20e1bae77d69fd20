/*
 * Loads the start-up resource groups, brings up Lua and the enum names, and registers the text
 * styles, working from two constant tables. Loading and unloading share one walk over the groups
 * and differ only in the operation passed to it. Text styles are sized from the screen size at the
 * moment of registration. The start-up functions return fixed values, so the results of the single
 * loads do not show in them.
 */
#include "platform/StartupGroups.h"

#include "engine/CLuaManager.h"
#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "platform/CPCApp.h"
#include "platform/FontRenderer.h"
#include "platform/FrameTiming.h"
#include "platform/GameLayers.h"
#include "platform/SaveFiles.h"

#include <algorithm>

// The cursor's 8435 also lies within the range of the last group, so a walk reaches it under both
// names, the cursor group first.
const StartupGroup kStartupGroups[kStartupGroupCount] = {
    {"Fonts", 75, 92},   {"Debug", 200, 206},           {"GUIMenus", 8000, 8272},
    {"Unnamed", -1, -1}, {"NewGUI_Cursor", 8435, 8435}, {"NewGUI_LocalAssets", 8420, 8439},
};

// The ids are keys for Font_RegisterStyle, not indexes: 83 is absent. Only style 76 keeps its size
// on every screen.
const TextStyleDef kTextStyleDefs[kTextStyleDefCount] = {
    {76, 72, 35, true, -2.0f, {0, 0, 255}, {0, 0, 255}, 0.0f},
    {77, 72, 14, false, -0.2f, {156, 156, 156}, {30, 30, 30}, 0.06f},
    {78, 72, 15, false, -1.0f, {200, 200, 200}, {30, 30, 30}, 0.0f},
    {79, 72, 20, false, -1.25f, {200, 200, 200}, {30, 30, 30}, 0.0f},
    {80, 72, 25, false, -2.0f, {200, 200, 200}, {30, 30, 30}, 0.0f},
    {81, 72, 30, false, -2.0f, {200, 200, 200}, {30, 30, 30}, 0.0f},
    {82, 72, 40, false, -2.0f, {200, 200, 200}, {30, 30, 30}, 0.0f},
    {84, 72, 15, false, -1.0f, {255, 198, 0}, {30, 30, 30}, 0.0f},
    {85, 72, 20, false, -1.25f, {255, 198, 0}, {30, 30, 30}, 0.0f},
    {86, 72, 25, false, -2.0f, {255, 198, 0}, {30, 30, 30}, 0.0f},
    {87, 72, 30, false, -2.0f, {255, 198, 0}, {30, 30, 30}, 0.0f},
    {88, 72, 40, false, -2.0f, {255, 198, 0}, {30, 30, 30}, 0.0f},
    {89, 72, 20, false, -1.25f, {30, 30, 30}, {200, 200, 200}, 0.0f},
    {90, 72, 30, false, -2.0f, {30, 30, 30}, {200, 200, 200}, 0.0f},
    {91, 73, 40, false, -1.25f, {255, 198, 0}, {30, 30, 30}, 0.0f},
};

namespace {

// Uses the application's heap manager when there is one, else the shared instance. Push and pop
// must stay paired on the same manager, or the resource heap would remain selected afterwards.
int WithStartupGroups(ResourceRangeOp op) {
    IHeapManager* heaps = gApp && gApp->mHeapManager ? gApp->mHeapManager : CPCHeapManager::GetInstance();
    heaps->PushHeap(kHeapResource);
    ForEachStartupGroup(CResourceManager::Instance(), op);
    heaps->PopHeap();
    return 1;
}

} // namespace

int LoadRangeOp(CResourceManager* manager, int32_t first, int32_t last) {
    return manager->LoadResourceRange(first, last);
}

int UnloadRangeOp(CResourceManager* manager, int32_t first, int32_t last) {
    return manager->UnloadResourceRange(first, last);
}

// The name is set before the operation and also for a row without a range; the last row's name
// stays current at the end. Results of op are ignored, so a failing range does not stop the
// others.
int ForEachStartupGroup(CResourceManager* manager, ResourceRangeOp op) {
    if (!manager || !op) return 1;
    for (const StartupGroup& group : kStartupGroups) {
        manager->SetCurrentGroup(group.name);
        if (group.first >= 0) op(manager, group.first, group.last);
    }
    return 1;
}

int LoadStartupGroups() {
    return WithStartupGroups(LoadRangeOp);
}

int UnloadStartupGroups() {
    return WithStartupGroups(UnloadRangeOp);
}

int EnsureLuaManager() {
    CLuaManager_EnsureInstance();
    return 1;
}

int StartGameLayers() {
    LoadStartupGroups();
    GameLayers()->SceneClearActorFlag();
    RegisterEnumNameTable(0, gEnumNamesEmpty);
    RegisterEnumNameTable(1, gEnumNamesBallEvents);
    CLuaManager::Instance();
    EnsureLuaManager();
    return 1;
}

// The larger side counts, so 1920 x 1080 and 1080 x 1920 both give 1.2.
float TextStyleScale() {
    return float(std::max(gScreenSize[0], gScreenSize[1])) / 1600.0f;
}

int RegisterTextStyles() {
    Font_Init();
    const float s = TextStyleScale();
    for (const TextStyleDef& def : kTextStyleDefs) {
        TextColours colours{};
        for (int i = 0; i < 3; ++i) {
            colours.fill[i] = def.fill[i];
            colours.outline[i] = def.outline[i];
        }
        colours.outlineFactor = def.outlineFactor;
        // A size of 20 becomes 24 at a scale of 1.2. The tracking is passed on unscaled.
        const float size = def.fixedSize ? def.size : def.size * s;
        const int32_t slot = Font_CreateStyle(def.fontRsid, &colours, size, def.tracking);
        Font_RegisterStyle(def.id, slot);
    }
    // Style 79 is one of the rows registered above, so this follows the loop.
    GameLayers()->SceneSetHeadTrackTextStyle(79);
    if (!GameLayers()->SceneHeadTrackCalibrationValid()) GameLayers()->SceneHeadTrackSetDefaultCalibration(1);
    return 1;
}

int ResetGameOptions() {
    gShowFps = 0;
    GameLayers()->ResetGameOptionVariables();
    return 0;
}

// The reset works on the block in memory, which is the table layer's own storage if it has handed
// one over.
int ResetAppState() {
    GameLayers()->ResetAppStateVariables();
    GameLayers()->SaveReset(SaveBlock_Data());
    return 1;
}
