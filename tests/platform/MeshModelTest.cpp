/*
 * Tests how mesh resources are checked, fixed up in place, drawn, animated and released. The mesh
 * fixture turns node specs into bytes; a test either hands these straight to the fix-up or packs
 * them into an archive in a temporary directory and loads them by resource id. Drawing is judged
 * without pixels: the null GPU backend logs its calls and keeps its buffer bytes, and the tests
 * compare those. The render-state and cube-map tests need only the headless renderer and set up no
 * resource tables.
 */
#include "engine/MemManager.h"
#include "engine/ResourceArchive.h"
#include "engine/RezFixture.h"
#include "platform/BitmapHeader.h"
#include "platform/CPCFactory.h"
#include "platform/CPCRenderInterface.h"
#include "platform/CPCRenderState.h"
#include "platform/FrameTiming.h"
#include "platform/MeshModel.h"
#include "platform/HeadlessRenderer.h"
#include "support/TestHeap.h"
#include "support/MeshFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace mesh_model_test {

using namespace MeshLayout;

// A root with a skeleton and one PBR child with three sub-meshes, the last naming a material that
// does not exist. Layout: root 0, skeleton 416, bones 448 and 480, child 512, end 1024.
NodeSpec TwoNodeMesh(uint32_t texture) {
    // A sub-mesh triple is material index, first index and index count, so {1, 3, 3} draws indices
    // 3 to 5 with material 1. The child has materials 0 and 1 only, which leaves {7, 0, 6} as the
    // sub-mesh that must not be drawn. The offsets and draw counts expected below follow from
    // these sizes, so a change here moves them too.
    NodeSpec child;
    child.flags = kFlagPbr;
    child.vertexCount = 4;
    child.indices = {0, 1, 2, 2, 1, 3};
    child.subMeshes = {{0, 0, 3}, {1, 3, 3}, {7, 0, 6}};
    child.materials = {{texture, texture, 0}, {texture, 0, 0}};
    NodeSpec root;
    root.vertexCount = 3;
    root.indices = {0, 1, 2};
    root.subMeshes = {{0, 0, 3}};
    root.materials = {{texture, 0, 0}};
    root.skeleton = true;
    root.children = {child};
    return root;
}

// Builds a bitmap resource as raw bytes: the header, then 16 bytes of 0xFF for 2 x 2 pixels at 4
// bytes each. The handle doubles as a tag in the animation test, which runs without a renderer and
// tells its frames apart by it.
std::string BitmapBytes(uint16_t frameMs, uint8_t mode, int32_t handle) {
    BitmapHeader h{};
    h.width = h.height = 2;
    h.imageWidth = h.imageHeight = 2;
    h.frameDurationMs = frameMs;
    h.animationMode = mode;
    h.textureHandle = handle;
    std::string b(reinterpret_cast<const char*>(&h), sizeof h);
    b.append(16, '\xFF');
    return b;
}

// Reads the stored 32-bit value itself, so a test can check the offset in a field and not the
// pointer an accessor makes of it.
uint32_t At(const void* base, uint32_t byte) {
    return MeshHeader_Read32(base, byte);
}

std::vector<std::string> Draws() {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the order of the calls is kept.
    for (const std::string& c : GpuNull_Calls())
        if (c.rfind("DrawIndexed", 0) == 0) out.push_back(c);
    return out;
}

// Resource tables on a heap of their own; the mesh hooks installed.
class MeshResources {
public:
    // The heap member is built before this body runs, so it is in place when the tables are set
    // up.
    MeshResources() {
        InitResourceTables();
        MeshModel_InstallResourceHooks();
    }
    // The body runs before the heap member is destroyed, so the tables are freed while their heap
    // still exists. The hooks are global and are taken out here for the tests that follow.
    ~MeshResources() {
        FreeResourceTables();
        Resource_SetTypeHooks(nullptr);
        MeshModel_ResetForTests();
    }

private:
    TestHeap mHeap{32u << 20};
};

