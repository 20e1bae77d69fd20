/*
 * Reads a tiled RGBA EXR image held in memory into a caller's buffer, level after level.
 * Exr_ReadTiledRgbaMemory first lets Exr_CheckStream walk the raw header with a Cursor that tests
 * each step against the end. An accepted stream is wrapped in a Mem_Stream and handed to OpenEXR,
 * which pulls its bytes through that class. Errors from OpenEXR or from the stream travel as
 * exceptions up to the reader, which logs them and answers -1. The caller's memory has to stay in
 * place for the whole read, because the stream only points into it.
 */
#include "platform/ExrEnvironment.h"

#include "engine/Log.h"

#include <Iex.h>
#include <ImfName.h>
#include <ImfRgba.h>
#include <ImfThreading.h>
#include <ImfTiledRgbaFile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace exr_environment {

const char kPastEnd[] = "Attempt to perform a memory-mapped read past the end of the file.";

// The largest tile buffer a map may ask OpenEXR for (one tile of every channel, uncompressed).
constexpr uint64_t kMaxTileBytes = uint64_t(64) << 20;
// The widest and tallest image a bitmap can describe.
constexpr int64_t kMaxSide = 65535;

// A cursor over the header bytes; every read checks the end first.
struct Cursor {
    // Every move below keeps at no greater than size, so Left() cannot wrap around below zero.
    const uint8_t* data;
    uint64_t size;
    uint64_t at;

    uint64_t Left() const { return size - at; }
    bool Bytes(uint64_t n, const uint8_t** out) {
        // Comparing n with the bytes left, not at + n with size, keeps a huge n from overflowing
        // the sum.
        if (n > Left()) return false;
        *out = data + at;
        at += n;
        return true;
    }
    // The bytes are put together low byte first, so the host's byte order and the alignment of
    // data do not matter.
    bool U32(uint32_t* v) {
        const uint8_t* p = nullptr;
        if (!Bytes(4, &p)) return false;
        *v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        return true;
    }
    // A zero-terminated text of at most maxLength characters.
    bool Text(uint64_t maxLength, const char** out, uint64_t* length) {
        // i may reach maxLength itself, so a text of exactly maxLength characters still finds its
        // zero: for 31 characters up to 32 bytes are looked at. On failure the cursor stays where
        // it was.
        for (uint64_t i = 0; i <= maxLength && at + i < size; ++i)
            if (data[at + i] == 0) {
                *out = reinterpret_cast<const char*>(data + at);
                *length = i;
                at += i + 1;
                return true;
            }
        return false;
    }
};

// Does not check a length; the caller must know that four bytes are there.
int32_t I32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Levels along one side: log2 of the side, rounded as the tile description says, plus one.
int32_t LevelsOf(int64_t side, bool roundUp) {
    // For a side of 5, n stops at 3 because 8 is the first power of two not below it. Rounded up
    // that gives 4 levels (5, 3, 2, 1), rounded down 3 levels (5, 2, 1). A power of two gives the
    // same count either way.
    int32_t n = 0;
    while ((int64_t(1) << n) < side && n < 62) ++n; // n: log2 rounded up
    if (!roundUp && (int64_t(1) << n) != side) --n;
    return n + 1;
}

// The shorter side of an image reaches 1 before the longer one and then stays there: 8 x 2 at
// level 3 is 1 x 1, although 2 / 8 is 0.
int64_t LevelSide(int64_t side, int32_t level, bool roundUp) {
    const int64_t d = int64_t(1) << level;
    const int64_t v = roundUp ? (side + d - 1) / d : side / d;
    return v < 1 ? 1 : v;
}

// The value holds two 32-bit sides and then four bytes per pixel, and the sizes must agree
// exactly: a 10 x 5 preview takes 8 + 200 = 208 bytes.
bool CheckPreview(const uint8_t* v, uint32_t size) {
    if (size < 8) return false;
    const uint64_t w = uint32_t(I32(v)), h = uint32_t(I32(v + 4));
    return w * h * 4 == uint64_t(size) - 8;
}

// Each string is a 32-bit length followed by that many characters, and the last one must end
// exactly at size. An empty value passes as a list without strings.
bool CheckStringVector(const uint8_t* v, uint32_t size) {
    uint64_t at = 0;
    while (at < size) {
        if (size - at < 4) return false;
        const int32_t n = I32(v + at);
        at += 4;
        if (n < 0 || uint64_t(n) > size - at) return false;
        at += uint64_t(n);
    }
    return true;
}

