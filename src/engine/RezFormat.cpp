#include "engine/RezFormat.h"

#include <cstring>

namespace {

uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t RezGet32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t Get64(const uint8_t* p) {
    return uint64_t(RezGet32(p)) | uint64_t(RezGet32(p + 4)) << 32;
}

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void Put64(uint8_t* p, uint64_t v) {
    Put32(p, uint32_t(v));
    Put32(p + 4, uint32_t(v >> 32));
}

} // namespace

uint64_t RoundUpTo2048(uint64_t n) {
    return (n + 2047) & ~uint64_t(2047);
}

RezHeader RezHeader_Read(const uint8_t* b) {
    RezHeader h{};
    h.unused0 = RezGet32(b + 0);
    h.firstIndex = int32_t(RezGet32(b + 4));
    h.count = int32_t(RezGet32(b + 8));
    h.value0 = RezGet32(b + 12);
    h.value1 = Get64(b + 16);
    h.value2 = Get64(b + 24);
    h.unused1 = Get64(b + 32);
    return h;
}

void RezHeader_Write(const RezHeader& h, uint8_t* b) {
    Put32(b + 0, h.unused0);
    Put32(b + 4, uint32_t(h.firstIndex));
    Put32(b + 8, uint32_t(h.count));
    Put32(b + 12, h.value0);
    Put64(b + 16, h.value1);
    Put64(b + 24, h.value2);
    Put64(b + 32, h.unused1);
}

RezDirEntry RezDirEntry_Read(const uint8_t* b) {
    RezDirEntry e{};
    e.offset = RezGet32(b + 0);
    e.storedSize = RezGet32(b + 4);
    e.unpackedSize = RezGet32(b + 8);
    e.type = Get16(b + 12);
    e.flags = Get16(b + 14);
    std::memcpy(e.unused, b + 16, sizeof e.unused);
    return e;
}

void RezDirEntry_Write(const RezDirEntry& e, uint8_t* b) {
    Put32(b + 0, e.offset);
    Put32(b + 4, e.storedSize);
    Put32(b + 8, e.unpackedSize);
    Put16(b + 12, e.type);
    Put16(b + 14, e.flags);
    std::memcpy(b + 16, e.unused, sizeof e.unused);
}

RezPackageHeader RezPackageHeader_Read(const uint8_t* b) {
    RezPackageHeader h{};
    h.memberCount = RezGet32(b);
    std::memcpy(h.unused, b + 4, sizeof h.unused);
    return h;
}

void RezPackageHeader_Write(const RezPackageHeader& h, uint8_t* b) {
    Put32(b, h.memberCount);
    std::memcpy(b + 4, h.unused, sizeof h.unused);
}
