/*
 * Turns paths, times and tile positions into labels, sort keys, rectangles and clipboard bytes,
 * working on its arguments alone. Labels lose the folder prefix before they are shortened. The
 * clipboard block is a zeroed header patched in place, to which the names are then appended unit
 * by unit.
 */
#include "PictureRules.h"

#include <cstdio>

namespace {

constexpr int kLabelWidthLimit = 23;
constexpr std::uint32_t kDropHeaderSize = 20;

int CharacterWidth(wchar_t c)
{
    return (c < 33 || c > 126) ? 2 : 1;
}

// Overwrites four bytes already in the string, lowest first, so `at + 4` must not pass its end;
// PutUint16 appends instead.
void PutUint32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutUint16(std::string& bytes, std::uint32_t value)
{
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

// One character as UTF-16: as it is where wchar_t already holds UTF-16 (Windows), as a pair of
// surrogates where it holds a whole code point above the first plane (the native builds).
void PutUtf16(std::string& bytes, std::uint32_t c)
{
    if (c > 0xFFFF) {
        // For example 0x1F600 leaves 0xF600 here, which gives the pair 0xD83D, 0xDE00.
        c -= 0x10000;
        PutUint16(bytes, 0xD800 + (c >> 10));
        PutUint16(bytes, 0xDC00 + (c & 0x3FF));
    } else {
        PutUint16(bytes, c);
    }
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
    // The prefix ends in a backslash, so a sibling folder whose name merely starts the same does
    // not match; a path outside the folder is labelled whole.
    const std::wstring below =
        fullPath.compare(0, prefix.size(), prefix) == 0 ? fullPath.substr(prefix.size()) : fullPath;
    return ShortenLabel(below);
}

std::wstring ShortenLabel(const std::wstring& text)
{
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        width += CharacterWidth(text[i]);
        // 22 plain letters stay whole, while 23 become the first 22 plus "..."; of twelve Chinese
        // characters eleven stay, since the twelfth takes the width from 22 to 24.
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
    // Position 1 spans 12 to 222 and position 2 spans 234 to 444, a gap of 12 between thumbnails.
    return {position * 222 - 210, 10, position * 222, 150};
}

std::string DroppedFilesBlock(const std::vector<std::wstring>& paths)
{
    std::string block(kDropHeaderSize, '\0');
    PutUint32(block, 0, kDropHeaderSize); // then x, y and non-client, all 0
    PutUint32(block, 16, 1);              // wide names
    for (const std::wstring& path : paths) {
        for (wchar_t c : path)
            PutUtf16(block, static_cast<std::uint32_t>(c));
        PutUtf16(block, 0);
    }
    // An empty name ends the list, so the reader needs no count.
    PutUtf16(block, 0);
    return block;
}

std::vector<std::wstring> PathsBelow(const std::wstring& folder, const std::wstring& path)
{
    std::wstring prefix = folder;
    if (prefix.empty() || prefix.back() != L'\\')
        prefix += L'\\';
    if (folder.empty() || path.size() <= prefix.size() ||
        path.compare(0, prefix.size(), prefix) != 0)
        return {};
    std::vector<std::wstring> steps;
    for (std::size_t start = prefix.size();;) {
        const std::size_t end = path.find(L'\\', start);
        // On the last step `end` is npos, and both substr calls then run to the end of the path.
        const std::wstring name = path.substr(start, end - start);
        // A doubled or trailing backslash gives an empty name and rejects the whole path.
        if (name.empty() || name == L"." || name == L"..")
            return {};
        steps.push_back(path.substr(0, end));
        if (end == std::wstring::npos)
            return steps;
        start = end + 1;
    }
}
