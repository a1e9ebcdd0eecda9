/*
 * Turns a password into the upper-case hex of its Blowfish blocks and back. Both directions use
 * the one cipher keyed in the constructor, so a text must be read with the key text it was written
 * with.
 */
#include "PasswordScrambler.h"

#include "HexDigit.h"

namespace {

constexpr std::size_t kKeySize = 16;

std::string SixteenByteKey(std::string_view keyText)
{
    // Key text beyond 16 bytes has no effect.
    std::string key(keyText.substr(0, kKeySize));
    key.resize(kKeySize, '\0');
    return key;
}

} // namespace

PasswordScrambler::PasswordScrambler(std::string_view keyText) : m_cipher(SixteenByteKey(keyText))
{
}

std::string PasswordScrambler::Scramble(std::string_view passwordBytes) const
{
    std::string block(passwordBytes);
    // The + 1 adds a block even when the size is a multiple of 8, so 8 bytes become 16 and
    // Unscramble finds a zero byte to stop at.
    block.resize((passwordBytes.size() / 8 + 1) * 8, '\0');
    m_cipher.EncryptEcb(block);
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(block.size() * 2);
    for (char c : block) {
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

std::string PasswordScrambler::Unscramble(std::string_view hex) const
{
    // Only what Scramble writes decodes: a text with any other digit (lower case included)
    // gives no password rather than a garbled one.
    std::string data(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        const int high = HexDigitValue(hex[i * 2], HexLetters::UpperOnly);
        const int low = HexDigitValue(hex[i * 2 + 1], HexLetters::UpperOnly);
        if (high < 0 || low < 0)
            return std::string();
        data[i] = static_cast<char>(high * 16 + low);
    }
    if (!m_cipher.DecryptEcb(data))
        return std::string();
    return data.substr(0, data.find('\0'));
}