// Bytes of one pixel of every channel of a channel list; 0 when the list is damaged.
uint64_t ChannelBytes(const uint8_t* v, uint32_t size) {
    Cursor c{v, size, 0};
    uint64_t total = 0;
    for (;;) {
        const char* name = nullptr;
        uint64_t length = 0;
        if (!c.Text(255, &name, &length)) return 0;
        // An empty name ends the list and has to be its last byte. A list without channels gives 0
        // and so counts as damaged too.
        if (length == 0) return c.Left() == 0 ? total : 0;
        const uint8_t* rest = nullptr;
        // The 16 bytes after a name hold the pixel type at 0 and the x and y sampling at 8 and 12.
        if (!c.Bytes(16, &rest)) return 0;
        const int32_t type = I32(rest);
        const int32_t xs = I32(rest + 8), ys = I32(rest + 12);
        if (type < 0 || type > 2 || xs < 1 || ys < 1) return 0;
        // Type 1 is the 16-bit half; the other two types take 32 bits. Four half channels give 8
        // bytes. Sampling does not lower the sum, so it is an upper bound for subsampled channels.
        total += type == 1 ? 2 : 4;
    }
}

} // namespace exr_environment

using exr_environment::kPastEnd;

// Answers 1 and sets *why to null for an accepted stream. The first reason found stands, because
// each later check runs only while there is none. Null data counts as a stream of length 0 and
// fails at the magic number.
int Exr_CheckStream(const void* data, uint64_t size, const char** why) {
    using namespace exr_environment;
    const char* reason = nullptr;
    Cursor c{static_cast<const uint8_t*>(data), data ? size : 0, 0};
    uint32_t magic = 0, version = 0;
    // In stored order: min x, min y, max x, max y. 64 bits keep max - min + 1 from overflowing
    // when the stored 32-bit values lie far apart.
    int64_t window[4] = {};
    bool haveWindow = false, haveTiles = false;
    uint32_t tileW = 0, tileH = 0;
    uint8_t tileMode = 0;
    uint64_t pixelBytes = 0;
    if (!c.U32(&magic) || magic != 20000630u || !c.U32(&version)) {
        reason = "it is no EXR stream";
    } else if ((version & 0xFF) != 2 || (version & ~uint32_t(0x6FF)) != 0 || !(version & 0x200)) {
        // The low byte must be version 2 and the tiled flag 0x200 must be set. The long-names flag
        // 0x400 is allowed; any other flag refuses the stream.
        reason = "it is no single-part tiled image";
    } else {
        const uint64_t maxName = (version & 0x400) ? 255 : 31;
        for (;;) {
            const char* name = nullptr;
            const char* type = nullptr;
            uint64_t nameLength = 0, typeLength = 0;
            uint32_t attrSize = 0;
            const uint8_t* value = nullptr;
            if (!c.Text(maxName, &name, &nameLength)) {
                reason = "its header runs past the end of the stream";
                break;
            }
            // The empty name ends the header and leaves the cursor on the first byte of the tile
            // offset table, which the last check relies on.
            if (nameLength == 0) break;
            if (!c.Text(maxName, &type, &typeLength) || !c.U32(&attrSize)) {
                reason = "its header runs past the end of the stream";
                break;
            }
            // Checked before OpenEXR sizes anything by it.
            if (int32_t(attrSize) < 0 || !c.Bytes(attrSize, &value)) {
                reason = "an attribute's size runs past the end of the stream";
                break;
            }
            // The cursor has already passed the value, so an attribute that no branch below knows
            // is simply skipped.
            const std::string_view n(name, nameLength), t(type, typeLength);
            bool ok = true;
            // Previews and string lists are recognised by type, whatever their name. The other
            // three go by name and must have the matching type.
            if (t == "preview")
                ok = CheckPreview(value, attrSize);
            else if (t == "stringvector")
                ok = CheckStringVector(value, attrSize);
            else if (n == "dataWindow") {
                ok = t == "box2i" && attrSize == 16;
                for (int i = 0; ok && i < 4; ++i) window[i] = I32(value + 4 * i);
                haveWindow = ok;
            } else if (n == "tiles") {
                ok = t == "tiledesc" && attrSize == 9;
                if (ok) {
                    tileW = uint32_t(I32(value));
                    tileH = uint32_t(I32(value + 4));
                    tileMode = value[8];
                    haveTiles = true;
                }
            } else if (n == "channels") {
                ok = t == "chlist" && (pixelBytes = ChannelBytes(value, attrSize)) != 0;
            }
            if (!ok) {
                reason = "an attribute is damaged";
                break;
            }
        }
    }
    if (!reason && (!haveWindow || !haveTiles || pixelBytes == 0))
        reason = "its header lacks the data window, tiles or channels";
    // Both edges belong to the window: 0 to 255 is 256 pixels wide.
    const int64_t w = window[2] - window[0] + 1, h = window[3] - window[1] + 1;
    // The low four bits choose the levels (0 one level, 1 mipmap, 2 separate levels in x and y);
    // the high four bits choose the rounding.
    const int32_t mode = tileMode & 0xF;
    const bool roundUp = (tileMode >> 4) != 0;
    if (!reason && (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide))
        reason = "its data window is empty or too large";
    // The sides are limited before they are multiplied, so the product fits in 64 bits. A 256 x
    // 256 tile of 8-byte pixels takes 512 KB.
    if (!reason && (tileW < 1 || tileH < 1 || tileW > uint32_t(kMaxSide) || tileH > uint32_t(kMaxSide) ||
                    uint64_t(tileW) * tileH * pixelBytes > kMaxTileBytes || mode > 2 || (tileMode >> 4) > 1))
        reason = "its tiles are damaged or too large";
    if (!reason) {
        // The tile offset table follows the header: one 64-bit offset per tile of every level.
        const int32_t nx = mode == 0 ? 1 : LevelsOf(mode == 1 ? std::max(w, h) : w, roundUp);
        const int32_t ny = mode == 0 ? 1 : (mode == 1 ? nx : LevelsOf(h, roundUp));
        uint64_t tiles = 0;
        for (int32_t ly = 0; ly < ny; ++ly)
            for (int32_t lx = 0; lx < nx; ++lx) {
                // A mipmap has nx equal to ny and halves both sides together, so only the pairs
                // with equal levels exist.
                if (mode == 1 && lx != ly) continue;
                const int64_t lw = LevelSide(w, lx, roundUp), lh = LevelSide(h, ly, roundUp);
                // Partly filled tiles count as whole ones: a 1000 x 500 level with 256 x 256 tiles
                // has 4 x 2 = 8 tiles, which need 64 bytes of offsets.
                tiles += uint64_t((lw + tileW - 1) / tileW) * uint64_t((lh + tileH - 1) / tileH);
            }
        if (tiles > c.Left() / 8) reason = "its tile offsets run past the end of the stream";
    }
    if (why) *why = reason;
    return reason ? 0 : 1;
}

