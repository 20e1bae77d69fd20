#include "platform/ExrEnvironment.h"

#include "engine/Log.h"

#include <Iex.h>
#include <ImfName.h>
#include <ImfRgba.h>
#include <ImfThreading.h>
#include <ImfTiledRgbaFile.h>

#include <cstdio>
#include <cstring>
#include <exception>

namespace {
const char kPastEnd[] = "Attempt to perform a memory-mapped read past the end of the file.";
}

Mem_Stream::Mem_Stream(const void* data, int32_t size)
    : Imf::IStream("dummy"), Imf::OStream("dummy"), mSize(size > 0 ? uint64_t(size) : 0),
      mData(static_cast<char*>(const_cast<void*>(data))) {}

Mem_Stream::~Mem_Stream() = default;

bool Mem_Stream::isMemoryMapped() const {
    return true;
}

bool Mem_Stream::read(char c[], int n) {
    if (n < 0 || mPosition > mSize || uint64_t(n) > mSize - mPosition)
        throw Iex::InputExc("Early end of file: read past the end of the memory stream.");
    if (n > 0) std::memcpy(c, mData + mPosition, size_t(n));
    mPosition += uint64_t(n);
    return true;
}

char* Mem_Stream::readMemoryMapped(int n) {
    if (n < 0 || mPosition > mSize || uint64_t(n) > mSize - mPosition) {
        char text[128];
        std::snprintf(text, sizeof text, "%s", kPastEnd);
        std::printf("exception: %s", text);
        throw Iex::InputExc(text);
    }
    char* p = mData + mPosition;
    mPosition += uint64_t(n);
    return p;
}

uint64_t Mem_Stream::tellg() {
    return mPosition;
}

void Mem_Stream::seekg(uint64_t pos) {
    mPosition = pos;
}

// Clears error conditions: the stream keeps none.
void Mem_Stream::clear() {}

void Mem_Stream::write(const char c[], int n) {
    if (n < 0 || mPosition > mSize || uint64_t(n) > mSize - mPosition) return;
    if (n > 0) std::memcpy(mData + mPosition, c, size_t(n));
    mPosition += uint64_t(n);
}

uint64_t Mem_Stream::tellp() {
    return mPosition;
}

void Mem_Stream::seekp(uint64_t pos) {
    mPosition = pos;
}

const Imf::FloatVectorAttribute* Exr_FindEnvAttribute(const Imf::Header& header) {
    char name[Imf::Name::SIZE];
    std::strncpy(name, kExrEnvAttributeName, Imf::Name::MAX_LENGTH);
    name[Imf::Name::MAX_LENGTH] = '\0';
    Imf::Header::ConstIterator it = header.find(name);
    if (it == header.end()) return nullptr;
    return dynamic_cast<const Imf::FloatVectorAttribute*>(&it.attribute());
}

int32_t Exr_ReadTiledRgbaMemory(const void* data, int32_t size, void* destination, int32_t capacity,
                                void* envBlock, int32_t* envSize) {
    const int32_t room = envSize ? *envSize : 0;
    if (envSize) *envSize = 0;
    if (!data || size <= 0) {
        DebugLog("EXR: empty stream");
        return -1;
    }
    int32_t levelsRead = 0;
    try {
        Mem_Stream stream(data, size);
        Imf::TiledRgbaInputFile file(stream, Imf::globalThreadCount());
        const Imath::Box2i window = file.dataWindow();
        const int levels = file.numLevels();
        char* place = static_cast<char*>(destination);
        const uint64_t cap = capacity > 0 ? uint64_t(capacity) : 0;
        uint64_t used = 0;
        for (int l = 0; l < levels; ++l) {
            const int w = file.levelWidth(l);
            const int h = file.levelHeight(l);
            const uint64_t bytes = uint64_t(w) * uint64_t(h) * sizeof(Imf::Rgba);
            if (!destination || w <= 0 || h <= 0 || used + bytes > cap) break;
            Imf::Rgba* pixels = reinterpret_cast<Imf::Rgba*>(place);
            // The frame buffer is addressed by data-window coordinates.
            const intptr_t origin = -intptr_t(window.min.x) - intptr_t(window.min.y) * w;
            file.setFrameBuffer(reinterpret_cast<Imf::Rgba*>(reinterpret_cast<intptr_t>(pixels) +
                                                             origin * intptr_t(sizeof(Imf::Rgba))),
                                1, size_t(w));
            for (int ty = 0; ty < file.numYTiles(l); ++ty)
                for (int tx = 0; tx < file.numXTiles(l); ++tx) file.readTile(tx, ty, l);
            place += bytes;
            used += bytes;
            ++levelsRead;
        }
        if (envBlock && envSize && room >= kExrEnvBlockBytes) {
            const Imf::FloatVectorAttribute* attr = Exr_FindEnvAttribute(file.header());
            if (attr && attr->value().size() >= size_t(kExrEnvBlockBytes / 4)) {
                std::memcpy(envBlock, attr->value().data(), size_t(kExrEnvBlockBytes));
                *envSize = kExrEnvBlockBytes;
            }
        }
    } catch (const std::exception& e) {
        DebugLog("EXR: %s", e.what());
        if (envSize) *envSize = 0;
        return -1;
    }
    return levelsRead - 1;
}
