/*
 * Checks the web protocol from the bottom up: hashing, block cipher and Base64 against fixed
 * expected values, then the envelope, settings and addresses. Expected bytes are written as hex
 * text, which two helpers convert in either direction. The envelope test plays both ends: it seals
 * a payload, takes the ciphertext out of the query, wraps it as a reply and opens it with the same
 * settings. Only the registration test stores settings for the whole process, and it puts default
 * ones back at its end.
 */
#include "online/WebClient.h"
#include "online/WebCodecs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes two digits per byte, so "0f10" gives 15 and 16; an odd last digit is dropped. Testing
// text[i] before text[i + 1] keeps the loop from reading past the terminator.
std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; text[i] && text[i + 1]; i += 2) out.push_back(uint8_t(std::stoi(std::string(text + i, 2), nullptr, 16)));
    return out;
}

// Writes the high four bits first and in lower case, so expected strings must be lower case too:
// 0xAF gives "af".
std::string ToHex(const uint8_t* bytes, size_t n) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

OnlineConfig TestConfig() {
    OnlineConfig c;
    c.serviceAddress = "https://127.0.0.1:1";
    c.accessToken = std::string(64, 'A');
    // The key has 32 characters and the IV 16, the sizes AES-256 in CBC mode needs.
    c.cipherKey = "0123456789abcdefghijklmnopqrstuv";
    c.cipherIv = "IVIVIVIVIVIVIVIV";
    return c;
}

} // namespace

TEST(WebCodecs, Sha256MatchesTheStandardVectors) {
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The empty input never enters the inner loop, so it checks Final with no Update before it.
    // The 56-byte input leaves no room for the length in its first 64-byte block, so padding
    // spills into a second.
    for (const auto& c : cases) {
        Sha256 sha;
        // In uneven pieces, so block boundaries fall inside an update.
        for (size_t at = 0; at < c.input.size();) {
            // A million bytes make 27,027 pieces of 37 and a last piece of one byte.
            const size_t n = std::min<size_t>(c.input.size() - at, 37);
            sha.Update(reinterpret_cast<const uint8_t*>(c.input.data() + at), n);
            at += n;
        }
        uint8_t digest[32];
        sha.Final(digest);
        EXPECT_EQ(ToHex(digest, 32), c.digest) << c.input.substr(0, 20);
    }
}

TEST(WebCodecs, Aes256MatchesTheStandardBlockAndCbcVectors) {
    // The cipher's own example vector (one block, zero chaining value).
    Aes256Cbc aes;
    const std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const uint8_t zero[16] = {};
    aes.KeyExpansion(key.data());
    aes.SetIv(zero);
    std::vector<uint8_t> block = Hex("00112233445566778899aabbccddeeff");
    aes.Encrypt(block.data(), 16);
    EXPECT_EQ(ToHex(block.data(), 16), "8ea2b7ca516745bfeafc49904b496089");
    // Encrypting moved the chaining value on to the ciphertext, so decryption must start from the
    // zero value again.
    aes.SetIv(zero);
    aes.Decrypt(block.data(), 16);
    EXPECT_EQ(ToHex(block.data(), 16), "00112233445566778899aabbccddeeff");

    // The CBC example of the modes' recommendation: four blocks, chaining carried across calls.
    const std::vector<uint8_t> cbcKey = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const std::vector<uint8_t> iv = Hex("000102030405060708090a0b0c0d0e0f");
    std::vector<uint8_t> text = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    aes.KeyExpansion(cbcKey.data());
    aes.SetIv(iv.data());
    aes.Encrypt(text.data(), 32);
    // Has to continue from the last ciphertext block of the call before; starting again from the
    // IV would change the third block and all after it.
    aes.Encrypt(text.data() + 32, 32);
    EXPECT_EQ(ToHex(text.data(), 64), "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                                      "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    aes.SetIv(iv.data());
    aes.Decrypt(text.data(), 64);
    EXPECT_EQ(ToHex(text.data(), 16), "6bc1bee22e409f96e93d7e117393172a");
}

TEST(WebCodecs, Base64EncodesPaddedAndDecodesUpToTheFirstStrayCharacter) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(c.bytes), std::strlen(c.bytes)), c.text);
        const std::vector<uint8_t> back = Base64Decode(c.text, std::strlen(c.text));
        EXPECT_EQ(std::string(back.begin(), back.end()), c.bytes);
    }
    // A stray character ends the text; a single leftover character gives nothing.
    const char* stray = "Zm9v*YmFy";
    std::vector<uint8_t> cut = Base64Decode(stray, std::strlen(stray));
    EXPECT_EQ(std::string(cut.begin(), cut.end()), "foo");
    // The fifth character carries only six bits, too few for a byte.
    cut = Base64Decode("Zm9vY", 5);
    EXPECT_EQ(std::string(cut.begin(), cut.end()), "foo");
}

