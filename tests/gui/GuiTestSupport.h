#pragma once

// Shared fixtures of the GUI tests: a recording platform layer (quads with the fill colour they
// were drawn in, texts, sounds, the depth test), UI files and enum tables written into a
// temporary folder, bitmap archives made with rezpack, and a plain UI class built from a file.

#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/KeyedFile.h"
#include "engine/Log.h"
#include "engine/MemManager.h"
#include "engine/ResourceArchive.h"
#include "engine/RezFixture.h"
#include "gui/GUIControlSpecification.h"
#include "gui/GUIManager.h"
#include "gui/GUIUserInterface.h"
#include "gui/GuiPlatformServices.h"
#include "host/Window.h"
#include "platform/InputMoments.h"
#include "support/GuiTestUI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

struct RecordedQuad {
    BitmapQuad quad;
    uint8_t fill; // grey level of the fill colour in force
    float angle;  // 0 for an unrotated draw
};

// What the recording platform layer saw.
struct GuiRecorder {
    std::vector<RecordedQuad> quads;
    std::vector<std::string> texts;
    std::vector<int> sounds;
    uint8_t fill[3] = {255, 255, 255};
    int depthTest = 1;
    int depthChanges = 0;
    uint16_t width = 1920, height = 1080;
    int drawResult = 1;
    int debugText = 0;
    int clearInputCalls = 0;
    int styleSelected = 0;
};

inline GuiRecorder gRec;

inline void InstallRecordingPlatform() {
    gRec = GuiRecorder{};
    GuiPlatformHooks h{};
    h.drawBitmapQuad = [](BitmapQuad* q) {
        gRec.quads.push_back({*q, gRec.fill[0], 0.0f});
        return gRec.drawResult;
    };
    h.drawBitmapQuadRotated = [](BitmapQuad* q, float a) {
        gRec.quads.push_back({*q, gRec.fill[0], a});
        return gRec.drawResult;
    };
    h.setFillColour = [](uint8_t r, uint8_t g, uint8_t b) {
        gRec.fill[0] = r;
        gRec.fill[1] = g;
        gRec.fill[2] = b;
    };
    h.screenSize = [](uint16_t* w, uint16_t* hh) {
        *w = gRec.width;
        *hh = gRec.height;
    };
    h.depthTestEnabled = [] { return gRec.depthTest; };
    h.applyDepthTest = [](int on) {
        gRec.depthTest = on;
        ++gRec.depthChanges;
    };
    h.fontSetStyle = [](int style) {
        gRec.styleSelected = style;
        return 1;
    };
    h.fontDrawText = [](int x, int y, const char* text) {
        gRec.texts.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + text);
        return 1;
    };
    h.debugTextOption = [] { return gRec.debugText; };
    h.playSoundResource = [](RSID rsid, int) {
        gRec.sounds.push_back(rsid);
        return 1;
    };
    // A small stand-in for the platform's button-name parser.
    h.padButtonParseName = [](char* name, uint16_t* mask) {
        if (std::strcmp(name, "START") == 0) *mask |= 0x0100;
        if (std::strcmp(name, "UP") == 0) *mask |= 0x2000;
        if (std::strcmp(name, "DOWN") == 0) *mask |= 0x4000;
        if (std::strcmp(name, "B") == 0) *mask |= 0x0002;
    };
    h.clearInputFrameState = [] { ++gRec.clearInputCalls; };
    GuiPlatform_SetHooks(nullptr);
    GuiPlatform_SetHooks(&h);
}

// Every GUI test starts from a fresh manager and recording platform, and leaves no UI behind.
// The input's own times on a clock of the test's own, for the time-keeping of a held control
// (GUIHeldRepeat): the host's events are gathered and a step takes its moment at each At. Installed
// for the object's life.
class InputClock {
public:
    InputClock() {
        EXPECT_TRUE(Host_InitVideo());
        Host_FlushMessages();
        Host_SetClock([] { return sNowMs; });
        InputMoments_Reset();
    }
    ~InputClock() {
        Host_SetClock(nullptr);
        Host_FlushMessages();
        InputMoments_Reset();
    }
    InputClock(const InputClock&) = delete;
    InputClock& operator=(const InputClock&) = delete;

    void At(uint64_t ms) {
        sNowMs = ms;
        HostMessage m{};
        while (Host_PeekMessage(&m, 1)) {
        }
        InputMoments_Step();
    }

private:
    static inline uint64_t sNowMs = 0;
};

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPCHeapManager::GetInstance();
        Log_GetAssertSwitches()->allDisabled = 0;
        InstallRecordingPlatform();
        GUIManager::Shutdown();
        GUIManager_SetHooks(nullptr);
        GUISpec_SetFrontEndHooks(nullptr);
        KeyedFile_CloseAll();
        GUIEnums_Close();
    }
    void TearDown() override {
        GUIManager::Shutdown();
        GUIManager_SetHooks(nullptr);
        GUIEnums_Close();
        KeyedFile_CloseAll();
        GuiPlatform_SetHooks(nullptr);
    }

    void SetScreen(uint16_t w, uint16_t h) {
        gRec.width = w;
        gRec.height = h;
    }
};

