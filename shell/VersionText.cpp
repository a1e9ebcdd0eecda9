/*
 * Plain string work on versions: finding the last line with text, shortening a version for display
 * and laying out the two-line update question.
 */
#include "VersionText.h"

#include "TextLines.h"

std::string LastNonEmptyLine(const std::string& content)
{
    const std::vector<std::string_view> lines = TextLines(content);
    // Walks backwards, so blank lines after the version do not hide it.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (!line->empty())
            return std::string(*line);
    return {};
}

std::wstring CutAtLastDot(const std::wstring& version)
{
    const size_t dot = version.rfind(L'.');
    return dot == std::wstring::npos ? version : version.substr(0, dot);
}

std::wstring UpdatePromptText(const std::wstring& serverVersion, const std::wstring& localVersion)
{
    return std::wstring(9, L' ') + L"服务器版本: " + serverVersion + L"\n\n" +
           std::wstring(10, L' ') + L"你的版本: " + localVersion;
}
