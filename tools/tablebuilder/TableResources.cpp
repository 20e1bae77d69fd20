#include "TableResources.h"

#include "engine/Random.h"
#include "platform/AudioVoices.h"
#include "platform/BitmapHeader.h"
#include "platform/MeshModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace table_resources {

namespace {

void Put32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2, '\0');
    b[at] = char(uint8_t(v));
    b[at + 1] = char(uint8_t(v >> 8));
}
void PutFloat(Bytes& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}
void PutVector(Bytes& b, size_t at, const CVector3& v) {
    PutFloat(b, at, v.x);
    PutFloat(b, at + 4, v.y);
    PutFloat(b, at + 8, v.z);
}

// The 5 x 7 glyphs: seven rows of five bits (bit 4 the left column).
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph kGlyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
    {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
    {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
    {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {',', {0, 0, 0, 0, 12, 4, 8}},       {'.', {0, 0, 0, 0, 0, 12, 12}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {'!', {4, 4, 4, 4, 4, 0, 4}},
    {'\'', {4, 4, 8, 0, 0, 0, 0}},
};

const Glyph* GlyphOf(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------

Canvas::Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height) * 4, 0) {}

void Canvas::Put(int x, int y, const uint8_t rgb[3], uint8_t a) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = a;
}

void Canvas::Fill(const uint8_t rgb[3], uint8_t a) {
    Box(0, 0, w, h, rgb, a);
}

void Canvas::Gradient(const uint8_t top[3], const uint8_t bottom[3]) {
    for (int y = 0; y < h; ++y) {
        const float t = h > 1 ? float(y) / float(h - 1) : 0.0f;
        uint8_t c[3];
        for (int i = 0; i < 3; ++i) c[i] = uint8_t(float(top[i]) + (float(bottom[i]) - float(top[i])) * t);
        for (int x = 0; x < w; ++x) Put(x, y, c);
    }
}

void Canvas::Box(int x0, int y0, int x1, int y1, const uint8_t rgb[3], uint8_t a) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x) Put(x, y, rgb, a);
}

void Canvas::Frame(int t, const uint8_t rgb[3]) {
    Box(0, 0, w, t, rgb);
    Box(0, h - t, w, h, rgb);
    Box(0, 0, t, h, rgb);
    Box(w - t, 0, w, h, rgb);
}

void Canvas::Disc(float cx, float cy, float radius, const uint8_t rgb[3], uint8_t a) {
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
        for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius) Put(x, y, rgb, a);
        }
}

int Canvas::TextWidth(const std::string& text, int scale) {
    return int(text.size()) * 6 * scale - (text.empty() ? 0 : scale);
}

void Canvas::Text(int x, int y, int scale, const std::string& text, const uint8_t rgb[3]) {
    for (char c : text) {
        if (const Glyph* g = GlyphOf(c))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row] & (16 >> col))
                        Box(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale,
                            rgb);
        x += 6 * scale;
    }
}

Bytes BitmapRecord(const Canvas& c) {
    BitmapHeader h{};
    h.width = h.imageWidth = uint16_t(c.w);
    h.height = h.imageHeight = uint16_t(c.h);
    h.pitch = uint16_t(c.w * 4);
    h.formatCode = kFormatUnsignedByte;
    h.pixelFormat = kPixelFormatRgba;
    h.texelFactorX = 1.0f / float(c.w);
    h.texelFactorY = 1.0f / float(c.h);
    h.textureHandle = -1;
    Bytes b(reinterpret_cast<const char*>(&h), sizeof h);
    b.append(reinterpret_cast<const char*>(c.px.data()), c.px.size());
    return b;
}

// ---------------------------------------------------------------------------------------------
// Meshes
// ---------------------------------------------------------------------------------------------

void MeshBuilder::Material(uint32_t textureRsid) {
    for (size_t i = 0; i < mSubs.size(); ++i)
        if (mMaterials[mSubs[i].material] == textureRsid) {
            mCurrent = int(i);
            return;
        }
    mMaterials.push_back(textureRsid);
    mSubs.push_back({uint32_t(mMaterials.size() - 1), {}});
    mCurrent = int(mSubs.size() - 1);
}

void MeshBuilder::Vertex(CVector3 p, CVector3 n) {
    // Planar mapping: x and y on the floor and tops, x or y with z on the sides.
    float u, v;
    const CVector3 q = p - uvOrigin;
    if (std::fabs(n.z) > 0.7f)
        u = q.x, v = q.y;
    else if (std::fabs(n.x) > std::fabs(n.y))
        u = q.y, v = q.z;
    else
        u = q.x, v = q.z;
    const float values[8] = {p.x, p.y, p.z, n.x, n.y, n.z, u * uvScale, -v * uvScale};
    mVertices.insert(mVertices.end(), values, values + 8);
}

