/*
 * Checks Ed25519 signature verification, the strict Base64 decoding of its keys, and the message
 * format that ties a signature to one release file. Published vectors show what must be accepted;
 * the same vectors with one part changed show what must be refused. The release tests sign with
 * key pairs made on the spot, joining kind, channel, version and bytes through
 * `ReleaseSignedMessage` before `VerifyReleaseFile` judges the result. The version text that goes
 * into such a message can be read from a file's content, which the last test covers.
 */
#include "SignatureCheck.h"
#include "TestReleaseKey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two digits make one byte: "af82" gives 0xAF and 0x82. Testing `i + 1` against the size leaves
// out an odd last digit and also works for empty text, where `size() - 1` would wrap round.
// `std::stoi` throws if a pair does not start with a hexadecimal digit.
std::string Unhex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// RFC 8032, section 7.1: the public keys as base64, the messages and signatures as hexadecimal.
struct Vector {
    const char* name;
    const char* publicKey;
    const char* message;
    const char* signature;
};

// Neighbouring literals join into one string, so the short pieces are part of the signature: 128
// digits for 64 bytes. The first vector signs an empty message, which is valid input.
const Vector kVectors[] = {
    {"TEST 1", "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b"
     "4"
     "6bd25bf5f0595bbe24655141438e7a100b"},
    {"TEST 2", "PUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11"
     "d"
     "8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"TEST 3", "/FHNjmIYoaONpH7QAjDwWAgW7RO6MwOsXeuRFUiQgCU=", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc"
     "6"
     "594a7c15e9716ed28dc027beceea1ec40a"},
    {"TEST SHA(abc)", "7Bcrk61eVjv0kyxw4SRQNMNUZ+8u/U1k6/gZaDRn4r8=",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3fee"
     "b"
     "bd454d4423643ce80e2a9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e"
     "0"
     "303dca179c138ac17ad9bef1177331a704"},
};

TEST(SignatureCheck, AcceptsTheRfc8032Vectors)
{
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.name);
        EXPECT_TRUE(VerifyDetached(Unhex(v.message), Unhex(v.signature), v.publicKey));
    }
}

TEST(SignatureCheck, RefusesAnyChangeToMessageSignatureOrKey)
{
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.name);
        const std::string message = Unhex(v.message);
        const std::string signature = Unhex(v.signature);

        // Appending works for the empty message too; flipping or cutting a byte needs at least
        // one, hence the condition below. For the one-byte message "72" the middle index is 1 / 2
        // = 0, and cutting leaves an empty message.
        std::string longer = message + "x";
        EXPECT_FALSE(VerifyDetached(longer, signature, v.publicKey));
        if (!message.empty()) {
            std::string flipped = message;
            flipped[message.size() / 2] ^= 0x01;
            EXPECT_FALSE(VerifyDetached(flipped, signature, v.publicKey));
            EXPECT_FALSE(
                VerifyDetached(message.substr(0, message.size() - 1), signature, v.publicKey));
        }
        // An Ed25519 signature is two halves of 32 bytes. These are the first and last byte of
        // each half, so a change in either half has to be noticed.
        for (size_t at : {size_t(0), size_t(31), size_t(32), size_t(63)}) {
            std::string bad = signature;
            bad[at] ^= 0x40;
            EXPECT_FALSE(VerifyDetached(message, bad, v.publicKey)) << "byte " << at;
        }
        // The length must be exactly 64 bytes: 63, 65 and 0 are refused, even where the first 64
        // bytes are a valid signature.
        EXPECT_FALSE(VerifyDetached(message, signature.substr(0, 63), v.publicKey));
        EXPECT_FALSE(VerifyDetached(message, signature + '\n', v.publicKey));
        EXPECT_FALSE(VerifyDetached(message, "", v.publicKey));
    }
    // Each signature under every other vector's key.
    for (const Vector& v : kVectors)
        for (const Vector& other : kVectors)
            if (&v != &other)
                EXPECT_FALSE(VerifyDetached(Unhex(v.message), Unhex(v.signature), other.publicKey))
                    << v.name << " under the key of " << other.name;
}

TEST(SignatureCheck, RefusesMalformedPublicKeys)
{
    // Message and signature belong together and verify under the unchanged key, so a refusal here
    // is due to the key text. A 32-byte key takes 43 Base64 characters and one "=". Those
    // characters carry 258 bits, and the 2 left over must be zero: "w" is 48 (110000) and passes,
    // "x" is 49 (110001) and does not.
    const Vector& v = kVectors[1];
    const std::string message = Unhex(v.message);
    const std::string signature = Unhex(v.signature);
    const std::string key = v.publicKey;
    const std::string bad[] = {
        "",
        key.substr(0, 43),                              // padding missing
        key.substr(0, 40),                              // 30 bytes
        key + "AAAA",                                   // 35 bytes
        " " + key,                                      // white space
        key.substr(0, 43) + "\n",                       // line end in place of the padding
        key.substr(0, 20) + "*" + key.substr(21),       // outside the alphabet
        key.substr(0, 20) + "=" + key.substr(21),       // padding inside
        key.substr(0, 42) + "x=",                       // stray bits in the last character
        "PUAXw-hDiVqStwqnTRt_vJyYLM8uxJaMwM1V8Sr0Zgw=", // the URL-safe alphabet
    };
    for (const std::string& k : bad)
        EXPECT_FALSE(VerifyDetached(message, signature, k)) << "key '" << k << "'";
}

