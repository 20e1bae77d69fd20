// tablebuilder: turns the layout description of a demo table into everything the table needs in
// the formats the engine reads, and makes the packages every table shares.
//
//   tablebuilder table LAYOUT STAGE DATA [FONT]
//       writes the table's resources and the rezpack manifest of its package "T<Name>.rez" into
//       STAGE, and its enum table "PC11/Resource/Tables/T<Name>_Enums.csv" and definition file
//       "PC11/Dev/<Name>/PBT<Name>.csv" under DATA (the folder the program runs in); its texts
//       are drawn with the FONT file when one is given.
//   tablebuilder shared GEN LAYOUT...
//       writes the shared resources into GEN: the balls of the three render qualities, the room
//       the tables stand in, the generic table sounds and the default high scores of the tables
//       whose layouts are given.
//
// The table's package number P (the catalogue's) holds: P the package of the flyer, the
// definition text, the instructions, the three menu sounds and the camera file (and on a machine table the
// ROM image, the sound-command table and the samples of the sound commands); P + 1 the textures; the packages
// the layout's pictures and sounds name; and after them the meshes (render and collision), so that the
// definition's "Resources" row loads every texture before the meshes that name them.
//
// A machine table's program (the layout's "machine" statement) is assembled with the 6809
// assembler of tools/asm6809 into the ROM image, and its listing is left beside it in STAGE.

#include "Assembler.h"
#include "TableArt.h"
#include "TableLayout.h"
#include "TableResources.h"
#include "platform/BitmapHeader.h"
#include "table/TableNeeds.h"
#include "tables/TableClasses.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>

namespace tablebuilder_main {

using namespace table_layout;
using namespace table_resources;

constexpr float kBallRadius = 72.0f;
// The camera file's item in the table's own package (after the instructions and menu sounds).
constexpr uint32_t kCameraItem = 15;
// The instructions' cameras look down as steeply as the player's view of a landscape screen.
constexpr float kInstructionPitch = 140.0f;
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
constexpr int kFlipperReachAngles = 8;     // the angles of a frame's turn sampled for the flipper's reach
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
constexpr float kGlassHeight = 2.0f * kBallRadius + 30.0f;

// A file's bytes; false when it does not read.
bool ReadWhole(const char* path, Bytes* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *out = bytes.str();
    return true;
}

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

// The parts' colours.
const uint8_t kWhite[3] = {245, 245, 240}, kInk[3] = {16, 14, 22}, kSteel[3] = {200, 205, 215},
              kGuide[3] = {222, 226, 232}, kRubberWhite[3] = {242, 240, 232}, kRubberRed[3] = {205, 30, 35},
              kDarkMetal[3] = {70, 72, 82}, kBumperBody[3] = {238, 236, 228};

// Draw priorities: higher ones are drawn first. The playfield goes first, its apron and the
// lamps' inserts over it, then the ball's shadow (drawn without depth) and the ball, then the
// parts, which hide what lies behind them.
constexpr int kPriorityPlayfield = 3000, kPriorityApron = 2950, kPriorityInserts = 2900;

// ---------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------

// A convex polygon (counter-clockwise) moved inward by d at every edge.
std::vector<CVector3> InsetPolygon(const std::vector<CVector3>& poly, float d) {
    const size_t n = poly.size();
    std::vector<CVector3> out;
    for (size_t i = 0; i < n; ++i) {
        const CVector3 prev = poly[(i + n - 1) % n], at = poly[i], next = poly[(i + 1) % n];
        CVector3 e0 = at - prev, e1 = next - at;
        e0.z = e1.z = 0.0f;
        if (e0.LengthSquared() <= 0.0f || e1.LengthSquared() <= 0.0f) {
            out.push_back(at);
            continue;
        }
        e0.Normalize(), e1.Normalize();
        // Inward normals of a counter-clockwise polygon point to the left of each edge.
        const CVector3 n0 = {-e0.y, e0.x, 0.0f}, n1 = {-e1.y, e1.x, 0.0f};
        CVector3 bis = n0 + n1;
        const float len = std::sqrt(bis.LengthSquared());
        if (len < 1e-4f) {
            out.push_back(at);
            continue;
        }
        bis = bis * (1.0f / len);
        const float k = d / std::fmax(0.3f, bis.Dot(n0));
        out.push_back(at + bis * k);
    }
    return out;
}

// A round bar from one point to another (its sides and ends).
void AddRod(MeshBuilder* m, CVector3 from, CVector3 to, float radius, int corners = 10) {
    CVector3 axis = to - from;
    if (axis.LengthSquared() <= 0.0f) return;
    axis.Normalize();
    CVector3 side = std::fabs(axis.z) < 0.9f ? axis.Cross({0, 0, 1}) : axis.Cross({1, 0, 0});
    side.Normalize();
    const CVector3 up = side.Cross(axis);
    std::vector<CVector3> a, b;
    for (int i = 0; i < corners; ++i) {
        const float t = 6.2831853f * float(i) / float(corners);
        const CVector3 o = side * (radius * std::cos(t)) + up * (radius * std::sin(t));
        a.push_back(from + o), b.push_back(to + o);
    }
    for (int i = 0; i < corners; ++i) {
        const int j = (i + 1) % corners;
        m->Quad(a[size_t(i)], a[size_t(j)], b[size_t(j)], b[size_t(i)]);
        m->Triangle(from, a[size_t(j)], a[size_t(i)]);
        m->Triangle(to, b[size_t(i)], b[size_t(j)]);
    }
}

// A post: a metal pin with a rubber ring around it (its outside where the collision is) and a
// coloured cap. The pin and cap go into the shaded mesh, or the pin into the chrome.
void AddPost(MeshBuilder* m, MeshBuilder* chrome, Point at, float radius, const uint8_t rubber[3],
             const uint8_t cap[3], float height = 140.0f) {
    const CVector3 c = {at.x, at.y, 0.0f};
    chrome->Colour(kSteel);
    AddPrism(CirclePolygon(c, radius * 0.42f, 10), 0.0f, height, chrome, nullptr);
    m->Colour(rubber);
    AddPrism(CirclePolygon(c, radius, 16), 22.0f, 72.0f, m, nullptr);
    m->Colour(cap);
    AddPrism(CirclePolygon(c, radius * 0.72f, 12), height, height + 14.0f, m, nullptr);
}

table_art::Rgb RgbOf(const uint8_t c[3]) {
    return {{c[0], c[1], c[2]}};
}

// The colour of the lamp nearest to a point (the insert that goes with a target), else the
// fallback.
table_art::Rgb NearestLampColour(const Layout& l, Point at, const uint8_t fallback[3],
                                 float within = 420.0f) {
    const Lamp* best = nullptr;
    float d = within;
    for (const Lamp& lamp : l.lamps)
        if (lamp.placed && std::hypot(lamp.at.x - at.x, lamp.at.y - at.y) < d)
            d = std::hypot(lamp.at.x - at.x, lamp.at.y - at.y), best = &lamp;
    return RgbOf(best ? best->colour : fallback);
}

// ---------------------------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------------------------

// Texture items of the textures package.
enum TextureItem : int {
    kTexPlayfield = 0,
    kTexWhite,
    kTexApron,
    kTexWood,
    kTexPlastic,
    kTexCapOff,
    kTexCapOn,
    kTexHole,
    kTexFirstLamp = 16,
};

class TableBuilder {
public:
    TableBuilder(const Layout& layout, std::string stage, const std::string& font)
        : L(layout), mStage(std::move(stage)), mText(font), mPalette(table_art::PaletteOf(layout)) {
        mTextures = L.package + 1;
        int last = mTextures;
        for (const Picture& p : L.pictures) last = std::max(last, p.package);
        for (const Sound& s : L.sounds) last = std::max(last, s.package);
        mMeshes = last + 1;
        const int groups = MaxLampGroup() + 1;
        for (int g = 0; g < groups; ++g) mLampMeshes.emplace_back();
        mChrome.Reflective(0.75f);
        mChrome.Material(Texture(kTexWhite));
        mScenery.Material(Texture(kTexWhite));
    }

