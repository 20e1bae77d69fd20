#pragma once

// Field-by-field writing and reading of a board's state image. Every multi-byte field is stored
// in the writer's byte order: little-endian for the images this program writes, big-endian for
// an image of the other byte order (the state file's "PINEMU" header, EmuHW.StateByteSwapped).
// Pointer fields of the stored layouts are 4-byte placeholders (Placeholder / Skip).
//
// Both classes work on a fixed buffer and never pass its end: a write or read that would is
// dropped and the object remembers the failure (Ok() answers false from then on).

#include <cstddef>
#include <cstdint>
#include <cstring>

class BoardStateWriter {
public:
    BoardStateWriter(uint8_t* buffer, size_t size, bool otherOrder)
        : mPos(buffer), mEnd(buffer + size), mOther(otherOrder) {}

    void U8(uint8_t v) { Put(&v, 1); }
    void U16(uint16_t v) {
        uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        if (mOther) Reverse(b, 2);
        Put(b, 2);
    }
    void U32(uint32_t v) {
        uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
        if (mOther) Reverse(b, 4);
        Put(b, 4);
    }
    void Bytes(const void* data, size_t n) { Put(data, n); }
    void Zero(size_t n) {
        if (!Room(n)) return;
        std::memset(mPos, 0, n);
        mPos += n;
    }
    void Placeholder() { Zero(4); }

    bool Ok() const { return mOk; }
    uint8_t* Position() const { return mPos; }

private:
    static void Reverse(uint8_t* b, int n) {
        for (int i = 0; i < n / 2; ++i) {
            const uint8_t t = b[i];
            b[i] = b[n - 1 - i];
            b[n - 1 - i] = t;
        }
    }
    bool Room(size_t n) {
        if (!mOk || static_cast<size_t>(mEnd - mPos) < n) {
            mOk = false;
            return false;
        }
        return true;
    }
    void Put(const void* data, size_t n) {
        if (!Room(n)) return;
        if (n) std::memcpy(mPos, data, n);
        mPos += n;
    }

    uint8_t* mPos;
    uint8_t* mEnd;
    bool mOther;
    bool mOk = true;
};

class BoardStateReader {
public:
    BoardStateReader(const uint8_t* data, size_t size, bool otherOrder)
        : mPos(data), mEnd(data + size), mOther(otherOrder) {}

    uint8_t U8() {
        uint8_t v = 0;
        Get(&v, 1);
        return v;
    }
    uint16_t U16() {
        uint8_t b[2] = {0, 0};
        Get(b, 2);
        return mOther ? static_cast<uint16_t>((b[0] << 8) | b[1]) : static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint32_t U32() {
        uint8_t b[4] = {0, 0, 0, 0};
        Get(b, 4);
        if (mOther) return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
        return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    }
    void Bytes(void* out, size_t n) { Get(out, n); }
    void Skip(size_t n) {
        if (!Room(n)) return;
        mPos += n;
    }

    bool Ok() const { return mOk; }
    const uint8_t* Position() const { return mPos; }

private:
    bool Room(size_t n) {
        if (!mOk || static_cast<size_t>(mEnd - mPos) < n) {
            mOk = false;
            return false;
        }
        return true;
    }
    void Get(void* out, size_t n) {
        if (!Room(n)) return;
        if (n) std::memcpy(out, mPos, n);
        mPos += n;
    }

    const uint8_t* mPos;
    const uint8_t* mEnd;
    bool mOther;
    bool mOk = true;
};