TEST(SignatureCheck, Base64DecodingIsStrict)
{
    struct Case {
        const char* text;
        bool ok;
        const char* bytes;
    };
    // Unused bits must be zero, so that one byte string has one spelling. "Zg==" ends in "g", 32
    // (100000), whose low 4 bits are zero; "h" is 33 (100001) and is refused. With one "=" the low
    // 2 bits count: "8" is 60 (111100), "9" is 61 (111101).
    const Case cases[] = {
        {"", true, ""},        {"Zg==", true, "f"},          {"Zm8=", true, "fo"},
        {"Zm9v", true, "foo"}, {"Zm9vYmFy", true, "foobar"}, {"Zg=", false, ""},
        {"Zg", false, ""},     {"Zh==", false, ""}, // stray bits
        {"Zm9=", false, ""},                        // stray bits
        {"Z===", false, ""},   {"Zg==Zg==", false, ""},      {"Zm9v\n", false, ""},
        {"Zm 9", false, ""},   {"Zm9!", false, ""},
    };
    for (const Case& c : cases) {
        // Old content shows whether the output is replaced in every case: a refused text must
        // leave it empty, not as it was or half decoded.
        std::string out = "left over";
        EXPECT_EQ(DecodeBase64(c.text, out), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(out, c.bytes) << "'" << c.text << "'";
    }
}

// A zero byte ends each field before the file's bytes, giving 28 + 11 + 7 + 10 + 5 = 61 bytes. The
// length is passed because a plain literal would end at its first zero byte. The literal is split
// before "1.3" because "\01" would be read as a single octal escape.
TEST(ReleaseSignature, CoversAContextTheKindTheChannelTheVersionAndTheBytes)
{
    // The release tool signs exactly these bytes.
    const std::string expected("Orvane release signature v1\0UpDate.ini\0stable\0"
                               "1.3.0.158\0a\tb\r\n",
                               61);
    EXPECT_EQ(ReleaseSignedMessage("UpDate.ini", "stable", "1.3.0.158", "a\tb\r\n"), expected);
}

TEST(ReleaseSignature, VerifiesOnlyTheFileOfTheReleaseAndChannelItWasSignedFor)
{
    // Two separate pairs: `other` provides a well-formed key that did not sign anything here.
    const TestReleaseKey key, other;
    const std::string manifest = "Orvane.exe\t0123456789abcdef0123456789abcdef\r\n";
    const std::string signature =
        key.Sign(ReleaseSignedMessage(kManifestKind, "stable", "1.3.0.158", manifest));
    using std::string;
    const struct {
        const char* name;
        string kind, channel, version, bytes, signature, publicKey;
        bool valid;
    } cases[] = {
        {"as signed", kManifestKind, "stable", "1.3.0.158", manifest, signature, key.PublicBase64(),
         true},
        {"another kind", kVersionFileKind, "stable", "1.3.0.158", manifest, signature,
         key.PublicBase64(), false},
        {"another channel", kManifestKind, "beta", "1.3.0.158", manifest, signature,
         key.PublicBase64(), false},
        {"an older version", kManifestKind, "stable", "1.3.0.157", manifest, signature,
         key.PublicBase64(), false},
        {"other bytes", kManifestKind, "stable", "1.3.0.158", manifest + "x", signature,
         key.PublicBase64(), false},
        {"another key", kManifestKind, "stable", "1.3.0.158", manifest, signature,
         other.PublicBase64(), false},
        {"the bare bytes signed", kManifestKind, "stable", "1.3.0.158", manifest,
         key.Sign(manifest), key.PublicBase64(), false},
        {"no channel", kManifestKind, "", "1.3.0.158", manifest,
         key.Sign(ReleaseSignedMessage(kManifestKind, "", "1.3.0.158", manifest)),
         key.PublicBase64(), false},
        {"no version", kManifestKind, "stable", "", manifest,
         key.Sign(ReleaseSignedMessage(kManifestKind, "stable", "", manifest)), key.PublicBase64(),
         false},
        // The same message read with its fields moved along: a zero byte inside a field.
        {"a zero byte in the version", kManifestKind, "stable", string("1.3.0.158\0", 10),
         manifest.substr(1),
         key.Sign(ReleaseSignedMessage(kManifestKind, "stable", "1.3.0.158",
                                       string("\0", 1) + manifest.substr(1))),
         key.PublicBase64(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            VerifyReleaseFile(c.kind, c.channel, c.version, c.bytes, c.signature, c.publicKey),
            c.valid)
            << c.name;
}

// Blank lines at the end are passed over and the outer white space is trimmed, but a space inside
// the line stays: "1 2" comes back whole. Text without any such line gives an empty version, which
// `VerifyReleaseFile` refuses.
TEST(ReleaseSignature, TheVersionIsTheLastLineWithTextInIt)
{
    const struct {
        const char* content;
        const char* version;
    } cases[] = {
        {"1.3.0.158\r\n", "1.3.0.158"},
        {"1.3.0.158", "1.3.0.158"},
        {" \t1.3.0.158 \r\n", "1.3.0.158"},
        {"1.3.0.157\r\n1.3.0.158\r\n \r\n\t\n\r\n", "1.3.0.158"},
        {"1.3.0.157\n1 2\n", "1 2"},
        {"", ""},
        {" \r\n\r\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReleaseVersionText(c.content), c.version) << testing::PrintToString(c.content);
}

} // namespace
