/*
 * Converts text to UTF-8 through iconv in pieces of up to 4096 bytes, with no result for an
 * unknown set or a bad sequence.
 */
#include "CharsetConverter.h"

#include <iconv.h>

#include <cerrno>

std::optional<std::string> ConvertCharsetToUtf8(const std::string& charset, std::string_view bytes)
{
    iconv_t converter = iconv_open("UTF-8", charset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string utf8;
    char chunk[4096];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    bool ok = true;
    while (inLeft > 0) {
        char* out = chunk;
        size_t outLeft = sizeof chunk;
        const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        utf8.append(chunk, sizeof chunk - outLeft);
        // E2BIG only means that the chunk is full: iconv has moved `in` and `inLeft` past what it
        // converted, so the next round resumes there.
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false; // an invalid or truncated sequence
            break;
        }
    }
    iconv_close(converter);
    if (!ok)
        return std::nullopt;
    return utf8;
}
