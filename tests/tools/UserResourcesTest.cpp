// The table builder's makers of a table's own resources from a user's files (docs/definition.md, "A
// model and its texture"): a model from a Wavefront OBJ shape, a picture from a PNG image, and what
// they refuse, in words.

#include "TableResources.h"

#include "platform/BitmapHeader.h"
#include "platform/MeshModel.h"
#include "platform/TextureLoader.h"
#include "support/BitmapFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace user_resources_test {

using namespace table_resources;

uint32_t Word(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

float Float(const std::string& bytes, size_t at) {
    float v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// A square of two triangles: its corners in their order, each face from both sides, its texture
// coordinates with v counted down from the picture's top, and its one material the texture named.
TEST(UserResourcesTest, AModelFromAnObjShapeKeepsItsCornersCoordinatesAndTexture) {
    const std::string shape = "# a square\no Square\nv 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\n"
                              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\ns off\nf 1/1/1 2/2/1 3/3/1 4/4/1\n";
    std::string model, why;
    uint32_t texture = 0;
    ASSERT_TRUE(ParseResourceId("2726:3", &texture));
    ASSERT_TRUE(ModelFromObj(shape, texture, &model, &why)) << why;
    using namespace MeshLayout;
    EXPECT_EQ(Word(model, kVertexCount), 12u) << "two triangles, each from both sides";
    EXPECT_EQ(Word(model, kMaterialCount), 1u);
    const uint32_t stride = uint8_t(model[kVertexStride]);
    // The first three corners are the first face's, as the mirror's plane reads them.
    const float corners[3][2] = {{0, 0}, {10, 0}, {10, 10}};
    const float uvs[3][2] = {{0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 3; ++i) {
        const size_t at = kHeaderSize + size_t(i) * stride;
        EXPECT_FLOAT_EQ(Float(model, at), corners[i][0]) << i;
        EXPECT_FLOAT_EQ(Float(model, at + 4), corners[i][1]) << i;
        EXPECT_FLOAT_EQ(Float(model, at + 24), uvs[i][0]) << i;
        EXPECT_FLOAT_EQ(Float(model, at + 28), uvs[i][1]) << i;
    }
    const size_t materials = kHeaderSize + size_t(Word(model, kVertexCount)) * stride +
                             2 * size_t(Word(model, kIndexCount)) +
                             kSubMeshSize * size_t(Word(model, kSubMeshCount));
    EXPECT_EQ(Word(model, materials), 0x0AA60003u) << "the texture 2726:3";
    // Without texture coordinates the faces take the planar mapping; negative corners count back.
    ASSERT_TRUE(ModelFromObj("v 0 0 0\nv 10 0 0\nv 0 10 0\nf -3 -2 -1\n", texture, &model, &why)) << why;
    EXPECT_EQ(Word(model, kVertexCount), 6u);
}

TEST(UserResourcesTest, WhatTheMakersRefuseIsSaidWithItsLine) {
    const struct {
        const char* shape;
        const char* says;
    } shapes[] = {
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\n", "it holds no face of any size"},
        {"v 0 0\n", "line 1: a vertex takes three numbers"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0\n", "line 4: a texture coordinate takes two numbers"},
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "line 3: the corner 3 names a vertex or texture coordinate"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/4 2/1 3/1\n", "line 4: the corner 1/4 names"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face takes three corners or more"},
    };
    for (const auto& c : shapes) {
        std::string model, why;
        EXPECT_FALSE(ModelFromObj(c.shape, 1, &model, &why)) << c.shape;
        EXPECT_EQ(why.rfind(c.says, 0), 0u) << why;
    }
    uint32_t rsid = 0;
    for (const char* wrong : {"", "x:1", "0:1", "2726:70000", "40000:1", "12a"})
        EXPECT_FALSE(ParseResourceId(wrong, &rsid)) << wrong;
    ASSERT_TRUE(ParseResourceId("4290", &rsid));
    EXPECT_EQ(rsid, 4290u);

    std::string picture, why;
    EXPECT_FALSE(PictureFromPng("GIF89a not a PNG at all, and long enough", &picture, &why));
    EXPECT_EQ(why, "it is no PNG image");
}

// The picture holds the PNG as it is, with a header the game decodes it by.
TEST(UserResourcesTest, APictureFromAPngDecodesAsTheGameReadsIt) {
    ResourceHeapScope heap;
    const ::Bytes png = EncodePng(8, 4, 6, 8, ::Bytes(8 * 4 * 4, 0x80));
    std::string picture, why;
    ASSERT_TRUE(PictureFromPng(std::string(png.begin(), png.end()), &picture, &why)) << why;
    ASSERT_EQ(picture.size(), kBitmapHeaderSize + png.size());
    BitmapHeader header;
    std::memcpy(&header, picture.data(), sizeof header);
    EXPECT_EQ(header.width, 8);
    EXPECT_EQ(header.height, 4);
    EXPECT_EQ(header.formatCode, kFormatPngRgba);
    EXPECT_EQ(header.dataSize, png.size());
    char problem[160] = {};
    EXPECT_EQ(Bitmap_Verify(picture.data(), uint32_t(picture.size()), problem, int(sizeof problem)), 1)
        << problem;
}

// What the game does not draw, the tool does not make: each refusal in the words the game's own
// reader says it (the table check says the same of such a picture in a package).
TEST(UserResourcesTest, APngTheGameDoesNotDrawIsRefusedWithWhatIsWrong) {
    const ::Bytes rgba = EncodePng(8, 4, 6, 8, ::Bytes(8 * 4 * 4, 0x80));
    ::Bytes brokenChecksum = rgba;
    for (size_t i = 8; i + 8 < brokenChecksum.size(); ++i)
        if (std::memcmp(&brokenChecksum[i], "IDAT", 4) == 0) { // the chunk's checksum, after its data
            const size_t length = size_t(brokenChecksum[i - 4]) << 24 | size_t(brokenChecksum[i - 3]) << 16 |
                                  size_t(brokenChecksum[i - 2]) << 8 | brokenChecksum[i - 1];
            brokenChecksum[i + 4 + length] ^= 0x55;
            break;
        }
    const struct {
        const char* what;
        ::Bytes png;
        const char* says;
    } cases[] = {
        {"16 bits a channel", EncodePng(8, 4, 6, 16, ::Bytes(8 * 4 * 8, 0x80)),
         "its PNG image is RGBA with 16 bits a channel; the game draws it from an RGBA PNG image of 8 bits a "
         "channel: save it as RGBA, 8 bits a channel"},
        {"no alpha", EncodePng(8, 4, 2, 8, ::Bytes(8 * 4 * 3, 0x80)),
         "its PNG image is RGB without alpha with 8 bits a channel;"},
        {"cut short", ::Bytes(rgba.begin(), rgba.end() - 30), "its PNG image does not decode ("},
        {"a broken checksum", brokenChecksum, "its PNG image does not decode (IDAT: CRC error)"},
        {"too wide", EncodePng(8200, 1, 6, 8, ::Bytes(8200 * 4, 0)),
         "its header gives a picture of 8200 x 1, larger than the game draws (8192 pixels a side)"},
    };
    for (const auto& c : cases) {
        std::string picture, why;
        EXPECT_FALSE(PictureFromPng(std::string(c.png.begin(), c.png.end()), &picture, &why)) << c.what;
        EXPECT_EQ(why.rfind(c.says, 0), 0u) << c.what << ": " << why;
        EXPECT_TRUE(picture.empty()) << c.what;
    }
}

} // namespace user_resources_test