TEST(MeshModelTest, MeshResourceLoadsFixesUpDrawsAndReleases) {
    HeadlessRenderer hr(kGpuBackendNull);
    ASSERT_TRUE(hr.ok);
    TempDir dir;
    dir.Enter();
    MeshResources resources;
    std::string mesh;
    // The mesh names its texture by resource id 100, which is the id the manifest below gives to
    // tex.bin.
    SerializeMeshNode(TwoNodeMesh(100), mesh);
    ASSERT_EQ(mesh.size(), 1024u);
    dir.Write("tex.bin", BitmapBytes(0, 0, 0));
    dir.Write("mesh.bin", mesh);
    // Entries are numbered upward from "first": the bitmap becomes resource 100 and the mesh 101.
    ASSERT_TRUE(PackArchive(dir, "m.rez", "first 100\nentry 141 0 tex.bin\nentry 142 0 mesh.bin\n"));
    ASSERT_NE(OpenResourceArchive(dir.File("m.rez").c_str()), nullptr);
    void* texture = LoadResource(100);
    ASSERT_NE(texture, nullptr);
    auto* root = static_cast<MeshHeader*>(LoadResource(101));
    ASSERT_NE(root, nullptr);

    // Address fields hold offsets from the root.
    EXPECT_EQ(At(root, kVertexData), 264u);
    // The offsets add up from the counts: vertices start at 264 and take 3 x 32 = 96 bytes, giving
    // 360; three 2-byte indices give 366; one 16-byte sub-mesh gives 382.
    EXPECT_EQ(At(root, kIndexData), 360u);
    EXPECT_EQ(At(root, kSubMeshTable), 366u);
    EXPECT_EQ(At(root, kMaterialTable), 382u);
    EXPECT_EQ(At(root, kSkeleton), 416u);
    EXPECT_EQ(At(root, kFirstChild), 512u);
    EXPECT_EQ(At(root, kNextSibling), 0u);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(root);
    // The skeleton block at 416 holds offsets counted from the root, not from itself. The first
    // bone, at 448, links to the second at 480, whose own link at byte 24 is zero.
    EXPECT_EQ(At(base + 416, 4), 432u);
    EXPECT_EQ(At(base + 416, 8), 440u);
    EXPECT_EQ(At(base + 416, 12), 448u);
    EXPECT_EQ(At(base + 448, 20), 480u);
    EXPECT_EQ(At(base + 480, 24), 0u);
    MeshHeader* child = MeshHeader_FirstChild(root);
    ASSERT_EQ(reinterpret_cast<uint8_t*>(child), reinterpret_cast<uint8_t*>(root) + 512);
    EXPECT_EQ(MeshHeader_Root(child), root);
    // A child's offsets count from the root as well: 512 + 264 = 776. Then 4 x 32 bytes of
    // vertices, 6 x 2 of indices and 3 x 16 of sub-meshes lead to 964.
    EXPECT_EQ(At(child, kVertexData), 776u);
    EXPECT_EQ(At(child, kMaterialTable), 964u);
    EXPECT_EQ(MeshHeader_NextSibling(child), nullptr);
    // Three outcomes: a named texture gives the very block loaded above, an id of 0 gives null,
    // and material 2, one past the table of two, gives null as well.
    EXPECT_EQ(MeshHeader_MaterialTexture(child, 0, 1), texture);
    EXPECT_EQ(MeshHeader_MaterialTexture(child, 1, 1), nullptr);
    EXPECT_EQ(MeshHeader_MaterialTexture(child, 2, 0), nullptr);

    // One GPU buffer pair per node.
    LumenorRenderer* r = hr.renderer.get();
    const int32_t rootId = MeshHeader_MeshId(root), childId = MeshHeader_MeshId(child);
    ASSERT_GE(rootId, 0);
    ASSERT_GE(childId, 0);
    EXPECT_NE(rootId, childId);
    EXPECT_EQ(r->mMeshIndexCounts[size_t(rootId)], 3);
    EXPECT_EQ(r->mMeshIndexCounts[size_t(childId)], 6);
    EXPECT_NE(r->mMeshVertexBuffers[size_t(childId)].Get(), nullptr);

    // The hierarchy draws one indexed draw per sub-mesh; a material outside the table is skipped.
    GpuNull_ClearCalls();
    EXPECT_EQ(DrawMeshHierarchy(root), 1);
    EXPECT_EQ(Draws(),
              (std::vector<std::string>{"DrawIndexed 3 0 0", "DrawIndexed 3 0 0", "DrawIndexed 3 3 0"}));
    // The single-node draw stops at that material; no children.
    GpuNull_ClearCalls();
    EXPECT_EQ(DrawMesh(child), 1);
    EXPECT_EQ(Draws().size(), 2u);
    GpuNull_ClearCalls();
    EXPECT_EQ(DrawMesh(root), 1);
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_EQ(DrawMesh(nullptr), 1);

    // A model over the mesh draws through the rendering interface, answering 0 for a draw.
    CPCRenderState state;
    // The interface and its state must stay alive while the model draws, so both are locals that
    // outlast it.
    CPCRenderInterface renderInterface(&state);
    EXPECT_EQ(state.IsHDREnabled(), 0);
    CPCFactory factory;
    IModel* model = factory.CreateModel(root);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetVertexCount(), 3);
    EXPECT_EQ(model->GetVertexStride(), 32);
    EXPECT_EQ(model->GetVertexData(), base + 264);
    EXPECT_EQ(model->GetMeshHeader(), root);
    GpuNull_ClearCalls();
    // Three draws show that the model walks the whole hierarchy, as DrawMeshHierarchy does, and
    // not the root alone.
    EXPECT_EQ(model->Draw(nullptr), 0);
    EXPECT_EQ(Draws().size(), 3u);
    IModel* instanced = factory.CreateInstancedModel(root, 7, 9);
    ASSERT_NE(instanced, nullptr);
    EXPECT_EQ(instanced->GetMeshHeader(), nullptr);
    EXPECT_EQ(instanced->GetVertexCount(), 0);
    EXPECT_EQ(static_cast<CPCInstancedModel*>(instanced)->SetInstanceIndex(4), 4);
    delete static_cast<IDrawable*>(model);
    delete instanced;

    // Unloading releases both nodes' buffers, once.
    EXPECT_EQ(UnloadResource(101), 1);
    // The ids were read before the unload, since the mesh block they came from must not be touched
    // after it. The renderer's slots can still be checked through them, and the root's id is back
    // among the free ones.
    EXPECT_EQ(r->mMeshVertexBuffers[size_t(rootId)].Get(), nullptr);
    EXPECT_EQ(r->mMeshVertexBuffers[size_t(childId)].Get(), nullptr);
    EXPECT_EQ(r->mFreeMeshes.count(rootId), 1u);
}

