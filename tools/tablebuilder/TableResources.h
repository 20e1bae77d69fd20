#pragma once

// The resource formats the table builder writes, byte by byte: bitmap records (type 141), mesh
// resources (type 142: one node, 32-byte vertices of position, normal and texture coordinates),
// collision meshes (type 44: a 32-byte header and 148-byte faces), sound resources (type 143) and
// the manifest that rezpack packs.

#include "engine/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace table_resources {

using Bytes = std::string;

// ---- Pictures ----

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height);
    void Put(int x, int y, const uint8_t rgb[3], uint8_t a = 255);
    void Fill(const uint8_t rgb[3], uint8_t a = 255);
    void Gradient(const uint8_t top[3], const uint8_t bottom[3]);
    void Box(int x0, int y0, int x1, int y1, const uint8_t rgb[3], uint8_t a = 255);
    void Frame(int thickness, const uint8_t rgb[3]);
    void Disc(float cx, float cy, float radius, const uint8_t rgb[3], uint8_t a = 255);
    // Text in a 5 x 7 block font, each dot `scale` pixels, starting at (x, y); upper case,
    // digits and a few signs.
    void Text(int x, int y, int scale, const std::string& text, const uint8_t rgb[3]);
    static int TextWidth(const std::string& text, int scale);

    // Painting over what is there: a colour laid on a pixel with a coverage (0 to 1) times the
    // alpha, and shapes with smooth (sampled) edges.
    void Blend(int x, int y, const uint8_t rgb[3], float coverage);
    void Polygon(const std::vector<float>& xy, const uint8_t rgb[3], uint8_t a = 255); // x0 y0 x1 y1 ...
    void Line(float x0, float y0, float x1, float y1, float width, const uint8_t rgb[3], uint8_t a = 255);
    void Ring(float cx, float cy, float inner, float outer, const uint8_t rgb[3], uint8_t a = 255);
    // A disc at full alpha out to `full`, fading to nothing at `radius`.
    void Glow(float cx, float cy, float full, float radius, const uint8_t rgb[3], uint8_t a = 255);
    // A copy scaled down by two in each direction (each pixel the mean of four).
    Canvas Half() const;
};

// Text drawn with FreeType from one font file; without a font every call draws nothing.
class TextPainter {
public:
    explicit TextPainter(const std::string& fontPath);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;
    bool Ready() const { return mFace != nullptr; }
    int Width(const std::string& text, int size);
    // The text centred on (cx, baseline) at the largest size up to `size` that fits maxWidth; an
    // outline of `outline` pixels in the second colour first when it is above 0. Answers the size.
    int Centred(Canvas& c, const std::string& text, int size, int cx, int baseline, int maxWidth,
                const uint8_t rgb[3], int outline = 0, const uint8_t outlineRgb[3] = nullptr);

private:
    void* mLibrary = nullptr;
    void* mFace = nullptr;
};

// A bitmap record: the 76-byte header and RGBA pixels, with the header's second flag word (a cube
// map is a strip of six square faces, one above the other). A flat texture gets its smaller levels
// made by the renderer.
Bytes BitmapRecord(const Canvas& c, uint16_t flags2 = 0);

// ---- Meshes ----

struct CollisionTriangle {
    CVector3 a, b, c; // the face looks along (c - a) x (b - a)
};

// A render mesh under construction: triangles grouped by material (one texture each).
//
// A shaded mesh (the default) carries a colour in each vertex: the current colour times the light
// that falls on the vertex's face from the table's lamps above it, so that tops are lit as the
// playfield is and sides step darker by the way they face; the renderer multiplies its texture by
// that colour. A reflective mesh instead mirrors the table's surroundings (the environment map)
// over its texture by the given share, as polished metal does.
class MeshBuilder {
public:
    // Starts (or returns to) the material with this texture.
    void Material(uint32_t textureRsid);
    // The colour of the vertices that follow (white at first).
    void Colour(const uint8_t rgb[3]);
    // A triangle seen from both sides (unless FrontOnly); uv from the planar mapping of the
    // current material.
    void Triangle(CVector3 a, CVector3 b, CVector3 c);
    // The same with texture coordinates of its own at each corner (u across the texture, v down it).
    void Triangle(CVector3 a, CVector3 b, CVector3 c, const float uv[3][2]);
    void Quad(CVector3 p0, CVector3 p1, CVector3 p2, CVector3 p3);
    bool Empty() const { return mVertexCount == 0; }
    size_t VertexCount() const { return mVertexCount; }
    // A reflective mesh: the share (0 to 1) of the environment in its colour.
    void Reflective(float share) { mReflection = share; }
    // The triangles that follow get their front only: a picture laid over the playfield without
    // writing the depth would otherwise be blended twice, its back face over its front.
    void FrontOnly(bool on) { mFrontOnly = on; }
    Bytes Serialize() const;
    float uvScale = 1.0f / 256.0f; // texture repeats per unit in x and y (planar mapping)
    float uvScaleV = 0.0f;         // a scale of its own for v (0: uvScale)
    CVector3 uvOrigin = {0.0f, 0.0f, 0.0f};

private:
    struct Sub {
        uint32_t material;
        std::vector<uint16_t> indices;
    };
    // uv null: the planar mapping.
    void Vertex(CVector3 p, CVector3 n, float light, const float* uv = nullptr);
    Bytes mVertices;
    size_t mVertexCount = 0;
    uint8_t mColour[3] = {255, 255, 255};
    float mReflection = -1.0f; // below 0: a shaded mesh
    bool mFrontOnly = false;
    std::vector<uint32_t> mMaterials;
    std::vector<Sub> mSubs;
    int mCurrent = -1;
};

