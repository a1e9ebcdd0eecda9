#include "ManifestName.h"

#include <array>

namespace {

wchar_t AsciiUpper(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// CON, NUL, COM1 and the like open a device whatever extension follows ("nul.txt", "COM1 .dll").
bool IsDeviceName(const std::wstring& level)
{
    std::wstring stem = level.substr(0, level.find(L'.'));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    for (auto& c : stem)
        c = AsciiUpper(c);

    static const std::array<const wchar_t*, 6> plain = {L"CON", L"PRN",    L"AUX",
                                                        L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : plain)
        if (stem == device)
            return true;
    if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0)) {
        const wchar_t digit = stem[3];
        // Windows also takes the superscript digits 1, 2 and 3 as port numbers.
        return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
               digit == L'\u00B3';
    }
    return false;
}

bool IsSafeLevel(const std::wstring& level)
{
    if (level.empty())
        return false; // a leading, doubled or trailing separator
    // Windows drops trailing dots and blanks, so ".. " would mean the parent folder.
    if (level.back() == L'.' || level.back() == L' ')
        return false;
    return !IsDeviceName(level);
}

} // namespace

bool IsSafeManifestName(const std::wstring& name)
{
    if (name.empty())
        return false;
    for (const wchar_t c : name) {
        // ":" covers drive letters and alternate data streams; "?" and "*" are wildcards.
        if (c < 0x20 || c == L'/' || c == L':' || c == L'<' || c == L'>' || c == L'"' ||
            c == L'|' || c == L'?' || c == L'*')
            return false;
    }
    std::wstring::size_type start = 0;
    for (;;) {
        const auto end = name.find(L'\\', start);
        if (!IsSafeLevel(name.substr(start, end == std::wstring::npos ? end : end - start)))
            return false;
        if (end == std::wstring::npos)
            return true;
        start = end + 1;
    }
}
