/*
 * Compares digests with known values and shows that feeding a message in pieces gives the same
 * result as Md5Hex on the whole. An Md5 object takes its data through Update, is closed by Finish,
 * and only then has a text in Hex.
 */
#include "Md5.h"

#include <gtest/gtest.h>

namespace {

TEST(Md5Hex, MatchesTheRfc1321TestSuite)
{
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [message, digest] : suite)
        EXPECT_EQ(Md5Hex(message), digest) << '"' << message << '"';
}

TEST(Md5Hex, CoversEveryByteIncludingZeros)
{
    // The length is passed because a string built from the literal alone would end at the zero
    // byte and hold just "a".
    EXPECT_EQ(Md5Hex(std::string("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
    EXPECT_NE(Md5Hex(std::string("a\0b", 3)), Md5Hex("a"));
}

TEST(Md5, PiecewiseUpdatesGiveTheDigestOfTheWhole)
{
    // Lengths around the 56- and 64-byte boundaries of the padding.
    for (std::size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
        std::string message;
        for (std::size_t i = 0; i < length; ++i)
            message += static_cast<char>(i * 7 + 3);
        Md5 pieces;
        // Piece lengths run 1, 2, 3 and so on up to 37 and then start again, so pieces begin at 0,
        // 1, 3, 6 and cross the 64-byte blocks at changing places. The last piece may be shorter,
        // since substr stops at the end.
        for (std::size_t at = 0, step = 1; at < length; at += step, step = step % 37 + 1)
            pieces.Update(std::string_view(message).substr(at, step));
        pieces.Finish();
        EXPECT_EQ(pieces.Hex(), Md5Hex(message)) << length;
    }
}

TEST(Md5, AStateNeverFinishedHasNoHexText)
{
    Md5 md5;
    md5.Update("abc");
    EXPECT_FALSE(md5.Finished());
    EXPECT_EQ(md5.Hex(), "");
    md5.Finish();
    EXPECT_EQ(md5.Hex(), "900150983cd24fb0d6963f7d28e17f72");
}

} // namespace
