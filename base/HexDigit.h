#pragma once

// Hexadecimal digits, for every reader of hex text: JSON escapes, colour values, URL escapes and
// the stored password.

enum class HexLetters {
    AnyCase,  // "a"-"f" and "A"-"F"
    UpperOnly // "A"-"F" only, for texts that only we write
};

// The value 0-15 of the hex digit `c`, or -1 when it is none. Takes char, wchar_t and char32_t
// alike; a negative char is no digit.
int HexDigitValue(char32_t c, HexLetters letters = HexLetters::AnyCase);
