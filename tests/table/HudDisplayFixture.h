#pragma once

// Fixtures of the display controls' and the heads-up display's tests: pictures made as bitmap
// resources, archives packed with rezpack, a recording GUI platform (quads with the 2D colour in
// force, texts), the test table and the HUD link reset.

#include "TableDoubles.h"

#include "engine/CResourceManager.h"
#include "engine/RezFixture.h"
#include "engine/SafeArea.h"
#include "gui/GuiPlatformServices.h"
#include "host/GpuNull.h"
#include "platform/LumenorRenderer.h"
#include "platform/FrameTiming.h"
#include "platform/TextureLoader.h"
#include "support/BitmapFixture.h"
#include "table/TableGlobals.h"
#include "table/TableHudLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace table_test {

// A texel as the pictures hold it: red first.
struct Texel {
    uint8_t r, g, b, a;
    bool operator==(const Texel&) const = default;
};
inline Texel TexelOf(uint32_t word) {
    return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}
inline std::ostream& operator<<(std::ostream& os, const Texel& t) {
    return os << "(" << int(t.r) << "," << int(t.g) << "," << int(t.b) << "," << int(t.a) << ")";
}

// The bytes of a dynamic RGBA bitmap resource (stored compressed, so that it loads through the
// texture loader) whose texel (x, y) is colour(x, y).
inline std::string PictureBytes(uint16_t w, uint16_t h, const std::function<Texel(int, int)>& colour) {
    BitmapHeader header = MakeBitmapHeader(w, h, kFormatUnsignedByte, kPixelFormatRgba, 0, kBitmapDynamic);
    header.pitch = uint16_t(w * 4);
    Bytes texels(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Texel t = colour(x, y);
            uint8_t* p = &texels[(size_t(y) * w + size_t(x)) * 4];
            p[0] = t.r, p[1] = t.g, p[2] = t.b, p[3] = t.a;
        }
    const Bytes record = BitmapRecord(header, texels);
    return std::string(record.begin(), record.end());
}
inline std::string PlainPicture(uint16_t w, uint16_t h, Texel colour) {
    return PictureBytes(w, h, [colour](int, int) { return colour; });
}

inline Texel TexelAt(const BitmapHeader* b, int x, int y) {
    const uint8_t* p = BitmapHeader_Pixels(b) + size_t(y) * b->pitch + 4 * size_t(x);
    return {p[0], p[1], p[2], p[3]};
}

// Texel (x, y) of what a picture's texture received on the recording GPU backend; a texel of
// zeros when the texture received nothing or is smaller.
inline Texel GpuTexel(LumenorRenderer* renderer, const BitmapHeader* b, int x, int y) {
    const std::vector<uint8_t>* data =
        GpuNull_TextureData(renderer->mTextures[size_t(b->textureHandle)].Get(), 0);
    const size_t at = (size_t(y) * b->width + size_t(x)) * 4;
    if (!data || data->size() < at + 4) return {};
    return {(*data)[at], (*data)[at + 1], (*data)[at + 2], (*data)[at + 3]};
}

// What the recording GUI platform saw.
struct HudRecord {
    struct Quad {
        BitmapQuad quad;
        float colour[3]; // the 2D colour in force
        uint8_t alpha;
    };
    std::vector<Quad> quads;
    std::vector<std::string> texts;
    uint16_t width = 1920, height = 1080;
    int landscape = 1;
    int align = 0;
    int style = 0;
    uint8_t alpha = 255;
    // Pictures the GUI's bitmap loader answers by RSID before it asks the resources.
    std::map<RSID, BitmapHeader> pictures;

    // Gives a picture of that size to an RSID; the quads drawn from it are found with Drawn.
    void Picture(RSID rsid, uint16_t w, uint16_t h) {
        BitmapHeader b{};
        b.width = b.imageWidth = w;
        b.height = b.imageHeight = h;
        b.textureHandle = -1;
        pictures[rsid] = b;
    }
    std::vector<BitmapQuad> Drawn(RSID rsid) const {
        std::vector<BitmapQuad> out;
        auto it = pictures.find(rsid);
        for (const Quad& q : quads)
            if (it != pictures.end() && q.quad.bitmap == &it->second) out.push_back(q.quad);
        return out;
    }
};
inline HudRecord gHud;

inline void InstallHudRecorder() {
    gHud = HudRecord{};
    GuiPlatformHooks h{};
    h.drawBitmapQuad = [](BitmapQuad* q) {
        gHud.quads.push_back({*q, {gDraw2D.colour[0], gDraw2D.colour[1], gDraw2D.colour[2]}, gHud.alpha});
        return 1;
    };
    h.screenSize = [](uint16_t* w, uint16_t* hh) {
        *w = gHud.width;
        *hh = gHud.height;
    };
    h.screenIsLandscape = [] { return gHud.landscape; };
    h.setTextAlign = [](int mode) { gHud.align = mode; };
    h.fontSetStyle = [](int style) {
        gHud.style = style;
        return 1;
    };
    h.fontDrawText = [](int x, int y, const char* text) {
        gHud.texts.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + text);
        return 1;
    };
    h.setDrawAlpha = [](uint8_t a) { gHud.alpha = a; };
    h.loadBitmap = [](RSID rsid) -> BitmapHeader* {
        auto it = gHud.pictures.find(rsid);
        if (it != gHud.pictures.end()) return &it->second;
        return static_cast<BitmapHeader*>(LoadResource(rsid));
    };
    GuiPlatform_SetHooks(nullptr);
    GuiPlatform_SetHooks(&h);
}

// The heaps, the resource tables with the texture loader's hooks, the recorder and a test table.
class HudDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        mDir.Enter();
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
        ASSERT_EQ(InitResourceTables(), 1);
        TextureLoader_InstallResourceHooks();
        InstallHudRecorder();
        PBHudLink_SetHooks(nullptr);
        gFrameTimeMs = 16;
        gGamePaused = 0;
        gTilted = 0;
        gCameraFlyByActive = 0;
        gSafeArea = {96, 54, 1824, 1026, 960, 540, 1728, 972};
        SetDrawColour(128, 128, 128);
        gLog.clear();
        RegisterDoubles();
    }
    void TearDown() override {
        delete mTable;
        mTable = nullptr;
        UnloadAllResources();
        CResourceManager* rm = CResourceManager::Instance();
        for (const std::string& path : mOpened) rm->CloseRezFile(path.c_str());
        rm->SetCurrentGroup("Unnamed");
        FreeResourceTables();
        KeyedFile_CloseAll();
        Resource_SetTypeHooks(nullptr);
        GuiPlatform_SetHooks(nullptr);
        PBHudLink_SetHooks(nullptr);
        PBObjects_ClearRegistry();
        CPCHeapManager::GetInstance()->PopHeap();
    }

    // Writes the files, packs the archive and opens it.
    void Open(const std::string& name, const std::string& manifest,
              const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [file, bytes] : files) mDir.Write(file, bytes);
        ASSERT_TRUE(PackArchive(mDir, name, manifest));
        ASSERT_NE(CResourceManager::Instance()->OpenRezFile(mDir.File(name).c_str()), nullptr);
        mOpened.push_back(mDir.File(name));
    }

    void NewTable(int id) {
        delete mTable;
        mTable = new TestTable(id);
    }

    TempDir mDir;
    LogCapture mTrace;
    TestTable* mTable = nullptr;
    std::vector<std::string> mOpened;
};

} // namespace table_test
