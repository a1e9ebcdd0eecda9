#include "UpdateManifest.h"

#include "ManifestName.h"

#include <map>

namespace {

using ManifestMap = std::map<std::wstring, std::wstring>;

// A malformed manifest is not an error: parsing stops at the first entry without a TAB or LF.
ManifestMap ParseManifest(const std::wstring& text)
{
    ManifestMap entries;
    std::wstring::size_type position = 0;
    for (;;) {
        const auto tab = text.find(L'\t', position);
        if (tab == std::wstring::npos)
            break;
        const auto lineEnd = text.find(L'\n', tab + 1);
        if (lineEnd == std::wstring::npos)
            break;
        std::wstring name = text.substr(position, tab - position);
        std::wstring md5 = text.substr(tab + 1, lineEnd - tab - 1);
        position = lineEnd + 1;
        // The checksum tool and the manifest itself are listed by the release but never fetched.
        if (name == L"MD5.exe" || name == L"UpDate.ini")
            continue;
        entries.emplace(std::move(name), std::move(md5)); // the first entry for a name wins
    }
    return entries;
}

} // namespace

UpdatePlan CompareManifests(const std::wstring& serverText, const std::wstring& localText)
{
    const ManifestMap server = ParseManifest(serverText);
    const ManifestMap local = ParseManifest(localText);
    UpdatePlan plan;
    for (const auto& [name, md5] : server) {
        // The server is outside input and the updater may run elevated: a name that could reach
        // outside the installation folder is never fetched.
        if (!IsSafeManifestName(name))
            continue;
        const auto found = local.find(name);
        if (found == local.end() || found->second != md5)
            plan.push_back({name, md5});
    }
    return plan;
}

std::wstring ManifestTextForComparison(const std::wstring& text)
{
    const wchar_t* blanks = L" \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return L"\n";
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1) + L"\n";
}

std::string CrLfToLf(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::string::size_type i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += bytes[i];
    }
    return text;
}
