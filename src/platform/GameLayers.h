#pragma once

#include "platform/IPublisher.h"
#include "platform/SGUIEvent.h"

#include <cstdint>

struct BitmapQuad;
struct BitmapHeader;
class IFactory;
class ILighting;
class IRenderState;
class IRenderingInterface;

// What the application object reaches of the layers above the platform: the GUI manager, the
// scene, the emulation core, the loaded table with its save data, the front-end menus, the online
// services and the test-mode tools. The program installs an implementation that calls those
// layers (GameLayers_Set); every operation has a default that stands for a layer that is not
// there: no GUI, no menus, no table, nothing drawn, every step succeeding. So the application
// starts and runs with whatever layers exist.

// The loaded table (the table layer's class); null while none is loaded.
class CPBTable;
extern CPBTable* gCurrentTable;

// The scene camera's start values that the application derives from the screen size.
struct DefaultViewSetup {
    float scaleA, scaleB;   // the two projection factors
    float originX, originY; // viewport origin
    float width, height;    // viewport size
    float halfWidth, halfHeight;
    float nearPlane, farPlane;
    float extentX, extentY; // projection extents: width x b, height x a
};

class IGameLayers {
public:
    virtual ~IGameLayers() = default;

    // ---- GUI framework ----
    // Constructs the GUI manager on first use.
    virtual void GuiEnsureManager() {}
    // The GUI manager's quit flag, and setting it.
    virtual int GuiQuitRequested() { return 0; }
    virtual void GuiSetQuitFlag() {}
    // 1 while the test mode is open over what shows.
    virtual int GuiTestModeOpen() { return 0; }
    // Appends the input hub's GUI event publisher to the GUI manager's input subscriber.
    virtual void GuiSubscribeInput(IPublisher<SGUIEvent>* publisher) {}
    virtual void GuiSetNextState(int state) {}
    virtual int GuiUpdate() { return 1; }
    // 0 when a UI failed to draw (the frame then ends early).
    virtual int GuiRender() { return 1; }
    // The test mode while it is open, drawn last in the frame over all the rest; 0 as GuiRender.
    virtual int GuiRenderTestMode() { return 1; }
    // Registers the names of the GUI and font enum files.
    virtual void GuiRegisterEnumFileNames() {}

    // ---- Scene ----
    virtual void SceneEnsureActorManager() {}
    // Hands the scene the services it draws through (render state, rendering interface,
    // lighting, model factory); called with nulls before they are destroyed.
    virtual void SceneInstallServices(IRenderState* state, IRenderingInterface* rendering,
                                      ILighting* lighting, IFactory* factory) {}
    virtual void SceneSetDefaultView(const DefaultViewSetup& view) {}
    // 0 when the camera's work buffer cannot be had.
    virtual int SceneCameraInitDefaults() { return 1; }
    // The orthographic view size of the scene camera; (0, 0) is the perspective view.
    virtual void SceneSetOrthoSize(float width, float height) {}
    virtual void SceneGetOrthoSize(float* width, float* height) {}
    virtual void SceneUpdateMatrices() {}
    // The eight values of the global view camera, saved and restored around the second screen.
    virtual void SceneSaveViewCamera(float out[8]) {}
    virtual void SceneRestoreViewCamera(const float in[8]) {}
    virtual int SceneSetScreenProjection() { return 1; }
    virtual void SceneClearActorFlag() {}
    virtual void SceneStepEnvironmentMaps() {}
    // The face tracker's step when its library is loaded.
    virtual void SceneFaceTrackerStep() {}
    // Applies a head-tracking record (26 floats): screen geometry, the three presets (preset 0
    // also the eye, current preset 0) and the calibration.
    virtual void SceneApplyHeadTrackRecord(const float* row) {}
    // Head tracking applies: its menu switch is on, or the current camera has a tracked preset.
    virtual int SceneHeadTrackApplies() { return 0; }
    virtual void SceneHeadTrackUpdate(int mode) {}
    virtual void SceneHeadTrackDrawDebugText() {}
    virtual void SceneHeadTrackSetEyeOffsets(float a, float b) {}
    virtual int SceneHeadTrackCalibrationValid() { return 1; }
    virtual void SceneHeadTrackSetDefaultCalibration(int set) {}
    virtual void SceneSetHeadTrackTextStyle(int style) {}
    // Per-pass updates.
    virtual void SceneUpdateMultiViewCamera() {}
    virtual void SceneUpdateActors() {}
    virtual void SceneUpdateParticles() {}
    // Draws; 0 when the actors failed (the frame then ends early).
    virtual int SceneRenderActors() { return 1; }
    virtual void SceneDrawParticles() {}
    // The first camera controller's cut transition; 0 ends the frame early.
    virtual int SceneUpdateCutTransition() { return 1; }
    virtual void SceneWorldMatrix(float out[16]) {}

    // ---- Emulation core ----
    virtual void EmuSetDefaultPalette() {}
    virtual void EmuDrawDebugMatrices() {}

