/*
 * Builds the byte string a release signature covers and checks it with libsodium.
 * VerifyReleaseFile refuses unusable fields first, then passes the built message to
 * VerifyDetached, which decodes the key through DecodeBase64 and checks both lengths before the
 * signature itself. ReleaseVersionText works apart from these and finds the version text inside a
 * version file. Failures carry no reason: they come back as false or as an empty text.
 */
#include "SignatureCheck.h"

#include "TextLines.h"

#include <sodium.h>

bool DecodeBase64(const std::string& text, std::string& out)
{
    out.clear();
    // Padding is required, so a valid text is a whole number of 4-character groups.
    if (text.size() % 4 != 0)
        return false;
    // Four characters carry at most three bytes, so this is the upper bound: "QQ==" gets room for
    // 3 bytes and is cut to 1 after decoding.
    std::string bytes(text.size() / 4 * 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    if (end != text.data() + text.size())
        return false; // the decoder stops at the first character it does not take
    bytes.resize(length);
    out.swap(bytes);
    return true;
}

bool VerifyDetached(const std::string& message, const std::string& signature,
                    const std::string& publicKeyBase64)
{
    // Runs once per process. sodium_init gives 1 when the library was already initialised, so only
    // a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return false;
    std::string key;
    if (!DecodeBase64(publicKeyBase64, key) || key.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    // The libsodium call takes no length for signature or key; a shorter string would be read past
    // its end.
    if (signature.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(),
                                       reinterpret_cast<const unsigned char*>(key.data())) == 0;
}

namespace {

constexpr char kSignatureContext[] = "Orvane release signature v1";

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool UsableField(const std::string& field)
{
    // With a zero byte allowed, kind "a\0b" and channel "c" would yield the same leading bytes as
    // kind "a", channel "b" and version "c".
    return !field.empty() && field.find('\0') == std::string::npos;
}

} // namespace

std::string ReleaseSignedMessage(const std::string& kind, const std::string& channel,
                                 const std::string& version, const std::string& fileBytes)
{
    std::string message(kSignatureContext, sizeof kSignatureContext); // with its zero byte
    for (const std::string* field : {&kind, &channel, &version}) {
        message += *field;
        message += '\0';
    }
    // The file comes last and needs no end mark, so it may itself hold zero bytes.
    return message + fileBytes;
}

bool VerifyReleaseFile(const std::string& kind, const std::string& channel,
                       const std::string& version, const std::string& fileBytes,
                       const std::string& signature, const std::string& publicKeyBase64)
{
    if (!UsableField(kind) || !UsableField(channel) || !UsableField(version))
        return false;
    return VerifyDetached(ReleaseSignedMessage(kind, channel, version, fileBytes), signature,
                          publicKeyBase64);
}

std::string ReleaseVersionText(const std::string& versionFileBytes)
{
    const std::vector<std::string_view> lines = TextLines(versionFileBytes);
    // Searched from the end, so trailing blank lines are passed over: "1.2\n 1.3 \r\n\n" gives
    // "1.3".
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        std::string_view version = *line;
        while (!version.empty() && IsWhiteSpace(version.front()))
            version.remove_prefix(1);
        while (!version.empty() && IsWhiteSpace(version.back()))
            version.remove_suffix(1);
        if (!version.empty())
            return std::string(version);
    }
    return {};
}
