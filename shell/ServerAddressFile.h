#pragma once

// The companion's server base address, kept scrambled in "SEWI.bin" beside the executable and
// unscrambled during static initialisation (see ServerAddressText.h for the format).

#include <string>

// The unscrambled address text of "SEWI.bin" in the program folder, with the deployment's
// ServerAddressKey; empty when the file is missing or holds no "^".
std::string ReadServerAddressFile();

// The same for any file and key.
std::string ReadServerAddressFileAt(const std::wstring& path, const std::string& key);

// The address as a wide string: the text up to its first zero byte, converted from the code page
// of the file functions.
std::wstring ServerBaseFromAddressText(const std::string& addressText);

// The server base address, expected to be an absolute URL ending in "/"; empty when "SEWI.bin"
// could not be read. Set before the entry point runs.
extern const std::wstring theServerBase;
