/*
 * Keeps the cabinet's output maps and screen rectangles in one shared object and moves them to and
 * from fixed-layout little-endian files. Each load reads a file into a zeroed byte buffer and
 * decodes only the values that arrived whole, and each save encodes the full buffer before handing
 * it to WriteFileReplacing. The map file is chosen by gTableId at the moment of the call, so the
 * id has to be set before a map is loaded or saved. The vendor library is separate from the
 * settings: it is opened once into gCabinetLibrary and stays there until it is freed.
 */
#include "platform/CabinetSettings.h"

#include "engine/FileIO.h"
#include "engine/Str.h"
#include "host/DynLib.h"
#include "platform/Direct3DBase.h"
#include "platform/RunLoop.h"
#include "platform/SaveFiles.h"

#include <cstring>

CabinetVendorLibrary gCabinetLibrary = {};

namespace {

constexpr int kPathSize = 1024;

// Assembles the value byte by byte, so the result depends neither on the host's byte order nor on
// the alignment of p. Bytes 2C 01 00 00 give 300.
uint32_t GetLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

// Copies the bit pattern instead of converting the number: bytes 00 00 80 3F become 0x3F800000,
// which is 1.0f.
float GetFloat(const uint8_t* p) {
    const uint32_t bits = GetLe32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void PutFloat(uint8_t* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutLe32(p, bits);
}

// Reads up to size bytes of the file; the count read (0 when it does not open). A short read is
// not an error: the bytes that came are taken.
uint32_t ReadFile(const char* path, uint8_t* bytes, uint32_t size) {
    FILE* f = nullptr;
    if (!FileOpen(path, &f, 0) || !f) return 0;
    const size_t got = std::fread(bytes, 1, size, f);
    FileClose(f);
    return uint32_t(got);
}

// The buffer must hold kPathSize bytes, because that size is passed to the formatter whatever the
// caller has.
void TableMapPath(char* path) {
    StrPrintf(path, kPathSize, "Dev\\VantorTable%d.dat", gTableId);
}

} // namespace

CabinetSettings* CabinetSettings::Instance() {
    static CabinetSettings settings;
    return &settings;
}

// A mask of 0 selects no output, so nothing is mapped until a table map is loaded. The rectangles
// start with usable sizes that a short or absent file leaves in place.
CabinetSettings::CabinetSettings() {
    std::memset(mSolenoids, 0, sizeof mSolenoids);
    std::memset(mLamps, 0, sizeof mLamps);
    const float rects[3][4] = {{0, 0, 1080, 1920}, {0, 0, 1920, 1080}, {0, 0, 1280, 720}};
    std::memcpy(mScreens, rects, sizeof mScreens);
}

int CabinetSettings::LoadWindows() {
    char path[kPathSize];
    StrPrintf(path, sizeof path, "%s", "Dev\\VantorWindows.dat");
    uint8_t bytes[kCabinetWindowsSize] = {};
    const uint32_t got = ReadFile(path, bytes, sizeof bytes);
    // A 20-byte file yields values 0 to 4: the whole first rectangle and the x of the second,
    // while the other seven keep what they had.
    if (got > 0) {
        // A short file replaces only the values it holds.
        for (uint32_t i = 0; i < 12 && 4 * i + 4 <= got; ++i)
            mScreens[i / 4][i % 4] = GetFloat(bytes + 4 * i);
    }
    // Without the file the windows go where the displays ask.
    Direct3DBase_SetScreenRects(got > 0 ? mScreens : nullptr);
    return 1;
}

int CabinetSettings::SaveWindows() {
    uint8_t bytes[kCabinetWindowsSize];
    for (int i = 0; i < 12; ++i) PutFloat(bytes + 4 * i, mScreens[i / 4][i % 4]);
    WriteFileReplacing("Dev\\VantorWindows.dat", bytes, sizeof bytes);
    return 1;
}

int CabinetSettings::LoadTableMap() {
    char path[kPathSize];
    TableMapPath(path);
    uint8_t bytes[kCabinetTableMapSize] = {};
    const uint32_t got = ReadFile(path, bytes, sizeof bytes);
    if (got == 0) return 1;
    for (int i = 0; i < kCabinetMapEntries; ++i) {
        const uint32_t at = 12u * uint32_t(i);
        // Stops at the first incomplete entry: with 30 bytes, entries 0 and 1 are taken and entry
        // 2, which would end at 36, is not.
        if (at + 12 > got) break;
        const uint8_t* p = bytes + at;
        mSolenoids[i] = SolenoidMapEntry{GetLe32(p), GetLe32(p + 4), GetFloat(p + 8)};
    }
    for (int i = 0; i < kCabinetMapEntries; ++i) {
        // Lamp entries follow all the solenoid entries, from byte 804. The last one starts at 2124
        // and ends at 2144, the full file size.
        const uint32_t at = 12u * kCabinetMapEntries + 20u * uint32_t(i);
        if (at + 20 > got) break;
        const uint8_t* p = bytes + at;
        mLamps[i] =
            LampMapEntry{GetLe32(p), GetLe32(p + 4), GetFloat(p + 8), GetLe32(p + 12), GetLe32(p + 16)};
    }
    return 1;
}

int CabinetSettings::SaveTableMap() {
    // Needs no initial fill, since the two loops write all 804 + 1340 bytes.
    uint8_t bytes[kCabinetTableMapSize];
    for (int i = 0; i < kCabinetMapEntries; ++i) {
        uint8_t* p = bytes + 12 * i;
        PutLe32(p, mSolenoids[i].mask);
        PutLe32(p + 4, mSolenoids[i].durationMs);
        PutFloat(p + 8, mSolenoids[i].power);
    }
    for (int i = 0; i < kCabinetMapEntries; ++i) {
        uint8_t* p = bytes + 12 * kCabinetMapEntries + 20 * i;
        PutLe32(p, mLamps[i].mask);
        PutLe32(p + 4, mLamps[i].durationMs);
        PutFloat(p + 8, mLamps[i].power);
        PutLe32(p + 12, mLamps[i].colour);
        PutLe32(p + 16, mLamps[i].style);
    }
    char path[kPathSize];
    TableMapPath(path);
    WriteFileReplacing(path, bytes, sizeof bytes);
    return 1;
}

int LoadVendorLibrary() {
    // A second call keeps the library already open, so one FreeVendorLibrary is enough however
    // often this ran.
    if (gCabinetLibrary.handle) return 1;
    DynLib* library = DynLib_Open(kCabinetLibraryName);
    if (!library) return 0;
    CabinetVendorLibrary& l = gCabinetLibrary;
    // The handle alone decides the result: an entry point that is not found does not make the load
    // fail.
    l.handle = library;
    l.solenoidEvent = reinterpret_cast<void (*)(int32_t, int32_t, int32_t)>(
        DynLib_Symbol(library, "vantor_solenoid_event_fn"));
    l.lampEvent =
        reinterpret_cast<void (*)(int32_t, int32_t, int32_t)>(DynLib_Symbol(library, "vantor_lamp_event_fn"));
    l.switchEvent = reinterpret_cast<void (*)(int32_t, int32_t, int32_t)>(
        DynLib_Symbol(library, "vantor_switch_event_fn"));
    l.tableLoadedEvent =
        reinterpret_cast<void (*)(int32_t)>(DynLib_Symbol(library, "vantor_table_loaded_event_fn"));
    l.tableUnloadedEvent =
        reinterpret_cast<void (*)(int32_t)>(DynLib_Symbol(library, "vantor_table_unloaded_event_fn"));
    return 1;
}

void FreeVendorLibrary() {
    // Closing comes first because the reset below drops the handle. The reset also removes the
    // function pointers, which must not be called once the library is closed.
    if (gCabinetLibrary.handle) DynLib_Close(gCabinetLibrary.handle);
    gCabinetLibrary = CabinetVendorLibrary{};
}
