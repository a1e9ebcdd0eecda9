#include "HexDigit.h"

#include <gtest/gtest.h>

TEST(HexDigitValue, DecodesEveryDigitInBothCases)
{
    const char* digits = "0123456789abcdef";
    const char* upper = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(HexDigitValue(digits[i]), i) << digits[i];
        EXPECT_EQ(HexDigitValue(upper[i]), i) << upper[i];
        EXPECT_EQ(HexDigitValue(upper[i], HexLetters::UpperOnly), i) << upper[i];
        EXPECT_EQ(HexDigitValue(static_cast<wchar_t>(upper[i])), i) << upper[i];
    }
}

TEST(HexDigitValue, RefusesEverythingElse)
{
    // The neighbours of each range, high bytes of UTF-8 or GBK text as signed char, and wide
    // characters whose low byte is a digit.
    const char32_t others[] = {U'/',  U':', U'@',      U'G',      U'`',      U'g',      U' ',
                               U'\0', U'x', U'\xFF10', U'\xFF21', U'\x0130', U'\x0141', U'\x10041'};
    for (char32_t c : others)
        EXPECT_EQ(HexDigitValue(c), -1) << static_cast<unsigned long>(c);
    for (char c : {'\x80', '\xB0', '\xC1', '\xE6', '\xFF'})
        EXPECT_EQ(HexDigitValue(c), -1) << static_cast<int>(c);
}

TEST(HexDigitValue, UpperOnlyRefusesLowerCaseLetters)
{
    for (char c : {'a', 'b', 'c', 'd', 'e', 'f'})
        EXPECT_EQ(HexDigitValue(c, HexLetters::UpperOnly), -1) << c;
    EXPECT_EQ(HexDigitValue('7', HexLetters::UpperOnly), 7);
}