void MeshBuilder::Triangle(CVector3 a, CVector3 b, CVector3 c) {
    if (mCurrent < 0) Material(0);
    CVector3 n = (b - a).Cross(c - a);
    if (n.LengthSquared() <= 0.0f) return;
    n.Normalize();
    for (int side = 0; side < 2; ++side) {
        const uint16_t base = uint16_t(VertexCount());
        if (VertexCount() + 3 > 65535) return;
        if (side == 0) {
            Vertex(a, n), Vertex(b, n), Vertex(c, n);
        } else {
            const CVector3 back = n * -1.0f;
            Vertex(a, back), Vertex(c, back), Vertex(b, back);
        }
        for (uint16_t i = 0; i < 3; ++i) mSubs[size_t(mCurrent)].indices.push_back(uint16_t(base + i));
    }
}

void MeshBuilder::Quad(CVector3 p0, CVector3 p1, CVector3 p2, CVector3 p3) {
    Triangle(p0, p1, p2);
    Triangle(p0, p2, p3);
}

// The renderer draws meshes as triangle strips: each triangle of the list becomes a strip of its
// own, ended by the strip-restart index (so a mesh holds fewer than 0xFFFF vertices).
constexpr uint16_t kStripRestart = 0xFFFF;

static std::vector<uint16_t> StripsOfTriangles(const std::vector<uint16_t>& list) {
    std::vector<uint16_t> strips;
    for (size_t t = 0; t + 2 < list.size(); t += 3)
        strips.insert(strips.end(), {list[t], list[t + 1], list[t + 2], kStripRestart});
    return strips;
}

Bytes MeshBuilder::Serialize() const {
    using namespace MeshLayout;
    Bytes b(kHeaderSize, '\0');
    std::vector<uint16_t> indices;
    std::vector<std::array<uint32_t, 3>> subs;
    for (const Sub& s : mSubs) {
        const std::vector<uint16_t> strip = StripsOfTriangles(s.indices);
        subs.push_back({s.material, uint32_t(indices.size()), uint32_t(strip.size())});
        indices.insert(indices.end(), strip.begin(), strip.end());
    }
    Put32(b, kMaterialCount, uint32_t(mMaterials.size()));
    Put32(b, kVertexCount, uint32_t(VertexCount()));
    b[kVertexFormat] = 1;
    b[kVertexStride] = 32;
    b[kReflectivity] = 20;
    b[kIsotropy] = 0;
    b[kReflectionFactor] = 10;
    Put32(b, kSubMeshCount, uint32_t(subs.size()));
    Put32(b, kIndexCount, uint32_t(indices.size()));
    Put32(b, kChildCount, 0);
    Put32(b, kSkeleton, 0);
    b.append(reinterpret_cast<const char*>(mVertices.data()), mVertices.size() * sizeof(float));
    for (uint16_t i : indices) b.append(reinterpret_cast<const char*>(&i), 2);
    for (const auto& s : subs) {
        Bytes r(kSubMeshSize, '\0');
        Put16(r, 0, uint16_t(s[0]));
        Put16(r, 2, uint16_t(s[1]));
        Put32(r, 12, s[2]);
        b += r;
    }
    for (uint32_t rsid : mMaterials) {
        Bytes r(kMaterialSize, '\0');
        Put32(r, 0, rsid);
        b += r;
    }
    b.resize((b.size() + 15) & ~size_t(15), '\0');
    return b;
}

