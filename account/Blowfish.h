#pragma once

// Blowfish (Schneier, 1993): 16 rounds, tables from the digits of pi, the standard key
// schedule. Used only to scramble the stored password.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Blowfish {
  public:
    // A key of 1 to 56 bytes; longer keys are cut at 56, an empty key leaves the initial tables.
    explicit Blowfish(std::string_view key);

    void EncryptBlock(std::uint32_t& left, std::uint32_t& right) const;
    void DecryptBlock(std::uint32_t& left, std::uint32_t& right) const;

    // ECB: each 8-byte block on its own, read and written as two big-endian 32-bit halves.
    // A byte count that is 0 or not a multiple of 8 is refused ("Incorrect buffer length"):
    // false, with `data` unchanged.
    bool EncryptEcb(std::string& data) const;
    bool DecryptEcb(std::string& data) const;

  private:
    std::uint32_t Round(std::uint32_t half) const;
    template <bool Encrypt> bool ProcessEcb(std::string& data) const;

    std::array<std::uint32_t, 18> m_p;
    std::array<std::array<std::uint32_t, 256>, 4> m_s;
};
