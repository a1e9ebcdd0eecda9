#pragma once

// The scrambled text of the server address file "SEWI.bin": one word of decimal byte values,
// each followed by "^", the bytes being the address XORed with a repeating key. Platform-free.

#include <string>

// The address bytes of a file's text: the first white-space-delimited word is split at each "^"
// (text after the last one is ignored); each field's decimal prefix (none gives 0) keeps its low
// 8 bits and is XORed with key byte (i mod key length). May contain zero bytes; empty when the key
// is empty.
std::string UnscrambleServerAddress(const std::string& fileText, const std::string& key);

// The inverse, as a release writes it: each scrambled byte in decimal followed by "^", one line.
std::string ScrambleServerAddress(const std::string& address, const std::string& key);