TEST(MeshModelTest, FixupRefusesBlocksThatRunPastTheirEnd) {
    MeshResources resources;
    NodeSpec plain;
    plain.vertexCount = 3;
    plain.indices = {0, 1, 2};
    plain.subMeshes = {{0, 0, 3}};
    std::string good;
    SerializeMeshNode(plain, good);

    // One way to damage the good block. An offset of 0 stands for "no patch", so the field at byte
    // 0 cannot be patched from this table; a smaller size only tells the fix-up that the block is
    // shorter, while the string keeps its full length.
    struct Case {
        const char* what;
        uint32_t offset; // field patched (0: none)
        uint32_t value;
        size_t size; // bytes handed to the fix-up
    };
    // The huge counts guard the size arithmetic: 0x40000000 vertices of 32 bytes are 2^35 bytes,
    // which wraps to 0 in 32 bits and would pass as an empty array. The cuts fall in known places:
    // 200 is inside the 264-byte header, and 300 is inside the vertices, which end at 360.
    const Case cases[] = {
        {"whole block", 0, 0, good.size()},
        {"short header", 0, 0, 200},
        {"vertices cut", 0, 0, 300},
        {"huge vertex count", kVertexCount, 0x40000000, good.size()},
        {"huge index count", kIndexCount, 0xFFFFFFFF, good.size()},
        {"sub-meshes past the end", kSubMeshCount, 1000, good.size()},
        {"child past the end", kChildCount, 1, good.size()},
        {"format wider than the block", kVertexFormat, 16, good.size()},
        {"skeleton past the end", kSkeleton, 1, good.size()},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, because the fix-up works in place on the bytes it is
        // given.
        std::string bytes = good;
        // The vertex format is patched as a single byte; a 32-bit write would also change the
        // three bytes after it.
        if (c.offset == kVertexFormat)
            bytes[c.offset] = char(c.value);
        else if (c.offset)
            MeshPut32(bytes, c.offset, c.value);
        LogCapture log;
        const int result = MeshResource_Fixup(bytes.data(), uint32_t(c.size));
        const bool whole = c.offset == 0 && c.size == good.size();
        // The untouched block passes although it has no materials and its sub-mesh names material
        // 0: a bad material index is left to drawing and does not fail the fix-up.
        EXPECT_EQ(result, whole ? 1 : 0) << c.what;
        if (!whole) {
            EXPECT_NE(log.Text().find("Mesh fix-up failed"), std::string::npos) << c.what;
        }
    }

    // A texture that never loads fails the fix-up.
    NodeSpec textured = plain;
    // The upper half of the id is the package and the lower half the entry: 0x00630005 is entry 5
    // of package 99, and no archive is open here to supply it. The log prints the id in hex
    // without leading zeros.
    textured.materials = {{0x00630005, 0, 0}};
    std::string bytes;
    SerializeMeshNode(textured, bytes);
    LogCapture log;
    EXPECT_EQ(MeshResource_Fixup(bytes.data(), uint32_t(bytes.size())), 0);
    EXPECT_NE(log.Text().find("texture 630005 not found"), std::string::npos);
}

