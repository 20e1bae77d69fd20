/*
 * Draws the main screen's frame and the pictures of two extra screens. The main frame has a fixed
 * order: head tracking and environment maps, then the scene, lights and particles, then the bars,
 * the GUI and the overlays on top. Each pass draws over the one before and sets the draw state it
 * needs, so moving a step changes what covers what. The head-tracking record, once read, stays in
 * module state and decides the bars and the extra head-tracking calls of later frames. The second
 * screen borrows the global screen size and the view camera and puts them back afterwards.
 */
#include "platform/RenderFrame.h"

#include "engine/ResourceArchive.h"
#include "engine/SafeArea.h"
#include "engine/Vector.h"
#include "platform/BitmapHeader.h"
#include "platform/CPCApp.h"
#include "platform/CPCRenderInterface.h"
#include "platform/CPCRenderState.h"
#include "platform/ControllerState.h"
#include "platform/DebugDisplay.h"
#include "platform/Direct3DBase.h"
#include "platform/FontRenderer.h"
#include "platform/FrameTiming.h"
#include "platform/GameLayers.h"
#include "platform/GameVersion.h"
#include "platform/GpuProfiler.h"
#include "platform/LumenorRenderer.h"
#include "platform/MeshModel.h"
#include "platform/ProgramEnd.h"
#include "platform/RendererApi.h"
#include "platform/ResourcePackages.h"
#include "platform/RunLoop.h"
#include "platform/SaveFiles.h"

#include <cstring>

// Sticky: a frame with HDR on sets it, and neither a later frame without HDR nor
// RenderFrame_ResetState clears it.
int32_t gHdrUsed = 0;
int32_t gHeadTrackRecordActive = 0;
int32_t gDebugTextureView = -2;
float gHeadTrackTopBar = 0.0f;
float gHeadTrackSideBar = 0.0f;

