#include "VersionText.h"

std::string LastNonEmptyLine(const std::string& content)
{
    std::string last;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        size_t length = end - start;
        if (length > 0 && content[start + length - 1] == '\r')
            --length;
        if (length > 0)
            last = content.substr(start, length);
        start = end + 1;
    }
    return last;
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