    bool Build(const std::string& data);

private:
    std::string Prefix() const { return "T" + L.name; }
    // The file of a ROM image made elsewhere (Machine).
    static std::string RomFile(RSID rsid) {
        return "rom_" + std::to_string(uint32_t(rsid) >> 16) + "_" +
               std::to_string(uint32_t(rsid) & 0xFFFFu) + ".bin";
    }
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
    std::string TextureRef(int item) const { return Prefix() + "Textures, " + std::to_string(item); }
    // A shaded mesh on the plain white texture, in a colour.
    MeshBuilder Plain(const uint8_t colour[3]) const {
        MeshBuilder m;
        m.Material(Texture(kTexWhite));
        m.Colour(colour);
        return m;
    }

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
    void AddTexture(int item, const Canvas& c, uint16_t flags2 = 0);

    void MakeTextures();
    void MakePlayfield();
    void MakeObject(const Object& o);
    void MakeLamps();
    bool MakeMachine();
    bool PlaceMachine(Manifest* manifest);
    std::string MachineRows() const;
    std::string TableBlock() const;
    std::string CameraFile() const;
    std::string InstructionFile() const;
    bool WriteAll(const std::string& data);

    const Layout& L;
    std::string mStage;
    TextPainter mText;
    table_art::Palette mPalette;
    int mTextures = 0, mMeshes = 0;
    std::map<std::string, Bytes> mFiles;
    // The machine's samples (files) with the channel of their command's row.
    std::vector<std::pair<const MachineSound*, std::string>> mMachineSamples;
    std::vector<Manifest::Member> mTextureFiles, mMeshFiles;
    std::vector<std::vector<std::pair<const Lamp*, int>>> mLampMeshes; // lamp, texture item of "on"
    MeshBuilder mScenery;                        // walls, posts, guides: one visual object
    MeshBuilder mChrome;                         // the polished metal: pins, the lockdown bar, rims
    std::vector<CollisionTriangle> mWallFaces;   // the walls' metal
    std::vector<CollisionTriangle> mRubberFaces; // the posts' and rubbers' rubber
    std::string mObjects;                        // the object blocks
    std::string mLampRows;                       // the "Lamp" rows of the table block
};

void TableBuilder::AddTexture(int item, const Canvas& c, uint16_t flags2) {
    while (int(mTextureFiles.size()) <= item) mTextureFiles.push_back({141, "tex_dot.bin", true});
    const std::string file = "tex" + std::to_string(item) + ".bin";
    mTextureFiles[size_t(item)] = {141, file, true};
    mFiles[file] = BitmapRecord(c, flags2);
}

void TableBuilder::MakeTextures() {
    {
        Canvas dot(4, 4);
        dot.Fill(kWhite);
        mFiles["tex_dot.bin"] = BitmapRecord(dot);
    }
    // The playfield's paint spans it once: a texel about every 4.7 units.
    AddTexture(kTexPlayfield, table_art::PaintPlayfield(L, mText, 512, 1024));
    Canvas white(4, 4);
    white.Fill(kWhite);
    AddTexture(kTexWhite, white);
    AddTexture(kTexApron, table_art::PaintApron(L, mText, 512, 64));
    AddTexture(kTexWood, table_art::PaintWood(64, 64));
    AddTexture(kTexPlastic, table_art::PaintPlastic(mPalette, 64, 64));
    const table_art::Rgb capColour = mPalette.accent, starColour = mPalette.deep;
    AddTexture(kTexCapOff, table_art::PaintBumperCap(capColour, starColour, false));
    AddTexture(kTexCapOn, table_art::PaintBumperCap(capColour, starColour, true));
    Canvas hole(32, 32);
    hole.Fill(kInk);
    hole.Glow(16, 16, 0, 16, kDarkMetal, 120);
    AddTexture(kTexHole, hole);
    // Lamps: a lit and an unlit insert each.
    int item = kTexFirstLamp;
    for (size_t g = 0; g < mLampMeshes.size(); ++g)
        for (const Lamp& l : L.lamps) {
            if (l.group != int(g)) continue;
            const table_art::Insert insert = l.placed ? table_art::InsertOf(L, l) : table_art::Insert{l.at};
            AddTexture(item, table_art::PaintInsert(insert, l, true), kBitmapClampU | kBitmapClampV);
            AddTexture(item + 1, table_art::PaintInsert(insert, l, false), kBitmapClampU | kBitmapClampV);
            mLampMeshes[g].push_back({&l, item});
            item += 2;
        }
    // Pictures of the layout's own packages are written with the other packages' files.
}

void TableBuilder::MakePlayfield() {
    const float hw = L.width * 0.5f, hl = L.length * 0.5f;
    // The floor with its paint, its collision and the glass.
    MeshBuilder floor;
    floor.Material(Texture(kTexPlayfield));
    floor.uvScale = 1.0f / L.width;
    floor.uvScaleV = 1.0f / L.length;
    floor.uvOrigin = {-hw, hl, 0.0f};
    AddFloor(-hw, -hl, hw, hl, 0.0f, &floor, nullptr);
    std::vector<CollisionTriangle> floorFaces, glass;
    AddFloor(-hw - 200.0f, -hl - 400.0f, hw + 200.0f, hl + 200.0f, 0.0f, nullptr, &floorFaces);
    AddFloor(-hw - 200.0f, -hl - 400.0f, hw + 200.0f, hl + 200.0f, kGlassHeight, nullptr, &glass, true);
    mObjects += Block("Playfield", "Object, PB_OBJECTTYPE_FLOOR, " + std::to_string(kPriorityPlayfield) +
                                       "\n" + Pos({0, 0, 0}) + "Models, 1, " + MeshRef(AddRender(floor)) +
                                       "\nCollision, Mesh, 1, " + MeshRef(AddCollision(floorFaces)) + "\n" +
                                       Physics(materials::kPlayfield));
    mObjects +=
        Block("Glass", "Object, PB_OBJECTTYPE_COLLISION, 0\n" + Pos({0, 0, 0}) + "Collision, Mesh, 1, " +
                           MeshRef(AddCollision(glass)) + "\n" + Physics(materials::kGlass));

    // The cabinet's wooden sides around the playfield; their inner faces lie on its edges.
    const Point corners[4] = {{-hw - 40.0f, -hl - 300.0f},
                              {hw + 40.0f, -hl - 300.0f},
                              {hw + 40.0f, hl + 40.0f},
                              {-hw - 40.0f, hl + 40.0f}};
    MeshBuilder wood;
    wood.Material(Texture(kTexWood));
    wood.uvScale = 1.0f / 320.0f;
    for (int i = 0; i < 4; ++i) {
        const Point a = corners[i], b = corners[(i + 1) % 4];
        AddPrism(SlabPolygon(V(a), V(b), 80.0f), 0.0f, 220.0f, nullptr, &mWallFaces);
        // The front one is under the lockdown bar.
        AddPrism(SlabPolygon(V(a), V(b), 80.0f), 0.0f, i == 0 ? 200.0f : 220.0f, &wood, nullptr);
    }
    // The lockdown bar along the front, and the glass's edge along the top of the sides.
    AddRod(&mChrome, {-hw - 60.0f, -hl - 300.0f, 215.0f}, {hw + 60.0f, -hl - 300.0f, 215.0f}, 28.0f, 12);
    mScenery.Colour(table_art::Mix(kSteel, kWhite, 0.4f));
    for (int i = 1; i < 4; ++i) {
        const Point a = corners[i], b = corners[(i + 1) % 4];
        AddPrism(SlabPolygon(V(a), V(b), 86.0f), 220.0f, 226.0f, &mScenery, nullptr);
    }
    mObjects += Block("Cabinet", "Object, PB_OBJECTTYPE_VISUAL, 0\nModels, 1, " + MeshRef(AddRender(wood)) +
                                     "\n" + Pos({0, 0, 0}));

    // The environment object: its map (the generic environment's first) is the room that the
    // table's polished metal mirrors. It is only drawn into the table's environment capture.
    MeshBuilder room = Plain(kInk);
    room.Triangle({0, 0, -50}, {1, 0, -50}, {0, 1, -50});
    mObjects += Block("GenericEnvironment", "Object, PB_OBJECTTYPE_VISUAL, 0\nModels, 1, " +
                                                MeshRef(AddRender(room)) + "\n" + Pos({0, 0, 0}));

    // The apron below the flippers: a raised plate with the title and the instruction cards.
    MeshBuilder apron;
    apron.Material(Texture(kTexApron));
    apron.uvScale = 1.0f / L.width;
    apron.uvScaleV = 1.0f / 240.0f;
    apron.uvOrigin = {-hw, -hl - 20.0f, 0.0f};
    AddFloor(-hw, -hl - 260.0f, hw, -hl - 20.0f, 24.0f, &apron, nullptr);
    apron.Material(Texture(kTexWhite));
    apron.Colour(mPalette.accentDeep);
    AddPrism(BoxPolygon({0.0f, -hl - 21.0f, 0.0f}, hw, 1.5f, 0.0f), 0.0f, 24.0f, &apron, nullptr);
    mObjects += Block("Apron", "Object, PB_OBJECTTYPE_VISUAL, " + std::to_string(kPriorityApron) +
                                   "\nModels, 1, " + MeshRef(AddRender(apron)) + "\n" + Pos({0, 0, 0}));
}

void TableBuilder::MakeObject(const Object& o) {
    const std::string& n = o.name;
    switch (o.kind) {
    case Kind::Wall:
        mScenery.Colour(kGuide);
        // Round ends for the ball (no flat end for it to rest on); the model keeps its square ones.
        for (size_t i = 0; i + 1 < o.points.size(); ++i) {
            const CVector3 a = V(o.points[i]), b = V(o.points[i + 1]);
            AddPrism(SlabPolygon(a, b, kWallThickness), 0.0f, o.height, &mScenery, nullptr);
            AddPrism(RoundedSlabPolygon(a, b, kWallThickness, 6), 0.0f, o.height, nullptr, &mWallFaces);
        }
        break;
    case Kind::Post:
        AddPrism(CirclePolygon(V(o.at), o.radius, 12), 0.0f, 120.0f, nullptr, &mRubberFaces);
        AddPost(&mScenery, &mChrome, o.at, o.radius, kRubberWhite, mPalette.accent, 120.0f);
        break;
    case Kind::Flipper: {
        // Along +y from the hinge: a rounded base tapering to the tip.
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
        AddPrism(ccw, 0.0f, 110.0f, nullptr, &top);
        AddPrism(ccw, 0.0f, 110.0f, nullptr, &bottom, true);
        // The meshes' bound is the flipper's reach, within which a ball is stepped finely enough
        // for the flipper to meet it: a sphere about the middle of the flipper that turns with it,
        // placed where the flipper stood at one end of the frame. It holds the centre of a ball
        // that touches the flipper turned from there by as much as one frame's rise either way
        // (the reach of a falling flipper, which turns more slowly; the reach of any other is half
        // as wide again).
        const CVector3 reachCentre = {0.0f, (len + tip - base) * 0.5f, 55.0f};
        float reach = 0.0f;
        for (int k = -kFlipperReachAngles; k <= kFlipperReachAngles; ++k) {
            const float a = kFlipperUpSpeed * 0.5f * float(k) / float(kFlipperReachAngles) * 0.017453293f;
            for (const CVector3& p : ccw)
                reach = std::fmax(reach, std::hypot(p.x * std::cos(a) - p.y * std::sin(a) - reachCentre.x,
                                                    p.x * std::sin(a) + p.y * std::cos(a) - reachCentre.y));
        }
        // The angles between the sampled ones bulge out by less than a unit.
        reach += kBallRadius + 2.0f;
        // The bat: white plastic on a coloured rubber ring, with the shaft's nut on the hinge.
        MeshBuilder m = Plain(kRubberRed);
        AddPrism(ccw, 18.0f, 88.0f, &m, nullptr);
        m.Colour(kWhite);
        AddPrism(InsetPolygon(ccw, 9.0f), 4.0f, 100.0f, &m, nullptr);
        m.Colour(kDarkMetal);
        AddPrism(CirclePolygon({0, 0, 0}, 16.0f, 10), 100.0f, 108.0f, &m, nullptr);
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
                                 "Collision, Mesh, 2, " +
                                 MeshRef(AddMesh(CollisionMesh(top, reachCentre, reach), 44)) + ", " +
                                 MeshRef(AddMesh(CollisionMesh(bottom, reachCentre, reach), 44)) + "\n");
        break;
    }
    case Kind::Plunger: {
        std::vector<CollisionTriangle> faces;
        AddPrism(BoxPolygon({0, -60, 0}, 30.0f, 60.0f, 0.0f), 0.0f, 100.0f, nullptr, &faces);
        // A polished rod with its tip toward the ball.
        MeshBuilder m;
        m.Reflective(0.7f);
        m.Material(Texture(kTexWhite));
        AddRod(&m, {0, 0, 60}, {0, -50, 60}, 30.0f, 12);
        AddRod(&m, {0, -50, 60}, {0, -420, 60}, 11.0f, 8);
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
        std::vector<CollisionTriangle> faces;
        const std::vector<CVector3> kicker = SlabPolygon(V(o.points[0]), V(o.points[1]), 50.0f);
        AddPrism(kicker, 0.0f, 110.0f, nullptr, &faces);
        // The rubber on its posts, the plastic over the triangle behind them; when fired the
        // rubber stands out toward the play.
        const Point corner = table_art::SlingCorner(o, L);
        auto model = [&](float kick) {
            MeshBuilder m = Plain(kRubberWhite);
            CVector3 d = V(o.points[1]) - V(o.points[0]);
            CVector3 out = {d.y, -d.x, 0.0f};
            out.Normalize();
            const CVector3 toCorner = V(corner) - V(o.points[0]);
            if (out.Dot(toCorner) > 0.0f) out = out * -1.0f;
            std::vector<CVector3> band = kicker;
            for (CVector3& corner : band) corner = corner + out * kick;
            AddPrism(band, 22.0f, 88.0f, &m, nullptr);
            for (Point at : {o.points[0], o.points[1], corner})
                AddPost(&m, &m, at, 30.0f, kRubberWhite, mPalette.accent, 150.0f);
            m.Material(Texture(kTexPlastic));
            m.Colour(kWhite);
            m.uvScale = 1.0f / 420.0f;
            m.uvOrigin = V(corner) - CVector3{210.0f, 210.0f, 0.0f};
            std::vector<CVector3> tri = {V(o.points[0]), V(o.points[1]), V(corner)};
            const CVector3 e0 = tri[1] - tri[0], e1 = tri[2] - tri[0];
            if (e0.x * e1.y - e0.y * e1.x < 0.0f) std::swap(tri[1], tri[2]);
            AddPrism(tri, 150.0f, 158.0f, &m, nullptr);
            return m;
        };
        const int rest = AddRender(model(0.0f)), fired = AddRender(model(16.0f));
        mObjects +=
            Block(n, "Object, PB_OBJECTTYPE_SLINGSHOT, 0\nModels, 2, " + MeshRef(rest) + ", " +
                         MeshRef(fired) + "\n" + Pos({0, 0, 0}) + SwitchRow(o.switchNumber) + "Solenoid, " +
                         std::to_string(o.solenoid) + "\nVars, 2, 20, 1\nCollision, Mesh, 1, " +
                         MeshRef(AddCollision(faces)) + "\n" + Physics(materials::kSlingshot));
        break;
    }
    case Kind::Bumper: {
        std::vector<CollisionTriangle> faces;
        AddPrism(CirclePolygon({0, 0, 0}, o.radius, 16), 0.0f, 150.0f, nullptr, &faces);
        const float r = o.radius;
        // The base stays: a metal skirt, the body and under the cap a lit cap. The cap moves
        // with the ring: when a hit pulls it down the lit cap shows through for a moment.
        MeshBuilder base = Plain(kDarkMetal);
        AddPrism(CirclePolygon({0, 0, 0}, r * 1.25f, 20), 0.0f, 12.0f, &base, nullptr);
        base.Colour(kBumperBody);
        AddPrism(CirclePolygon({0, 0, 0}, r * 0.98f, 20), 12.0f, 120.0f, &base, nullptr);
        base.Material(Texture(kTexCapOn));
        base.Colour(kWhite);
        base.uvScale = 1.0f / (2.0f * r * 1.02f);
        base.uvOrigin = {-r * 1.02f, r * 1.02f, 0.0f};
        AddPrism(CirclePolygon({0, 0, 0}, r * 1.02f, 20), 120.0f, 147.0f, &base, nullptr);
        MeshBuilder cap = Plain(mPalette.accent);
        AddPrism(CirclePolygon({0, 0, 0}, r * 1.08f, 20), 118.0f, 146.0f, &cap, nullptr);
        cap.Material(Texture(kTexCapOff));
        cap.Colour(kWhite);
        cap.uvScale = 1.0f / (2.0f * r * 1.08f);
        cap.uvOrigin = {-r * 1.08f, r * 1.08f, 0.0f};
        AddPrism(CirclePolygon({0, 0, 0}, r * 1.08f, 20), 146.0f, 152.0f, &cap, nullptr);
        cap.Material(Texture(kTexWhite));
        cap.Colour(kSteel);
        AddPrism(CirclePolygon({0, 0, 0}, r * 1.12f, 20), 64.0f, 80.0f, &cap, nullptr);
        mObjects += Block(n, "Object, PB_OBJECTTYPE_POPBUMPER, 0\nModels, 2, " + MeshRef(AddRender(base)) +
                                 ", " + MeshRef(AddRender(cap)) + "\n" + Pos(V(o.at)) +
                                 SwitchRow(o.switchNumber) + "Solenoid, " + std::to_string(o.solenoid) +
                                 "\nVars, 4, 24, 2, 2, 1\nCollision, Mesh, 1, " +
                                 MeshRef(AddCollision(faces)) + "\n" + Physics(materials::kPopBumper));
        break;
    }
    case Kind::Rubber: {
        AddPrism(CirclePolygon(V(o.at), o.radius, 12), 0.0f, 110.0f, nullptr, &mRubberFaces);
        AddPost(&mScenery, &mChrome, o.at, o.radius, kRubberWhite, mPalette.accentLight, 120.0f);
        // The switch: a sensing ring around the post.
        mObjects += Block(n, "Object, PB_OBJECTTYPE_PROXIMITY, 0\n" + Pos(V(o.at)) +
                                 SwitchRow(o.switchNumber) + "Collision, Sphere, Manual, 0, 0, 72, " +
                                 Fmt(o.radius + kBallRadius + 12.0f) + "\n");
        break;
    }
    case Kind::Target:
    case Kind::DropTile: {
        const bool tile = o.kind == Kind::DropTile;
        std::vector<CollisionTriangle> faces;
        // For the ball the face is flat but the ends are round and the back a low ridge, so that
        // no ball comes to rest on an end or on the back; the model keeps its box.
        std::vector<CVector3> outline = RoundedSlabPolygon({-48, 0, 0}, {48, 0, 0}, 24.0f, 6);
        outline.insert(outline.begin() + 7, CVector3{0.0f, 22.0f, 0.0f}); // between the ends' caps
        AddPrism(outline, 0.0f, 130.0f, nullptr, &faces);
        // A coloured face (the colour of its insert) with a white band, on a dark post.
        const table_art::Rgb colour = NearestLampColour(L, o.at, tile ? mPalette.accent.c : kRubberRed);
        MeshBuilder m = Plain(colour);
        AddPrism(BoxPolygon({0, 0, 0}, 60.0f, 12.0f, 0.0f), tile ? 0.0f : 28.0f, 130.0f, &m, nullptr);
        m.Colour(kWhite);
        AddPrism(BoxPolygon({0, 0, 0}, 61.0f, 13.0f, 0.0f), tile ? 104.0f : 70.0f, tile ? 118.0f : 84.0f, &m,
                 nullptr);
        if (!tile) {
            m.Colour(kDarkMetal);
            AddPrism(BoxPolygon({0, 14, 0}, 14.0f, 8.0f, 0.0f), 0.0f, 110.0f, &m, nullptr);
        }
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
        // A wire loop in the lane.
        MeshBuilder m;
        m.Reflective(0.7f);
        m.Material(Texture(kTexWhite));
        std::vector<CVector3> loop;
        for (int i = 0; i < 14; ++i) {
            const float a = 6.2831853f * float(i) / 14.0f;
            loop.push_back({20.0f * std::cos(a), 62.0f * std::sin(a), 6.0f});
        }
        for (size_t i = 0; i < loop.size(); ++i) AddRod(&m, loop[i], loop[(i + 1) % loop.size()], 4.0f, 6);
        mObjects += Block(n, "Object, PB_OBJECTTYPE_PROXIMITY, 0\nModels, 1, " + MeshRef(AddRender(m)) +
                                 "\n" + Pos(V(o.at)) + SwitchRow(o.switchNumber) +
                                 "Collision, Sphere, Manual, 0, 0, 72, 60\n");
        break;
    }
    case Kind::Kickout: {
        MeshBuilder m;
        m.Material(Texture(kTexHole));
        m.uvScale = 1.0f / 160.0f;
        m.uvOrigin = {-80.0f, 80.0f, 0.0f};
        AddPrism(CirclePolygon({0, 0, 0}, 80.0f, 20), 0.0f, 1.5f, &m, nullptr);
        m.Material(Texture(kTexWhite));
        m.Colour(kSteel);
        std::vector<CVector3> rim = CirclePolygon({0, 0, 0}, 94.0f, 20);
        for (size_t i = 0; i < rim.size(); ++i)
            AddRod(&m, rim[i] + CVector3{0, 0, 4}, rim[(i + 1) % rim.size()] + CVector3{0, 0, 4}, 8.0f, 6);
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
        // The backbox behind the top of the playfield: its lit picture in a dark cabinet.
        MeshBuilder m;
        m.Material((uint32_t(o.package) << 16) + uint32_t(o.item));
        m.Colour(kWhite);
        const float hw = L.width * 0.5f, top = L.length * 0.5f + 120.0f;
        m.uvScale = 1.0f / L.width;
        m.uvOrigin = {-hw, 0.0f, 1400.0f};
        m.Quad({-hw, top, 200.0f}, {hw, top, 200.0f}, {hw, top + 60.0f, 1400.0f},
               {-hw, top + 60.0f, 1400.0f});
        m.Material(Texture(kTexWood));
        m.uvScale = 1.0f / 320.0f;
        m.uvOrigin = {0, 0, 0};
        AddPrism(BoxPolygon({0, top + 140.0f, 0}, hw + 60.0f, 70.0f, 0.0f), 0.0f, 1460.0f, &m, nullptr);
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
        m.FrontOnly(true);
        for (const auto& [lamp, item] : mLampMeshes[g]) {
            // Lamps without a place of their own sit in a row on the apron below the flippers.
            table_art::Insert insert = table_art::InsertOf(L, *lamp);
            float z = 1.5f;
            if (!lamp->placed) {
                insert = {{-hw + 160.0f + float(unplaced % 16) * (L.width - 320.0f) / 15.0f,
                           -hl - 60.0f - float(unplaced / 16) * 60.0f}};
                insert.size = 16.0f;
                z = 25.0f;
                ++unplaced;
            }
            // A square over the insert and its glow; the pictures are transparent around them.
            const float half = table_art::InsertPictureHalfSize(insert);
            m.Material(Texture(item));
            m.Colour(kWhite);
            m.uvScale = 1.0f / (2.0f * half);
            m.uvOrigin = {insert.at.x - half, insert.at.y + half, 0.0f};
            const Point a = insert.at;
            m.Quad({a.x - half, a.y - half, z}, {a.x + half, a.y - half, z}, {a.x + half, a.y + half, z},
                   {a.x - half, a.y + half, z});
            // A machine's lamp follows its bit in the lamp matrix: WPC lamp 10 x column + row is
            // matrix bit 8 x (column - 1) + row - 1; another board's lamps are their bits.
            const bool machine = !L.machine.generation.empty();
            const int number = L.machine.generation == "WPC"
                                   ? 8 * (lamp->number / 10 - 1) + lamp->number % 10 - 1
                                   : lamp->number;
            mLampRows += "Lamp, " + std::to_string(g) + ", " + std::to_string(number) + ", " +
                         std::to_string(item) + ", " + std::to_string(item + 1) + ", " + Prefix() +
                         "Textures, " + (machine ? "EmuLamp" : "Scripted") + "\n";
        }
        if (m.Empty()) m.Triangle({0, 0, -10}, {1, 0, -10}, {0, 1, -10}); // a group without lamps
        // The pictures lie over the playfield as decals, each drawn once (front only): tested
        // against the depth but not writing it ("zTest" false is what switches the writes off).
        // The squares of lamps closer than their glows overlap in one plane; were they written
        // into the depth, the one drawn later would fight the transparent border of the one
        // before and show the playfield's dark paint in lines through its insert, seen at a low
        // angle.
        mObjects +=
            Block("Lamps" + std::to_string(g),
                  "Object, PB_OBJECTTYPE_LAMPSET, " + std::to_string(kPriorityInserts) + "\nModels, 1, " +
                      MeshRef(AddRender(m)) + "\n" + Pos({0, 0, 0}) + "Flags, zTest, FALSE, End\n");
    }
}

// The rows of a machine table: the machine, the display and the texts that tell its state, the
// trough, the tilt switch and the coils of the flippers.
std::string TableBuilder::MachineRows() const {
    const Machine& m = L.machine;
    if (m.generation.empty()) return "";
    // The ROM image and the sound-command table lie where the table's class names them (its
    // profile), as in a package of a machine's own data: no "EmuIDs" row names others.
    std::string t = "Emulated\n";
    if (m.dotDisplay) t += "Display, Dot\n";
    if (!m.statusTexts.empty()) {
        t += "DMDDisplayList, " + std::to_string(m.statusAddress) + ", " +
             std::to_string(m.statusTexts.size());
        for (const StatusText& s : m.statusTexts)
            t += ", " + s.name + ", 1, " + s.name + ", \"" + s.text + "\"";
        t += "\n";
    }
    t += "BallTrough, " + std::to_string(m.troughSwitches.size());
    for (int n : m.troughSwitches) t += ", " + std::to_string(n);
    t += "\n";
    if (m.tiltSwitch >= 0) t += "TiltSwitch, " + std::to_string(m.tiltSwitch) + "\n";
    std::string coils;
    for (const Object& o : L.objects)
        if (o.kind == Kind::Flipper && o.coils[0] > 0)
            coils += std::string(", ") + (o.left ? "FlipperLeft" : "FlipperRight") + ", " +
                     std::to_string(o.coils[0]) + ", " + std::to_string(o.coils[1]);
    if (!coils.empty()) t += "FlipperSolenoids" + coils + "\n";
    return t;
}

// The machine's files: the ROM image and the samples of its sound commands (the sound-command
// table that names them is made where they are placed).
bool TableBuilder::MakeMachine() {
    const Machine& m = L.machine;
    if (m.generation.empty()) return true;
    uint32_t seed = 500;
    for (const MachineSound& s : m.sounds) {
        const std::string file = "msnd" + std::to_string(s.command) + ".bin";
        mFiles[file] = SoundResource(Synthesize(s.wave, s.frequency, s.milliseconds, seed++));
        mMachineSamples.emplace_back(&s, file);
    }
    if (m.program.empty()) return true; // the ROM images are made elsewhere
    const std::string source = L.folder + "/" + m.program;
    Bytes text;
    if (!ReadWhole(source.c_str(), &text)) {
        std::fprintf(stderr, "tablebuilder: %s cannot be read\n", source.c_str());
        return false;
    }
    const asm6809::Program program = asm6809::Assemble(text);
    if (!program.Ok()) {
        std::fputs(program.ErrorText(source).c_str(), stderr);
        return false;
    }
    const std::vector<uint8_t> image = asm6809::Image(program, 0x8000, 0x10000, m.romSize, 0xFF);
    const std::string rom = Prefix() + ".rom";
    mFiles[rom] = Bytes(image.begin(), image.end());
    mFiles[Prefix() + ".lst"] = program.listing;
    return true;
}

// The ROM image and the sound-command table at the resource ids the table's class needs them
// (what the catalogue checks before it offers the table), after the layout's packages; the
// samples follow the ROM image in its package, and the sound-command table names them there.
bool TableBuilder::PlaceMachine(Manifest* manifest) {
    const Machine& m = L.machine;
    if (m.generation.empty()) return true;
    const std::string className = "CPBTable" + L.name;
    const TableClassEntry* entry = TableClasses_Find(className.c_str());
    TableNeed needs[kTableNeedsMax];
    const int count = entry && entry->needs ? entry->needs(L.tableId, needs, 0, kTableNeedsMax) : 0;
    std::map<int, Manifest::Member> singles;
    std::map<int, std::vector<Manifest::Member>> packages;
    for (int i = 0; i < count; ++i) {
        const TableNeed& need = needs[i];
        Manifest::Member member;
        const bool rom = need.kind == TableNeedKind::CpuRom || need.kind == TableNeedKind::Cpu2Rom ||
                         need.kind == TableNeedKind::DmdRom;
        if (rom && m.program.empty()) {
            // Made elsewhere, put beside the manifest before packing.
            member = {1, RomFile(need.rsid), false};
        } else if (need.kind == TableNeedKind::CpuRom && need.piece < 0) {
            if (need.size != 0 && need.size != m.romSize) {
                std::fprintf(stderr, "tablebuilder: %s wants a ROM image of %u bytes, the layout makes %u\n",
                             className.c_str(), unsigned(need.size), unsigned(m.romSize));
                return false;
            }
            member = {1, Prefix() + ".rom", false};
        } else if (need.kind == TableNeedKind::SoundTable) {
            member = {1, "emusamples.bin", true};
        } else if (!need.required) {
            continue;
        } else {
            char what[96];
            TableNeed_Describe(need, what, int(sizeof what));
            std::fprintf(stderr, "tablebuilder: %s needs a %s, which a layout does not make\n",
                         className.c_str(), what);
            return false;
        }
        const int package = int(uint32_t(need.rsid) >> 16), item = int(uint32_t(need.rsid) & 0xFFFFu);
        if (package == 0) {
            singles[item] = member;
            continue;
        }
        std::vector<Manifest::Member>& members = packages[package];
        while (int(members.size()) <= item) members.push_back({1, "-", false});
        members[size_t(item)] = member;
    }
    if (count == 0 || packages.empty()) {
        std::fprintf(stderr, "tablebuilder: no table class %s names the ROM image of its machine\n",
                     className.c_str());
        return false;
    }
    // The samples after the ROM image (the first CPU ROM's package), each command's row naming its
    // sample and channel.
    int romPackage = 0;
    for (int i = 0; i < count && romPackage == 0; ++i)
        if (needs[i].kind == TableNeedKind::CpuRom) romPackage = int(uint32_t(needs[i].rsid) >> 16);
    if (romPackage == 0) {
        std::fprintf(stderr, "tablebuilder: %s wants its ROM image outside a package\n", className.c_str());
        return false;
    }
    std::vector<Manifest::Member>& rom = packages[romPackage];
    // Past every item the class names there, the ones the table leaves out included (a machine
    // state to start from): a sample in such an item would be read as that.
    for (int i = 0; i < count; ++i)
        if (int(uint32_t(needs[i].rsid) >> 16) == romPackage)
            while (rom.size() <= size_t(uint32_t(needs[i].rsid) & 0xFFFFu)) rom.push_back({1, "-", false});
    Bytes table(size_t(4096) * 80, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) table[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    for (const auto& [sound, file] : mMachineSamples) {
        const size_t row = size_t(sound->command) * 80;
        put32(row + 0, (uint32_t(romPackage) << 16) + uint32_t(rom.size()));
        put32(row + 8, uint32_t(sound->channel));
        rom.push_back({143, file, false});
    }
    mFiles["emusamples.bin"] = table;
    // In index order, after everything the layout made.
    std::map<int, bool> order;
    for (const auto& [index, member] : singles) order[index] = false;
    for (const auto& [index, members] : packages) order[index] = true;
    for (const auto& [index, isPackage] : order) {
        if (index <= manifest->Last()) {
            std::fprintf(stderr,
                         "tablebuilder: %s wants its machine at index %d, which the layout's packages take\n",
                         className.c_str(), index);
            return false;
        }
        if (isPackage)
            manifest->Package(index, packages[index]);
        else
            manifest->Single(index, singles[index]);
    }
    return true;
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
    // A table of the program's own in the catalogue's place of a machine: its facts name its maker,
    // not the machine's.
    t += "Maker, Silverdrome\n";
    t += "Resources, " + p + ", " + p + "Last\n";
    // A machine's balls wait in its trough, one on each trough switch.
    const Machine& m = L.machine;
    const size_t balls = m.generation.empty() ? 1 : m.troughSwitches.size();
    t += "Balls, " + std::to_string(balls) + ", " + std::to_string(L.ballsPerGame) + ", " +
         std::to_string(m.generation.empty() ? 1 : m.troughEject) + ", " + Fmt(start.x) + ", " +
         Fmt(start.y) + ", " + Fmt(kBallRadius) + ", 0, 0, 0, " + Fmt(kSpeedLimit) + ", 1\n";
    // Straight down, turned about x by the slope (negative: the top of the playfield, +y, up).
    const float g = L.gravity * kRollingShare * kGravityUnit;
    t += "Gravity, 0, 0, " + Fmt(-g) + ", 0, 0, " + Fmt(-g) + ", " + Fmt(-L.slope) + ", 0\n";
    t += "DefaultPhysics, 0.5, 0, 0, 0\n";
    t += "Controls, FlipperLeft, " + std::to_string(L.leftFlipperButton) + ", FlipperRight, " +
         std::to_string(L.rightFlipperButton) + "\n";
    t += "FlipperSteps, 10\n";
    t += "CamerasFile, cameras.txt, " + p + "Cameras\n";
    t += MachineRows();
    t += mLampRows;
    t += "TableEnd = PBTable:" + p + "\n";
    return t;
}

// The play camera for a screen's shape: seen from the player's place at the front, turned down
// by `pitch` degrees below the horizon... (angle 1 = 90 + pitch), placed so that the whole table
// from the lockdown bar to the top rail fills the screen's height (or its width, when that is the
// narrower), the flippers at the bottom.
struct FittedView {
    float eyeY, eyeZ, lookY, distance;
};

FittedView FitView(const Layout& l, float angle1, float widthOverHeight, float fill) {
    const float hw = l.width * 0.5f + 80.0f, front = -l.length * 0.5f - 300.0f,
                back = l.length * 0.5f + 80.0f;
    const float a = angle1 * 3.1415927f / 180.0f, ca = std::cos(a), sa = std::sin(a);
    // The projection's factors (the scene camera's: 4/3 across the narrower side).
    const float vf = widthOverHeight >= 1.0f ? 1.3333334f : 1.3333334f * widthOverHeight;
    const float hf = widthOverHeight >= 1.0f ? 1.3333334f / widthOverHeight : 1.3333334f;
    float ty = 0.0f, d = 8000.0f * l.length / 4800.0f;
    float top = 0, bottom = 0, side = 0;
    for (int iteration = 0; iteration < 200; ++iteration) {
        const float ey = ty - d * sa, ez = -d * ca;
        top = -1e9f, bottom = 1e9f, side = 0.0f;
        for (float x : {-hw, hw})
            for (float y : {front, back})
                for (float z : {0.0f, 220.0f}) {
                    const float dy = y - ey, dz = z - ez;
                    const float vy = dy * ca - dz * sa, vz = dy * sa + dz * ca;
                    const float ny = -2.0f * vf * vy / vz, nx = 2.0f * hf * x / vz;
                    top = std::fmax(top, ny), bottom = std::fmin(bottom, ny),
                    side = std::fmax(side, std::fabs(nx));
                }
        const float scale = std::fmin(fill / ((top - bottom) * 0.5f), 0.985f / side);
        d /= std::sqrt(scale);
        ty += (top + bottom) * 0.5f * d * 0.3f;
    }
    return {ty - d * sa, -d * ca, ty, d};
}

// The instructions (the instructions screen's file: a "ChapterText" block, then an "Instruction"
// block a page). Each page's camera looks down at its place of the playfield as the player's view
// does, from three quarters of the player's distance and halfway in from the side, so that the
// place stands out with the table around it.
std::string TableBuilder::InstructionFile() const {
    const std::string name = [this] {
        std::string n = L.title;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    }();
    std::string t = "//" + name + " English Instructions\n\n";
    t += "Table = ChapterText:" + name + "\n";
    for (size_t c = 0; c < L.instructions.size(); ++c)
        t += "\tChapter, " + std::to_string(c + 1) + ", " + L.instructions[c].title + ",\n";
    t += "TableEnd = ChapterText:" + name + "\n\n";
    const FittedView view = FitView(L, kInstructionPitch, 16.0f / 9.0f, 0.97f);
    for (size_t c = 0; c < L.instructions.size(); ++c) {
        std::string block = L.instructions[c].title;
        std::replace(block.begin(), block.end(), ' ', '_');
        const std::vector<InstructionPage>& pages = L.instructions[c].pages;
        for (size_t p = 0; p < pages.size(); ++p) {
            const std::string id = block + "_Page" + std::to_string(p + 1);
            t += "Table = Instruction:" + id + "\n";
            t += "\tChapterNum, " + std::to_string(c + 1) + ",\n";
            // Position, angles, zoom and view distance.
            t += "\tCamera, " + Fmt(pages[p].at.x * 0.5f) + ", " + Fmt(pages[p].at.y) + ", 0, " +
                 Fmt(kInstructionPitch) + ", 0, 0, 1, " + Fmt(view.distance * 0.75f) + ",\n";
            t += "\tText, \"" + pages[p].text + "\"\n";
            for (int goal : pages[p].goals) t += "\tGoal, " + std::to_string(goal + 1) + ",\n";
            t += "TableEnd = Instruction:" + id + "\n\n";
        }
    }
    return t;
}

// Cameras for every aspect pair. The table starts on the interpolated camera (a lower and an
// upper camera and the stretch of the table between them); without a ball to follow it shows the
// lower one. Its views, which the camera key steps through: the player's view from in front of
// the table, a lower and a steeper one, all of the whole playfield, and last the head-tracked view
// drawn with the table's orthographic size (looking straight down, the table across the screen
// with its front to the left). Every following type has a view of the whole table and the
// head-tracked one; a following camera's distance is measured back from the point it looks at.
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
        // The screen's shape: the name's two numbers are its height and width.
        float a = 9.0f, b = 16.0f;
        const char* digits = aspect;
        while (*digits && !std::isdigit(static_cast<unsigned char>(*digits))) ++digits;
        if (std::sscanf(digits, "%f:%f", &a, &b) != 2 || a <= 0.0f || b <= 0.0f) a = 9.0f, b = 16.0f;
        const float shape = std::strncmp(aspect, "TouchWizard", 11) == 0 ? a / b : b / a;
        // A portrait screen looks down more steeply, so that the long table fills its height: its
        // narrow screen holds the near end's full width, and a flatter view spends the height on
        // the far end's perspective (at 155 degrees the playfield filled two thirds of it).
        const float pitches[3] = {portrait ? 165.0f : 140.0f, portrait ? 158.0f : 130.0f,
                                  portrait ? 172.0f : 156.0f};
        // Interpolation cameras: x, -, y, -, z, -, angle 1, -, angle 2, angle 3, pan from, pan to,
        // distance, zoom, -, -, spring stiffness, damping, dead zone. The eye sits at (x, y, z).
        auto interp = [&](const char* type, float y, float z, float angle, float z2) {
            return row(type, aspect, {0, 0, y, 0, z, 0, angle, 0, 0, z2, 0, 0, 0, 1, 0, 0, 20, 0.5f, 0});
        };
        const float top = 5000.0f * k;
        for (float pitch : pitches) {
            const FittedView v = FitView(L, pitch, shape, 0.97f);
            t += interp("INTERP_LOWER", v.eyeY, v.eyeZ, pitch, 0);
            t += interp("INTERP_UPPER", v.eyeY, v.eyeZ, pitch, 0);
        }
        t += interp("INTERP_LOWER", topY, top, 180.0f, -90.0f);
        t += interp("INTERP_UPPER", topY, top, 180.0f, -90.0f);
        // Following cameras: x range, y range, z range, angle 1 range, angle 2, angle 3, -, -,
        // distance, zoom, ball y offset, ball z offset, stiffness, damping, dead zone. The table
        // core follows no ball, so each looks at the one point its ranges leave.
        const struct {
            const char* type;
            float pitch;
        } kCams[] = {{"STATIC", pitches[0]}, {"FULL", pitches[2]},        {"SMART_FULL", pitches[2]},
                     {"CLOSE", pitches[1]},  {"SMART_CLOSE", pitches[1]}, {"PLUNGER", pitches[0]}};
        for (const auto& c : kCams) {
            const FittedView v = FitView(L, c.pitch, shape, 0.97f);
            t += row(c.type, aspect,
                     {0, 0, v.lookY, v.lookY, 0, 0, c.pitch, c.pitch, 0, 0, 0, 0, v.distance, 1, 0, 0, 30,
                      0.5f, 0});
            t += row(c.type, aspect,
                     {0, 0, topY, topY, top, top, 180, 180, 0, -90, 0, 0, 0, 1, 0, 0, 30, 0.5f, 0});
        }
    }
    t += "transition_values, " + Fmt(-L.width * 0.5f) + ", " + Fmt(L.width * 0.5f) + ", " + Fmt(-hl * 0.6f) +
         ", " + Fmt(hl * 0.75f) + "\n";
    t += "TableEnd = PBCameras:" + Prefix() + "Cameras\n";
    return t;
}

