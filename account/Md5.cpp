/*
 * Computes MD5 over input that may arrive in pieces of any size. Update runs Transform on each
 * full 64-byte block and keeps the remainder in m_buffer; how much of the buffer is filled is not
 * stored but derived from m_bitCount. Finish sends its padding and length through Update as well,
 * then writes m_state out as the digest that Hex prints. Md5Hex runs the whole sequence for a
 * single text.
 */
#include "Md5.h"

#include <algorithm>
#include <cstring>

namespace {

// Per-step left rotations and the sine-derived constants of RFC 1321.
constexpr unsigned kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// `count` must stay between 1 and 31: at 0 the right shift would be by 32, which is undefined for
// a 32-bit value. kShift holds 4 to 23.
std::uint32_t RotateLeft(std::uint32_t value, unsigned count)
{
    return (value << count) | (value >> (32 - count));
}

} // namespace

Md5::Md5() : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::Transform(const unsigned char block[64])
{
    // Words are assembled low byte first whatever the machine's byte order: bytes 01 02 03 04 give
    // 0x04030201.
    std::uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = static_cast<std::uint32_t>(block[i * 4]) |
                   static_cast<std::uint32_t>(block[i * 4 + 1]) << 8 |
                   static_cast<std::uint32_t>(block[i * 4 + 2]) << 16 |
                   static_cast<std::uint32_t>(block[i * 4 + 3]) << 24;
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int step = 0; step < 64; ++step) {
        std::uint32_t mixed;
        int word;
        switch (step / 16) {
        case 0:
            mixed = (b & c) | (~b & d);
            word = step;
            break;
        // From here on each round visits the sixteen words in another order; step 17 reads word (5
        // * 17 + 1) % 16 = 6.
        case 1:
            mixed = (d & b) | (~d & c);
            word = (5 * step + 1) % 16;
            break;
        case 2:
            mixed = b ^ c ^ d;
            word = (3 * step + 5) % 16;
            break;
        default:
            mixed = c ^ (b | ~d);
            word = (7 * step) % 16;
            break;
        }
        const std::uint32_t rotated =
            b + RotateLeft(a + mixed + kSine[step] + words[word], kShift[step]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void Md5::Update(std::string_view bytes)
{
    if (m_finished)
        return;
    // Taken before m_bitCount grows, since it tells where the earlier bytes end: after 70 bytes, 6
    // are waiting in the buffer.
    std::size_t used = static_cast<std::size_t>((m_bitCount / 8) % 64);
    m_bitCount += static_cast<std::uint64_t>(bytes.size()) * 8;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    if (used > 0) {
        const std::size_t take = std::min(left, 64 - used);
        std::memcpy(m_buffer.data() + used, data, take);
        used += take;
        data += take;
        left -= take;
        if (used < 64)
            return;
        Transform(m_buffer.data());
    }
    for (; left >= 64; data += 64, left -= 64)
        Transform(data);
    if (left > 0)
        std::memcpy(m_buffer.data(), data, left);
}

void Md5::Finish()
{
    if (m_finished)
        return;
    // Saved first because the Update calls below add the padding to m_bitCount, while the length
    // field must count the message alone.
    const std::uint64_t bitCount = m_bitCount;
    const std::size_t used = static_cast<std::size_t>((bitCount / 8) % 64);
    // A one bit, zeros up to 56 bytes into a block, then the length in bits, low byte first.
    unsigned char padding[72] = {0x80};
    // Leaves exactly 8 bytes of a block for the length and is never 0, so the 0x80 byte always
    // goes in: 3 bytes used give 53, 55 give 1, 56 give 64.
    const std::size_t padLength = used < 56 ? 56 - used : 120 - used;
    Update(std::string_view(reinterpret_cast<const char*>(padding), padLength));
    unsigned char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(bitCount >> (8 * i));
    Update(std::string_view(reinterpret_cast<const char*>(length), 8));
    for (int i = 0; i < 16; ++i)
        m_digest[i] = static_cast<unsigned char>(m_state[i / 4] >> (8 * (i % 4)));
    // Set last, because Update ignores its input once this is true and the padding has to pass
    // through it.
    m_finished = true;
}

std::string Md5::Hex() const
{
    if (!m_finished)
        return std::string();
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (unsigned char byte : m_digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

std::string Md5Hex(std::string_view bytes)
{
    Md5 md5;
    md5.Update(bytes);
    md5.Finish();
    return md5.Hex();
}