namespace {

// A package number goes into the upper bits of a resource id (shifted left by 16), the entry's
// index into the lower 16.
constexpr int32_t kEnvironmentPackage = 1503;
constexpr int kGeometryValues = 26;

// The id looked up last. -1 can't match a real one, because ids of 0 or less are turned away
// before the comparison.
int32_t gLastHeadTrackId = -1;
int32_t gAttractIndex = 0;
int32_t gAttractCounter = 0;
// Survives from frame to frame: the scene pass works it out after the environment pass has used
// it, so that pass draws with the eye of an earlier frame.
float gEnvironmentEye[3] = {};
// The debug view's cube-face selection and pad 0's A button at the last frame.
int32_t gDebugFace = 0, gDebugMip = 0, gDebugPrevA = 0;

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Ties a profiler section to a scope, so the early returns in Render close it too. Only the
// pointer to the name is kept; the name must outlive the block, as a string literal does.
struct GpuBlock {
    explicit GpuBlock(const char* name) : mName(name) { GpuProfiler::Get().BeginSection(name); }
    ~GpuBlock() { GpuProfiler::Get().EndSection(mName); }
    const char* mName;
};

BitmapHeader* ExtraScreenPicture(int index) {
    return static_cast<BitmapHeader*>(LoadResource(RSID(kExtraScreenPackage << 16 | index)));
}

// Needs both a record found for the table and the scene's consent. Render asks again at several
// points instead of keeping one answer for the whole frame.
bool HeadTrackingApplies() {
    return gHeadTrackRecordActive && GameLayers()->SceneHeadTrackApplies();
}

// Depth write off then on, depth test off then on.
void ResetDepthState(IRenderState* state) {
    if (!state) return;
    state->DisableDepthWrite();
    state->EnableDepthWrite();
    state->DisableDepthTest();
    state->EnableDepthTest();
}

// Puts the 2D draw state back to opaque white, blend mode 0, depth write and test on and the clip
// rectangle at the screen, so nothing left by an earlier pass tints or cuts the scene. A null
// state skips only the depth part.
void SceneDrawState(IRenderState* state) {
    SetDrawAlpha(255);
    for (int i = 0; i < 4; ++i) {
        gDraw2D.colourBytes[i] = 255;
        gDraw2D.colour[i] = 1.0f;
    }
    LumenorRenderer::Instance()->SetBlendMode(0);
    ResetDepthState(state);
    ResetClipRect();
    SetClipRectToScreenInLayout();
}

// With depth write and test off, what follows covers the scene by draw order alone.
void HudState(IRenderState* state) {
    if (!state) return;
    state->DisableDepthWrite();
    state->DisableDepthTest();
    state->SetAlphaFloat(1.0f);
    state->SetColour(128.0f, 128.0f, 128.0f);
}

// The head-tracking record of the loaded table, applied when its id changes.
void ApplyHeadTrackRecord() {
    IGameLayers* layers = GameLayers();
    const int32_t id = layers->TableHeadTrackRecordId();
    if (id <= 0 || id == gLastHeadTrackId) return;
    // Remembered before the lookup, so an id without a record is not searched for again on every
    // frame.
    gLastHeadTrackId = id;
    SetTableScreenGeometryKey(id);
    float row[kGeometryValues];
    bool found = false;
    for (int i = 0; i < kGeometryValues; ++i) {
        row[i] = GetTableScreenGeometry(i);
        // A record counts as present when at least one of its values is not 0; a row of zeros
        // switches the record off.
        if (row[i] != 0.0f) found = true;
    }
    if (!found) {
        gHeadTrackRecordActive = 0;
        return;
    }
    layers->SceneApplyHeadTrackRecord(row);
    // A negative value leaves the bar at its earlier size, while 0 removes it.
    if (row[12] >= 0.0f) gHeadTrackTopBar = row[12];
    if (row[13] >= 0.0f) gHeadTrackSideBar = row[13];
    gHeadTrackRecordActive = 1;
}

void DrawDebugTextureView(float screenWidth) {
    if (gDebugTextureView < -1) return;
    const int32_t x = int32_t(screenWidth) - 384;
    if (gDebugTextureView == -1) {
        // The table's environment cube is the renderer's environment cube map.
        BitmapHeader cube{};
        cube.textureHandle = Renderer_GetEnvironmentCube();
        DebugDrawCubeMapCross(&cube, 128, x);
        return;
    }
    if (gDebugTextureView < GetPackageResourceCount(kEnvironmentPackage)) {
        DebugDrawCubeMapCross(
            static_cast<BitmapHeader*>(LoadResource(RSID(kEnvironmentPackage << 16 | gDebugTextureView))),
            128, x);
        return;
    }
    const int32_t aDown = (gControllers[kSlotPad0].mButtons & BUTTON_A) ? 1 : 0;
    // Acts only on the frame where A goes down, so holding it steps once. The first index runs 0
    // to 3 and then carries into the second: 16 presses lead back to the start.
    if (aDown && !gDebugPrevA) {
        if (++gDebugFace > 3) {
            gDebugFace = 0;
            if (++gDebugMip > 3) gDebugMip = 0;
        }
        Renderer_SetScaleSelection(gDebugFace, gDebugMip);
    }
    gDebugPrevA = aDown;
    BitmapHeader target{};
    target.textureHandle = LumenorRenderer::Instance()->mSceneColour;
    target.width = target.imageWidth = 512;
    target.height = target.imageHeight = 512;
    // Centres the 512-pixel view: a 1920 x 1080 screen gives 704, 284. The selected 128-pixel cell
    // is drawn over its middle, 192 being (512 - 128) / 2. Selection 2, 1 takes the cell from 256,
    // 128.
    const int cx = int(gScreenSize[0]) / 2 - 256, cy = int(gScreenSize[1]) / 2 - 256;
    DrawBitmapRegion(&target, 0, 0, cx, cy, 512, 512);
    DrawBitmapRegion(&target, gDebugFace * 128, gDebugMip * 128, cx + 192, cy + 192, 128, 128);
}

void DrawCollisionPanel(IRenderState* state) {
    CollisionDebug d{};
    if (!GameLayers()->TestCollisionPanel(&d)) return;
    if (state) {
        state->DisableDepthWrite();
        state->DisableDepthTest();
    }
    SetDrawAlpha(255);
    SetDrawColour(255, 255, 255);
    gTextAlign = 0;
    if (!Font_SetStyle(80)) return;
    const int line = Font_GetLineHeight();
    int y = gSafeArea.bottom - gSafeArea.height / 2 + 80;
    // Prints one line and moves y down by the line height. args says whether the format takes one
    // value or two, so it must match the format's placeholders.
    auto print = [&](const char* format, double a, double b, int args) {
        if (args == 2)
            Font_Printf(50, y, format, a, b);
        else
            Font_Printf(50, y, format, a);
        y += line;
    };
    print("Plunger Percent: %.3f", d.plungerPercent, 0, 1);
    static const char* const kTypes[4] = {"Collision Type: Elastic", "Collision Type: Deflection",
                                          "Collision Type: Rolling", "Collision Type: Bottom"};
    // Another type prints no line, and the lines below move up by one.
    if (d.type >= 1 && d.type <= 4) {
        Font_Printf(50, y, "%s", kTypes[d.type - 1]);
        y += line;
    }
    print("Collision Percent: %.3f", d.percent, 0, 1);
    print("Collision Dist: %.3f", d.distance, 0, 1);
    print("Collision Transfer Angle: %.3f", d.transferAngle, 0, 1);
    print("Collision Transfer Speed: %.3f", d.transferSpeed, 0, 1);
    print("Collision Transfer Vel: %.3f, %.3f", d.transferVel[0], d.transferVel[1], 2);
    print("Collision Final Vel: %.3f, %.3f", d.finalVel[0], d.finalVel[1], 2);
}

} // namespace