bool TableBuilder::WriteAll(const std::string& data) {
    const std::string p = Prefix();
    // The table's own package.
    mFiles["flyer.bin"] = BitmapRecord(table_art::PaintPicture({0, 0, "flyer", 128, 192, {}}, L, mText));
    mFiles["definition.txt"] = TableBlock() + mObjects;
    mFiles["cameras.txt"] = CameraFile();
    mFiles["music_menu.bin"] = SoundResource(Synthesize("chime", 523.25f, 600, 1));
    mFiles["music_instructions.bin"] = SoundResource(Synthesize("chime", 392.0f, 600, 2));
    mFiles["play.bin"] = SoundResource(Synthesize("bell", 659.25f, 500, 3));
    mFiles["instructions.txt"] = InstructionFile();
    Manifest manifest(L.package);
    // Items 2 to 6 are the instructions of the five languages (all English here) and 10 to 14 those
    // of the table's Pro mode (the same), as the instructions screen reads them; the menu sounds
    // follow the first five (the catalogue's sound set) and the camera file the second.
    const Manifest::Member instructions = {1, "instructions.txt", true};
    std::vector<Manifest::Member> own = {{141, "flyer.bin", true}, {1, "definition.txt", true}};
    own.insert(own.end(), 5, instructions);
    own.insert(
        own.end(),
        {{143, "music_menu.bin", false}, {143, "music_instructions.bin", false}, {143, "play.bin", false}});
    own.insert(own.end(), 5, instructions);
    own.push_back({1, "cameras.txt", false});
    if (!MakeMachine()) return false;
    manifest.Package(L.package, own);
    manifest.Package(mTextures, mTextureFiles);
    // The packages of the layout's pictures and sounds, in number order.
    std::map<int, std::map<int, Manifest::Member>> extra;
    for (const Picture& pic : L.pictures) {
        const std::string file =
            "pic" + std::to_string(pic.package) + "_" + std::to_string(pic.item) + ".bin";
        // The picture on the backbox over the table shows the reels in its windows.
        bool panel = false;
        for (const Object& o : L.objects)
            if (o.kind == Kind::Backglass && o.package == pic.package && o.item == pic.item) panel = true;
        mFiles[file] = BitmapRecord(table_art::PaintPicture(pic, L, mText, panel));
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
    if (!PlaceMachine(&manifest)) return false;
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
    enums += p + "Cameras, " + std::to_string((uint32_t(L.package) << 16) + kCameraItem) + "\n";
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

// A ball: a sphere of the ball's radius around the origin, with one material, of polished steel
// that mirrors the room.
Bytes BallMesh(uint32_t texture, float radius) {
    MeshBuilder m;
    m.Reflective(0.9f);
    m.Material(texture);
    m.uvScale = 1.0f / (2.0f * radius);
    m.uvOrigin = {-radius, -radius, -radius};
    const int rings = 12, segments = 18;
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

// The ball's shadow: a flat disc on the playfield under the ball's centre, a little toward the
// back and the right, away from the lamps.
Bytes BallShadowMesh(uint32_t texture, float radius) {
    MeshBuilder m;
    m.Material(texture);
    const float r = radius * 1.45f, dx = radius * 0.2f, dy = radius * 0.35f, z = -radius + 2.0f;
    m.uvScale = 1.0f / (2.0f * r);
    m.uvOrigin = {dx - r, dy + r, 0.0f};
    m.Quad({dx - r, dy - r, z}, {dx + r, dy - r, z}, {dx + r, dy + r, z}, {dx - r, dy + r, z});
    return m.Serialize();
}

bool BuildShared(const std::string& gen, const std::vector<Layout>& layouts) {
    if (!MakeDirs(gen)) return false;
    bool ok = true;
    // Balls: the base texture (249) and packages 250 to 258 in the counts the balls read.
    Canvas steel(32, 32), shadow(64, 64);
    const uint8_t hi[3] = {235, 238, 245}, lo[3] = {110, 115, 125};
    steel.Gradient(hi, lo);
    shadow.Fill(kInk, 0);
    shadow.Glow(32, 32, 12, 31, kInk, 190);
    ok = ok && WriteFile(gen + "/ball_tex.bin", BitmapRecord(steel)) &&
         WriteFile(gen + "/ball_shadow.bin", BitmapRecord(shadow, kBitmapClampU | kBitmapClampV));
    // The meshes of packages 251, 255 and 257 name the first texture of the package loaded in
    // the same range before them (250, 254 and 256); the shadow (255:5) lies flat.
    for (int package : {250, 254, 256})
        ok = ok && WriteFile(gen + "/ball_mesh" + std::to_string(package) + ".bin",
                             BallMesh((uint32_t(package) << 16) + 0u, kBallRadius));
    ok = ok && WriteFile(gen + "/ball_shadow_mesh.bin", BallShadowMesh((254u << 16) + 0u, kBallRadius));
    // The room the tables stand in (the generic environment's first map): what polished metal
    // and the ball mirror.
    ok = ok &&
         WriteFile(gen + "/environment.bin", BitmapRecord(table_art::PaintEnvironment(64), kBitmapCubeMap));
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
    // Default high scores: one block per table. Their initials are filler that names no rank: a
    // new score pushes the best default entry down the list, where a champion's mark would lie.
    std::string scores;
    static const char* const kInitials[5] = {"EEE", "AAA", "BBB", "CCC", "DDD"};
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
    std::fprintf(stderr,
                 "usage: tablebuilder table LAYOUT STAGE DATA [FONT]\n"
                 "       tablebuilder shared GEN LAYOUT...\n"
                 "       tablebuilder picture IMAGE.png PICTURE     a picture resource (type 141)\n"
                 "       tablebuilder model SHAPE.obj TEXTURE MODEL  a model resource (type 142) whose\n"
                 "                                                   material is the picture TEXTURE (P:I)\n"
                 "A table's own pictures and models: docs/definition.md, \"A model and its texture\".\n");
    return 2;
}

// "tablebuilder picture IMAGE.png PICTURE" and "tablebuilder model SHAPE.obj TEXTURE MODEL".
int MakeResource(int argc, char** argv) {
    const std::string command = argv[1];
    Bytes input, resource;
    std::string why;
    if (!ReadWhole(argv[2], &input)) {
        std::fprintf(stderr, "tablebuilder: cannot read %s\n", argv[2]);
        return 1;
    }
    uint32_t texture = 0;
    if (command == "model" && !ParseResourceId(argv[3], &texture)) {
        std::fprintf(stderr,
                     "tablebuilder: %s is no resource id (P:I, item I of the package at global index P)\n",
                     argv[3]);
        return 2;
    }
    const bool made = command == "picture" ? PictureFromPng(input, &resource, &why)
                                           : ModelFromObj(input, texture, &resource, &why);
    if (!made) {
        std::fprintf(stderr, "tablebuilder: %s: %s\n", argv[2], why.c_str());
        return 1;
    }
    if (!WriteFile(argv[argc - 1], resource)) {
        std::fprintf(stderr, "tablebuilder: cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}

} // namespace tablebuilder_main

int main(int argc, char** argv) {
    using namespace tablebuilder_main;
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if ((command == "picture" && argc == 4) || (command == "model" && argc == 5))
        return MakeResource(argc, argv);
    if (command == "table" && (argc == 5 || argc == 6)) {
        Layout layout;
        std::string error;
        if (!ReadLayout(argv[2], &layout, &error)) {
            std::fprintf(stderr, "tablebuilder: %s\n", error.c_str());
            return 1;
        }
        TableBuilder builder(layout, argv[3], argc == 6 ? argv[5] : "");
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
