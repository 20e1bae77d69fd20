#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The codecs of the web client: base64 (the standard alphabet with "=" padding), SHA-256 and
// AES-256 in CBC mode. PKCS#7 padding is the caller's.

std::string Base64Encode(const uint8_t* bytes, size_t length);
// Reads from the start of the text up to the first "=" or the first character outside the
// alphabet; a final group of two or three characters gives one or two bytes, a single one none.
std::vector<uint8_t> Base64Decode(const char* text, size_t length);

struct evp_md_ctx_st;

// SHA-256 and AES-256-CBC come from OpenSSL's libcrypto; these small classes only keep the
// shapes the web client uses.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Init();
    void Update(const uint8_t* bytes, size_t length);
    // The digest; the object starts anew afterwards.
    void Final(uint8_t digest[32]);

private:
    struct evp_md_ctx_st* mContext;
};

// The base64 text of the SHA-256 digest of a text.
std::string Sha256Base64(const char* text, size_t length);

class Aes256Cbc {
public:
    Aes256Cbc() = default;
    ~Aes256Cbc(); // the key and chaining value are wiped
    Aes256Cbc(const Aes256Cbc&) = delete;
    Aes256Cbc& operator=(const Aes256Cbc&) = delete;
    void KeyExpansion(const uint8_t key[32]);
    void SetIv(const uint8_t iv[16]);
    // In place on whole 16-byte blocks (length must be a multiple of 16); the chaining value
    // carries from call to call.
    void Encrypt(uint8_t* buffer, size_t length);
    void Decrypt(uint8_t* buffer, size_t length);

private:
    void Run(uint8_t* buffer, size_t length, bool encrypt);
    uint8_t mKey[32] = {};
    uint8_t mChain[16] = {};
};
