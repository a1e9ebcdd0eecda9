#pragma once

// MD5 (RFC 1321): the password digest and the avatar path of the sign-in, and the check value
// of the usage reports.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Md5 {
  public:
    Md5();

    void Update(std::string_view bytes);
    // Pads, appends the bit count and fixes the digest; later updates are ignored.
    void Finish();

    bool Finished() const { return m_finished; }
    // 32 lower-case hexadecimal digits; empty until Finish.
    std::string Hex() const;

  private:
    void Transform(const unsigned char block[64]);

    std::array<std::uint32_t, 4> m_state;
    std::uint64_t m_bitCount = 0;
    std::array<unsigned char, 64> m_buffer{};
    bool m_finished = false;
    std::array<unsigned char, 16> m_digest{};
};

// The digest of all bytes of `bytes` (its length, not up to a zero byte) as 32 lower-case
// hexadecimal digits.
std::string Md5Hex(std::string_view bytes);