// The const is cast away because the writing half shares mData; a stream over read-only memory
// must only be read. A negative size becomes 0.
Mem_Stream::Mem_Stream(const void* data, int32_t size)
    : Imf::IStream("dummy"), Imf::OStream("dummy"), mSize(size > 0 ? uint64_t(size) : 0),
      mData(static_cast<char*>(const_cast<void*>(data))) {}

Mem_Stream::~Mem_Stream() = default;

// Makes OpenEXR ask for pointers through readMemoryMapped instead of having the data copied.
bool Mem_Stream::isMemoryMapped() const {
    return true;
}

bool Mem_Stream::read(char c[], int n) {
    // The position is compared first because seekg takes any value; without that test mSize -
    // mPosition could wrap around.
    if (n < 0 || mPosition > mSize || uint64_t(n) > mSize - mPosition)
        throw Iex::InputExc("Early end of file: read past the end of the memory stream.");
    if (n > 0) std::memcpy(c, mData + mPosition, size_t(n));
    mPosition += uint64_t(n);
    return true;
}

// The pointer leads into the caller's memory: it is not a copy and must not be freed.
char* Mem_Stream::readMemoryMapped(int n) {
    if (n < 0 || mPosition > mSize || uint64_t(n) > mSize - mPosition) {
        char text[128];
        std::snprintf(text, sizeof text, "%s", kPastEnd);
        TracePrintf("exception: %s", text);
        throw Iex::InputExc(text);
    }
    char* p = mData + mPosition;
    mPosition += uint64_t(n);
    return p;
}

uint64_t Mem_Stream::tellg() {
    return mPosition;
}

// Any position is accepted here and judged at the next read or write. Reading and writing share
// this one position.
void Mem_Stream::seekg(uint64_t pos) {
    mPosition = pos;
}

