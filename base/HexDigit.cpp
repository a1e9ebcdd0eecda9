/*
 * The range tests give the digit's offset, plus 10 for letters, so 'B' gives 1 + 10 = 11.
 */
#include "HexDigit.h"

int HexDigitValue(char32_t c, HexLetters letters)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    if (letters == HexLetters::AnyCase && c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    return -1;
}
