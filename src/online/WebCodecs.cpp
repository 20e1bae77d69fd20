/*
 * Turns bytes into base64 text and back, and runs SHA-256 and AES-256-CBC through libcrypto. A
 * digest object holds one OpenSSL context for its whole life and restarts it after each result.
 * The cipher keeps just the key and the chaining value, and builds a fresh OpenSSL context for
 * each run; both must be set before data goes through. Failures are not reported to the caller: a
 * digest comes out as zeros and a cipher buffer is wiped.
 */
#include "online/WebCodecs.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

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

} // namespace web_codecs

std::string Base64Encode(const uint8_t* bytes, size_t length) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += web_codecs::kAlphabet[v >> 18];
        out += web_codecs::kAlphabet[(v >> 12) & 63];
        out += web_codecs::kAlphabet[(v >> 6) & 63];
        out += web_codecs::kAlphabet[v & 63];
    }
    // One byte is left: its 8 bits fill two characters, the second padded with zero bits. 0x4D
    // gives 19 and 16, so "TQ==".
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
    // Two characters hold 12 bits, of which the low 4 are padding: "TQ" gives 19 * 64 + 16 = 1232,
    // and 1232 >> 4 is 0x4D again.
    if (n == 2) {
        out.push_back(uint8_t(acc >> 4));
    } else if (n == 3) {
        out.push_back(uint8_t(acc >> 10));
        out.push_back(uint8_t(acc >> 2));
    }
    return out;
}

// ---- SHA-256 ----

Sha256::Sha256() : mContext(EVP_MD_CTX_new()) {
    Init();
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(mContext);
}

void Sha256::Init() {
    if (mContext) EVP_DigestInit_ex(mContext, EVP_sha256(), nullptr);
}

void Sha256::Update(const uint8_t* bytes, size_t length) {
    if (mContext && length) EVP_DigestUpdate(mContext, bytes, length);
}

void Sha256::Final(uint8_t digest[32]) {
    unsigned int n = 0;
    // A failed digest must not leave the caller's array unset, so it becomes zeros.
    if (!mContext || !EVP_DigestFinal_ex(mContext, digest, &n)) std::memset(digest, 0, 32);
    Init();
}

std::string Sha256Base64(const char* text, size_t length) {
    uint8_t digest[32];
    unsigned int n = 0;
    if (!EVP_Digest(text, length, digest, &n, EVP_sha256(), nullptr)) std::memset(digest, 0, sizeof digest);
    return Base64Encode(digest, 32);
}

// ---- AES-256 ----

Aes256Cbc::~Aes256Cbc() {
    OPENSSL_cleanse(mKey, sizeof mKey);
    OPENSSL_cleanse(mChain, sizeof mChain);
}

void Aes256Cbc::KeyExpansion(const uint8_t key[32]) {
    std::memcpy(mKey, key, 32);
}

void Aes256Cbc::SetIv(const uint8_t iv[16]) {
    std::memcpy(mChain, iv, 16);
}

// Each call runs the cipher from the chaining value the previous call left, so pieces chain as
// one message would.
void Aes256Cbc::Run(uint8_t* buffer, size_t length, bool encrypt) {
    // A tail shorter than a block is left in the buffer as it was.
    length -= length % 16;
    if (length == 0) return;
    uint8_t next[16];
    // CBC decryption chains on the ciphertext, which the in-place run overwrites, so its last
    // block is saved first.
    if (!encrypt) std::memcpy(next, buffer + length - 16, 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int out = 0;
    // With OpenSSL's own padding on, encryption would hold back or add a block and the output
    // length would no longer match the input.
    const bool ok = context &&
                    EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, mKey, mChain, encrypt ? 1 : 0) &&
                    EVP_CIPHER_CTX_set_padding(context, 0) &&
                    EVP_CipherUpdate(context, buffer, &out, buffer, int(length)) && size_t(out) == length;
    EVP_CIPHER_CTX_free(context);
    if (!ok) {
        // Never leave a half-done buffer that could pass for data.
        OPENSSL_cleanse(buffer, length);
        return;
    }
    std::memcpy(mChain, encrypt ? buffer + length - 16 : next, 16);
}

void Aes256Cbc::Encrypt(uint8_t* buffer, size_t length) {
    Run(buffer, length, true);
}

void Aes256Cbc::Decrypt(uint8_t* buffer, size_t length) {
    Run(buffer, length, false);
}
