#pragma once

// The stored password's scrambled form: the password's bytes, zero-padded to whole 8-byte blocks
// with at least one zero byte, enciphered with Blowfish in ECB mode, written as upper-case hex.

#include "Blowfish.h"

#include <string>
#include <string_view>

class PasswordScrambler {
  public:
    // The 16-byte cipher key: `keyText` (13 characters in practice) followed by zero bytes.
    explicit PasswordScrambler(std::string_view keyText);

    // 16 hexadecimal digits per 8-byte block: a 7-byte password gives 16, an 8-byte one 32.
    std::string Scramble(std::string_view passwordBytes) const;
    // The bytes up to the first zero byte of the deciphered text; empty when the text does not
    // decode to whole blocks or holds anything but 0-9 and A-F (an odd last digit is ignored).
    std::string Unscramble(std::string_view hex) const;

  private:
    Blowfish m_cipher;
};
