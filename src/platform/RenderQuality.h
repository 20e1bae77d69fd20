#pragma once

#include <cstdint>

class KeyValueFile;

// How much the renderer draws, chosen when the device is made: a quality profile, refined by the
// player's own display options. Two profiles:
//  - full: 4 samples per pixel, the whole render size (BackBufferW x BackBufferH, 1920 x 1080 by
//    default), textures filtered with anisotropy 16, the table's environment map at 512 x 512
//    drawn again every table frame, its reflections in every shiny surface, the table's lights
//    and their bloom;
//  - light, for a software renderer: no multisampling, half the render size's pixels in each
//    direction (960 x 540 for 1920 x 1080: the scene and the 2D drawing on it keep the render
//    size's layout, drawn at fewer pixels), no anisotropic filtering, the environment map at 128 x 128 drawn
//    once per table load and read at its top level only (shiny surfaces reflect the ambient
//    light), the lights' pass and bloom only with post-processing on, an idle menu's background
//    drawn as it drifts a whole pixel (see RunLoop.cpp). A software rasterizer
//    filters a texture whose level of detail changes from pixel to pixel (anisotropy, a chosen
//    level) one pixel at a time, which costs it more than anything else in a frame.
// The display settings ("dx11_settings.dat") hold the player's choices; a choice left out (0)
// goes to the profile:
//  "Detail"      1 high (the full profile), 2 low (the light profile); 0: low when the GL
//                renderer is a software one, else high
//  "MSAAS"       samples per pixel of the scene: 1, 4 or 8 (any other value 4)
//  "ANISO"       the samplers' largest anisotropy: 1, 2, 4, 8 or 16 (any other value 16)
//  "RenderScale" the pixels drawn in percent of the render size (BackBufferW x BackBufferH), 25 to
//                100
// The display options show and change them (Level Of Detail, Anti-Alias Mode, Resolution).

struct RenderQuality {
    int32_t lowDetail;        // 1 with the light profile's detail
    int32_t samples;          // per pixel of the scene targets
    int32_t anisotropy;       // the samplers' largest
    int32_t scalePercent;     // the pixels drawn, in percent of the render size each way
    int32_t envMapSize;       // side of the table's environment-map faces
    int32_t envMapEveryFrame; // 1: its top face is drawn again every table frame
};

// The quality the renderer was made with (the full profile until then).
extern RenderQuality gRenderQuality;

// The detail setting's values.
enum : int64_t {
    kDetailAuto = 0,
    kDetailHigh = 1,
    kDetailLow = 2,
};

// True for the GL renderers that draw on the CPU (Mesa's llvmpipe and softpipe, and the like).
bool IsSoftwareRenderer(const char* adapterName);
// The quality the display settings and the profile give.
RenderQuality ChooseRenderQuality(const KeyValueFile& settings, bool softwareRenderer);
// The profile's own quality for a detail (high or low).
RenderQuality ProfileQuality(bool lowDetail);
// The display options' bytes of the progress block (anti-aliasing level, low detail) as the
// quality stands, so that the options show what the renderer draws.
void RenderQuality_StoreOptions(uint8_t* saveBlock, const RenderQuality& quality);
// The anti-aliasing level of the display options (0 off, 2 for 4x, 4 for 8x) of a sample count.
uint8_t AntiAliasLevelOfSamples(int32_t samples);
// A render size scaled (never below 64 x 64).
void ScaleRenderSize(int32_t percent, int32_t* width, int32_t* height);
// The render size the display settings give at a scale: BackBufferW x BackBufferH scaled. Left
// unset (each below 600) it is 1920 x 1080, turned to 1080 x 1920 when the main window (windowW x
// windowH, 0 when not known) is taller than wide: a portrait screen lays out its scene and its
// menus portrait rather than showing a landscape picture small between two bars.
void RenderSizeOf(const KeyValueFile& settings, int32_t percent, int32_t* width, int32_t* height,
                  int32_t windowW = 0, int32_t windowH = 0);

// The main window's back buffer for a window of windowW x windowH showing a scene laid out at
// renderW x renderH and drawn at pixelW x pixelH. Drawn at its full render size, the window's own
// size. Drawn at fewer pixels than the window shows it (letterboxed at the render size's aspect),
// the window's size cut by the same factor: the scene and the 2D drawing on it go into the buffer
// at about their own pixels, and the swap to the window scales the buffer up in one pass (every
// full-window pass costs a software rasterizer as much as drawing the whole scene).
void MainBufferSize(int32_t windowW, int32_t windowH, int32_t renderW, int32_t renderH, int32_t pixelW,
                    int32_t pixelH, int32_t* width, int32_t* height);

// ---- The player's choices (the display options), taking effect at the next start ----

// The quality the renderer's display settings give at the next start.
RenderQuality RenderQuality_Next();
// A profile: the detail, with its samples, anisotropy and render size. Saved at once.
void RenderQuality_ChooseDetail(bool lowDetail);
// One choice of the profile's own, saved at once.
void RenderQuality_ChooseSamples(int32_t samples);
void RenderQuality_ChooseScale(int32_t percent);
// The render scales the display options step through, largest first, and their count.
extern const int32_t kRenderScales[];
extern const int32_t kRenderScaleCount;
