#pragma once

// Detached Ed25519 signatures over release files. The release tool signs "UpDate.ini" and
// "server_version.ini" with the release key; both programs check them against the public half
// before they trust a byte of either.

#include <string>

// Strict standard base64 (with padding, no white space, no stray bits); false on any malformed
// input, `out` is then empty.
bool DecodeBase64(const std::string& text, std::string& out);

// True when `signature` is exactly the 64-byte Ed25519 signature of `message` under the public key
// given as base64 of its 32 bytes. Anything malformed (key or signature) is simply false.
bool VerifyDetached(const std::string& message, const std::string& signature,
                    const std::string& publicKeyBase64);