Bytes CollisionMesh(const std::vector<CollisionTriangle>& faces) {
    CVector3 lo = faces.empty() ? CVector3{} : faces[0].a, hi = lo;
    for (const CollisionTriangle& t : faces)
        for (const CVector3& v : {t.a, t.b, t.c}) {
            lo = {std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
            hi = {std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
        }
    const CVector3 centre = (lo + hi) * 0.5f;
    Bytes b(32 + 148 * faces.size(), '\0');
    PutVector(b, 0, centre);
    PutFloat(b, 12, (hi - centre).LengthSquared() + 1.0f);
    Put32(b, 16, uint32_t(faces.size()));
    Put32(b, 20, 32);
    for (size_t i = 0; i < faces.size(); ++i) {
        const CollisionTriangle& t = faces[i];
        const size_t at = 32 + 148 * i;
        CVector3 n = (t.c - t.a).Cross(t.b - t.a);
        n.Normalize();
        PutVector(b, at, (t.a + t.b + t.c) * (1.0f / 3.0f));
        PutVector(b, at + 16, n);
        PutFloat(b, at + 28, -n.Dot(t.a));
        PutVector(b, at + 68, t.a);
        PutVector(b, at + 80, t.b);
        PutVector(b, at + 92, t.c);
    }
    return b;
}

namespace {

// A face p0 p1 p2 p3, counter-clockwise seen from the side it looks at.
void FaceQuad(CVector3 p0, CVector3 p1, CVector3 p2, CVector3 p3, MeshBuilder* mesh,
              std::vector<CollisionTriangle>* faces) {
    if (mesh) mesh->Quad(p0, p1, p2, p3);
    if (faces) {
        faces->push_back({p0, p3, p1});
        faces->push_back({p1, p3, p2});
    }
}

void FaceTriangle(CVector3 a, CVector3 b, CVector3 c, MeshBuilder* mesh,
                  std::vector<CollisionTriangle>* faces) {
    if (mesh) mesh->Triangle(a, b, c);
    if (faces) faces->push_back({a, c, b});
}

} // namespace

void AddPrism(const std::vector<CVector3>& polygon, float z0, float z1, MeshBuilder* mesh,
              std::vector<CollisionTriangle>* faces, bool withBottom) {
    const size_t n = polygon.size();
    if (n < 3) return;
    CVector3 centre = {0.0f, 0.0f, 0.0f};
    for (const CVector3& p : polygon) centre = centre + p;
    centre = centre * (1.0f / float(n));
    for (size_t i = 0; i < n; ++i) {
        const CVector3 a = polygon[i], b = polygon[(i + 1) % n];
        const CVector3 a0 = {a.x, a.y, z0}, b0 = {b.x, b.y, z0}, a1 = {a.x, a.y, z1}, b1 = {b.x, b.y, z1};
        FaceQuad(a0, b0, b1, a1, mesh, faces);
        FaceTriangle({centre.x, centre.y, z1}, a1, b1, mesh, faces);
        if (withBottom) FaceTriangle({centre.x, centre.y, z0}, b0, a0, mesh, faces);
    }
}

void AddFloor(float x0, float y0, float x1, float y1, float z, MeshBuilder* mesh,
              std::vector<CollisionTriangle>* faces, bool facingDown) {
    const CVector3 a = {x0, y0, z}, b = {x1, y0, z}, c = {x1, y1, z}, d = {x0, y1, z};
    if (facingDown)
        FaceQuad(a, d, c, b, mesh, faces);
    else
        FaceQuad(a, b, c, d, mesh, faces);
}

std::vector<CVector3> SlabPolygon(CVector3 p0, CVector3 p1, float thickness) {
    CVector3 d = p1 - p0;
    d.z = 0.0f;
    if (d.LengthSquared() <= 0.0f) d = {1.0f, 0.0f, 0.0f};
    d.Normalize();
    const CVector3 n = CVector3{-d.y, d.x, 0.0f} * (thickness * 0.5f);
    const CVector3 e = d * (thickness * 0.5f); // the ends overlap the next slab
    return {p0 - e - n, p1 + e - n, p1 + e + n, p0 - e + n};
}

std::vector<CVector3> RoundedSlabPolygon(CVector3 p0, CVector3 p1, float thickness, int capCorners) {
    CVector3 d = p1 - p0;
    d.z = 0.0f;
    if (d.LengthSquared() <= 0.0f) d = {1.0f, 0.0f, 0.0f};
    const float along = std::atan2(d.y, d.x), r = thickness * 0.5f;
    std::vector<CVector3> p;
    // Counter-clockwise: the cap round p1 from its right side to its left, then the cap round p0.
    for (int end = 0; end < 2; ++end) {
        const CVector3 c = end == 0 ? p1 : p0;
        const float from = along - 1.5707963f + 3.1415927f * float(end);
        for (int i = 0; i <= capCorners; ++i) {
            const float a = from + 3.1415927f * float(i) / float(capCorners);
            p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a), 0.0f});
        }
    }
    return p;
}

std::vector<CVector3> CirclePolygon(CVector3 centre, float radius, int corners) {
    std::vector<CVector3> p;
    for (int i = 0; i < corners; ++i) {
        const float a = 6.2831853f * float(i) / float(corners);
        p.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0.0f});
    }
    return p;
}

