#pragma once

// The demo tables that tablebuilder makes at build time, loaded from the packed data with the
// table core's own loader, with the real objects and ball physics: the fixtures of the tests that
// load and play them (the score-reel tables as cases of one suite, a machine table on its own).

#include "support/PhysicsPlayfield.h"

#include "TableLayout.h"

#include "engine/CPCHeapManager.h"
#include "engine/CResourceManager.h"
#include "engine/KeyedFile.h"
#include "engine/Random.h"
#include "engine/RezFixture.h"
#include "objects/BallPhysics.h"
#include "objects/CPBBall.h"
#include "objects/CPBFlipper.h"
#include "objects/CPBTile.h"
#include "objects/PBObjectGlobals.h"
#include "objects/PBObjects.h"
#include "tables/wpc/Belvardine.h"
#include "platform/CPCFactory.h"
#include "platform/FrameTiming.h"
#include "platform/HeadlessRenderer.h"
#include "platform/MeshModel.h"
#include "platform/ProgramEntry.h"
#include "platform/TextureLoader.h"
#include "scene/CActorManager.h"
#include "scene/CStaticActor.h"
#include "scene/CBoundingMesh.h"
#include "scene/CBoundingVolumeManager.h"
#include "scene/RenderServices.h"
#include "scene/SceneGame.h"
#include "table/CPBSaveData.h"
#include "table/CPBTable.h"
#include "table/HighScores.h"
#include "table/PBObjectRegistry.h"
#include "table/TableGlobals.h"
#include "tables/common/RomTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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
// Belvardine, the machine table: its plain table runs the ROM images its class's profile names.
inline DemoTableCase BelvardineCase() {
    return {"Belvardine", 61, 4275, &CPBTableBelvardine::Profile()};
}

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
        ReleaseNudgeKeys();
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

    // The player's nudge keys (A, D, W, S by default) as the table reads them in a game.
    void PlayWithNudgeKeys() {
        CPBSaveData::ResetBindings();
        mTable->mGameState = kPBGameBallInPlay;
    }
    static constexpr uint8_t kNudgeLeft = 'A', kNudgeRight = 'D', kNudgeUp = 'W';
    // Lets go of the keys and clears the table's shake, the tilt and its warnings.
    void ReleaseNudgeKeys() {
        for (uint8_t key : {kNudgeLeft, kNudgeRight, kNudgeUp, uint8_t('S')}) gKeyDown[key] = 0;
        TableNudge_Reset();
        gTilted = 0;
        gTiltWarnings = 0;
        gTiltMeter = 0.0f;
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

// Where a ball may be on a demo table, read from its layout: within the playfield's edges (and
// above the front rail, 300 below its front edge), in front of its walls. A ball is off the
// playfield when its centre lies beyond an edge by more than it may sink into the cabinet's side,
// below the front rail, or in a corner that a wall closes off (a wall with both ends on the
// edges); it has sunk into a wall when its centre comes nearer a wall's face than its radius less
// what it may sink (half its radius: a ball hardly dents a face it meets at any speed).
//
// At a frame's end a ball also keeps its radius, less kTolerance, from every solid of the layout
// and from every other ball: Deepest measures how far its centre has come inside that distance,
// against the outlines the table builder raises the solids' collision prisms on (the cabinet's
// sides, walls, posts, rubbers, bumpers, targets, slingshots, the drop tiles while they stand and
// the flippers at their angle at the frame's end).
class PlayfieldBounds {
public:
    static constexpr float kRadius = 72.0f, kSink = kRadius * 0.5f, kTolerance = 4.0f;

    explicit PlayfieldBounds(const std::string& table) {
        table_layout::Layout layout;
        std::string error;
        ok = table_layout::ReadLayout(std::string(PB_SOURCE_DIR) + "/data/tables/" + table + "/layout.txt",
                                      &layout, &error);
        hw = layout.width * 0.5f, hl = layout.length * 0.5f;
        for (const table_layout::Object& o : layout.objects) {
            if (o.kind != table_layout::Kind::Wall) continue;
            for (size_t i = 0; i + 1 < o.points.size(); ++i)
                walls.push_back({o.name, o.points[i], o.points[i + 1]});
            // Its ends on the edges: the corner behind it, between the wall and the edges.
            const table_layout::Point first = o.points.front(), last = o.points.back();
            if (OnEdge(first) && OnEdge(last)) {
                std::vector<table_layout::Point> pocket = o.points;
                const bool sideFirst = std::fabs(std::fabs(first.x) - hw) < 1.0f;
                const bool sideLast = std::fabs(std::fabs(last.x) - hw) < 1.0f;
                if (sideFirst != sideLast) {
                    const table_layout::Point side = sideFirst ? first : last, end = sideFirst ? last : first;
                    pocket.push_back({side.x, end.y});
                }
                pockets.push_back({o.name, pocket});
            }
        }
        for (const table_layout::Object& o : layout.objects) AddSolid(o);
        const table_layout::Point corners[4] = {{-hw - 40.0f, -hl - 300.0f},
                                                {hw + 40.0f, -hl - 300.0f},
                                                {hw + 40.0f, hl + 40.0f},
                                                {-hw - 40.0f, hl + 40.0f}};
        for (int i = 0; i < 4; ++i)
            solids.push_back({"the cabinet's side", Slab(corners[i], corners[(i + 1) % 4], 80.0f)});
    }

    // Empty when a ball's centre may be there; else what is wrong.
    std::string Fault(const CVector3& c) const {
        char text[160];
        if (std::fabs(c.x) > hw - kRadius + kSink || c.y > hl - kRadius + kSink || c.y < -hl - 300.0f) {
            std::snprintf(text, sizeof text, "off the playfield at (%.0f, %.0f)", double(c.x), double(c.y));
            return text;
        }
        if (const Pocket* p = PocketOf(c)) {
            std::snprintf(text, sizeof text, "behind %s at (%.0f, %.0f)", p->wall.c_str(), double(c.x),
                          double(c.y));
            return text;
        }
        for (const Wall& w : walls) {
            const float sunk = table_layout::kWallThickness * 0.5f + kRadius - Distance(w, c);
            if (sunk > kSink) {
                std::snprintf(text, sizeof text, "%.0f deep into %s at (%.0f, %.0f)", double(sunk),
                              w.name.c_str(), double(c.x), double(c.y));
                return text;
            }
        }
        return "";
    }

    // How deep a ball's centre lies inside a solid or another ball, and what it touches there.
    struct Depth {
        float depth = -1e9f;
        std::string what;
        void Take(float d, const std::string& w) {
            if (d > depth) depth = d, what = w;
        }
    };

    // The solid that a ball's centre at c comes nearest to within its radius: its radius less its
    // distance from the solid's outline (negative with its centre inside the outline). The drop
    // tiles count while they stand up, the flippers at their angle at the end of the frame.
    Depth DeepestSolid(const CVector3& c, const CPBTable* table) const {
        Depth d;
        for (const Solid& s : solids) d.Take(kRadius - SignedDistance(s.outline, c), s.name);
        if (table != mObjectsOf) {
            // The tiles' and flippers' objects, looked up once for a table.
            mObjectsOf = table;
            mTileObjects.clear();
            mFlipperObjects.clear();
            for (const Solid& s : tiles)
                mTileObjects.push_back(
                    dynamic_cast<const CPBTile*>(table ? table->FindObject(s.name.c_str()) : nullptr));
            for (const Solid& s : flippers)
                mFlipperObjects.push_back(
                    dynamic_cast<const CPBFlipper*>(table ? table->FindObject(s.name.c_str()) : nullptr));
        }
        for (size_t i = 0; i < tiles.size(); ++i) {
            const CPBTile* tile = mTileObjects[i];
            if (tile && tile->mState == kPBTileUp)
                d.Take(kRadius - SignedDistance(tiles[i].outline, c), tiles[i].name);
        }
        for (size_t i = 0; i < flippers.size(); ++i) {
            const CPBFlipper* flipper = mFlipperObjects[i];
            if (!flipper || flipper->mDisabled) continue;
            const Solid& s = flippers[i];
            d.Take(kRadius - SignedDistance(Turned(s.outline, s.at, flipper->mFrameEndAngle), c), s.name);
        }
        return d;
    }

    // The deepest place of any ball in play at the end of a frame: in a solid, or in another ball
    // (twice the radius less the distance of their centres).
    Depth Deepest(const CPBTable* table) const {
        Depth d;
        if (!table) return d;
        for (int i = 0; i < table->mBallCount && i < kPBTableBalls; ++i) {
            const CPBBall* a = dynamic_cast<const CPBBall*>(table->mBalls[i]);
            if (!a || a->mState != kPBBallInPlay) continue;
            const CVector3 p = a->GetPosition();
            const Depth solid = DeepestSolid(p, table);
            char text[160];
            std::snprintf(text, sizeof text, "ball %d at (%.0f, %.0f) in %s", i, double(p.x), double(p.y),
                          solid.what.c_str());
            d.Take(solid.depth, text);
            for (int j = i + 1; j < table->mBallCount && j < kPBTableBalls; ++j) {
                const CPBBall* b = dynamic_cast<const CPBBall*>(table->mBalls[j]);
                if (!b || b->mState != kPBBallInPlay) continue;
                std::snprintf(text, sizeof text, "ball %d at (%.0f, %.0f) in ball %d", i, double(p.x),
                              double(p.y), j);
                d.Take(2.0f * kRadius - (b->GetPosition() - p).Length(), text);
            }
        }
        return d;
    }

    // Whether a place lies in a corner that a wall closes off.
    bool Behind(const CVector3& c) const { return PocketOf(c) != nullptr; }

    struct Wall {
        std::string name;
        table_layout::Point a, b;
    };
    bool ok = false;
    float hw = 0.0f, hl = 0.0f;
    std::vector<Wall> walls;

    // The distance of a point from a wall's line between its ends.
    static float Distance(const Wall& w, const CVector3& p) {
        const float dx = w.b.x - w.a.x, dy = w.b.y - w.a.y, lengthSq = dx * dx + dy * dy;
        float t = lengthSq > 0.0f ? ((p.x - w.a.x) * dx + (p.y - w.a.y) * dy) / lengthSq : 0.0f;
        t = std::fmax(0.0f, std::fmin(1.0f, t));
        return std::hypot(w.a.x + dx * t - p.x, w.a.y + dy * t - p.y);
    }

private:
    struct Pocket {
        std::string wall;
        std::vector<table_layout::Point> corner;
    };
    std::vector<Pocket> pockets;
    const Pocket* PocketOf(const CVector3& c) const {
        for (const Pocket& p : pockets)
            if (Inside(p.corner, c)) return &p;
        return nullptr;
    }
    using Outline = std::vector<table_layout::Point>;
    struct Solid {
        std::string name;
        Outline outline; // a flipper's along +y from its hinge
        table_layout::Point at = {};
    };
    std::vector<Solid> solids, tiles, flippers;
    mutable const CPBTable* mObjectsOf = nullptr;
    mutable std::vector<const CPBTile*> mTileObjects;
    mutable std::vector<const CPBFlipper*> mFlipperObjects;

    // The outlines of the table builder's collision prisms.
    static Outline Circle(table_layout::Point c, float radius, int corners) {
        Outline p;
        for (int i = 0; i < corners; ++i) {
            const float a = 6.2831853f * float(i) / float(corners);
            p.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
        }
        return p;
    }
    static Outline Slab(table_layout::Point a, table_layout::Point b, float thickness) {
        float dx = b.x - a.x, dy = b.y - a.y;
        const float length = std::hypot(dx, dy);
        dx = length > 0.0f ? dx / length : 1.0f, dy = length > 0.0f ? dy / length : 0.0f;
        const float h = thickness * 0.5f;
        return {{a.x - dx * h + dy * h, a.y - dy * h - dx * h},
                {b.x + dx * h + dy * h, b.y + dy * h - dx * h},
                {b.x + dx * h - dy * h, b.y + dy * h + dx * h},
                {a.x - dx * h - dy * h, a.y - dy * h + dx * h}};
    }
    // A slab with half circles of `corners` edges about its ends.
    static Outline RoundedSlab(table_layout::Point a, table_layout::Point b, float thickness, int corners) {
        const float along = std::atan2(b.y - a.y, b.x - a.x), r = thickness * 0.5f;
        Outline p;
        for (int end = 0; end < 2; ++end) {
            const table_layout::Point c = end == 0 ? b : a;
            const float from = along - 1.5707963f + 3.1415927f * float(end);
            for (int i = 0; i <= corners; ++i) {
                const float t = from + 3.1415927f * float(i) / float(corners);
                p.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
            }
        }
        return p;
    }
    // An outline turned counter-clockwise by degrees about a point and moved there.
    static Outline Turned(const Outline& o, table_layout::Point at, float degrees) {
        const float a = degrees * 0.017453293f, c = std::cos(a), s = std::sin(a);
        Outline p;
        for (const table_layout::Point& q : o)
            p.push_back({at.x + q.x * c - q.y * s, at.y + q.x * s + q.y * c});
        return p;
    }

    void AddSolid(const table_layout::Object& o) {
        using table_layout::Kind;
        switch (o.kind) {
        case Kind::Wall:
            for (size_t i = 0; i + 1 < o.points.size(); ++i)
                solids.push_back(
                    {o.name, RoundedSlab(o.points[i], o.points[i + 1], table_layout::kWallThickness, 6)});
            break;
        case Kind::Post:
        case Kind::Rubber:
            solids.push_back({o.name, Circle(o.at, o.radius, 12)});
            break;
        case Kind::Bumper:
            solids.push_back({o.name, Circle(o.at, o.radius, 16)});
            break;
        case Kind::Slingshot:
            solids.push_back({o.name, Slab(o.points[0], o.points[1], 50.0f)});
            break;
        case Kind::Target:
        case Kind::DropTile: {
            // The face, round ends and the low ridge of the back.
            Outline outline = RoundedSlab({-48.0f, 0.0f}, {48.0f, 0.0f}, 24.0f, 6);
            outline.insert(outline.begin() + 7, table_layout::Point{0.0f, 22.0f});
            (o.kind == Kind::Target ? solids : tiles).push_back({o.name, Turned(outline, o.at, o.angle)});
            break;
        }
        case Kind::Flipper: {
            // A half circle of 45 about the hinge and one of 22 about the tip, `length` along +y.
            Outline outline;
            for (int i = 0; i <= 6; ++i) {
                const float a = 3.1415927f * (1.0f + float(i) / 6.0f);
                outline.push_back({45.0f * std::cos(a), 45.0f * std::sin(a)});
            }
            for (int i = 0; i <= 6; ++i) {
                const float a = 3.1415927f * float(i) / 6.0f;
                outline.push_back({22.0f * std::cos(a), o.length + 22.0f * std::sin(a)});
            }
            flippers.push_back({o.name, outline, o.at});
            break;
        }
        default:
            break;
        }
    }

    // The distance of a point from an outline's edges, negative inside it.
    static float SignedDistance(const Outline& o, const CVector3& p) {
        float nearest = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
            const table_layout::Point a = o[j], b = o[i];
            const float dx = b.x - a.x, dy = b.y - a.y, lengthSq = dx * dx + dy * dy;
            float t = lengthSq > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSq : 0.0f;
            t = std::fmax(0.0f, std::fmin(1.0f, t));
            nearest = std::fmin(nearest, std::hypot(a.x + dx * t - p.x, a.y + dy * t - p.y));
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside ? -nearest : nearest;
    }

    bool OnEdge(table_layout::Point p) const {
        return std::fabs(std::fabs(p.x) - hw) < 1.0f || std::fabs(std::fabs(p.y) - hl) < 1.0f;
    }
    // Whether a point lies inside a polygon (crossing number).
    static bool Inside(const std::vector<table_layout::Point>& polygon, const CVector3& p) {
        bool inside = false;
        for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
            const table_layout::Point a = polygon[i], b = polygon[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    }
};

} // namespace demo_table_fixture
