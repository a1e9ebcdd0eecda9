/*
 * Follows the offset in the DOS header to the PE signature and reads the machine field behind it.
 * Lengths are checked before each read, because LittleEndian itself checks none.
 */
#include "ProgramMachine.h"

namespace {

constexpr std::size_t kNewHeaderOffsetAt = 0x3C; // e_lfanew in the DOS header

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    // Starts at the highest byte, so the bytes 64 86 give 0x8664.
    for (std::size_t i = count; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The suffix must be given in lower case, since only the name's ASCII letters are folded.
bool EndsWithNoCase(const std::wstring& name, const wchar_t* suffix)
{
    const std::wstring tail(suffix);
    if (name.size() < tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        wchar_t c = name[name.size() - tail.size() + i];
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != tail[i])
            return false;
    }
    return true;
}

} // namespace

bool IsProgramFileName(const std::wstring& name)
{
    return EndsWithNoCase(name, L".exe") || EndsWithNoCase(name, L".dll");
}

std::optional<std::uint16_t> ProgramMachine(const std::string& head)
{
    if (head.size() < kNewHeaderOffsetAt + 4 || head.compare(0, 2, "MZ") != 0)
        return std::nullopt;
    const std::uint64_t header = LittleEndian(head, kNewHeaderOffsetAt, 4);
    // The signature and the machine field that follows it.
    if (header + 6 > head.size() || head.compare(header, 4, std::string("PE\0\0", 4)) != 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(LittleEndian(head, header + 4, 2));
}