std::vector<CVector3> BoxPolygon(CVector3 centre, float halfWidth, float halfDepth, float angleDegrees) {
    const float a = angleDegrees * 0.017453293f;
    const float c = std::cos(a), s = std::sin(a);
    // x across the face, y the depth; turned counter-clockwise by the angle.
    const float corners[4][2] = {
        {-halfWidth, -halfDepth}, {halfWidth, -halfDepth}, {halfWidth, halfDepth}, {-halfWidth, halfDepth}};
    std::vector<CVector3> p;
    for (const auto& k : corners)
        p.push_back({centre.x + k[0] * c - k[1] * s, centre.y + k[0] * s + k[1] * c, 0.0f});
    return p;
}

// ---------------------------------------------------------------------------------------------
// Sounds
// ---------------------------------------------------------------------------------------------

Bytes SoundResource(const std::vector<int16_t>& samples, bool loops) {
    constexpr uint32_t kRate = 22050;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    Bytes s(kSoundDataOffset, '\0');
    Put32(s, 0, loops ? kSoundFlagLoops : 0);
    Put16(s, 4, 1);
    Put16(s, 6, 1);
    Put32(s, 8, kRate);
    Put32(s, 12, kRate * 2);
    Put16(s, 16, 2);
    Put16(s, 18, 16);
    Put32(s, 56, uint32_t(samples.size()));
    Put32(s, 60, dataBytes);
    s.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return s;
}

std::vector<int16_t> Synthesize(const std::string& wave, float frequency, int milliseconds, uint32_t seed) {
    constexpr float kRate = 22050.0f;
    const size_t n = size_t(float(milliseconds) * kRate / 1000.0f);
    std::vector<int16_t> out(n);
    uint32_t noise = seed * 2654435761u + 1u;
    auto white = [&noise]() {
        noise = noise * 214013u + 2531011u;
        return float((noise >> 16) & 0x7FFF) / 16383.5f - 1.0f;
    };
    float low = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / kRate;
        const float length = float(milliseconds) / 1000.0f;
        const float attack = std::fmin(1.0f, t / 0.004f);
        float v = 0.0f;
        if (wave == "chime") {
            const float env = attack * std::exp(-t * 5.0f / length);
            v = env * (0.7f * std::sin(6.2831853f * frequency * t) +
                       0.3f * std::sin(6.2831853f * 2.0f * frequency * t));
        } else if (wave == "bell") {
            const float env = attack * std::exp(-t * 4.0f / length);
            v = env * (0.6f * std::sin(6.2831853f * frequency * t) +
                       0.4f * std::sin(6.2831853f * 2.76f * frequency * t));
        } else if (wave == "thump") {
            const float env = attack * std::exp(-t * 8.0f / length);
            const float f = frequency * (1.0f + 2.0f * std::exp(-t * 30.0f));
            low += (white() - low) * 0.08f;
            v = env * (0.8f * std::sin(6.2831853f * f * t) + 0.6f * low);
        } else if (wave == "buzz") {
            const float env = attack * std::fmin(1.0f, (length - t) / 0.01f);
            v = 0.4f * env * (std::sin(6.2831853f * frequency * t) >= 0.0f ? 1.0f : -1.0f);
        } else if (wave == "click") {
            v = std::exp(-t * 400.0f) * white();
        } else { // noise
            const float env = attack * std::exp(-t * 6.0f / length);
            low += (white() - low) * std::fmin(1.0f, frequency / kRate * 6.2831853f);
            v = env * low * 2.0f;
        }
        v = std::fmax(-1.0f, std::fmin(1.0f, v));
        out[i] = int16_t(v * 26000.0f);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Archives
// ---------------------------------------------------------------------------------------------

void Manifest::Reach(int index) {
    while (mFirst + int(mGlobals.size()) < index) mGlobals.push_back(Global{false, {{0, "-", false}}});
}

void Manifest::Single(int index, Member m) {
    Reach(index);
    mGlobals.push_back(Global{false, {m}});
}

void Manifest::Package(int index, const std::vector<Member>& members) {
    Reach(index);
    mGlobals.push_back(Global{true, members});
}

std::string Manifest::Text(const std::string& comment) const {
    std::string t = "# " + comment + "\nfirst " + std::to_string(mFirst) + "\n";
    auto entry = [](const Member& m) {
        return "entry " + std::to_string(m.type) + " 0 " + m.file + (m.lz ? " lz" : "") + "\n";
    };
    for (const Global& g : mGlobals) {
        if (!g.package) {
            t += entry(g.members[0]);
            continue;
        }
        t += "package\n";
        for (const Member& m : g.members) t += "  " + entry(m);
        t += "end\n";
    }
    return t;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace table_resources