// Forgetting the last id makes the next frame with a table read its record anew. gHdrUsed and the
// stored environment eye keep their values.
void RenderFrame_ResetState() {
    gLastHeadTrackId = -1;
    gHeadTrackRecordActive = 0;
    gHeadTrackTopBar = gHeadTrackSideBar = 0.0f;
    gAttractIndex = gAttractCounter = 0;
    gDebugTextureView = -2;
    gDebugFace = gDebugMip = gDebugPrevA = 0;
}

// Scales the bars from the 1080 x 1920 layout to the target. A side bar of 100 on a target 540
// wide becomes 50, placed at x 0 and x 490; a top bar of 60 on a target 960 high becomes 30. The
// side bars come first, always as a pair, and the top bar last, so out needs room for three rows.
int HeadTrackBars(float targetWidth, float targetHeight, float out[3][4]) {
    int n = 0;
    if (gHeadTrackSideBar > 0.0f) {
        const float w = targetWidth / 1080.0f * gHeadTrackSideBar;
        const float left[4] = {0.0f, 0.0f, w, targetHeight + 2.0f};
        const float right[4] = {targetWidth - w, 0.0f, w, targetHeight + 2.0f};
        std::memcpy(out[n++], left, sizeof left);
        std::memcpy(out[n++], right, sizeof right);
    }
    if (gHeadTrackTopBar > 0.0f) {
        const float top[4] = {0.0f, 0.0f, targetWidth, targetHeight / 1920.0f * gHeadTrackTopBar};
        std::memcpy(out[n++], top, sizeof top);
    }
    return n;
}