// A model is something to draw: a block of zeros is a tree of one empty node, and is refused; the
// textures a model names are read as its fix-up reads them.
TEST(MeshModelTest, AModelWithoutATriangleIsRefusedAndItsTexturesAreNamed) {
    MeshResources resources;
    const std::vector<uint8_t> zeros(4096, 0);
    std::string why;
    EXPECT_EQ(MeshResource_Problem(zeros.data(), uint32_t(zeros.size()), &why), 1);
    EXPECT_EQ(why.rfind("it holds no triangle to draw", 0), 0u) << why;
    // The fix-up gets a temporary copy, since the zeros are const and it needs a writable block.
    EXPECT_EQ(MeshResource_Fixup(std::vector<uint8_t>(zeros).data(), uint32_t(zeros.size())), 0);
    std::string mesh;
    SerializeMeshNode(TwoNodeMesh(0x00640003), mesh);
    std::vector<uint32_t> named;
    // The names are read from the serialized bytes before any fix-up, so no texture has to be
    // loaded or even exist.
    ASSERT_TRUE(MeshResource_NamedTextures(mesh.data(), uint32_t(mesh.size()), &named));
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(named[0], 0x00640003u);
}

TEST(MeshModelTest, PingPongAnimationCyclesForwardAndBack) {
    TempDir dir;
    dir.Enter();
    MeshResources resources;
    NodeSpec node;
    node.vertexCount = 3;
    node.indices = {0, 1, 2};
    node.subMeshes = {{0, 0, 3}};
    node.materials = {{0x00640000, 0, 0}};
    std::string mesh;
    SerializeMeshNode(node, mesh);
    // The last frame alone carries animation mode 2, the other two mode 0. The loop number is
    // stored as the handle, to be compared with the frame shown.
    for (int i = 0; i < 3; ++i)
        dir.Write("f" + std::to_string(i) + ".bin", BitmapBytes(100, i == 2 ? 2 : 0, i));
    dir.Write("mesh.bin", mesh);
    ASSERT_TRUE(
        PackArchive(dir, "a.rez",
                    "first 100\npackage\nentry 141 0 f0.bin\nentry 141 0 f1.bin\nentry 141 0 f2.bin\nend\n"
                    "entry 142 0 mesh.bin\n"));
    ASSERT_NE(OpenResourceArchive(dir.File("a.rez").c_str()), nullptr);
    // The package block makes the three bitmaps one package, number 100, and leaves 101 for the
    // mesh. The mesh names only 0x00640000, the first entry of package 100, so the other frames
    // are loaded with the package before the mesh is.
    ASSERT_EQ(LoadPackage(100), 1);
    auto* root = static_cast<MeshHeader*>(LoadResource(101));
    ASSERT_NE(root, nullptr);

    // The frame clock is a global shared with other tests and is put back at the end.
    const int32_t saved = gFrameClockMs;
    // 100, 100, 100 ms back and forth: a 400 ms cycle 0, 1, 2, 1.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {99, 0},  {100, 1}, {250, 2},
                                                 {300, 1}, {399, 1}, {400, 0}, {1210, 0}};
    // The step is the clock modulo 400, divided by 100. At 300 that is step 3, which shows frame 1
    // on the way back; 1210 leaves 10 after three full cycles, so frame 0 shows.
    for (const auto& [clock, frame] : cases) {
        gFrameClockMs = clock;
        EXPECT_EQ(UpdateMeshTextureAnimation(root), 1);
        const BitmapHeader* shown = MeshHeader_MaterialTexture(root, 0, 0);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->textureHandle, frame) << clock;
    }
    gFrameClockMs = saved;
}

