#pragma once

// The demo tables that tablebuilder makes at build time, loaded from the packed data with the
// table core's own loader, with the real objects and ball physics: the fixtures of the tests that
// load and play them (the score-reel tables as cases of one suite, a machine table on its own).

#include "support/PhysicsPlayfield.h"

#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/KeyedFile.h"
#include "engine/Random.h"
#include "engine/RezFixture.h"
#include "objects/BallPhysics.h"
#include "objects/CPBBall.h"
#include "objects/CPBFlipper.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjects.h"
#include "platform/CPCFactory.h"
#include "platform/FrameTiming.h"
#include "platform/HeadlessRenderer.h"
#include "platform/MeshModel.h"
#include "platform/TextureLoader.h"
#include "scene/CActorManager.h"
#include "scene/CStaticActor.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/RenderServices.h"
#include "scene/SceneGame.h"
#include "table/CPBTable.h"
#include "table/HighScores.h"
#include "table/PBObjectRegistry.h"
#include "table/TableGlobals.h"
#include "tables/common/RomTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace demo_table_fixture {

// A table that keeps the switches its objects close and the balls that drain. A machine table's
// plain table runs its machine from the ROM images its class's profile names, without the class.
class DemoTable : public CPBTable {
public:
    explicit DemoTable(int id, const RomTableProfile* machine = nullptr) : CPBTable(id) {
        if (!machine) return;
        mCpuRomRsid = machine->cpuRom;
        mCpu2RomRsid = machine->cpu2Rom;
        mDmdRomRsid = machine->dmdRom;
        mEmuSamplesRsid = machine->emuSamples;
        mDefaultNvramRsid = machine->defaultNvram;
    }
    int SetSwitch(int n, int closed) override {
        if (closed) closedSwitches.insert(n);
        return 1;
    }
    int OnBallDrained(CPBBallBase*) override {
        ++drained;
        return 1;
    }
    std::set<int> closedSwitches;
    int drained = 0;
};

struct DemoTableCase {
    const char* name;
    int id;
    int32_t package;
    const RomTableProfile* machine = nullptr; // a machine table's class profile
};
inline const DemoTableCase kTables[] = {{"Estrovel", 96, 5300}, {"Penhallow", 95, 5275}};

inline void PrintTo(const DemoTableCase& c, std::ostream* out) {
    *out << c.name;
}

// The program's heaps and resource tables, the texture and mesh hooks, the real object classes
// and ball physics, the shared archives and a table's own package; `Table` is the table class the
// tests load.
template <class Table> class DemoTableFrame : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mRenderer.ok);
        ASSERT_EQ(chdir(PB_BINARY_DIR "/data"), 0) << "the demo data is packed by the demo_data target";
        ASSERT_EQ(CPCHeapManager::GetInstance()->PushHeap(kHeapResource), 1);
        ASSERT_EQ(InitResourceTables(), 1);
        TextureLoader_InstallResourceHooks();
        MeshModel_InstallResourceHooks();
        Scene_SetServices({nullptr, nullptr, nullptr, &mFactory});
        physics_playfield::ResetObjectsWorld();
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
    int Load(Table* table, const std::string& name, int32_t package) {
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

    // Balls up to the count, made as the table load makes its own; none in play yet.
    void AddBalls(int count) {
        const int first = mTable->mBallCount;
        mTable->mBallCount = count;
        for (int i = first; i < count; ++i) {
            CPBBallBase* ball = PBObjects_GetServices().createBall(mTable->mBallQuality);
            ASSERT_NE(ball, nullptr);
            mTable->mBalls[i] = ball;
            ball->Setup(mTable->mBallStart, mTable->mBallStartVelocity, mTable->mBallSpeedLimit,
                        mTable->mBallRender);
            ball->SetGravity(mTable->mGravity.gravity, mTable->mGravity.gravity2, mTable->mGravity.blendRange,
                             mTable->mGravity.slopeDegrees);
            ball->SetRadius(mTable->mBallSizeFactor);
            ball->AttachTo(mTable->mParentActor);
        }
    }
    CPBBall* Ball(int i) const { return static_cast<CPBBall*>(mTable->mBalls[i]); }
    CPBFlipper* Flipper(int slot) const { return static_cast<CPBFlipper*>(mTable->mFlippers[slot]); }
    // Puts a ball in play at a place with a velocity.
    static void Place(CPBBall* ball, CVector3 at, CVector3 velocity = {}) {
        if (ball->mState != kPBBallInPlay) ball->Activate();
        ball->SetPosition(at.x, at.y, at.z);
        ball->SetVelocity(velocity);
        ball->mLastPosition = at;
        ball->mNormalCount = 0;
        if (ball->mSphere) ball->mSphere->Update();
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
    Table* mTable = nullptr;
    std::vector<std::string> mOpened;
};

// The score-reel demo tables, one case each.
class DemoTableTest : public DemoTableFrame<DemoTable>, public testing::WithParamInterface<DemoTableCase> {
protected:
    void SetUp() override {
        DemoTableFrame::SetUp();
        if (!HasFatalFailure()) Open(GetParam().name);
    }
    int Load() {
        return DemoTableFrame::Load(new DemoTable(GetParam().id, GetParam().machine), GetParam().name,
                                    GetParam().package);
    }
};

// The test name of a table case.
inline std::string TableName(const testing::TestParamInfo<DemoTableCase>& info) {
    return info.param.name;
}

} // namespace demo_table_fixture
