#include "UrlEscape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return out;
}

struct Case {
    std::wstring url;
    std::wstring escaped;
};

const Case kCases[] = {
    // Plain URLs, their delimiters and their query pass unchanged.
    {L"http://127.0.0.1:8080/Tavrin/GW2/Update/a.txt",
     L"http://127.0.0.1:8080/Tavrin/GW2/Update/a.txt"},
    {L"http://[::1]:80/p/a-b_c.d~e?v=1&x=2;y=(3)*4+5,6!$'@#frag",
     L"http://[::1]:80/p/a-b_c.d~e?v=1&x=2;y=(3)*4+5,6!$'@#frag"},
    // Characters outside ASCII go as their UTF-8 bytes, in the path and in the query.
    {L"http://h/Tavrin/GW2/Update/激战2说明.txt",
     L"http://h/Tavrin/GW2/Update/%E6%BF%80%E6%88%982%E8%AF%B4%E6%98%8E.txt"},
    {L"http://h/caf\u00e9?q=\u00e9", L"http://h/caf%C3%A9?q=%C3%A9"},
    {L"http://h/\U0001F600", L"http://h/%F0%9F%98%80"},
    {L"http://h/\u0080\u07FF\u0800\uFFFF\U00010000",
     L"http://h/%C2%80%DF%BF%E0%A0%80%EF%BF%BF%F0%90%80%80"}, // where UTF-8 grows a byte
    // A surrogate pair spelled as two units is one character as well.
    {std::wstring(L"http://h/") + wchar_t(0xD83D) + wchar_t(0xDE00), L"http://h/%F0%9F%98%80"},
    // Unpaired surrogates cannot be UTF-8: they become U+FFFD.
    {std::wstring(L"http://h/a") + wchar_t(0xD83D), L"http://h/a%EF%BF%BD"},
    {std::wstring(L"http://h/") + wchar_t(0xD83D) + L"b", L"http://h/%EF%BF%BDb"},
    {std::wstring(L"http://h/") + wchar_t(0xDE00) + wchar_t(0xD83D) + wchar_t(0xDE00),
     L"http://h/%EF%BF%BD%F0%9F%98%80"},
    // Blanks, controls and the characters that are neither reserved nor unreserved.
    {L"http://h/sub folder/a b.txt", L"http://h/sub%20folder/a%20b.txt"},
    {std::wstring(L"http://h/\t\r\n\x7F", 13) + wchar_t(0) + L"z", L"http://h/%09%0D%0A%7F%00z"},
    {L"http://h/\"<>\\^`{|}", L"http://h/%22%3C%3E%5C%5E%60%7B%7C%7D"},
    // Escapes already present stay as they are, in either case of hex digits.
    {L"http://h/100%25.txt?a=%2F%e6%bf%80", L"http://h/100%25.txt?a=%2F%e6%bf%80"},
    {L"http://h/%E6%BF%80战", L"http://h/%E6%BF%80%E6%88%98"},
    // A "%" that starts no escape can only mean itself.
    {L"http://h/100%.txt", L"http://h/100%25.txt"},
    {L"http://h/%G1%4", L"http://h/%25G1%254"},
    {L"http://h/%", L"http://h/%25"},
    {L"http://h/%%41", L"http://h/%25%41"},
    {L"", L""},
};

TEST(UrlEscapeTest, EscapesWhatMayNotStandInAUrlAndKeepsTheRest)
{
    for (const Case& c : kCases) {
        const std::wstring escaped = EscapeUrl(c.url);
        EXPECT_TRUE(escaped == c.escaped)
            << Narrow(c.url) << "\n gave " << Narrow(escaped) << "\n  not " << Narrow(c.escaped);
    }
}

TEST(UrlEscapeTest, EscapingAnEscapedUrlChangesNothing)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(Narrow(c.url));
        const std::wstring once = EscapeUrl(c.url);
        EXPECT_TRUE(EscapeUrl(once) == once) << Narrow(EscapeUrl(once));
    }
}

} // namespace
