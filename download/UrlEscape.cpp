/*
 * Rewrites a URL as plain ASCII in one pass from left to right. EscapeUrl keeps what may stay and
 * turns the rest into code points, AppendUtf8Escapes splits those into UTF-8 bytes, and
 * AppendEscape writes each byte as %XX.
 */
#include "UrlEscape.h"

#include "HexDigit.h"

#include <cstdint>

namespace {

// Unreserved and reserved characters of RFC 3986; every other character needs an escape.
bool MayStandLiterally(wchar_t c)
{
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))
        return true;
    // "%" is not in this list because EscapeUrl deals with it before asking here.
    for (const wchar_t* p = L"-._~:/?#[]@!$&'()*+,;="; *p; ++p) {
        if (c == *p)
            return true;
    }
    return false;
}

// `byte` must be below 256, since its upper part indexes the 16 digits directly.
void AppendEscape(std::wstring& out, std::uint32_t byte)
{
    const wchar_t* hex = L"0123456789ABCDEF";
    out += L'%';
    out += hex[byte >> 4];
    out += hex[byte & 0xF];
}

// The first byte carries the length mark and the top bits, each later one six bits. U+00E9 gives
// 0xC0 | 3 and 0x80 | 0x29, written as %C3%A9.
void AppendUtf8Escapes(std::wstring& out, std::uint32_t code)
{
    if (code < 0x80) {
        AppendEscape(out, code);
    } else if (code < 0x800) {
        AppendEscape(out, 0xC0 | (code >> 6));
        AppendEscape(out, 0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        AppendEscape(out, 0xE0 | (code >> 12));
        AppendEscape(out, 0x80 | ((code >> 6) & 0x3F));
        AppendEscape(out, 0x80 | (code & 0x3F));
    } else {
        AppendEscape(out, 0xF0 | (code >> 18));
        AppendEscape(out, 0x80 | ((code >> 12) & 0x3F));
        AppendEscape(out, 0x80 | ((code >> 6) & 0x3F));
        AppendEscape(out, 0x80 | (code & 0x3F));
    }
}

} // namespace

std::wstring EscapeUrl(const std::wstring& url)
{
    std::wstring out;
    out.reserve(url.size());
    const std::size_t size = url.size();
    for (std::size_t i = 0; i < size; ++i) {
        const wchar_t c = url[i];
        if (c == L'%') {
            const bool startsEscape =
                i + 2 < size && HexDigitValue(url[i + 1]) >= 0 && HexDigitValue(url[i + 2]) >= 0;
            // Just the "%" is copied here; its two hex digits pass as ordinary literals in the
            // next rounds.
            if (startsEscape)
                out += c;
            else
                AppendEscape(out, '%'); // a lone "%" can only mean itself
            continue;
        }
        if (MayStandLiterally(c)) {
            out += c;
            continue;
        }
        // wchar_t holds UTF-16 on Windows and whole code points elsewhere; surrogate pairs are
        // joined either way.
        std::uint32_t code = static_cast<std::uint32_t>(c);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < size) {
            const auto low = static_cast<std::uint32_t>(url[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            code = 0xFFFD;
        AppendUtf8Escapes(out, code);
    }
    return out;
}
