#include "PictureRules.h"

#include <cstdio>

namespace {

constexpr int kLabelWidthLimit = 23;
constexpr std::uint32_t kDropHeaderSize = 20;

int CharacterWidth(wchar_t c)
{
    return (c < 33 || c > 126) ? 2 : 1;
}

void PutUint32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

bool IsListedFile(const std::wstring& name)
{
    return name != L"Thumbs.db";
}

std::wstring TimeText(int year, int month, int day, int hour, int minute, int second)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

std::wstring LabelText(const std::wstring& folder, const std::wstring& fullPath)
{
    std::wstring prefix = folder;
    if (prefix.empty() || prefix.back() != L'\\')
        prefix += L'\\';
    const std::wstring below =
        fullPath.compare(0, prefix.size(), prefix) == 0 ? fullPath.substr(prefix.size()) : fullPath;
    return ShortenLabel(below);
}

std::wstring ShortenLabel(const std::wstring& text)
{
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        width += CharacterWidth(text[i]);
        if (width >= kLabelWidthLimit)
            return text.substr(0, i) + L"...";
    }
    return text;
}

TileRect LabelRect(int position)
{
    return {position * 222 - 185, 0, position * 222 - 35, 323};
}

TileRect ThumbnailRect(int position)
{
    return {position * 222 - 210, 10, position * 222, 150};
}

std::string DroppedFilesBlock(const std::vector<std::string>& paths)
{
    std::size_t size = kDropHeaderSize + 1;
    for (const std::string& path : paths)
        size += path.size() + 1;
    std::string block(size, '\0');
    PutUint32(block, 0, kDropHeaderSize); // then x, y, non-client and wide names, all 0
    std::size_t at = kDropHeaderSize;
    for (const std::string& path : paths) {
        block.replace(at, path.size(), path);
        at += path.size() + 1;
    }
    return block;
}
