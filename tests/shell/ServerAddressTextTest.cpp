/*
 * Tests the text format of the scrambled server address without touching the disk. Each byte is
 * XORed with the key byte at its position, the key repeating as needed, and written as a decimal
 * number followed by "^". Some cases go through ScrambleServerAddress and back, others feed
 * handwritten fields to UnscrambleServerAddress.
 */
#include "ServerAddressText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 212-byte key like the deployment's; what matters is its length and that it is printable.
std::string TestKey()
{
    std::string key;
    // The remainder is 0 to 93, so the characters run from 33 to 126: i = 0 gives 33, i = 1 gives
    // 70, i = 3 gives 33 + 17 = 50.
    for (int i = 0; i < 212; ++i)
        key.push_back(static_cast<char>(33 + (i * 37) % 94));
    return key;
}

TEST(ServerAddressText, AReleaseFileReadsBackAsItsAddress)
{
    const std::string key = TestKey();
    const std::string addresses[] = {
        "http://127.0.0.1:8080/orvane/", "http://update.orvane.example/",
        "http://a/" + std::string(300, 'x') + "/", // longer than the key: it starts over
        std::string(1, key[0]),                    // a byte equal to its key byte scrambles to 0
    };
    for (const std::string& address : addresses) {
        const std::string file = ScrambleServerAddress(address, key);
        EXPECT_EQ(file.find_first_of(" \r\n"), std::string::npos);
        EXPECT_EQ(file.back(), '^');
        EXPECT_EQ(UnscrambleServerAddress(file, key), address);
    }
    EXPECT_EQ(ScrambleServerAddress(std::string(1, key[0]), key), "0^");
}

TEST(ServerAddressText, TheKeyRepeatsFromItsFirstByteAfter212Bytes)
{
    const std::string key = TestKey();
    // 213 fields of value 0 unscramble to the key itself and then its first byte again.
    std::string file;
    // The field at index 212 is the first past the key's end and must use key[0] again.
    for (int i = 0; i < 213; ++i)
        file += "0^";
    EXPECT_EQ(UnscrambleServerAddress(file, key), key + key[0]);
}

TEST(ServerAddressText, OddFilesAreReadAsTheFormatSays)
{
    const std::string key = "Kk";
    const std::string http = ScrambleServerAddress("http", key);
    // Works out the expected byte independently of the code under test. For "300^" at position 0,
    // 300 & 0xFF is 44, and 44 XOR 'K' (75) gives 103, the letter 'g'.
    const auto xored = [&](unsigned value, size_t i) {
        return std::string(
            1, static_cast<char>((value & 0xFF) ^ static_cast<unsigned char>(key[i % 2])));
    };
    struct Case {
        const char* what;
        std::string file;
        std::string expected;
    } cases[] = {
        {"trailing digits without ^", http + "123", "http"},
        {"line break after the word", http + "\r\n" + ScrambleServerAddress("zz", key), "http"},
        {"space inside the word", ScrambleServerAddress("ht", key) + " " + "1^2^", "ht"},
        {"white space before the word", " \t\r\n" + http, "http"},
        {"a field that is not a number", "x^", xored(0, 0)},
        {"an empty field", "^^", xored(0, 0) + xored(0, 1)},
        {"digits then letters", "104abc^", xored(104, 0)},
        {"only the low 8 bits", "300^", xored(300, 0)},
        {"a sign", "-1^+5^", xored(255, 0) + xored(5, 1)},
        {"no ^ at all", "104116", ""},
        {"an empty file", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnscrambleServerAddress(c.file, key), c.expected) << c.what;
}

TEST(ServerAddressText, AnEmptyKeyGivesNoAddress)
{
    EXPECT_EQ(UnscrambleServerAddress("104^116^", ""), "");
    EXPECT_EQ(ScrambleServerAddress("http", ""), "");
}

} // namespace
