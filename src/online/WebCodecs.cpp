#include "online/WebCodecs.h"

#include <algorithm>
#include <cstring>

namespace web_codecs {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

uint32_t Rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

const uint32_t kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// The AES S-box and its inverse, built once from the field inverse and the affine map.
struct SBoxes {
    uint8_t forward[256];
    uint8_t inverse[256];
    SBoxes() {
        uint8_t p = 1, q = 1;
        do {
            // p runs through the multiplicative group (times 3), q through the inverses (over 3).
            p = uint8_t(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));
            q ^= uint8_t(q << 1);
            q ^= uint8_t(q << 2);
            q ^= uint8_t(q << 4);
            if (q & 0x80) q ^= 0x09;
            const uint8_t x = uint8_t(q ^ RotL(q, 1) ^ RotL(q, 2) ^ RotL(q, 3) ^ RotL(q, 4) ^ 0x63);
            forward[p] = x;
            inverse[x] = p;
        } while (p != 1);
        forward[0] = 0x63;
        inverse[0x63] = 0;
    }
    static uint8_t RotL(uint8_t x, int n) { return uint8_t((x << n) | (x >> (8 - n))); }
};
const SBoxes kBoxes;

uint8_t XTime(uint8_t x) {
    return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

uint8_t Mul(uint8_t x, uint8_t y) {
    uint8_t r = 0;
    while (y) {
        if (y & 1) r ^= x;
        x = XTime(x);
        y >>= 1;
    }
    return r;
}

} // namespace web_codecs

std::string Base64Encode(const uint8_t* bytes, size_t length) {
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += web_codecs::kAlphabet[v >> 18];
        out += web_codecs::kAlphabet[(v >> 12) & 63];
        out += web_codecs::kAlphabet[(v >> 6) & 63];
        out += web_codecs::kAlphabet[v & 63];
    }
    if (length - i == 1) {
        const uint32_t v = uint32_t(bytes[i]) << 16;
        out += web_codecs::kAlphabet[v >> 18];
        out += web_codecs::kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (length - i == 2) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8;
        out += web_codecs::kAlphabet[v >> 18];
        out += web_codecs::kAlphabet[(v >> 12) & 63];
        out += web_codecs::kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<uint8_t> Base64Decode(const char* text, size_t length) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int n = 0;
    for (size_t i = 0; i < length; ++i) {
        const int v = web_codecs::Base64Value(text[i]);
        if (v < 0) break;
        acc = (acc << 6) | uint32_t(v);
        if (++n == 4) {
            out.push_back(uint8_t(acc >> 16));
            out.push_back(uint8_t(acc >> 8));
            out.push_back(uint8_t(acc));
            acc = 0;
            n = 0;
        }
    }
    if (n == 2) {
        out.push_back(uint8_t(acc >> 4));
    } else if (n == 3) {
        out.push_back(uint8_t(acc >> 10));
        out.push_back(uint8_t(acc >> 2));
    }
    return out;
}

// ---- SHA-256 ----

void Sha256::Init() {
    static const uint32_t kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(mState, kInit, sizeof(mState));
    mLength = 0;
    mFill = 0;
}