TEST(MeshModelTest, RenderStateCalls) {
    HeadlessRenderer hr(kGpuBackendNull);
    ASSERT_TRUE(hr.ok);
    LumenorRenderer* r = hr.renderer.get();

    EXPECT_EQ(SetUVOffset(0.25f, 0.5f), 1);
    EXPECT_EQ(r->mObjectUvTransform[0], 0.25f);
    EXPECT_EQ(r->mBlock3D.uvTransform[1], 0.5f);
    EXPECT_EQ(ResetUVOffset(), 1);
    EXPECT_EQ(r->mObjectUvTransform[1], 0.0f);

    CMatrix4 m;
    Matrix4Identity(&m);
    // Element 12 is row 3, column 0. Transposed it becomes row 0, column 3, which is element 3 of
    // the shader block.
    m.m[12] = 3.0f;
    EXPECT_EQ(SetWorldMatrix(&m), 1);
    EXPECT_EQ(r->mBlock3D.model[3], 3.0f); // handed over transposed
    EXPECT_EQ(SetWorldMatrix(nullptr), 1);
    EXPECT_EQ(r->mBlock3D.model[3], 0.0f);

    // Capture targets: an index outside the list binds the main targets.
    EXPECT_EQ(CreateOffscreenTarget512(), 1);
    ASSERT_EQ(GetCaptureTargetCount(), 1);
    const BitmapHeader* b = GetCaptureTargetBitmap(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 512);
    // 0x800 is 2048 bytes, a row of 512 pixels at 4 bytes each.
    EXPECT_EQ(b->pitch, 0x800);
    EXPECT_FLOAT_EQ(b->texelFactorX, 1.0f / 512.0f);
    EXPECT_EQ(r->mEnvReplacedHandle, b->textureHandle);
    EXPECT_EQ(SelectRenderTarget(0, 2), 1);
    EXPECT_EQ(r->mBoundColour, b->textureHandle);
    // With one target in the list, -1 and 1 are the nearest indices outside it on either side.
    for (int32_t index : {-1, 1}) {
        EXPECT_EQ(SelectRenderTarget(index, 3), 1);
        EXPECT_EQ(r->mBoundColour, r->mSceneColour) << index;
    }

    SetDiffuseLightingSet(7);
    EXPECT_EQ(GetDiffuseLightingSet(), 7);
    // Creating the capture target had put its own handle in this field; the lighting set now
    // replaces it.
    EXPECT_EQ(r->mEnvReplacedHandle, 7);

    SetDrawAlpha(200);
    EXPECT_EQ(ResetDrawColour(0, 64), 1);
    // Colour bytes and alpha use different scales: a colour byte of 128 stands for 1.0, while the
    // alpha of 64 is divided by 255. The alpha from SetDrawAlpha is held apart and survives the
    // reset.
    EXPECT_EQ(gDraw2D.colourBytes[0], 128);
    EXPECT_EQ(gDraw2D.colourBytes[3], 64);
    EXPECT_FLOAT_EQ(gDraw2D.colour[3], 64.0f / 255.0f);
    EXPECT_EQ(gDraw2D.alpha, 200);
    // No MeshResources object is here to do this on leaving, so the test resets the module itself,
    // while the renderer is still alive.
    MeshModel_ResetForTests();
}

