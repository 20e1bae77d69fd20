/*
 * Passes the application's calls on to the loaded table or to its save data, and keeps no state of
 * its own. The calls about the table read gCurrentTable each time and turn into nothing, or a
 * result of 0, while it is null. The save-data calls do not look at it, so they work without a
 * loaded table.
 */
#include "table/TableLayers.h"

#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/HighScores.h"
#include "table/TableGlobals.h"

void TableLayer_Update() {
    if (!gCurrentTable) return;
    // Runs ahead of the update so that the same frame's Update already sees its effect.
    gCurrentTable->RunSkippedInitials();
    gCurrentTable->Update();
}

int TableLayer_BallsMayMove() {
    return gCurrentTable && !gGamePaused ? 1 : 0;
}

void TableLayer_Render() {
    if (gCurrentTable) gCurrentTable->Render();
}

void TableLayer_RenderExtra() {
    if (gCurrentTable) gCurrentTable->RenderExtra();
}

void TableLayer_DrawHud() {
    if (gCurrentTable) gCurrentTable->DrawHud();
}

void TableLayer_DebugDraw() {
    if (gCurrentTable) gCurrentTable->DebugDraw();
}

void TableLayer_SelectCameraSet() {
    if (gCurrentTable) gCurrentTable->SelectCameraSet();
}

// Without a table the test stops early and width and height stay unwritten, so use them only after
// a result of 1.
int TableLayer_IsLastCameraView(float* width, float* height) {
    return gCurrentTable && gCurrentTable->GetOrthoCamera(width, height) ? 1 : 0;
}

int TableLayer_HasEnvironmentObject() {
    return gCurrentTable && gCurrentTable->FindObject(kPBEnvironmentObjectName) ? 1 : 0;
}

void TableLayer_SelectEnvironmentLighting() {
    if (gCurrentTable) gCurrentTable->SelectEnvironmentLighting();
}

// 0 also stands for no table, so a caller cannot tell that from a table whose state is 0.
int TableLayer_PlayState() {
    return gCurrentTable ? gCurrentTable->mGameState : 0;
}

int TableLayer_CameraMode() {
    return gCurrentTable ? gCurrentTable->mCameraMode : 0;
}

void TableLayer_SaveReset() {
    CPBSaveData::Reset();
}

void TableLayer_SaveUpgrade() {
    CPBSaveData::Upgrade();
}

int TableLayer_SaveImageAcceptable(const uint8_t* image) {
    return CPBSaveData::IsAcceptable(image);
}

void TableLayer_SaveUpdateWizardFlags(int tableId) {
    CPBSaveData::UpdateWizardFlag1(tableId);
    CPBSaveData::UpdateWizardFlag2(tableId);
}

void TableLayer_SaveRefreshBestScores() {
    // The returned pointer is dropped; the call is made for its effect and has to stay ahead of
    // the refresh.
    CPBSaveData::Image();
    SaveData_RefreshBestScores();
}

void TableLayer_AudioSettingsApply() {
    AudioSettings_Apply();
}

void TableLayer_LoadLightingSettings() {
    LoadLightingSettings();
}

void TableLayer_HighScoresLoadDefaults(int clear) {
    CPBSaveData::Image();
    HighScores_LoadDefaults(clear);
}

int TableLayer_HighScoresLoadTableDefinition(int table, uint64_t* first, uint64_t* fifth) {
    return HighScores_LoadTableDefinition(table, first, fifth) ? 1 : 0;
}

// Hands out the image's own bindings, read-only, with no copy made here.
const uint32_t* TableLayer_KeyBindings() {
    return CPBSaveData::Image()->keyBindings;
}

const uint32_t* TableLayer_PadBindings() {
    return CPBSaveData::Image()->padBindings;
}
