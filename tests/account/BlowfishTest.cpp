/*
 * Tests the Blowfish cipher and the password scrambler against known answers and round trips. Keys
 * and blocks are written as hex: FromHex makes the raw bytes the cipher works on, and ToHex turns
 * results back into text for comparison. The cipher tests cover published vectors, independent
 * blocks and refused lengths; the scrambler tests cover fixed results, output length, refused
 * input and a different key.
 */
#include "Blowfish.h"
#include "PasswordScrambler.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    // Two digits make one byte, so "F0E1" gives F0 and E1; an odd last digit is left out. Digits
    // that std::stoi cannot read at all make it throw.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (char c : bytes) {
        // The cast comes before the shift because a signed char above 0x7F is negative and would
        // give a negative index. Byte C3 gives the indexes 12 and 3, hence "C3".
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

// One case in upper-case hex, the form ToHex produces, so results compare as text. Clear and
// cipher are one block of 8 bytes each; the keys in the table run from 1 to 24 bytes.
struct Vector {
    const char* key;
    const char* clear;
    const char* cipher;
};

// Eric Young's published test vectors: the ECB table, then the variable key lengths.
const Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
    {"F0E1D2C3B4A5968778695A4B3C", "FEDCBA9876543210", "884F80625060B8B4"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
};

TEST(Blowfish, MatchesThePublishedVectorsBothWays)
{
    for (const Vector& v : kVectors) {
        const Blowfish cipher(FromHex(v.key));
        std::string block = FromHex(v.clear);
        // The buffer is changed in place, so the decryption below starts from the bytes just
        // produced. A refusal ends the test here, as the comparisons would then mean nothing.
        ASSERT_TRUE(cipher.EncryptEcb(block));
        EXPECT_EQ(ToHex(block), v.cipher) << "key " << v.key;
        ASSERT_TRUE(cipher.DecryptEcb(block));
        EXPECT_EQ(ToHex(block), v.clear) << "key " << v.key;
    }
}

TEST(Blowfish, EcbTreatsEachBlockOnItsOwn)
{
    const Blowfish cipher(FromHex("0123456789ABCDEF"));
    // Both halves appear in the table under this same key: the block of ones gives
    // 61F9C3802281B096 and the zero block 245946885754369A. If the first block influenced the
    // second, the second half would differ.
    std::string twoBlocks = FromHex("11111111111111110000000000000000");
    ASSERT_TRUE(cipher.EncryptEcb(twoBlocks));
    EXPECT_EQ(ToHex(twoBlocks), "61F9C3802281B096245946885754369A");
}

TEST(Blowfish, RefusesAnIncorrectBufferLength)
{
    const Blowfish cipher(FromHex("0123456789ABCDEF"));
    // Lengths next to whole blocks (7, 9, 15) and an empty buffer: zero bytes are refused too,
    // although 0 is a multiple of 8.
    for (std::size_t length : {0u, 1u, 7u, 9u, 15u}) {
        std::string data(length, 'x');
        EXPECT_FALSE(cipher.EncryptEcb(data)) << length;
        EXPECT_FALSE(cipher.DecryptEcb(data)) << length;
        // A refused call must leave the data as it was, in both directions.
        EXPECT_EQ(data, std::string(length, 'x'));
    }
}

// The built-in key: 13 characters and three zero bytes. Known answers from an independent
// Blowfish implementation (OpenSSL, bf-ecb).
const char kKey[] = "8rutQmPTz48r9";

TEST(PasswordScrambler, MatchesKnownAnswersUnderTheBuiltInKey)
{
    const PasswordScrambler scrambler(kKey);
    EXPECT_EQ(scrambler.Scramble("abc"), "22D78B0D577D8048");
    EXPECT_EQ(scrambler.Scramble("password"), "9407785387E1E1BDA21CAA346AB6A8E2");
    // The literal is split because a hex escape takes in every hex digit that follows: "\xEBabc"
    // in one piece would read a, b and c as part of the escape. The 4 + 3 = 7 bytes fit one block.
    EXPECT_EQ(scrambler.Scramble("\xC3\xDC\xC2\xEB"
                                 "abc"),
              "9992B4262248E3E0"); // 密码abc in GBK
}

TEST(PasswordScrambler, StoresSixteenDigitsPerBlockWithAtLeastOneZeroByte)
{
    const PasswordScrambler scrambler(kKey);
    // Digits are (bytes / 8 + 1) * 16 with whole-number division: 7 bytes give 16, while 8 fill a
    // block, need a second one for the zero byte and give 32; 16 bytes give 48.
    const std::pair<std::size_t, std::size_t> lengths[] = {{0, 16}, {1, 16},  {7, 16},
                                                           {8, 32}, {15, 32}, {16, 48}};
    for (const auto& [bytes, digits] : lengths) {
        const std::string hex = scrambler.Scramble(std::string(bytes, 'p'));
        EXPECT_EQ(hex.size(), digits) << bytes;
        EXPECT_TRUE(std::all_of(hex.begin(), hex.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        })) << hex;
        // The round trip also shows that the added zero bytes are gone from the returned text, and
        // that an empty password comes back empty.
        EXPECT_EQ(scrambler.Unscramble(hex), std::string(bytes, 'p'));
    }
}

TEST(PasswordScrambler, UnscramblesOnlyUpperCaseWholeBlocks)
{
    const PasswordScrambler scrambler(kKey);
    const std::string hex = scrambler.Scramble("secret1");
    std::string lower = hex;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    // Without a letter among the digits, lower-casing would change nothing and the next check
    // would test the valid text.
    ASSERT_NE(lower, hex);
    EXPECT_EQ(scrambler.Unscramble(lower), "");
    // Replaces the first digit and keeps the length at 16, so only the character itself can cause
    // the refusal.
    EXPECT_EQ(scrambler.Unscramble("G" + hex.substr(1)), "");
    // One digit short of a block, which leaves no whole block to decrypt.
    EXPECT_EQ(scrambler.Unscramble(hex.substr(0, 15)), "");
    EXPECT_EQ(scrambler.Unscramble(""), "");
    // 17 digits: the odd one is ignored.
    EXPECT_EQ(scrambler.Unscramble(hex + "7"), "secret1");
}

TEST(PasswordScrambler, AnotherKeyDoesNotUnscramble)
{
    const std::string hex = PasswordScrambler(kKey).Scramble("secret1");
    // Asks only that the original text does not come back; what a different key yields instead is
    // left open.
    EXPECT_NE(PasswordScrambler("another-key-1").Unscramble(hex), "secret1");
}

} // namespace
