#pragma once

// The screenshot manager's rules that need no window: which files are listed, how they are
// ordered, how a tile's label is shortened, where a tile's controls sit in its row, and the
// bytes of a file list on the clipboard.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Every listed file, ordered by its time text; files with equal times are all kept.
using PictureList = std::multimap<std::wstring, std::wstring>;

// Tiles per row.
constexpr int kTilesPerRow = 3;

// True for every file name except exactly "Thumbs.db" (the shell's thumbnail cache).
bool IsListedFile(const std::wstring& name);

// A file's last-write time as "%d-%02d-%02d %02d:%02d:%02d"; fixed-width for the years a file
// system stores, so ordering the texts orders the times.
std::wstring TimeText(int year, int month, int day, int hour, int minute, int second);

// The path below the screenshot folder (sub-folders kept), shortened for its label.
std::wstring LabelText(const std::wstring& folder, const std::wstring& fullPath);

// Characters below code 33 or above 126 count 2, the others 1. A text whose whole width stays
// below 23 is kept; otherwise the characters before the first one at which the running width
// reaches 23 are kept and "..." appended.
std::wstring ShortenLabel(const std::wstring& text);

struct TileRect {
    int left, top, right, bottom;
};
// The label and the thumbnail (check box) of the tile at row position 1, 2 or 3, inside its row.
TileRect LabelRect(int position);
TileRect ThumbnailRect(int position);
// The drawn size of a thumbnail.
constexpr int kThumbnailWidth = 210;
constexpr int kThumbnailHeight = 140;

// The shell's dropped-files block for `paths`, with wide names so that every name arrives as it
// is: a 20-byte header (list offset 20, drop point 0,0, non-client 0, wide names 1), each path in
// UTF-16 (little-endian) with its zero, then one more zero.
std::string DroppedFilesBlock(const std::vector<std::wstring>& paths);

// What a deletion of `path` passes through below `folder`: each sub-folder, then the file itself,
// as full paths. Empty when `path` does not lie below `folder` or names a step "." or "..".
std::vector<std::wstring> PathsBelow(const std::wstring& folder, const std::wstring& path);