// Returns 1 for a finished frame. It returns 0 when the program's end was asked for, when the
// frame could not begin, or when one of the checked layer calls fails; those exits skip the
// frame's end call.
int CPCApp::Render() {
    IGameLayers* layers = GameLayers();
    IRenderState* state = mRenderState;
    // Read once, so all passes of this frame agree on whether there is a table.
    const bool table = gCurrentTable != nullptr;
    // 1, 2. Head tracking.
    layers->SceneFaceTrackerStep();
    ProfileEnd("HT UPDATE", 0);
    if (table) ApplyHeadTrackRecord();
    ProfileEnd("HT UPDATE2", 0);
    // 3. Environment maps.
    layers->SceneSetOrthoSize(0.0f, 0.0f);
    layers->SceneStepEnvironmentMaps();
    ProfileEnd("ENV MAPS", 0);
    // 4. Pre-render.
    if (table) {
        float w = 0.0f, h = 0.0f;
        // Overrides the 0, 0 set above, and only while the table shows its last camera view.
        if (layers->TableIsLastCameraView(&w, &h)) layers->SceneSetOrthoSize(w, h);
    }
    // Also read once: the scene's resolve, the HUD state and the way the frame ends must follow
    // the same choice.
    const bool hdr = GameSettings.postProcessing != 0;
    if (state) state->SetHDREnabled(hdr ? 1 : 0);
    if (hdr) gHdrUsed = 1;
    ProfileEnd("PRE RENDER", 0);
    // 5.
    // An end asked for while the frame is drawn leaves the frame where it is (here and below), so
    // that what is owed is saved before anything more waits on the renderer or the display.
    if (ProgramEnd_Asked() || !BeginFrame(1)) return 0;
    {
        // 6.
        GpuBlock block("GENV MAPS2");
        layers->SceneUpdateMatrices();
        Renderer_SetModelMatrix(kIdentity);
        if (table) {
            Renderer_BeginGpuEvent(L"Render Env");
            layers->TableRender();
            if (const float* m = layers->TableEnvironmentMatrix()) Renderer_SetEnvBoxMatrix(m);
            Renderer_SetEnvBoxEye(gEnvironmentEye);
            layers->SceneUpdateMatrices();
            Renderer_EndGpuEvent();
        }
        ProfileEnd("ENV MAPS2", 0);
    }
    {
        // 7 - 11.
        GpuBlock block("GACTORS");
        SetRenderTargets(-1, -1, 0);
        if (table && layers->TableHasEnvironmentObject()) layers->TableSelectEnvironmentLighting();
        const bool tracked = HeadTrackingApplies();
        // Comes before the matrix update, so the eye read below belongs to matrices made after the
        // head-tracking step.
        if (tracked) {
            layers->SceneHeadTrackUpdate(1);
            layers->SceneHeadTrackSetEyeOffsets(0.0f, 100.0f);
        }
        layers->SceneUpdateMatrices();
        float eye[3] = {};
        LumenorRenderer::Instance()->GetEyePosition(eye);
        if (tracked && table) {
            // Takes the eye through the table's environment matrix, as a row vector with the
            // translation in elements 12 to 14. With no rotation, an eye x of 10 and m[12] of 5
            // give 15. Without a matrix the earlier eye stays.
            if (const float* m = layers->TableEnvironmentMatrix()) {
                for (int c = 0; c < 3; ++c)
                    gEnvironmentEye[c] = eye[0] * m[c] + eye[1] * m[4 + c] + eye[2] * m[8 + c] + m[12 + c];
                layers->TableSetEnvironmentEye(gEnvironmentEye);
                Renderer_SetEnvBoxEye(gEnvironmentEye);
            }
        }
        SceneDrawState(state);
        Renderer_BeginGpuEvent(L"Render Scene");
        if (table) {
            GpuBlock extra("G RPA");
            layers->TableRenderExtra();
        }
        {
            GpuBlock actors("G AM");
            if (!layers->SceneRenderActors()) return 0;
        }
        ProfileEnd("ACTORS", 0);
    }
    if (ProgramEnd_Asked()) return 0;
    // Lives in the function's own scope, so the section runs until Render returns and includes the
    // frame's end call.
    GpuBlock ui("GRender UI");
    ProfileBegin();
    // 12 - 14.
    SetQuadClipMode(0);
    if (table) {
        Renderer_BeginGpuEvent(L"Render Dynamic Lights");
        layers->TableLighting();
        Renderer_EndGpuEvent();
    }
    // From here on, nothing drawn is tested against the depth of the scene.
    Renderer_ClearDepth();
    if (HeadTrackingApplies()) layers->SceneHeadTrackUpdate(0);
    layers->SceneDrawParticles();
    // Comes after the lights and particles so that they belong to the resolved scene, and before
    // the HUD and GUI, which are drawn after it.
    if (hdr && mRenderInterface) mRenderInterface->ResolveScene();
    // 15, 16. The HUD state and the head-tracking bars.
    Renderer_BeginGpuEvent(L"Render GM HUD");
    HudState(state);
    Renderer_SetColourRGB(0.0f, 0.0f, 0.0f);
    // Kept so that the bars can be drawn with clip mode 0 and later drawing finds the mode it had.
    const int32_t clipMode = gDraw2D.clipMode;
    SetQuadClipMode(0);
    float bars[3][4];
    const int barCount =
        HeadTrackBars(float(Renderer_GetTargetWidth()), float(Renderer_GetTargetHeight()), bars);
    for (int i = 0; i < barCount; ++i) DrawScreenRect(bars[i][0], bars[i][1], bars[i][2], bars[i][3]);
    SetQuadClipMode(clipMode);
    Renderer_SetColourRGB(1.0f, 1.0f, 1.0f);
    Renderer_EndGpuEvent();
    // 17 - 19. The GUI.
    Renderer_BeginGpuEvent(L"Render UI");
    if (state) {
        state->SetAlphaFloat(1.0f);
        state->SetColour(128.0f, 128.0f, 128.0f);
    }
    DrawDebugTextureView(float(gScreenSize[0]));
    // Drawn before the GUI, so the GUI lies over it.
    if (!table) layers->MenusRenderEmbeddedGraphic();
    if (!layers->GuiRender()) return 0;
    layers->MenusDrawCreditsAndFade();
    if (HeadTrackingApplies()) {
        layers->SceneHeadTrackUpdate(1);
        layers->SceneHeadTrackDrawDebugText();
        layers->SceneHeadTrackUpdate(0);
    }
    // 21. The table's HUD.
    Renderer_BeginGpuEvent(L"Render HUD");
    if (!hdr) HudState(state);
    // Menu state 129 shows the HUD for whichever table is loaded; table 102 shows it in every
    // state.
    if (table && (layers->MenusCurrentState() == 129 || layers->TableId() == 102)) layers->TableDrawHud();
    Renderer_EndGpuEvent();
    // 22 - 24. Overlays.
    layers->TestDrawCoinDoorOverlay();
    if (table) layers->TableDebugDraw();
    DebugDisplay_Instance()->Render();
    if (!layers->SceneUpdateCutTransition()) return 0;
    DrawCollisionPanel(state);
    if (state) state->SetWorldMatrix(nullptr);
    layers->EmuDrawDebugMatrices();
    // The test mode, open over what shows, over all of it: the table's heads-up display too.
    if (state) {
        state->SetAlphaFloat(1.0f);
        state->SetColour(128.0f, 128.0f, 128.0f);
    }
    if (!layers->GuiRenderTestMode()) return 0;
    // 25. The version text, on the title and the main menu (not over the test mode opened there).
    const int menu = layers->MenusCurrentState();
    if ((menu == 3 || menu == 74) && !layers->GuiTestModeOpen() && Font_SetStyle(79)) {
        gTextAlign = 1;
        // 40 pixels above the safe area's top; where that area starts at the window's top edge (a
        // desktop window) the text would start above it and be cut: it stays inside then.
        constexpr int kVersionTopMargin = 12;
        // A safe area starting at 0 would give -40, so y becomes 12; one starting at 60 gives 20,
        // which is used as it is.
        const int y = gSafeArea.top - 40 < kVersionTopMargin ? kVersionTopMargin : gSafeArea.top - 40;
        Font_PrintfRect(gSafeArea.right, y, 0, 0, "%s", kGameVersionText);
        gTextAlign = 0;
    }
    Renderer_EndGpuEvent();
    ProfileEnd("RENDER UI", 0);
    if (ProgramEnd_Asked()) return 0;
    // 27.
    if (hdr) return EndFrameWithoutFps() ? 1 : 0;
    EndFrame();
    return 1;
}