TEST(WebClient, UrlEscapeEncodesExactlySpacePlusAndPercent) {
    // Each character must be escaped once: replacing "%" after the space would turn "%20" into
    // "%2520".
    EXPECT_EQ(UrlEscape("a b+c%d/e=f&g"), "a%20b%2Bc%25d/e=f&g");
}

TEST(WebClient, EnvelopePadsToWholeBlocksAndOpensWhatItSealed) {
    const OnlineConfig config = TestConfig();
    // Ciphertext lengths: an empty payload is one block of sixteen 16s, 16 characters two blocks.
    for (const auto& [payload, blocks] : std::vector<std::pair<std::string, size_t>>{{"", 1}, {"0123456789abcdef", 2}, {"SELECT 1;", 1}}) {
        const std::string query = WebEnvelope_Seal(config, payload.c_str());
        // 11 is the length of "postValue2=". The value is read to the end of the query, so it has
        // to be the last field.
        const size_t v2 = query.find("postValue2=") + 11;
        std::string value2;
        // Turns "%2B" back into "+"; the i += 2 and the loop's own step together pass its three
        // characters. Base64 text holds no space or percent sign, so no other escape can occur.
        for (size_t i = v2; i < query.size(); ++i) value2 += query.compare(i, 3, "%2B") == 0 ? (i += 2, '+') : query[i];
        const std::vector<uint8_t> cipher = Base64Decode(value2.data(), value2.size());
        // "SELECT 1;" has nine characters, and seven bytes of padding fill its single block.
        EXPECT_EQ(cipher.size(), 16 * blocks) << payload;
        // A reply in the same envelope (digest & payload) opens to the text.
        const std::string reply = Sha256Base64(value2.data(), value2.size()) + "&" + value2;
        std::string out;
        EXPECT_EQ(WebEnvelope_Open(config, reply, &out), kWebReplyVerified);
        EXPECT_EQ(out, payload);
        // The line ends a service may add are not part of the payload.
        EXPECT_EQ(WebEnvelope_Open(config, reply + "\r\n", &out), kWebReplyVerified);
        EXPECT_EQ(WebEnvelope_Open(config, reply + "\n", &out), kWebReplyVerified);
        // A changed digest or a reply without "&" is never data.
        EXPECT_EQ(WebEnvelope_Open(config, "x" + reply, &out), kWebReplyUnverified);
        EXPECT_EQ(WebEnvelope_Open(config, value2, &out), kWebReplyUnverified);
    }
    std::string out;
    // This reply has no "&" either, yet must be told apart from an unverified one.
    EXPECT_EQ(WebEnvelope_Open(config, "error: no such table", &out), kWebReplyError);
}

TEST(WebClient, SettingsNeedAnHttpsAddressTokenKeyAndIv) {
    // Spaces around "=" are dropped, and so is the address's final slash, since paths are appended
    // with their own.
    const OnlineConfig c = OnlineConfig_Parse(
        "# comment\nServiceAddress = https://127.0.0.1:8443/\nAccessToken=ABCD\nCipherKey=0123456789abcdefghijklmnopqrstuv\n"
        "CipherIv=IVIVIVIVIVIVIVIV\nTrustedCertificates=/x/cert.pem\nTimeoutSeconds=4\n");
    EXPECT_TRUE(c.Complete());
    EXPECT_EQ(c.serviceAddress, "https://127.0.0.1:8443");
    EXPECT_EQ(c.trustedCertificates, "/x/cert.pem");
    EXPECT_EQ(c.timeoutSeconds, 4);
    EXPECT_FALSE(OnlineConfig_Parse("ServiceAddress=http://127.0.0.1\nAccessToken=A\nCipherKey=0123456789abcdefghijklmnopqrstuv\n"
                                    "CipherIv=IVIVIVIVIVIVIVIV\n")
                     .Complete());
    // A key that is present but has the wrong length also leaves the settings incomplete.
    EXPECT_FALSE(OnlineConfig_Parse("ServiceAddress=https://h\nAccessToken=A\nCipherKey=short\nCipherIv=IVIVIVIVIVIVIVIV\n").Complete());
}

TEST(WebClient, RegistrationPageEncodesTheAddress) {
    OnlineConfig_Set(TestConfig());
    EXPECT_EQ(RegistrationPageUrl(nullptr), "https://127.0.0.1:1/login/register.php");
    // Unlike UrlEscape, this must encode "&", which would otherwise end the txtEmail value early.
    EXPECT_EQ(RegistrationPageUrl("a b&c@d.e"), "https://127.0.0.1:1/login/register.php?txtEmail=a%20b%26c@d.e");
    // Keeps the test address from reaching tests that run later in the same process.
    OnlineConfig_Set(OnlineConfig{});
}
