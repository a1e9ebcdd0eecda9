#pragma once

// The game folder inside the command line that the game's installer registers: a quote, the game
// folder, a backslash, "Gw2.exe", a quote, further arguments. Free of windows.h so that it is
// tested and fuzzed natively.

#include <string>

// The registry value itself when it is longer than 2 characters, cut to the folder before
// "Gw2.exe" when that name occurs in it after the first character; empty for a shorter value or
// when nothing is left before the name.
std::wstring GameFolderFromCommand(const std::wstring& command);
