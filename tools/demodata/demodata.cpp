// Writes the binary files of the built-in demo data into a folder: the glyph page the text
// renderer draws into and the pictures of the extra screens, as bitmap records (a 76-byte header
// followed by the pixels). The data build packs them into the archives with rezpack.

#include "platform/BitmapHeader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

BitmapHeader Header(uint16_t width, uint16_t height, uint16_t flags2) {
    BitmapHeader h{};
    h.width = h.imageWidth = width;
    h.height = h.imageHeight = height;
    h.pitch = uint16_t(width * 4);
    h.formatCode = kFormatUnsignedByte;
    h.pixelFormat = kPixelFormatRgba;
    h.flags2 = flags2;
    h.texelFactorX = 1.0f / float(width);
    h.texelFactorY = 1.0f / float(height);
    h.textureHandle = -1;
    return h;
}

bool Write(const std::string& path, const BitmapHeader& header, const std::vector<uint8_t>& pixels) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(&header, sizeof header, 1, f) == 1;
    if (!pixels.empty()) ok = ok && std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
    return std::fclose(f) == 0 && ok;
}

// A picture in one colour with a lighter frame, so that each screen shows which one it is.
std::vector<uint8_t> Picture(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = frame ? 255 : r;
            p[1] = frame ? 255 : g;
            p[2] = frame ? 255 : b;
            p[3] = 255;
        }
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demodata FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    constexpr uint16_t kPage = 512;
    bool ok = Write(folder + "glyphpage.bmp", Header(kPage, kPage, kBitmapDynamic),
                    std::vector<uint8_t>(size_t(kPage) * kPage * 4, 0));
    // The extra screens draw picture 1 from a 1920 x 1080 source rectangle and the others from
    // 1024 x 312: the texel factors stretch each small picture over its whole rectangle.
    static const uint8_t kColours[5][3] = {
        {40, 40, 90}, {90, 40, 40}, {40, 90, 40}, {90, 90, 40}, {40, 90, 90}};
    for (int i = 0; i < 5; ++i) {
        const int w = 128, h = 40;
        BitmapHeader header = Header(w, h, 0);
        header.texelFactorX = 1.0f / (i == 1 ? 1920.0f : 1024.0f);
        header.texelFactorY = 1.0f / (i == 1 ? 1080.0f : 312.0f);
        ok = ok && Write(folder + "extra" + std::to_string(i) + ".bmp", header,
                         Picture(w, h, kColours[i][0], kColours[i][1], kColours[i][2]));
    }
    if (!ok) {
        std::fprintf(stderr, "demodata: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
