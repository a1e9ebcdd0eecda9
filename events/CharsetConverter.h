#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Converts `bytes` written in the named character set (as an XML declaration names it, for
// example "GBK") to UTF-8. Empty when the set is unknown or the bytes are not valid in it.
using CharsetConverter =
    std::function<std::optional<std::string>(const std::string& charset, std::string_view bytes)>;

// The platform's converter: the Windows code pages on Windows, iconv elsewhere.
std::optional<std::string> ConvertCharsetToUtf8(const std::string& charset, std::string_view bytes);
