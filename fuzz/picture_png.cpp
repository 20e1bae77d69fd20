// A picture from a user's PNG image, as `tablebuilder picture` makes it and the game reads it: the
// tool's maker (its picture resource) and the one reader of pictures (Bitmap_Verify, the load's own
// decode on a copy) agree: what the tool makes, the reader takes. The input is also read as a
// picture resource itself, as the check reads a package's item.
// Input: the PNG image (or a picture resource).

#include "FuzzSupport.h"

#include "platform/TextureLoader.h"
#include "support/BitmapFixture.h"
#include "tablebuilder/TableResources.h"

#include <cstdlib>

void FuzzTarget_Init() {}

void FuzzTarget_Seeds(FuzzSeeds* seeds) {
    seeds->push_back(EncodePng(8, 4, 6, 8, FuzzBytes(8 * 4 * 4, 0x80)));
    seeds->push_back(EncodePng(8, 4, 6, 16, FuzzBytes(8 * 4 * 8, 0x40)));
    seeds->push_back(EncodePng(5, 3, 2, 8, FuzzBytes(5 * 3 * 3, 0x20)));
    seeds->push_back(EncodePng(4, 4, 3, 8, FuzzBytes(4 * 4, 1)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::string picture, why;
    if (table_resources::PictureFromPng(std::string(reinterpret_cast<const char*>(data), size), &picture,
                                        &why)) {
        char problem[256];
        if (!Bitmap_Verify(picture.data(), uint32_t(picture.size()), problem, int(sizeof problem)))
            std::abort();
    } else if (why.empty()) {
        std::abort(); // every refusal says why
    }
    char problem[256];
    Fuzz_Keep(uint64_t(Bitmap_Verify(data, uint32_t(size), problem, int(sizeof problem))));
    return 0;
}