// Without a table it stretches a still picture over the target. With one it draws the table again
// from another view, and the result is then that of restoring the projection: a frame that could
// not begin does not by itself give 0.
int RenderSecondScreen() {
    IGameLayers* layers = GameLayers();
    if (!gCurrentTable) {
        const float W = float(Renderer_GetTargetWidth());
        if (!BeginFrame(2)) return 0;
        BitmapQuad quad{ExtraScreenPicture(1), 0, 0, 1920, 1080, 0, 0, W, 1920, 0};
        if (!DrawBitmapQuad(&quad)) return 0;
        EndFrameSecondScreen();
        return 1;
    }
    // The global size stands for the second screen while the table is drawn. It and the camera are
    // put back even when BeginFrame fails; otherwise the main screen would go on with the wrong
    // size and view.
    const uint16_t keptSize[2] = {gScreenSize[0], gScreenSize[1]};
    float camera[8] = {};
    layers->SceneSaveViewCamera(camera);
    LumenorRenderer* r = LumenorRenderer::Instance();
    gScreenSize[0] = uint16_t(r->SecondWidth());
    gScreenSize[1] = uint16_t(r->SecondHeight());
    layers->SceneSetDefaultView(App_DefaultView(float(gScreenSize[0]), float(gScreenSize[1])));
    if (BeginFrame(2)) {
        layers->TableSelectCameraSet();
        layers->SceneUpdateMatrices();
        Renderer_SetModelMatrix(kIdentity);
        layers->SceneUpdateMatrices();
        SceneDrawState(gApp ? gApp->mRenderState : nullptr);
        layers->TableDrawPriorityListB();
        SetQuadClipMode(0);
        layers->TableLighting();
        Renderer_ClearDepth();
        EndFrameSecondScreen();
    }
    layers->SceneRestoreViewCamera(camera);
    gScreenSize[0] = keptSize[0];
    gScreenSize[1] = keptSize[1];
    // Must follow both restores, so the projection is set with the main screen's size and camera
    // in place.
    return layers->SceneSetScreenProjection() ? 1 : 0;
}

