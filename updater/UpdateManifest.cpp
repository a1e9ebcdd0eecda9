#include "UpdateManifest.h"

#include "ManifestName.h"

#include <map>

namespace {

using ManifestMap = std::map<std::wstring, std::wstring>;

void AddEntry(ManifestMap& entries, std::wstring name, std::wstring md5)
{
    // The checksum tool and the manifest itself are listed by the release but never fetched.
    if (name == L"MD5.exe" || name == L"UpDate.ini")
        return;
    entries.emplace(std::move(name), std::move(md5)); // the first entry for a name wins
}

// The local manifest is ours: a file whose digest failed leaves lines of failure words without a
// TAB, which run into the next name. That name then matches nothing, so its file is fetched
// again: the plan can only grow. Reading stops at the first entry without a TAB or LF.
ManifestMap ParseLocalManifest(const std::wstring& text)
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
        AddEntry(entries, std::move(name), std::move(md5));
    }
    return entries;
}

// The server's manifest decides what is fetched, so every line must name a file: one that does
// not would run into the next line and take that file off the plan unseen. Text after the digest
// belongs to the digest column. Blanks alone are an empty release.
std::optional<ManifestMap> ParseServerManifest(const std::wstring& text)
{
    ManifestMap entries;
    if (text.find_first_not_of(L" \t\r\n\v\f") == std::wstring::npos)
        return entries;
    std::wstring::size_type position = 0;
    while (position < text.size()) {
        auto lineEnd = text.find(L'\n', position);
        if (lineEnd == std::wstring::npos)
            lineEnd = text.size();
        const auto tab = text.find(L'\t', position);
        if (tab == std::wstring::npos || tab >= lineEnd || tab == position)
            return std::nullopt;
        AddEntry(entries, text.substr(position, tab - position),
                 text.substr(tab + 1, lineEnd - tab - 1));
        position = lineEnd + 1;
    }
    return entries;
}

} // namespace

std::optional<UpdatePlan> CompareManifests(const std::wstring& serverText,
                                           const std::wstring& localText)
{
    const std::optional<ManifestMap> server = ParseServerManifest(serverText);
    if (!server)
        return std::nullopt;
    const ManifestMap local = ParseLocalManifest(localText);
    UpdatePlan plan;
    for (const auto& [name, md5] : *server) {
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
