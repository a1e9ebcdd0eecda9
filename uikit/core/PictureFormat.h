#pragma once

// The picture formats the kit decodes, told apart by a file's first bytes alone, so that nothing
// else (TIFF, icons, metafiles, or any file that merely carries a picture's extension) reaches the
// system's decoders, and so that a file can be turned away before it is read whole.

#include <cstddef>
#include <string>

enum class PictureFormat { None, Png, Jpeg, Bmp, Gif };

// How many first bytes PictureFormatOf needs to tell every format; fewer tell only some.
constexpr std::size_t kPictureSignatureBytes = 18;

// The format that `bytes` (a file's start, or the whole file) begins with; None for anything
// else, including a start too short to be sure.
PictureFormat PictureFormatOf(const std::string& bytes);
