#pragma once

// Splitting a text into its lines. Platform-free.

#include <string_view>
#include <vector>

// The lines of `text` without their ends (LF or CR LF); a last line without an end counts, an
// empty text has none. The views point into `text`.
std::vector<std::string_view> TextLines(std::string_view text);