// The light a face with this normal receives (1 for a face looking straight up).
float FaceLight(CVector3 normal);

// The renderer draws a mesh's indices as one triangle strip per sub-mesh: the strip of a list of
// triangles (three indices each), joined by empty triangles, each keeping its winding.
std::vector<uint16_t> StripOfTriangles(const std::vector<uint16_t>& list);

// The collision mesh resource of the triangles, bound by the sphere around all vertices.
Bytes CollisionMesh(const std::vector<CollisionTriangle>& faces);
// The same with a bound of its own (a flipper's: its reach), which must hold every vertex.
Bytes CollisionMesh(const std::vector<CollisionTriangle>& faces, CVector3 centre, float radius);

// Shapes, added to a render mesh and/or a collision list (either may be null). A prism stands on
// the polygon (counter-clockwise seen from above) from z0 to z1, with its top and sides; floors
// look up.
void AddPrism(const std::vector<CVector3>& polygon, float z0, float z1, MeshBuilder* mesh,
              std::vector<CollisionTriangle>* faces, bool withBottom = false);
void AddFloor(float x0, float y0, float x1, float y1, float z, MeshBuilder* mesh,
              std::vector<CollisionTriangle>* faces, bool facingDown = false);
// The polygon of a slab of thickness t along a segment, of a circle (n corners) and of a box
// turned by angle degrees about (cx, cy).
std::vector<CVector3> SlabPolygon(CVector3 p0, CVector3 p1, float thickness);
// The same slab with round ends (half circles of capCorners edges about p0 and p1): a ball that
// comes to its end rolls off it instead of resting on a flat end.
std::vector<CVector3> RoundedSlabPolygon(CVector3 p0, CVector3 p1, float thickness, int capCorners);
std::vector<CVector3> CirclePolygon(CVector3 centre, float radius, int corners);
std::vector<CVector3> BoxPolygon(CVector3 centre, float halfWidth, float halfDepth, float angleDegrees);

// ---- Sounds ----

// A 16-bit mono sound resource at 22,050 Hz.
Bytes SoundResource(const std::vector<int16_t>& samples, bool loops = false);
// Waveforms: "chime" (a decaying sine with an overtone), "bell" (two inharmonic partials),
// "thump" (low sine sweep under a noise burst), "buzz" (a square wave), "noise" (a noise burst
// with a fast attack), "click" (a few ms of noise).
std::vector<int16_t> Synthesize(const std::string& wave, float frequency, int milliseconds, uint32_t seed);

// ---- Archives ----

// A manifest for rezpack: globals from `first`, each a single file or a package of members.
class Manifest {
public:
    explicit Manifest(int first) : mFirst(first) {}
    struct Member {
        int type;
        std::string file; // "-": no bytes
        bool lz;
    };
    // Adds the global `index` (consecutive; gaps are filled with empty entries).
    void Single(int index, Member m);
    void Package(int index, const std::vector<Member>& members);
    std::string Text(const std::string& comment) const;
    int Last() const { return mFirst + int(mGlobals.size()) - 1; }

private:
    void Reach(int index);
    int mFirst;
    struct Global {
        bool package = false;
        std::vector<Member> members;
    };
    std::vector<Global> mGlobals;
};

bool WriteFile(const std::string& path, const Bytes& bytes);

// ---- A table's own pictures and models, from the files a user has ----

// A picture resource (type 141) that holds a PNG image as it is: the game decodes it when it loads.
// False, with why, when the bytes are no PNG image the game draws.
bool PictureFromPng(const Bytes& png, Bytes* out, std::string* why);
// A model (type 142) from a Wavefront OBJ text: its faces ("f", fans of three corners and more)
// over its vertices ("v") and texture coordinates ("vt"; without them a planar mapping), one
// material whose texture is the resource `texture`. False, with why (and the line), when the text
// holds no face or names a corner it does not give.
bool ModelFromObj(const std::string& obj, uint32_t texture, Bytes* out, std::string* why);
// A resource id as the manifests write it: "P:I" (item I of the package at global index P) or a
// global index; false when the text is neither.
bool ParseResourceId(const std::string& text, uint32_t* rsid);

} // namespace table_resources