// Picture 0 is the default. Attract mode goes before the table's own image, which is used only
// when the table supplies one.
int RenderThirdScreen(int32_t attractMode) {
    if (gMultiScreen != 0 || !gCabinetScreens) return 1;
    if (!BeginFrame(3)) return 0;
    const float W = float(Renderer_GetTargetWidth());
    BitmapQuad quad{ExtraScreenPicture(0), 0, 0, 1024, 312, 0, 0, W, 1920, 0};
    if (attractMode) {
        // Counts calls, not time. From the reset state the first call drops the counter to -1,
        // moves the index to 1 and shows picture 3; the counter then runs from 20 down to 0, so
        // each picture stays for 21 calls. The order is 3, 4, 2.
        if (--gAttractCounter < 0) {
            gAttractIndex = (gAttractIndex + 1) % 3;
            gAttractCounter = 20;
        }
        quad.bitmap = ExtraScreenPicture(2 + gAttractIndex);
    } else if (gCurrentTable) {
        if (BitmapHeader* image = GameLayers()->TableThirdScreenImage()) {
            quad.bitmap = image;
            quad.srcU = 124, quad.srcV = 29, quad.srcW = 264, quad.srcH = 72;
            // Called after the default source region is set, with the whole quad, so the table can
            // adjust it.
            GameLayers()->TableThirdScreenRect(&quad);
        }
    }
    if (!DrawBitmapQuad(&quad)) return 0;
    EndFrameThirdScreen();
    return 1;
}
