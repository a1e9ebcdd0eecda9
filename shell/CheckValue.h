#pragma once

#include <string>

// A check box setting counts as on only when its text, read as a decimal integer the way the C
// library reads one (leading blanks, a sign, digits, anything after them ignored), is 1.
// So " 1", "1abc" and "01" are on; "true", "" and "2" are off.
bool IsCheckValueOn(const std::wstring& value);

// The player's answer to the close-or-minimise question, stored under "CloseOrMin".
enum class CloseChoice { Ask, Close, MinimiseToTray };
CloseChoice CloseChoiceOf(const std::wstring& value);
