#include "SignatureCheck.h"

#include <sodium.h>

bool DecodeBase64(const std::string& text, std::string& out)
{
    out.clear();
    // Padding is required, so a valid text is a whole number of 4-character groups.
    if (text.size() % 4 != 0)
        return false;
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
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return false;
    std::string key;
    if (!DecodeBase64(publicKeyBase64, key) || key.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    if (signature.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(),
                                       reinterpret_cast<const unsigned char*>(key.data())) == 0;
}