TEST(MeshModelTest, CubeMapCrossDrawsSixTintedFaces) {
    HeadlessRenderer hr(kGpuBackendNull);
    ASSERT_TRUE(hr.ok);
    hr.BindScreenTarget(64, 64);
    LumenorRenderer* r = hr.renderer.get();
    BitmapHeader cube{};
    cube.width = cube.height = 16;
    cube.texelFactorX = cube.texelFactorY = 1.0f / 16.0f;
    cube.textureHandle = 0;
    // Vertices are counted from here, so whatever the renderer has already put in the ring does
    // not matter.
    const int32_t first = r->mRingVertexCount;
    EXPECT_EQ(DebugDrawCubeMapCross(&cube, 8, 4), 0); // no diffuse block: nothing printed
    ASSERT_EQ(r->mRingVertexCount - first, 24);
    const std::vector<uint8_t>* bytes = GpuNull_BufferData(r->mRingBuffers[r->mRingIndex].Get());
    ASSERT_NE(bytes, nullptr);
    struct Want {
        float x, y, r, g, b, a;
    };
    // The first corner and tint of each face, on a grid with a step of 8. Opposite faces of the
    // folded cross share a colour, and alpha 0 or 1 tells the two apart: the blue pair are the
    // left and right arms at x 4 and 20. The tint 1.9921875 is 255 / 128.
    const Want want[6] = {{12, 16, 1.9921875f, 0, 0, 0}, {12, 0, 1.9921875f, 0, 0, 1},
                          {12, 8, 0, 1.9921875f, 0, 0},  {12, 24, 0, 1.9921875f, 0, 1},
                          {4, 8, 0, 0, 1.9921875f, 0},   {20, 8, 0, 0, 1.9921875f, 1}};
    for (int i = 0; i < 6; ++i) {
        RingVertex v;
        // Each face is a quad of 4 vertices, so face i starts at first + 4 * i; face 5 starts 20
        // vertices on.
        std::memcpy(&v, bytes->data() + size_t(first + 4 * i) * sizeof v, sizeof v);
        EXPECT_EQ(v.x, want[i].x) << i;
        EXPECT_EQ(v.y, want[i].y) << i;
        EXPECT_EQ(v.r, want[i].r) << i;
        EXPECT_EQ(v.g, want[i].g) << i;
        EXPECT_EQ(v.b, want[i].b) << i;
        EXPECT_EQ(v.a, want[i].a) << i;
    }
    // The last face was blue with a green of 0, so a green of 1.9921875 shows that the draw colour
    // is set to full white after the cross.
    EXPECT_EQ(gDraw2D.alpha, 255);
    EXPECT_EQ(gDraw2D.colour[1], 1.9921875f);
    EXPECT_EQ(gDraw2D.colourBytes[0], 255);
}

} // namespace mesh_model_test
