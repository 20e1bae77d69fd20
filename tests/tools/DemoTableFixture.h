#pragma once

// The fixture of the tests that load the demo tables tablebuilder packed into the build's data
// folder (build/data): the program's heaps and resource tables, the texture and mesh hooks, the
// real object classes and ball physics, the shared archives and the table's own package.

#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/KeyedFile.h"
#include "engine/Random.h"
#include "engine/RezFixture.h"
#include "objects/CPBBall.h"
#include "objects/BallPhysics.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjects.h"
#include "platform/CPCFactory.h"
#include "platform/FrameTiming.h"
#include "platform/HeadlessRenderer.h"
#include "platform/MeshModel.h"
#include "platform/TextureLoader.h"
#include "scene/CActorManager.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/RenderServices.h"
#include "scene/SceneCamera.h"
#include "scene/SceneGame.h"
#include "table/CPBTable.h"
#include "table/HighScores.h"
#include "table/PBObjectRegistry.h"
#include "table/TableGlobals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace demo_table_fixture {

class DemoTableTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mRenderer.ok);
        ASSERT_EQ(chdir(PB_BINARY_DIR "/data"), 0) << "the demo data is packed by the demo_data target";
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
        ASSERT_EQ(InitResourceTables(), 1);
        TextureLoader_InstallResourceHooks();
        MeshModel_InstallResourceHooks();
        Scene_SetServices({nullptr, nullptr, nullptr, &mFactory});
        gFrameTimeMs = 16;
        gFrameScale = 0.5f;
        PBObjects_ResetProcessState();
        PBObjects_ClearRegistry();
        PBObjects_Register();
        CActorManager::GetInstance()->Reset();
        CBoundingVolumeManager::GetInstance()->Clear();
    }
    void TearDown() override {
        delete mTable;
        mTable = nullptr;
        gCurrentTable = nullptr;
        CResourceManager* rm = CResourceManager::Instance();
        for (const std::string& path : mOpened) rm->CloseRezFile(path.c_str());
        rm->SetCurrentGroup("Unnamed");
        FreeResourceTables();
        KeyedFile_CloseAll();
        PBObjects_ClearRegistry();
        Scene_SetGameHooks(nullptr);
        PBObjects_ResetProcessState();
        Scene_SetServices({});
        Resource_SetTypeHooks(nullptr);
        MeshModel_ResetForTests();
        CPCHeapManager::GetInstance()->PopHeap();
    }

    // Opens the shared archives and the table's package T<name>.rez.
    void Open(const std::string& name) {
        const std::string table = "T" + name + ".rez";
        for (const char* file : {"Debugging.rez", "GenericEnv.rez", "GUI_LCD.rez", "Objects.rez",
                                 "GenTableSounds.rez", table.c_str()}) {
            const std::string path = std::string("PC11/Resource/") + file;
            ASSERT_NE(CResourceManager::Instance()->OpenRezFile(path.c_str()), nullptr) << path;
            mOpened.push_back(path);
        }
    }

    // Loads the table object from the definition of T<name>.rez (package `package`); it becomes
    // the current table and the fixture's to delete.
    int Load(CPBTable* table, const std::string& name, int32_t package) {
        mTable = table;
        gCurrentTable = mTable;
        std::snprintf(mTable->mEnumFileName, sizeof mTable->mEnumFileName, "T%s_Enums.csv", name.c_str());
        return mTable->LoadTable(RSID((uint32_t(package) << 16) + 1u));
    }

    // The faces of an object's collision mesh (0 when it has none).
    static int MeshFaces(CPBTableObject* object) {
        if (!object || !object->GetActor()) return 0;
        CBoundingVolume* volume = object->GetActor()->mBoundingVolume;
        if (!volume || volume->mType != kVolumeMesh) return 0;
        return static_cast<CBoundingMesh*>(volume)->mModel.faceCount;
    }

    // One frame of the objects and the ball physics.
    void Frame() {
        for (int i = 0; i < mTable->mObjectCount; ++i) mTable->mObjects[i]->Update();
        for (int i = 0; i < mTable->mBallCount; ++i)
            if (mTable->mBalls[i]) mTable->mBalls[i]->FrameUpdate();
        StepAllBalls();
        CBoundingVolumeManager::GetInstance()->Update();
    }

    HeadlessRenderer mRenderer{kGpuBackendNull};
    CPCFactory mFactory;
    LogCapture mTrace;
    CPBTable* mTable = nullptr;
    std::vector<std::string> mOpened;
};

} // namespace demo_table_fixture