// Clears error conditions: the stream keeps none.
void Mem_Stream::clear() {}

// A write that does not fit is dropped whole and leaves the position alone, since the memory
// cannot grow.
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
    // strncpy leaves out the zero when the source fills the length, so it is set here.
    name[Imf::Name::MAX_LENGTH] = '\0';
    Imf::Header::ConstIterator it = header.find(name);
    if (it == header.end()) return nullptr;
    // Gives null as well when the attribute has the name but another type. The result belongs to
    // the header and lives no longer than it.
    return dynamic_cast<const Imf::FloatVectorAttribute*>(&it.attribute());
}

int32_t Exr_ReadTiledRgbaMemory(const void* data, int32_t size, void* destination, int32_t capacity,
                                void* envBlock, int32_t* envSize) {
    // The room is taken out before *envSize is cleared, so each early return below reports no
    // block.
    const int32_t room = envSize ? *envSize : 0;
    if (envSize) *envSize = 0;
    if (!data || size <= 0) {
        DebugLog("EXR: empty stream");
        return -1;
    }
    const char* why = nullptr;
    if (!Exr_CheckStream(data, uint64_t(size), &why)) {
        DebugLog("EXR: refused, %s", why);
        return -1;
    }
    int32_t levelsRead = 0;
    try {
        // The stream is declared before the file so that it is destroyed after it; the file keeps
        // using it until then.
        Mem_Stream stream(data, size);
        Imf::TiledRgbaInputFile file(stream, Imf::globalThreadCount());
        const Imath::Box2i window = file.dataWindow();
        // OpenEXR throws here for an image with separate x and y levels, so such an image ends in
        // the handler below with -1.
        const int levels = file.numLevels();
        char* place = static_cast<char*>(destination);
        const uint64_t cap = capacity > 0 ? uint64_t(capacity) : 0;
        uint64_t used = 0;
        for (int l = 0; l < levels; ++l) {
            const int w = file.levelWidth(l);
            const int h = file.levelHeight(l);
            const uint64_t bytes = uint64_t(w) * uint64_t(h) * sizeof(Imf::Rgba);
            // The first level that does not fit ends the loop, so the buffer holds an unbroken run
            // from level 0. Without a destination no level is read, but the environment block can
            // still be copied.
            if (!destination || w <= 0 || h <= 0 || used + bytes > cap) break;
            Imf::Rgba* pixels = reinterpret_cast<Imf::Rgba*>(place);
            // The frame buffer is addressed by data-window coordinates.
            const intptr_t origin = -intptr_t(window.min.x) - intptr_t(window.min.y) * w;
            // OpenEXR writes pixel (x, y) at base + x + y * w. With a window starting at (10, 20)
            // and w = 100 the base lies 2010 pixels before the buffer, so the first pixel lands on
            // pixels[0]. Integers are used because a pointer outside the buffer may not be formed
            // by pointer arithmetic.
            file.setFrameBuffer(reinterpret_cast<Imf::Rgba*>(reinterpret_cast<intptr_t>(pixels) +
                                                             origin * intptr_t(sizeof(Imf::Rgba))),
                                1, size_t(w));
            for (int ty = 0; ty < file.numYTiles(l); ++ty)
                for (int tx = 0; tx < file.numXTiles(l); ++tx) file.readTile(tx, ty, l);
            // Levels are packed without gaps: a 4 x 4 level takes 128 bytes, and the 2 x 2 level
            // starts right behind it.
            place += bytes;
            used += bytes;
            ++levelsRead;
        }
        // All or nothing: both the room and the attribute must hold the full 160 bytes. A longer
        // attribute gives its first 40 floats, and a missing one does not fail the read.
        if (envBlock && envSize && room >= kExrEnvBlockBytes) {
            const Imf::FloatVectorAttribute* attr = Exr_FindEnvAttribute(file.header());
            if (attr && attr->value().size() >= size_t(kExrEnvBlockBytes / 4)) {
                std::memcpy(envBlock, attr->value().data(), size_t(kExrEnvBlockBytes));
                *envSize = kExrEnvBlockBytes;
            }
        }
    } catch (const std::exception& e) {
        // Levels already written stay in the destination, but the caller is told that nothing was
        // read.
        DebugLog("EXR: %s", e.what());
        if (envSize) *envSize = 0;
        return -1;
    }
    return levelsRead - 1;
}
