#pragma once

#include <ImfFloatVectorAttribute.h>
#include <ImfHeader.h>
#include <ImfIO.h>

#include <cstdint>

// Environment maps: tiled RGBA half-float EXR images with a chain of levels, read from memory
// (the stored bytes of a bitmap resource) level after level into the bitmap's output buffer,
// with the 160-byte diffuse-lighting block the image may carry as a header attribute.

// The header attribute that carries the diffuse-lighting block (at least 40 floats).
constexpr const char* kExrEnvAttributeName = "lumenor.diffuse.env.fn";
constexpr int32_t kExrEnvBlockBytes = 160;

// A stream over a caller's memory, for OpenEXR's readers (and writers). It does not own the
// memory. Reads past the end raise OpenEXR's input error, which ends the read of the image.
class Mem_Stream : public Imf::IStream, public Imf::OStream {
public:
    Mem_Stream(const void* data, int32_t size);
    ~Mem_Stream() override;

    bool isMemoryMapped() const override;
    bool read(char c[], int n) override;
    char* readMemoryMapped(int n) override;
    uint64_t tellg() override;
    void seekg(uint64_t pos) override;
    void clear() override;

    void write(const char c[], int n) override;
    uint64_t tellp() override;
    void seekp(uint64_t pos) override;

private:
    uint64_t mPosition = 0;
    uint64_t mSize = 0;
    char* mData = nullptr;
};

// Walks the header of a single-part tiled EXR stream as OpenEXR will read it and answers 0 (with
// the reason in *why) when OpenEXR would size anything past the stream: an attribute longer than
// the bytes left, a preview or string list whose own sizes run past its attribute, a data window
// or tile larger than a bitmap can hold, or a tile offset table longer than the rest of the stream.
int Exr_CheckStream(const void* data, uint64_t size, const char** why);

// Reads the levels of a tiled RGBA image of size bytes into destination, one after another, as
// long as each fits in capacity bytes. Returns the number of levels read minus 1 (-1 when none,
// or when the image cannot be read). envSize holds the room in envBlock on entry; on return it
// is 160 when the environment attribute was found and copied, else 0.
int32_t Exr_ReadTiledRgbaMemory(const void* data, int32_t size, void* destination, int32_t capacity,
                                void* envBlock, int32_t* envSize);

// The environment attribute of a header, or null.
const Imf::FloatVectorAttribute* Exr_FindEnvAttribute(const Imf::Header& header);