void Sha256::Block(const uint8_t* p) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = web_codecs::Rotr(w[i - 15], 7) ^ web_codecs::Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = web_codecs::Rotr(w[i - 2], 17) ^ web_codecs::Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = mState[0], b = mState[1], c = mState[2], d = mState[3];
    uint32_t e = mState[4], f = mState[5], g = mState[6], h = mState[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (web_codecs::Rotr(e, 6) ^ web_codecs::Rotr(e, 11) ^ web_codecs::Rotr(e, 25)) + ((e & f) ^ (~e & g)) + web_codecs::kSha256K[i] + w[i];
        const uint32_t t2 = (web_codecs::Rotr(a, 2) ^ web_codecs::Rotr(a, 13) ^ web_codecs::Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    mState[0] += a;
    mState[1] += b;
    mState[2] += c;
    mState[3] += d;
    mState[4] += e;
    mState[5] += f;
    mState[6] += g;
    mState[7] += h;
}

void Sha256::Update(const uint8_t* bytes, size_t length) {
    mLength += length;
    while (length) {
        const size_t take = std::min(length, size_t(64) - mFill);
        std::memcpy(mBuffer + mFill, bytes, take);
        mFill += take;
        bytes += take;
        length -= take;
        if (mFill == 64) {
            Block(mBuffer);
            mFill = 0;
        }
    }
}

void Sha256::Final(uint8_t digest[32]) {
    const uint64_t bits = mLength * 8;
    const uint8_t one = 0x80, zero = 0;
    Update(&one, 1);
    while (mFill != 56) Update(&zero, 1);
    uint8_t tail[8];
    for (int i = 0; i < 8; ++i) tail[i] = uint8_t(bits >> (56 - 8 * i));
    Update(tail, 8);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(mState[i] >> (24 - 8 * j));
    Init();
}

std::string Sha256Base64(const char* text, size_t length) {
    Sha256 sha;
    sha.Update(reinterpret_cast<const uint8_t*>(text), length);
    uint8_t digest[32];
    sha.Final(digest);
    return Base64Encode(digest, 32);
}

// ---- AES-256 ----

void Aes256Cbc::KeyExpansion(const uint8_t key[32]) {
    std::memcpy(mRoundKeys, key, 32);
    uint8_t rcon = 1;
    for (int i = 8; i < 60; ++i) {
        uint8_t t[4];
        std::memcpy(t, mRoundKeys + 4 * (i - 1), 4);
        if (i % 8 == 0) {
            const uint8_t first = t[0];
            t[0] = uint8_t(web_codecs::kBoxes.forward[t[1]] ^ rcon);
            t[1] = web_codecs::kBoxes.forward[t[2]];
            t[2] = web_codecs::kBoxes.forward[t[3]];
            t[3] = web_codecs::kBoxes.forward[first];
            rcon = web_codecs::XTime(rcon);
        } else if (i % 8 == 4) {
            for (uint8_t& b : t) b = web_codecs::kBoxes.forward[b];
        }
        for (int j = 0; j < 4; ++j) mRoundKeys[4 * i + j] = uint8_t(mRoundKeys[4 * (i - 8) + j] ^ t[j]);
    }
}

void Aes256Cbc::SetIv(const uint8_t iv[16]) {
    std::memcpy(mChain, iv, 16);
}

void Aes256Cbc::EncryptBlock(uint8_t* s) const {
    for (int i = 0; i < 16; ++i) s[i] ^= mRoundKeys[i];
    for (int round = 1; round <= 14; ++round) {
        uint8_t t[16];
        // SubBytes and ShiftRows (the state is column-major: byte r + 4c).
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) t[r + 4 * c] = web_codecs::kBoxes.forward[s[r + 4 * ((c + r) % 4)]];
        if (round != 14) {
            for (int c = 0; c < 4; ++c) {
                uint8_t* col = t + 4 * c;
                const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                col[0] = uint8_t(web_codecs::XTime(a0) ^ web_codecs::XTime(a1) ^ a1 ^ a2 ^ a3);
                col[1] = uint8_t(a0 ^ web_codecs::XTime(a1) ^ web_codecs::XTime(a2) ^ a2 ^ a3);
                col[2] = uint8_t(a0 ^ a1 ^ web_codecs::XTime(a2) ^ web_codecs::XTime(a3) ^ a3);
                col[3] = uint8_t(web_codecs::XTime(a0) ^ a0 ^ a1 ^ a2 ^ web_codecs::XTime(a3));
            }
        }
        for (int i = 0; i < 16; ++i) s[i] = uint8_t(t[i] ^ mRoundKeys[16 * round + i]);
    }
}

void Aes256Cbc::DecryptBlock(uint8_t* s) const {
    for (int i = 0; i < 16; ++i) s[i] ^= mRoundKeys[16 * 14 + i];
    for (int round = 13; round >= 0; --round) {
        uint8_t t[16];
        // InvShiftRows and InvSubBytes.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) t[r + 4 * ((c + r) % 4)] = web_codecs::kBoxes.inverse[s[r + 4 * c]];
        for (int i = 0; i < 16; ++i) t[i] ^= mRoundKeys[16 * round + i];
        if (round != 0) {
            for (int c = 0; c < 4; ++c) {
                uint8_t* col = t + 4 * c;
                const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                col[0] = uint8_t(web_codecs::Mul(a0, 14) ^ web_codecs::Mul(a1, 11) ^ web_codecs::Mul(a2, 13) ^ web_codecs::Mul(a3, 9));
                col[1] = uint8_t(web_codecs::Mul(a0, 9) ^ web_codecs::Mul(a1, 14) ^ web_codecs::Mul(a2, 11) ^ web_codecs::Mul(a3, 13));
                col[2] = uint8_t(web_codecs::Mul(a0, 13) ^ web_codecs::Mul(a1, 9) ^ web_codecs::Mul(a2, 14) ^ web_codecs::Mul(a3, 11));
                col[3] = uint8_t(web_codecs::Mul(a0, 11) ^ web_codecs::Mul(a1, 13) ^ web_codecs::Mul(a2, 9) ^ web_codecs::Mul(a3, 14));
            }
        }
        std::memcpy(s, t, 16);
    }
}

void Aes256Cbc::Encrypt(uint8_t* buffer, size_t length) {
    for (size_t off = 0; off + 16 <= length; off += 16) {
        for (int i = 0; i < 16; ++i) buffer[off + i] ^= mChain[i];
        EncryptBlock(buffer + off);
        std::memcpy(mChain, buffer + off, 16);
    }
}

void Aes256Cbc::Decrypt(uint8_t* buffer, size_t length) {
    for (size_t off = 0; off + 16 <= length; off += 16) {
        uint8_t cipher[16];
        std::memcpy(cipher, buffer + off, 16);
        DecryptBlock(buffer + off);
        for (int i = 0; i < 16; ++i) buffer[off + i] ^= mChain[i];
        std::memcpy(mChain, cipher, 16);
    }
}