// A test control: counts what it is offered and answers what it is told.
class ProbeControl : public GUIControlBase {
public:
    explicit ProbeControl(int inputAnswer = 3, int type = kGUITextLabel)
        : GUIControlBase(nullptr, type), mInputAnswer(inputAnswer) {}
    GUIControlBase* Clone() override { return new ProbeControl(*this); }
    int HandleInput(SGUIEvent* event) override {
        ++mInputs;
        if (event) mLastPressed = event->mButtonsPressed;
        const int answer = mInputAnswer;
        if (mOnInput) mOnInput(this); // may delete this control
        return answer;
    }
    int Update() override {
        ++mUpdates;
        return mUpdateAnswer;
    }
    int Render() override {
        ++mRenders;
        return mRenderAnswer;
    }
    ~ProbeControl() override {
        if (mDeleted) ++*mDeleted;
    }

    int mInputAnswer;
    int mUpdateAnswer = 1;
    int mRenderAnswer = 1;
    int mInputs = 0, mUpdates = 0, mRenders = 0;
    uint32_t mLastPressed = 0;
    int* mDeleted = nullptr;
    void (*mOnInput)(ProbeControl*) = nullptr;
};

// Enum tables under PC11/Resource/Tables/ of the working folder.
inline void WriteEnumTables(const TempDir& dir, const std::string& vendor = "", const std::string& dlc = "",
                            const std::string& sound = "", const std::string& fonts = "") {
    auto table = [](const std::string& lines) { return lines + "UNUSED_ENTRY, 9999\n"; };
    dir.Write("PC11/Resource/Tables/GUI2_Vantor_Enums.csv", table(vendor));
    dir.Write("PC11/Resource/Tables/GUI2_DLC_Enums.csv", table(dlc));
    dir.Write("PC11/Resource/Tables/GUI2_SND_Enums.csv", table(sound));
    dir.Write("PC11/Resource/Tables/Font_UTF8_Enums.csv", table(fonts));
    GUIEnums_SetFileNames();
    GUIEnums_SetFontFileNames();
}

// The bytes of a bitmap resource: texture size in the first two fields, image size at 60 and 62.
inline std::string BitmapBytes(uint16_t w, uint16_t h) {
    std::string b(80, '\0');
    auto put = [&](int at, uint16_t v) {
        b[size_t(at)] = char(v & 0xFF);
        b[size_t(at) + 1] = char(v >> 8);
    };
    put(0, w);
    put(2, h);
    put(60, w);
    put(62, h);
    return b;
}

// Makes dir the working folder and opens the archive rezpack packs from the manifest (over the
// files written into dir) in a resource heap; CloseGuiArchive undoes it.
inline void OpenGuiArchive(TempDir& dir, const std::string& manifest) {
    dir.Enter();
    ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
    ASSERT_EQ(InitResourceTables(), 1);
    ASSERT_TRUE(PackArchive(dir, "gui.rez", manifest));
    ASSERT_NE(CResourceManager::Instance()->OpenRezFile(dir.File("gui.rez").c_str()), nullptr);
}

inline void CloseGuiArchive(TempDir& dir) {
    GUIManager::Shutdown();
    UnloadAllResources();
    CResourceManager* rm = CResourceManager::Instance();
    rm->CloseRezFile(dir.File("gui.rez").c_str());
    rm->SetCurrentGroup("Unnamed");
    FreeResourceTables();
    CPCHeapManager::GetInstance()->PopHeap();
}

// A fixture with an open archive: 100 a 64 x 32 bitmap, 101 a 16 x 8 bitmap, 102 a resource that
// is no image, 103 a package whose member 0 is a 10 x 20 bitmap.
class GuiArchiveTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        mDir.Write("big.bmp", BitmapBytes(64, 32));
        mDir.Write("small.bmp", BitmapBytes(16, 8));
        mDir.Write("tall.bmp", BitmapBytes(10, 20));
        mDir.Write("text.bin", "not a picture");
        OpenGuiArchive(mDir, "first 100\n"
                             "entry 141 0 big.bmp\n"
                             "entry 141 0 small.bmp\n"
                             "entry 1 0 text.bin\n"
                             "package\n entry 141 0 tall.bmp\nend\n");
    }
    void TearDown() override {
        CloseGuiArchive(mDir);
        GuiTest::TearDown();
    }

    TempDir mDir;
};