    // ---- The loaded table (called only while gCurrentTable is set) ----
    virtual void TableUpdate() {}
    virtual void TableStepBalls() {}
    virtual void TableRender() {}
    virtual void TableRenderExtra() {}
    virtual void TableDrawHud() {}
    virtual void TableDebugDraw() {}
    virtual int TableLighting() { return 1; }
    virtual int TableId() { return 0; }
    virtual int TableHeadTrackRecordId() { return 0; }
    // The orthographic view size of a screen: 0 main, 1 second screen with "MultiScreen" 0,
    // 2 second screen otherwise.
    virtual void TableOrthoSize(int which, float* width, float* height) {}
    virtual int TableIsLastCameraView(float* width, float* height) { return 0; }
    virtual void TableSelectCameraSet() {}
    virtual void TableDrawPriorityListB() {}
    // The environment matrix (16 floats) and eye; the eye is written by the frame.
    virtual const float* TableEnvironmentMatrix() { return nullptr; }
    virtual void TableSetEnvironmentEye(const float eye[3]) {}
    virtual int TableHasEnvironmentObject() { return 0; }
    virtual void TableSelectEnvironmentLighting() {}
    // The third-screen picture (null: none) and its per-table source rectangle.
    virtual BitmapHeader* TableThirdScreenImage() { return nullptr; }
    virtual void TableThirdScreenRect(BitmapQuad* quad) {}
    virtual int TablePlayState() { return 0; }
    virtual int TableCameraMode() { return 0; }
    // Releases the table's assets and destroys it.
    virtual void TableUnloadAndDestroy() {}

    // ---- Save data of the table layer ----
    // Clears the progress block to its defaults (default: all zero).
    virtual void SaveReset(uint8_t* block);
    virtual void SaveUpgrade() {}
    // 1 when an image read from the progress file may be taken over the block (a foreign image
    // is refused and the file is kept aside).
    virtual int SaveImageAcceptable(const uint8_t* image) { return 1; }
    virtual void SaveUpdateWizardFlags(int tableId) {}
    virtual void SaveRefreshBestScores() {}
    virtual int SaveLastTableId() { return 0; }
    // Writes the progress block as the menus write it (default: the block alone); 1 on success.
    virtual int SaveWriteProgress();
    // What the program owes its files when it ends, whichever way it ends (a quit, a lost
    // display): the progress when it changed since the last write (options, the last table, goals;
    // default: only that). No window or GPU call.
    virtual void SaveWhatIsOwed();
    virtual void AudioSettingsApply() {}
    virtual void LoadLightingSettings() {}
    virtual void HighScoresLoadDefaults(int clear) {}
    // 1 with the row's first and fifth values, 0 when the definitions cannot be loaded.
    virtual int HighScoresLoadTableDefinition(int table, uint64_t* first, uint64_t* fifth) { return 0; }
    // The 20 control bindings of the progress block (null: none).
    virtual const uint32_t* KeyBindings() { return nullptr; }
    virtual const uint32_t* PadBindings() { return nullptr; }
    // The game option variables of the layers above, reset at start-up and before the run loop.
    virtual void ResetGameOptionVariables() {}
    virtual void ResetAppStateVariables() {}

    // ---- Front-end menus ----
    // Constructs the menu manager and registers the menu callbacks.
    virtual void MenusCreate() {}
    virtual int MenusCurrentState() { return -1; }
    virtual int MenusNextState() { return -1; }
    virtual void MenusSetNextState(int state) {}
    virtual int MenusGuiUpdateSkipped() { return 0; }
    virtual void MenusUpdate() {}
    // Draws the menu manager's embedded graphic when it is active.
    virtual void MenusRenderEmbeddedGraphic() {}
    virtual void MenusDrawCreditsAndFade() {}
    // True when a main-screen frame drawn at `nowUs` would show what the last one drawn showed,
    // near enough to leave it undrawn: the menus' screens at rest over their drifting background,
    // which has moved less than `panTolerance` pixels of the layout since (see
    // ScreenRestTrace_FrameWouldRepeat); with `driftOverShare` (the idle frames drawn have used
    // more than their share of a core) the drift, however far, asks for no frame, and the longest
    // quiet time is longer. Never with a table.
    virtual bool MenusFrameWouldRepeat(int64_t nowUs, float panTolerance, bool driftOverShare) {
        return false;
    }
    virtual void MenusSetQuitting() {}
    virtual int MenusTableChosen() { return 0; }
    virtual void MenusUpdateLoginButton() {}
    virtual void MenusBrightness(uint8_t* room, uint8_t* bulb) {}
    // Pauses a running game (menu state 129: the game's pause flag and menu 40).
    virtual void MenusPauseIfPlaying() {}

    // ---- Online services ----
    virtual void OnlineCreateLeaderboard() {}
    // The log started afresh: what is wrong in the online settings is said in it again.
    virtual void OnlineLogSettings() {}
    virtual void OnlineInitLeaderboard() {}
    virtual void OnlineUpdateFrame() {}
    virtual void OnlineStepHeadToHead() {}
    // The front end's log-out: the online session ends.
    virtual void OnlineLogOut() {}
    // The program's orderly end: the online services stop their worker and go.
    virtual void OnlineShutdown() {}

    // ---- Test-mode tools ----
    virtual void TestDrawCoinDoorOverlay() {}
    // The collision panel switch and its values (see CollisionDebug).
    virtual int TestCollisionPanel(struct CollisionDebug* out) { return 0; }
};

// The values of the collision panel, as the ball physics writes them.
struct CollisionDebug {
    float plungerPercent;
    int32_t type; // 1 elastic, 2 deflection, 3 rolling, 4 bottom
    float percent, distance, transferAngle, transferSpeed;
    float transferVel[2];
    float finalVel[2];
};

// The installed layers (a default set when none was installed).
IGameLayers* GameLayers();
// null restores the default set.
void GameLayers_Set(IGameLayers* layers);
