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

class Sha256 {
public:
    Sha256() { Init(); }
    void Init();
    void Update(const uint8_t* bytes, size_t length);
    void Final(uint8_t digest[32]);

private:
    void Block(const uint8_t* block);
    uint32_t mState[8];
    uint64_t mLength;
    uint8_t mBuffer[64];
    size_t mFill;
};

// The base64 text of the SHA-256 digest of a text.
std::string Sha256Base64(const char* text, size_t length);

class Aes256Cbc {
public:
    void KeyExpansion(const uint8_t key[32]);
    void SetIv(const uint8_t iv[16]);
    // In place on whole 16-byte blocks (length must be a multiple of 16); the chaining value
    // carries from call to call.
    void Encrypt(uint8_t* buffer, size_t length);
    void Decrypt(uint8_t* buffer, size_t length);

private:
    void EncryptBlock(uint8_t* block) const;
    void DecryptBlock(uint8_t* block) const;
    uint8_t mRoundKeys[240];
    uint8_t mChain[16];
};
