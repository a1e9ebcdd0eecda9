/*
 * Converts text to UTF-8 by way of UTF-16. The charset name is first turned into a code page,
 * which Windows must confirm before it is used. Each of the two conversions then calls its
 * function twice, once to measure the result and once to fill a string of exactly that size. An
 * unknown name or a byte sequence invalid in its set gives no result.
 */
#include "CharsetConverter.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The Windows code page of an encoding name as XML declarations write it; 0 when unknown.
UINT CodePageOf(const std::string& charset)
{
    struct Name {
        const char* name;
        UINT codePage;
    };
    static const Name kNames[] = {
        {"gbk", 936},       {"gb2312", 936},    {"x-gbk", 936},      {"cp936", 936},
        {"gb18030", 54936}, {"big5", 950},      {"shift_jis", 932},  {"sjis", 932},
        {"euc-kr", 949},    {"utf-8", CP_UTF8}, {"us-ascii", 20127}, {"iso-8859-1", 28591},
    };
    const std::string name = Lower(charset);
    for (const Name& known : kNames)
        if (name == known.name)
            return known.codePage;
    // Other names carry their page number: "windows-1252" gives 1252. The length test keeps out a
    // bare "cp", since all_of is true for an empty range.
    for (const char* prefix : {"windows-", "cp"}) {
        const size_t length = std::strlen(prefix);
        if (name.size() > length && name.compare(0, length, prefix) == 0 &&
            std::all_of(name.begin() + length, name.end(),
                        [](unsigned char c) { return std::isdigit(c); }))
            return static_cast<UINT>(std::strtoul(name.c_str() + length, nullptr, 10));
    }
    return 0;
}

} // namespace

std::optional<std::string> ConvertCharsetToUtf8(const std::string& charset, std::string_view bytes)
{
    const UINT codePage = CodePageOf(charset);
    if (codePage == 0 || !IsValidCodePage(codePage))
        return std::nullopt;
    // MultiByteToWideChar fails on a length of zero, so empty input is answered here, as a
    // success.
    if (bytes.empty())
        return std::string();
    const int length = static_cast<int>(bytes.size());
    const int wideLength =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (wideLength <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(),
                        wideLength);
    const int utf8Length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (utf8Length <= 0)
        return std::nullopt;
    std::string utf8(static_cast<size_t>(utf8Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), utf8Length, nullptr,
                        nullptr);
    return utf8;
}
