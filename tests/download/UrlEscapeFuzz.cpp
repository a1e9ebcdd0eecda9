#include "UrlEscape.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// The input is read as UTF-16 units. Checks: the result is made only of characters that may stand
// in a URL and of whole escapes; escaping it again changes nothing; and it stands for the same
// bytes as the input, whose own escapes count as their bytes and whose other characters count as
// UTF-8 (an unpaired surrogate as U+FFFD).
namespace {

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

bool IsEscapeAt(const std::u16string& text, std::size_t i)
{
    return text[i] == u'%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
           HexValue(text[i + 2]) >= 0;
}

bool MayStandInUrl(char16_t c)
{
    if (c <= 0x20 || c >= 0x7F)
        return false;
    for (const char* p = "\"<>\\^`{|}"; *p; ++p) {
        if (c == static_cast<char16_t>(*p))
            return false;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The bytes a server reads from the text: escapes give their byte, characters their UTF-8.
std::string MeantBytes(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsEscapeAt(text, i)) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
            continue;
        }
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string input;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        input += static_cast<char16_t>(data[i] | (data[i + 1] << 8));

    const std::wstring escaped = EscapeUrl(std::wstring(input.begin(), input.end()));
    const std::u16string result(escaped.begin(), escaped.end());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] > 0xFFFF || !MayStandInUrl(result[i]) ||
            (result[i] == u'%' && !IsEscapeAt(result, i)))
            std::abort();
    }
    if (EscapeUrl(escaped) != escaped)
        std::abort();
    if (MeantBytes(result) != MeantBytes(input))
        std::abort();
    return 0;
}
