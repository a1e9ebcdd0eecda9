#pragma once

// Detached Ed25519 signatures of a release. The release tool signs "UpDate.ini" and
// "server_version.ini" with the release key; both programs check them against the public half
// before they trust a byte of either. A signature covers the file bound to its release: which
// file it is, the update channel and the version, so that a signed file of another release or
// channel cannot be passed off as this one.

#include <cstddef>
#include <string>

// Strict standard base64 (with padding, no white space, no stray bits); false on any malformed
// input, `out` is then empty.
bool DecodeBase64(const std::string& text, std::string& out);

// True when `signature` is exactly the 64-byte Ed25519 signature of `message` under the public key
// given as base64 of its 32 bytes. Anything malformed (key or signature) is simply false.
bool VerifyDetached(const std::string& message, const std::string& signature,
                    const std::string& publicKeyBase64);

// The two signed files, by the names that bind a signature to one of them.
inline constexpr char kVersionFileKind[] = "server_version.ini";
inline constexpr char kManifestKind[] = "UpDate.ini";

// The most either program accepts of each; a larger file counts as damaged.
inline constexpr std::size_t kVersionFileLimit = 64 * 1024;
inline constexpr std::size_t kSignatureLimit = 1024;
inline constexpr std::size_t kManifestLimit = 4 * 1024 * 1024;

// The bytes a release signature covers: a context text, then kind, channel, version and the
// file's bytes, the first four each ended by a zero byte.
std::string ReleaseSignedMessage(const std::string& kind, const std::string& channel,
                                 const std::string& version, const std::string& fileBytes);

// Whether `signature` signs `fileBytes` as the file `kind` of release `version` on `channel`.
// False as well when kind, channel or version is empty or holds a zero byte: such a message
// could be read as another release's.
bool VerifyReleaseFile(const std::string& kind, const std::string& channel,
                       const std::string& version, const std::string& fileBytes,
                       const std::string& signature, const std::string& publicKeyBase64);

// The release version a version file carries, as signatures name it: its last line with anything
// but white space in it, without the surrounding white space; empty when there is none.
std::string ReleaseVersionText(const std::string& versionFileBytes);
