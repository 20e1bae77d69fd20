// tablebuilder: turns the layout description of a demo table into everything the table needs in
// the formats the engine reads, and makes the packages every table shares.
//
//   tablebuilder table LAYOUT STAGE DATA
//       writes the table's resources and the rezpack manifest of its package "T<Name>.rez" into
//       STAGE, and its enum table "PC11/Resource/Tables/T<Name>_Enums.csv" and definition file
//       "PC11/Dev/<Name>/PBT<Name>.csv" under DATA (the folder the program runs in).
//   tablebuilder shared GEN LAYOUT...
//       writes the shared resources into GEN: the balls of the three render qualities, the
//       generic table sounds and the default high scores of the tables whose layouts are given.
//
// The table's package number P (the catalogue's) holds: P the package of the flyer, the
// definition text, the three menu sounds and the camera file; P + 1 the textures; the packages
// the layout's pictures and sounds name; and after them the meshes (render and collision), so
// that the definition's "Resources" row loads every texture before the meshes that name them.

#include "TableLayout.h"
#include "TableResources.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>

namespace tablebuilder_main {

using namespace table_layout;
using namespace table_resources;

constexpr float kBallRadius = 72.0f;
// Physics units: lengths in playfield units of 0.1875 mm (the 27 mm ball is 144 across), speeds in
// units per step of 32 ms (a 16 ms frame is half a step), accelerations in units per step squared.
constexpr float kUnitMetres = 0.0001875f, kStepSeconds = 0.032f;
constexpr float kSpeedUnit = kStepSeconds / kUnitMetres;                  // m/s to units per step
constexpr float kGravityUnit = kStepSeconds * kStepSeconds / kUnitMetres; // m/s^2 to units per step^2
// The ball moves as a point that slides; a real ball rolls, and a rolling ball's moment of inertia
// leaves it 5/7 of the pull along the slope. The definition's gravity is that share of the real
// one, so the ball speeds up and slows down on the slope as a rolling ball does.
constexpr float kRollingShare = 5.0f / 7.0f;
// The speed limit: above the fastest shots of a real machine (about 10 m/s).
constexpr float kSpeedLimit = 12.0f * kSpeedUnit;

// How the playfield's parts give the ball back: the share of the speed into a face that a hit
// returns, the speed into the face below which the ball does not bounce but rolls on, and the kick
// of a part that fires at the ball (units per step).
struct Material {
    float elasticity;
    float rollNormal = 2.0f;
    float kick = 0.0f;
};
namespace materials {
// The playfield: a steel ball hardly bounces on lacquered wood. Below a bounce of 10 (0.06 m/s,
// more than a frame of falling gives) the ball stays on the playfield.
constexpr Material kPlayfield = {0.3f, 10.0f};
constexpr Material kGlass = {0.2f};
constexpr Material kMetal = {0.5f};   // guides, walls and the plunger lane
constexpr Material kRubber = {0.8f};  // rubber rings round posts
constexpr Material kPlastic = {0.5f}; // targets and drop tiles
constexpr Material kPlungerTip = {0.1f};
constexpr Material kSlingshot = {0.8f, 2.0f, 2.0f * kSpeedUnit};
constexpr Material kPopBumper = {0.6f, 2.0f, 2.3f * kSpeedUnit};
} // namespace materials

// The flippers: about 40 ms from rest to the end stop and 80 ms back. A ball the rising flipper
// strikes where it lies or rolls leaves along the flipper's aim at that place: across the table
// from the tip, up its middle from the centre, towards the near side from the base, faster the
// farther out it lies; a ball it meets coming in is knocked off along the face.
constexpr float kFlipperUpSpeed = 50.0f; // degrees per step (25 a frame)
constexpr float kFlipperFallSpeed = 25.0f;
constexpr float kFlipperBounce = 0.6f;     // the rubber of a flipper at rest
constexpr float kFlipperHeldBounce = 0.2f; // held against its stop: it takes the ball's speed
constexpr float kFlipperUnderKick = 0.2f;  // the falling underside's share of the kick
struct TransferPoint {
    float position; // share of the length from the hinge
    float angle;    // degrees from straight up the table, towards the far side
    float launch;   // m/s
    float kick;     // m/s
};
constexpr TransferPoint kTransferPoints[] = {
    {0.15f, -15.0f, 3.2f, 2.8f}, {0.5f, 5.0f, 4.0f, 3.4f}, {0.9f, 28.0f, 4.8f, 4.0f}};
constexpr float kEndStopBoost = 10.0f; // units per step: the last degree of the stroke

constexpr float kHoleCaptureSpeed = 1.0f; // m/s: a kick-out hole takes a slower ball
constexpr float kWallThickness = 40.0f;
constexpr float kGlassHeight = 2.0f * kBallRadius + 30.0f;

bool MakeDirs(const std::string& path) {
    std::string partial;
    std::stringstream in(path);
    std::string part;
    if (!path.empty() && path[0] == '/') partial = "/";
    while (std::getline(in, part, '/')) {
        if (part.empty()) continue;
        partial += part + "/";
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::string Fmt(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

CVector3 V(Point p, float z = 0.0f) {
    return {p.x, p.y, z};
}

// Colours.
const uint8_t kWhite[3] = {240, 240, 240}, kBlack[3] = {10, 10, 14}, kDark[3] = {30, 30, 40},
              kMetal[3] = {170, 175, 185}, kRubber[3] = {235, 235, 225}, kRed[3] = {200, 40, 40},
              kYellow[3] = {240, 200, 40}, kGreen[3] = {40, 160, 70};

// ---------------------------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------------------------

// Texture items of the textures package.
enum TextureItem : int {
    kTexFloor = 0,
    kTexWall,
    kTexRubber,
    kTexMetal,
    kTexFlipper,
    kTexBumper,
    kTexTarget,
    kTexTile,
    kTexHole,
    kTexPlastic,
    kTexRollover,
    kTexFirstLamp = 16,
};

class TableBuilder {
public:
    TableBuilder(const Layout& layout, std::string stage) : L(layout), mStage(std::move(stage)) {
        mTextures = L.package + 1;
        int last = mTextures;
        for (const Picture& p : L.pictures) last = std::max(last, p.package);
        for (const Sound& s : L.sounds) last = std::max(last, s.package);
        mMeshes = last + 1;
        const int groups = MaxLampGroup() + 1;
        for (int g = 0; g < groups; ++g) mLampMeshes.emplace_back();
    }

    bool Build(const std::string& data);

private:
    std::string Prefix() const { return "T" + L.name; }
    uint32_t Texture(int item) const { return (uint32_t(mTextures) << 16) + uint32_t(item); }
    int MaxLampGroup() const {
        int g = -1;
        for (const Lamp& l : L.lamps) g = std::max(g, l.group);
        return g;
    }

    // A mesh resource of the meshes package; answers its item.
    int AddMesh(const Bytes& bytes, int type) {
        const std::string file = "mesh" + std::to_string(mMeshFiles.size()) + ".bin";
        mMeshFiles.push_back({type, file, true});
        mFiles[file] = bytes;
        return int(mMeshFiles.size() - 1);
    }
    int AddRender(const MeshBuilder& m) { return AddMesh(m.Serialize(), 142); }
    int AddCollision(const std::vector<CollisionTriangle>& faces) {
        return AddMesh(CollisionMesh(faces), 44);
    }
    std::string MeshRef(int item) const { return Prefix() + "Meshes, " + std::to_string(item); }

    std::string Block(const std::string& name, const std::string& rows) const {
        return "\nTable = PBObject:" + name + "\n" + rows + "TableEnd = PBObject:" + name + "\n";
    }
    static std::string Pos(CVector3 p, float angle = 0.0f) {
        return "Pos, " + Fmt(p.x) + ", " + Fmt(p.y) + ", " + Fmt(p.z) + ", 1, 1, 1, 0, 0, " + Fmt(angle) +
               "\n";
    }
    // The plunger: a full pull sends the ball up its lane at 3.4 to 4.2 m/s (weaker pulls in
    // proportion), the machine's own kick at 3.8 m/s; pulled 100 units, sinking 10.
    static std::string PlungerVars() {
        const float low = 3.4f * kSpeedUnit, high = 4.2f * kSpeedUnit, kick = 3.8f * kSpeedUnit;
        return "Vars, 14, 0, 0, 0, -5, " + Fmt(low) + ", 0, 100, 10, 0, " + Fmt(kick) + ", 0, 5, " +
               Fmt(high) + ", 0\n";
    }
    static std::string SwitchRow(int n) { return n >= 0 ? "Switch, " + std::to_string(n) + "\n" : ""; }
    static std::string Physics(const Material& m) {
        std::string row = "Physics, Elasticity, " + Fmt(m.elasticity) + ", RollNormal, " + Fmt(m.rollNormal);
        if (m.kick > 0.0f) row += ", MaxTransferVel, " + Fmt(m.kick);
        return row + ", End\n";
    }

    void MakeTextures();
    void MakePlayfield();
    void MakeObject(const Object& o);
    void MakeLamps();
    std::string TableBlock() const;
    std::string CameraFile() const;
    bool WriteAll(const std::string& data);

    const Layout& L;
    std::string mStage;
    int mTextures = 0, mMeshes = 0;
    std::map<std::string, Bytes> mFiles;
    std::vector<Manifest::Member> mTextureFiles, mMeshFiles;
    std::vector<std::vector<std::pair<const Lamp*, int>>> mLampMeshes; // lamp, texture item of "on"
    MeshBuilder mScenery;                        // walls, posts, apron: one visual object
    std::vector<CollisionTriangle> mWallFaces;   // the walls' metal
    std::vector<CollisionTriangle> mRubberFaces; // the posts' and rubbers' rubber
    std::string mObjects;                        // the object blocks
    std::string mLampRows;                       // the "Lamp" rows of the table block
};

void TableBuilder::MakeTextures() {
    auto add = [&](int item, const Canvas& c) {
        while (int(mTextureFiles.size()) <= item) mTextureFiles.push_back({141, "tex_dot.bin", true});
        const std::string file = "tex" + std::to_string(item) + ".bin";
        mTextureFiles[size_t(item)] = {141, file, true};
        mFiles[file] = BitmapRecord(c);
    };
    {
        Canvas dot(4, 4);
        dot.Fill(kWhite);
        mFiles["tex_dot.bin"] = BitmapRecord(dot);
    }
    // The playfield: the table's colours, stripes toward the flippers and the title.
    Canvas floor(256, 512);
    const uint8_t* base = L.floorColour;
    const uint8_t deep[3] = {uint8_t(base[0] / 3), uint8_t(base[1] / 3), uint8_t(base[2] / 3)};
    floor.Gradient(deep, base);
    for (int i = 0; i < 12; ++i)
        floor.Disc(float((i * 67) % 256), float(60 + (i * 131) % 380), 10.0f + float(i % 3) * 6.0f,
                   L.accentColour, 90);
    for (int y = 300; y < 512; y += 24) floor.Box(0, y, 256, y + 6, L.accentColour, 120);
    const int scale = std::max(1, std::min(4, 230 / std::max(1, Canvas::TextWidth(L.title, 1))));
    floor.Text(128 - Canvas::TextWidth(L.title, scale) / 2, 200, scale, L.title, kWhite);
    floor.Frame(3, L.accentColour);
    add(kTexFloor, floor);
    const struct {
        int item;
        const uint8_t* colour;
        bool stripes;
    } kPlain[] = {
        {kTexWall, L.accentColour, true}, {kTexRubber, kRubber, false}, {kTexMetal, kMetal, true},
        {kTexFlipper, kWhite, false},     {kTexBumper, kRed, true},     {kTexTarget, kYellow, false},
        {kTexTile, kGreen, true},         {kTexHole, kBlack, false},    {kTexPlastic, L.accentColour, false},
        {kTexRollover, kMetal, false}};
    for (const auto& p : kPlain) {
        Canvas c(32, 32);
        c.Fill(p.colour);
        if (p.stripes) c.Box(0, 12, 32, 20, kWhite, 255);
        c.Frame(1, kDark);
        add(p.item, c);
    }
    // Lamps: a lit and an unlit insert each.
    int item = kTexFirstLamp;
    for (size_t g = 0; g < mLampMeshes.size(); ++g)
        for (const Lamp& l : L.lamps) {
            if (l.group != int(g)) continue;
            Canvas on(16, 16), off(16, 16);
            const uint8_t dim[3] = {uint8_t(l.colour[0] / 5), uint8_t(l.colour[1] / 5),
                                    uint8_t(l.colour[2] / 5)};
            on.Fill(l.colour);
            on.Disc(8, 8, 4, kWhite);
            off.Fill(dim);
            add(item, on);
            add(item + 1, off);
            mLampMeshes[g].push_back({&l, item});
            item += 2;
        }
    // Pictures of the layout's own packages are written with the other packages' files.
}

void TableBuilder::MakePlayfield() {
    const float hw = L.width * 0.5f, hl = L.length * 0.5f;
    // The floor, its collision and the glass.
    MeshBuilder floor;
    floor.Material(Texture(kTexFloor));
    floor.uvScale = 1.0f / L.width;
    floor.uvOrigin = {-hw, -hl, 0.0f};
    AddFloor(-hw, -hl, hw, hl, 0.0f, &floor, nullptr);
    // The floor texture spans the playfield once: 256 x 512 over width x length.
    std::vector<CollisionTriangle> floorFaces, glass;
    AddFloor(-hw - 200.0f, -hl - 400.0f, hw + 200.0f, hl + 200.0f, 0.0f, nullptr, &floorFaces);
    AddFloor(-hw - 200.0f, -hl - 400.0f, hw + 200.0f, hl + 200.0f, kGlassHeight, nullptr, &glass, true);
    mObjects +=
        Block("Playfield", "Object, PB_OBJECTTYPE_FLOOR, 0\n" + Pos({0, 0, 0}) + "Models, 1, " +
                               MeshRef(AddRender(floor)) + "\nCollision, Mesh, 1, " +
                               MeshRef(AddCollision(floorFaces)) + "\n" + Physics(materials::kPlayfield));
    mObjects +=
        Block("Glass", "Object, PB_OBJECTTYPE_COLLISION, 0\n" + Pos({0, 0, 0}) + "Collision, Mesh, 1, " +
                           MeshRef(AddCollision(glass)) + "\n" + Physics(materials::kGlass));
    // The cabinet's sides around the playfield.
    mScenery.Material(Texture(kTexWall));
    // Their inner faces lie on the playfield's edges.
    const Point corners[4] = {{-hw - 40.0f, -hl - 300.0f},
                              {hw + 40.0f, -hl - 300.0f},
                              {hw + 40.0f, hl + 40.0f},
                              {-hw - 40.0f, hl + 40.0f}};
    for (int i = 0; i < 4; ++i) {
        const Point a = corners[i], b = corners[(i + 1) % 4];
        AddPrism(SlabPolygon(V(a), V(b), 80.0f), 0.0f, 220.0f, &mScenery, &mWallFaces);
    }
}

void TableBuilder::MakeObject(const Object& o) {
    const std::string& n = o.name;
    switch (o.kind) {
    case Kind::Wall:
        mScenery.Material(Texture(kTexWall));
        // Round ends for the ball (no flat end for it to rest on); the model keeps its square ones.
        for (size_t i = 0; i + 1 < o.points.size(); ++i) {
            const CVector3 a = V(o.points[i]), b = V(o.points[i + 1]);
            AddPrism(SlabPolygon(a, b, kWallThickness), 0.0f, o.height, &mScenery, nullptr);
            AddPrism(RoundedSlabPolygon(a, b, kWallThickness, 6), 0.0f, o.height, nullptr, &mWallFaces);
        }
        break;
    case Kind::Post:
        mScenery.Material(Texture(kTexRubber));
        AddPrism(CirclePolygon(V(o.at), o.radius, 12), 0.0f, 120.0f, &mScenery, &mRubberFaces);
        break;
    case Kind::Flipper: {
        // Along +y from the hinge: a rounded base tapering to the tip.
        MeshBuilder m;
        m.Material(Texture(kTexFlipper));
        std::vector<CVector3> shape;
        const float base = 45.0f, tip = 22.0f, len = o.length;
        for (int i = 0; i <= 6; ++i) {
            const float a = 3.1415927f * (1.0f + float(i) / 6.0f); // base half circle, below the hinge
            shape.push_back({base * std::cos(a), base * std::sin(a), 0.0f});
        }
        for (int i = 0; i <= 6; ++i) {
            const float a = 3.1415927f * float(i) / 6.0f; // tip half circle
            shape.push_back({tip * std::cos(a), len + tip * std::sin(a), 0.0f});
        }
        // Counter-clockwise from above: base from the left through the bottom, tip from the right.
        std::vector<CVector3> ccw;
        for (int i = 0; i <= 6; ++i) ccw.push_back(shape[size_t(i)]);
        for (int i = 0; i <= 6; ++i) ccw.push_back(shape[size_t(7 + i)]);
        std::vector<CollisionTriangle> top, bottom;
        // Both sides of the flipper are the whole solid: a ball meets the same face above and
        // below the flipper's line.
        AddPrism(ccw, 0.0f, 110.0f, &m, &top);
        AddPrism(ccw, 0.0f, 110.0f, nullptr, &bottom, true);
        const int render = AddRender(m);
        const float sign = o.left ? 1.0f : -1.0f;
        std::string physics = "Physics, " + std::string(o.left ? "Left" : "Right") + ", " + Fmt(len) + ", " +
                              Fmt(sign * kFlipperFallSpeed) + ", " + Fmt(kFlipperBounce) + ", " +
                              Fmt(kFlipperHeldBounce) + ", " + Fmt(kFlipperUnderKick) + ", " +
                              std::to_string(std::size(kTransferPoints));
        // Position, launch angle, launch speed, kick, end-stop boost, a spare value and the power
        // ball's launch speed and kick (the same).
        for (const TransferPoint& p : kTransferPoints)
            physics += ", TransferPoint2, " + Fmt(p.position) + ", " + Fmt(p.angle) + ", " +
                       Fmt(p.launch * kSpeedUnit) + ", " + Fmt(p.kick * kSpeedUnit) + ", " +
                       Fmt(kEndStopBoost) + ", 0, " + Fmt(p.launch * kSpeedUnit) + ", " +
                       Fmt(p.kick * kSpeedUnit);
        mObjects += Block(n, "Object, PB_OBJECTTYPE_FLIPPER, 0\nModels, 1, " + MeshRef(render) + "\n" +
                                 Pos(V(o.at), o.angle) + physics + "\nVars, 2, " + Fmt(o.stroke) + ", " +
                                 Fmt(sign * kFlipperUpSpeed) + "\nEnablePhysics, DeflectionMod, End\n" +
                                 "Collision, Mesh, 2, " + MeshRef(AddCollision(top)) + ", " +
                                 MeshRef(AddCollision(bottom)) + "\n");
        break;
    }
    case Kind::Plunger: {
        MeshBuilder m;
        m.Material(Texture(kTexMetal));
        std::vector<CollisionTriangle> faces;
        AddPrism(BoxPolygon({0, -60, 0}, 30.0f, 60.0f, 0.0f), 0.0f, 100.0f, &m, &faces);
        mObjects += Block(n, "Object, PB_OBJECTTYPE_PLUNGER, 0\nModels, 1, " + MeshRef(AddRender(m)) + "\n" +
                                 Pos(V(o.at)) + PlungerVars() +
                                 (o.solenoid >= 0 ? "Solenoid, " + std::to_string(o.solenoid) + "\n" : "") +
                                 "Collision, Mesh, 1, " + MeshRef(AddCollision(faces)) + "\n" +
                                 Physics(materials::kPlungerTip));
        // The lane exit: leaving through the exit sphere puts the ball in play.
        mObjects +=
            Block(n + "Exit", "Object, PB_OBJECTTYPE_PLUNGER_EXIT, 0\n" + Pos({0, 0, 0}) + "Vars, 10, " +
                                  Fmt(o.eject.x) + ", " + Fmt(o.eject.y) + ", 72, 150, " + Fmt(o.at.x) +
                                  ", " + Fmt(o.at.y + 150.0f) + ", 72, 150, 0, 0\nAffectPhysics, FALSE\n");
        break;
    }
    case Kind::Drain: {
        std::vector<CollisionTriangle> faces;
        const Point a = o.points[0], b = o.points[1];
        AddPrism(BoxPolygon({(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0}, std::fabs(b.x - a.x) * 0.5f,
                            std::max(20.0f, std::fabs(b.y - a.y) * 0.5f), 0.0f),
                 0.0f, 200.0f, nullptr, &faces);
        mObjects +=
            Block(n, "Object, PB_OBJECTTYPE_BALLDRAIN, 0\n" + Pos({0, 0, 0}) + SwitchRow(o.switchNumber) +
                         "Vars, 1, 0\nCollision, Mesh, 1, " + MeshRef(AddCollision(faces)) + "\n");
        break;
    }
    case Kind::Slingshot: {
        MeshBuilder m;
        m.Material(Texture(kTexRubber));
        std::vector<CollisionTriangle> faces;
        AddPrism(SlabPolygon(V(o.points[0]), V(o.points[1]), 50.0f), 0.0f, 110.0f, &m, &faces);
        mObjects += Block(n, "Object, PB_OBJECTTYPE_SLINGSHOT, 0\nModels, 1, " + MeshRef(AddRender(m)) +
                                 "\n" + Pos({0, 0, 0}) + SwitchRow(o.switchNumber) + "Solenoid, " +
                                 std::to_string(o.solenoid) + "\nVars, 2, 20, 1\nCollision, Mesh, 1, " +
                                 MeshRef(AddCollision(faces)) + "\n" + Physics(materials::kSlingshot));
        break;
    }
    case Kind::Bumper: {
        MeshBuilder m;
        m.Material(Texture(kTexBumper));
        std::vector<CollisionTriangle> faces;
        AddPrism(CirclePolygon({0, 0, 0}, o.radius, 16), 0.0f, 150.0f, &m, &faces);
        m.Material(Texture(kTexPlastic));
        AddPrism(CirclePolygon({0, 0, 0}, o.radius * 1.15f, 16), 150.0f, 175.0f, &m, nullptr);
        mObjects += Block(n, "Object, PB_OBJECTTYPE_POPBUMPER, 0\nModels, 1, " + MeshRef(AddRender(m)) +
                                 "\n" + Pos(V(o.at)) + SwitchRow(o.switchNumber) + "Solenoid, " +
                                 std::to_string(o.solenoid) + "\nVars, 4, 20, 5, 2, 1\nCollision, Mesh, 1, " +
                                 MeshRef(AddCollision(faces)) + "\n" + Physics(materials::kPopBumper));
        break;
    }
    case Kind::Rubber: {
        mScenery.Material(Texture(kTexRubber));
        AddPrism(CirclePolygon(V(o.at), o.radius, 12), 0.0f, 110.0f, &mScenery, &mRubberFaces);
        // The switch: a sensing ring around the post.
        mObjects += Block(n, "Object, PB_OBJECTTYPE_PROXIMITY, 0\n" + Pos(V(o.at)) +
                                 SwitchRow(o.switchNumber) + "Collision, Sphere, Manual, 0, 0, 72, " +
                                 Fmt(o.radius + kBallRadius + 12.0f) + "\n");
        break;
    }
    case Kind::Target:
    case Kind::DropTile: {
        const bool tile = o.kind == Kind::DropTile;
        MeshBuilder m;
        m.Material(Texture(tile ? kTexTile : kTexTarget));
        std::vector<CollisionTriangle> faces;
        // For the ball the face is flat but the ends are round and the back a low ridge, so that
        // no ball comes to rest on an end or on the back; the model keeps its box.
        AddPrism(BoxPolygon({0, 0, 0}, 60.0f, 12.0f, 0.0f), 0.0f, 130.0f, &m, nullptr);
        std::vector<CVector3> outline = RoundedSlabPolygon({-48, 0, 0}, {48, 0, 0}, 24.0f, 6);
        outline.insert(outline.begin() + 7, CVector3{0.0f, 22.0f, 0.0f}); // between the ends' caps
        AddPrism(outline, 0.0f, 130.0f, nullptr, &faces);
        std::string rows = "Object, " + std::string(tile ? "PB_OBJECTTYPE_TILE" : "PB_OBJECTTYPE_TARGET") +
                           ", 0\nModels, 1, " + MeshRef(AddRender(m)) + "\n" + Pos(V(o.at), o.angle) +
                           SwitchRow(o.switchNumber) + "Collision, Mesh, 1, " + MeshRef(AddCollision(faces)) +
                           "\n";
        if (tile) {
            rows += "Vars, 8, 140, 20, 15, 1, " + std::to_string(o.solenoid2) + ", 0, 0, 0\n";
            rows += o.solenoid2 >= 0 ? "Solenoids, 2, " + std::to_string(o.solenoid) + ", " +
                                           std::to_string(o.solenoid2) + "\n"
                                     : "Solenoid, " + std::to_string(o.solenoid) + "\n";
            rows += Physics(materials::kPlastic);
        } else {
            rows += "Vars, 7, 0, 100, 10, 20, 1, 2, 1\n" + Physics(materials::kPlastic);
        }
        mObjects += Block(n, rows);
        break;
    }
    case Kind::Rollover: {
        MeshBuilder m;
        m.Material(Texture(kTexRollover));
        AddPrism(BoxPolygon({0, 0, 0}, 8.0f, 50.0f, 0.0f), 0.0f, 6.0f, &m, nullptr);
        mObjects += Block(n, "Object, PB_OBJECTTYPE_PROXIMITY, 0\nModels, 1, " + MeshRef(AddRender(m)) +
                                 "\n" + Pos(V(o.at)) + SwitchRow(o.switchNumber) +
                                 "Collision, Sphere, Manual, 0, 0, 72, 60\n");
        break;
    }
    case Kind::Kickout: {
        MeshBuilder m;
        m.Material(Texture(kTexHole));
        AddPrism(CirclePolygon({0, 0, 0}, 80.0f, 16), 0.0f, 2.0f, &m, nullptr);
        std::vector<CollisionTriangle> faces;
        AddPrism(CirclePolygon({0, 0, 0}, 40.0f, 8), 0.0f, 12.0f, nullptr, &faces);
        const float ex = o.eject.x * kSpeedUnit, ey = o.eject.y * kSpeedUnit; // m/s in the layout
        // The hole is no bump on the playfield: its disc only senses the ball, and takes one that
        // rolls over it slower than 1 m/s (the threshold is a squared speed).
        const float capture = kHoleCaptureSpeed * kSpeedUnit;
        mObjects +=
            Block(n, "Object, PB_OBJECTTYPE_KICKER, 0\nModels, 1, " + MeshRef(AddRender(m)) + "\n" +
                         Pos(V(o.at)) + SwitchRow(o.switchNumber) + "Solenoid, " +
                         std::to_string(o.solenoid) + "\nVars, 15, " + Fmt(ex * 0.9f) + ", " +
                         Fmt(ey * 0.9f) + ", 2, 0, 0, 20, " + Fmt(capture * capture) + ", " + Fmt(ex * 1.1f) +
                         ", " + Fmt(ey * 1.1f) + ", 3, 1, 0.2, 300, 0, 0\nCollision, Mesh, 1, " +
                         MeshRef(AddCollision(faces)) + "\nAffectPhysics, FALSE\n");
        break;
    }
    case Kind::Backglass: {
        // A panel above the top of the playfield that shows the backglass picture.
        MeshBuilder m;
        m.Material((uint32_t(o.package) << 16) + uint32_t(o.item));
        const float hw = L.width * 0.5f, top = L.length * 0.5f + 120.0f;
        m.uvScale = 1.0f / L.width;
        m.uvOrigin = {-hw, 0.0f, 1400.0f};
        m.Quad({-hw, top, 200.0f}, {hw, top, 200.0f}, {hw, top + 60.0f, 1400.0f},
               {-hw, top + 60.0f, 1400.0f});
        mObjects += Block(n, "Object, PB_OBJECTTYPE_VISUAL, 0\nModels, 1, " + MeshRef(AddRender(m)) + "\n" +
                                 Pos({0, 0, 0}));
        break;
    }
    }
}

void TableBuilder::MakeLamps() {
    const float hw = L.width * 0.5f, hl = L.length * 0.5f;
    int unplaced = 0;
    for (size_t g = 0; g < mLampMeshes.size(); ++g) {
        MeshBuilder m;
        for (const auto& [lamp, item] : mLampMeshes[g]) {
            // Lamps without a place of their own sit in rows on the apron below the flippers.
            Point at = lamp->at;
            if (!lamp->placed) {
                at = {-hw + 120.0f + float(unplaced % 16) * (L.width - 240.0f) / 15.0f,
                      -hl - 80.0f - float(unplaced / 16) * 70.0f};
                ++unplaced;
            }
            m.Material(Texture(item));
            m.uvScale = 1.0f / 64.0f;
            m.uvOrigin = {at.x - 32.0f, at.y - 32.0f, 0.0f};
            const std::vector<CVector3> disc = CirclePolygon(V(at), 28.0f, 10);
            for (size_t i = 0; i < disc.size(); ++i) {
                CVector3 a = disc[i], b = disc[(i + 1) % disc.size()];
                a.z = b.z = 1.5f;
                m.Triangle({at.x, at.y, 1.5f}, a, b);
            }
            mLampRows += "Lamp, " + std::to_string(g) + ", " + std::to_string(lamp->number) + ", " +
                         std::to_string(item) + ", " + std::to_string(item + 1) + ", " + Prefix() +
                         "Textures, Scripted\n";
        }
        if (m.Empty()) m.Triangle({0, 0, -10}, {1, 0, -10}, {0, 1, -10}); // a group without lamps
        mObjects += Block("Lamps" + std::to_string(g), "Object, PB_OBJECTTYPE_LAMPSET, 0\nModels, 1, " +
                                                           MeshRef(AddRender(m)) + "\n" + Pos({0, 0, 0}));
    }
    // The apron under the lamp rows.
    mScenery.Material(Texture(kTexPlastic));
    AddFloor(-hw, -hl - 300.0f, hw, -hl - 20.0f, 0.5f, &mScenery, nullptr);
}

std::string TableBuilder::TableBlock() const {
    const std::string p = Prefix();
    const Object* plunger = nullptr;
    for (const Object& o : L.objects)
        if (o.kind == Kind::Plunger) plunger = &o;
    const Point start = plunger ? Point{plunger->at.x, plunger->at.y + kBallRadius + 10.0f} : L.ballStart;
    std::string t =
        "// " + L.title + ": a demo table made by tablebuilder from data/tables/" + L.name + "/layout.txt.\n";
    t += "Table = PBTable:" + p + "\n";
    t += "Version, 2\nTableNum, " + std::to_string(L.tableId) + "\n";
    t += "Resources, " + p + ", " + p + "Last\n";
    t += "Balls, 1, " + std::to_string(L.ballsPerGame) + ", 1, " + Fmt(start.x) + ", " + Fmt(start.y) + ", " +
         Fmt(kBallRadius) + ", 0, 0, 0, " + Fmt(kSpeedLimit) + ", 1\n";
    // Straight down, turned about x by the slope (negative: the top of the playfield, +y, up).
    const float g = L.gravity * kRollingShare * kGravityUnit;
    t += "Gravity, 0, 0, " + Fmt(-g) + ", 0, 0, " + Fmt(-g) + ", " + Fmt(-L.slope) + ", 0\n";
    t += "DefaultPhysics, 0.5, 0, 0, 0\n";
    t += "Controls, FlipperLeft, " + std::to_string(L.leftFlipperButton) + ", FlipperRight, " +
         std::to_string(L.rightFlipperButton) + "\n";
    t += "FlipperSteps, 10\n";
    t += "CamerasFile, cameras.txt, " + p + "Cameras\n";
    t += mLampRows;
    t += "TableEnd = PBTable:" + p + "\n";
    return t;
}

// Cameras for every aspect pair. The table starts on the interpolated camera (a lower and an
// upper camera and the stretch of the table between them): a player's view from in front of the
// table, looking down the playfield at 47.5 degrees so the whole playfield shows with the flippers
// near the bottom of the screen. Every type also has a second variant: the last view of a type is
// the head-tracked view, drawn with the table's orthographic size, so a single camera of a type
// would never be used; its values look straight down (the table across the screen, its front to
// the left). A following camera's distance is measured back from the point it looks at.
std::string TableBuilder::CameraFile() const {
    static const char* const kAspects[] = {
        "L2:3", "P3:2",    "L3:4",    "P4:3",  "L3:5",  "P5:3",     "L14:25",   "P25:14",  "L5:8",
        "P8:5", "L75:128", "P128:75", "L9:16", "P16:9", "PS3L9:16", "PS3P16:9", "PS3L3:4", "TouchWizard4:3"};
    const float hl = L.length * 0.5f, k = L.length / 4800.0f;
    const float topY = (-hl - 300.0f + hl) * 0.5f; // the middle of playfield and apron
    // f0 to f18 of a row, written after the type and aspect names.
    auto row = [](const char* type, const char* aspect, std::initializer_list<float> f) {
        std::string t = std::string("Camera, ") + type + ", " + aspect;
        for (float v : f) t += ", " + Fmt(v);
        return t + "\n";
    };
    std::string t = "Table = PBCameras:" + Prefix() + "Cameras\n";
    for (const char* aspect : kAspects) {
        const bool portrait =
            (aspect[0] == 'P' && std::strncmp(aspect, "PS3", 3) != 0) || std::strncmp(aspect, "PS3P", 4) == 0;
        // A portrait screen sees a taller field: it zooms in until the table's front is nearly as
        // wide as the screen.
        const float zoom = portrait ? 1.3f : 1.12f;
        // Interpolation cameras: x, -, y, -, z, -, angle 1, -, angle 2, angle 3, pan from, pan to,
        // distance, zoom, -, -, spring stiffness, damping, dead zone. The eye sits at (x, y, z).
        auto interp = [&](const char* type, float y, float z, float angle, float z2) {
            return row(type, aspect, {0, 0, y, 0, z, 0, angle, 0, 0, z2, 0, 0, 0, zoom, 0, 0, 20, 0.5f, 0});
        };
        const float top = 5000.0f * k;
        t += interp("INTERP_LOWER", -4800.0f * k, 4600.0f * k, 137.5f, 0);
        t += interp("INTERP_LOWER", topY, top, 180.0f, -90.0f);
        t += interp("INTERP_UPPER", -4700.0f * k, 4600.0f * k, 137.5f, 0);
        t += interp("INTERP_UPPER", topY, top, 180.0f, -90.0f);
        // Following cameras: x range, y range, z range, angle 1 range, angle 2, angle 3, -, -,
        // distance, zoom, ball y offset, ball z offset, stiffness, damping, dead zone. The table
        // core follows no ball, so each looks at the one point its ranges leave: the full views
        // from where the interpolated camera starts, the close view nearer.
        const struct {
            const char* type;
            float y, distance, angle;
        } kCams[] = {{"STATIC", -580, 6240, 137.5f},     {"FULL", -580, 6240, 137.5f},
                     {"SMART_FULL", -580, 6240, 137.5f}, {"CLOSE", -300, 5000, 136},
                     {"SMART_CLOSE", -300, 5000, 136},   {"PLUNGER", -580, 6240, 137.5f}};
        for (const auto& c : kCams) {
            t += row(c.type, aspect,
                     {0, 0, c.y * k, c.y * k, 0, 0, c.angle, c.angle, 0, 0, 0, 0, c.distance * k, zoom, 0, 0,
                      30, 0.5f, 0});
            t += row(c.type, aspect,
                     {0, 0, topY, topY, top, top, 180, 180, 0, -90, 0, 0, 0, 1, 0, 0, 30, 0.5f, 0});
        }
    }
    t += "transition_values, " + Fmt(-L.width * 0.5f) + ", " + Fmt(L.width * 0.5f) + ", " + Fmt(-hl * 0.6f) +
         ", " + Fmt(hl * 0.75f) + "\n";
    t += "TableEnd = PBCameras:" + Prefix() + "Cameras\n";
    return t;
}

// The pictures the table classes draw (backglass, reels, plates, ball numbers and the like).
Canvas StylePicture(const Picture& p, const Layout& l) {
    Canvas c(p.width, p.height);
    const std::string& s = p.style;
    if (s == "backglass" || s == "flyer") {
        const uint8_t deep[3] = {uint8_t(l.floorColour[0] / 4), uint8_t(l.floorColour[1] / 4),
                                 uint8_t(l.floorColour[2] / 4)};
        c.Gradient(deep, l.floorColour);
        c.Frame(4, l.accentColour);
        const int scale = std::max(1, std::min(8, (c.w - 40) / std::max(1, Canvas::TextWidth(l.title, 1))));
        c.Text(c.w / 2 - Canvas::TextWidth(l.title, scale) / 2, std::max(6, c.h / 8), scale, l.title,
               l.accentColour);
        if (s == "backglass") // the reel windows show through
            for (int k = 0; k < 5; ++k)
                c.Box(c.w * (28 + 14 * k) / 100, c.h * 16 / 100, c.w * (36 + 14 * k) / 100, c.h * 40 / 100,
                      kBlack, 0);
    } else if (s == "reels") {
        // Digits 0 to 9 and a second 0 down the strip, 45.5 texels apart from row 5.
        c.Fill(kWhite);
        for (int d = 0; d <= 10; ++d) {
            const std::string digit(1, char('0' + d % 10));
            c.Text(c.w / 2 - 15, 5 + d * 455 / 10 + 4, 6, digit, kBlack);
        }
    } else if (s.rfind("ball", 0) == 0) {
        c.Fill(kBlack, 0);
        c.Disc(float(c.w) / 2, float(c.h) / 2, float(std::min(c.w, c.h)) / 2 - 1, l.accentColour);
        c.Text(c.w / 2 - 7, c.h / 2 - 10, 3, s.substr(4), kBlack);
    } else if (s == "plate") {
        c.Fill(l.accentColour);
        c.Text(4, 4, 3, "100,000", kBlack);
    } else if (s == "special") {
        c.Fill(kRed);
        c.Text(4, c.h / 2 - 7, 2, "SPECIAL", kWhite);
    } else if (s == "column") {
        c.Fill(kRed);
    } else {
        c.Gradient(l.accentColour, l.floorColour);
        c.Frame(2, kWhite);
    }
    return c;
}

bool TableBuilder::WriteAll(const std::string& data) {
    const std::string p = Prefix();
    // The table's own package.
    Canvas flyer = StylePicture({0, 0, "flyer", 128, 192}, L);
    mFiles["flyer.bin"] = BitmapRecord(flyer);
    mFiles["definition.txt"] = TableBlock() + mObjects;
    mFiles["cameras.txt"] = CameraFile();
    mFiles["music_menu.bin"] = SoundResource(Synthesize("chime", 523.25f, 600, 1));
    mFiles["music_instructions.bin"] = SoundResource(Synthesize("chime", 392.0f, 600, 2));
    mFiles["play.bin"] = SoundResource(Synthesize("bell", 659.25f, 500, 3));
    Manifest manifest(L.package);
    manifest.Package(L.package, {{141, "flyer.bin", true},
                                 {1, "definition.txt", true},
                                 {143, "music_menu.bin", false},
                                 {143, "music_instructions.bin", false},
                                 {143, "play.bin", false},
                                 {1, "cameras.txt", false}});
    manifest.Package(mTextures, mTextureFiles);
    // The packages of the layout's pictures and sounds, in number order.
    std::map<int, std::map<int, Manifest::Member>> extra;
    for (const Picture& pic : L.pictures) {
        const std::string file =
            "pic" + std::to_string(pic.package) + "_" + std::to_string(pic.item) + ".bin";
        mFiles[file] = BitmapRecord(StylePicture(pic, L));
        extra[pic.package][pic.item] = {141, file, true};
    }
    uint32_t seed = 10;
    for (const Sound& s : L.sounds) {
        const std::string file = "snd" + std::to_string(s.package) + "_" + std::to_string(s.item) + ".bin";
        mFiles[file] = SoundResource(Synthesize(s.wave, s.frequency, s.milliseconds, seed++));
        extra[s.package][s.item] = {143, file, false};
    }
    for (const auto& [package, items] : extra) {
        if (package <= mTextures) {
            std::fprintf(stderr, "tablebuilder: package %d must come after the textures package %d\n",
                         package, mTextures);
            return false;
        }
        std::vector<Manifest::Member> members;
        for (const auto& [item, member] : items) {
            while (int(members.size()) < item) members.push_back({141, "tex_dot.bin", true});
            members.push_back(member);
        }
        manifest.Package(package, members);
    }
    manifest.Package(mMeshes, mMeshFiles);
    mFiles["manifest.txt"] = manifest.Text(p + ".rez: the demo table " + L.title + ", made by tablebuilder");

    if (!MakeDirs(mStage)) return false;
    for (const auto& [name, bytes] : mFiles)
        if (!WriteFile(mStage + "/" + name, bytes)) return false;

    // The enum table and the definition file under the data folder.
    const std::string tables = data + "/PC11/Resource/Tables", dev = data + "/PC11/Dev/" + L.name;
    if (!MakeDirs(tables) || !MakeDirs(dev)) return false;
    std::string enums = p + ", " + std::to_string(L.package) + "\n";
    enums += p + "Textures, " + std::to_string(mTextures) + "\n";
    enums += p + "Meshes, " + std::to_string(mMeshes) + "\n";
    enums += p + "Last, " + std::to_string(manifest.Last()) + "\n";
    enums += p + "Cameras, " + std::to_string((uint32_t(L.package) << 16) + 5u) + "\n";
    return WriteFile(tables + "/" + p + "_Enums.csv", enums) &&
           WriteFile(dev + "/PBT" + L.name + ".csv", mFiles["definition.txt"]);
}

bool TableBuilder::Build(const std::string& data) {
    MakeTextures();
    MakePlayfield();
    for (const Object& o : L.objects) MakeObject(o);
    MakeLamps();
    mObjects =
        Block("Scenery", "Object, PB_OBJECTTYPE_VISUAL, 0\nModels, 1, " + MeshRef(AddRender(mScenery)) +
                             "\n" + Pos({0, 0, 0})) +
        Block("Walls", "Object, PB_OBJECTTYPE_COLLISION, 0\n" + Pos({0, 0, 0}) + "Collision, Mesh, 1, " +
                           MeshRef(AddCollision(mWallFaces)) + "\n" + Physics(materials::kMetal)) +
        Block("Rubbers", "Object, PB_OBJECTTYPE_COLLISION, 0\n" + Pos({0, 0, 0}) + "Collision, Mesh, 1, " +
                             MeshRef(AddCollision(mRubberFaces)) + "\n" + Physics(materials::kRubber)) +
        mObjects;
    return WriteAll(data);
}

// ---------------------------------------------------------------------------------------------
// The shared packages
// ---------------------------------------------------------------------------------------------

// A ball: a sphere of the ball's radius around the origin, with one material.
Bytes BallMesh(uint32_t texture, float radius) {
    MeshBuilder m;
    m.Material(texture);
    m.uvScale = 1.0f / (2.0f * radius);
    m.uvOrigin = {-radius, -radius, -radius};
    const int rings = 8, segments = 12;
    auto at = [&](int ring, int seg) {
        const float t = 3.1415927f * float(ring) / float(rings),
                    p = 6.2831853f * float(seg) / float(segments);
        return CVector3{radius * std::sin(t) * std::cos(p), radius * std::sin(t) * std::sin(p),
                        radius * std::cos(t)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) m.Quad(at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
    return m.Serialize();
}

bool BuildShared(const std::string& gen, const std::vector<Layout>& layouts) {
    if (!MakeDirs(gen)) return false;
    bool ok = true;
    // Balls: the base texture (249) and packages 250 to 258 in the counts the balls read.
    Canvas steel(32, 32), shadow(32, 32);
    const uint8_t hi[3] = {235, 238, 245}, lo[3] = {110, 115, 125};
    steel.Gradient(hi, lo);
    shadow.Fill(kBlack, 0);
    shadow.Disc(16, 16, 14, kBlack, 140);
    ok = ok && WriteFile(gen + "/ball_tex.bin", BitmapRecord(steel)) &&
         WriteFile(gen + "/ball_shadow.bin", BitmapRecord(shadow));
    // The meshes of packages 251, 255 and 257 name the first texture of the package loaded in
    // the same range before them (250, 254 and 256).
    for (int package : {250, 254, 256})
        ok = ok && WriteFile(gen + "/ball_mesh" + std::to_string(package) + ".bin",
                             BallMesh((uint32_t(package) << 16) + 0u, kBallRadius));
    // Table sounds (package 151) and the other generic sounds around it.
    struct Tone {
        const char* wave;
        float frequency;
        int ms;
    };
    auto tone = [](int index) -> Tone {
        if (index <= 3) return {"thump", 90.0f, 120}; // flippers up
        if (index <= 7) return {"click", 0.0f, 40};   // flippers down
        if (index >= 22 && index <= 31) return {"thump", 140.0f + 20.0f * float(index % 4), 90}; // hits
        if (index >= 32 && index <= 36) return {"noise", 900.0f, 250};                           // plunger
        if (index == 37) return {"thump", 60.0f, 150};                                           // ground
        if (index == 38) return {"noise", 400.0f, 500};                                          // drain
        if (index == 39) return {"click", 0.0f, 30};                   // ball against ball
        if (index >= 40 && index <= 47) return {"thump", 110.0f, 100}; // bumpers and slingshots
        return {"click", 0.0f, 25};
    };
    for (int i = 0; i < 64 && ok; ++i) {
        const Tone t = tone(i);
        ok = WriteFile(gen + "/tsnd" + std::to_string(i) + ".bin",
                       SoundResource(Synthesize(t.wave, t.frequency, t.ms, uint32_t(100 + i))));
    }
    ok = ok && WriteFile(gen + "/roll.bin", SoundResource(Synthesize("noise", 300.0f, 1000, 7), true)) &&
         WriteFile(gen + "/gsnd.bin", SoundResource(Synthesize("click", 0.0f, 30, 8)));
    // Default high scores: one block per table.
    std::string scores;
    static const char* const kInitials[5] = {"GCH", "AAA", "BBB", "CCC", "DDD"};
    for (const Layout& l : layouts) {
        const std::string block = "HighScoreTable:T" + std::to_string(l.tableId);
        scores += "Table = " + block + "\nTableNum, " + std::to_string(l.tableId);
        for (int i = 0; i < 5; ++i)
            scores += std::string(", ") + kInitials[i] + ", " + std::to_string(l.highScores[i]);
        scores += "\nTableEnd = " + block + "\n";
    }
    return ok && WriteFile(gen + "/HighScores.csv", scores);
}

int Usage() {
    std::fprintf(stderr, "usage: tablebuilder table LAYOUT STAGE DATA\n"
                         "       tablebuilder shared GEN LAYOUT...\n");
    return 2;
}

} // namespace tablebuilder_main

int main(int argc, char** argv) {
    using namespace tablebuilder_main;
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if (command == "table" && argc == 5) {
        Layout layout;
        std::string error;
        if (!ReadLayout(argv[2], &layout, &error)) {
            std::fprintf(stderr, "tablebuilder: %s\n", error.c_str());
            return 1;
        }
        TableBuilder builder(layout, argv[3]);
        if (!builder.Build(argv[4])) {
            std::fprintf(stderr, "tablebuilder: cannot write the table %s into %s and %s\n",
                         layout.name.c_str(), argv[3], argv[4]);
            return 1;
        }
        return 0;
    }
    if (command == "shared") {
        std::vector<Layout> layouts;
        for (int i = 3; i < argc; ++i) {
            Layout layout;
            std::string error;
            if (!ReadLayout(argv[i], &layout, &error)) {
                std::fprintf(stderr, "tablebuilder: %s\n", error.c_str());
                return 1;
            }
            layouts.push_back(layout);
        }
        if (!BuildShared(argv[2], layouts)) {
            std::fprintf(stderr, "tablebuilder: cannot write the shared packages into %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    return Usage();
}
