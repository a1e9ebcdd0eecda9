#include "JpegThumbnail.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Screenshot folders are shared with the game and whatever else writes there: any file named .jpg
// reaches the decoder. The target size follows from the input so that every scale gets its turn;
// the picture limit is lower than the program's so that each run stays fast.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int width = 1 + static_cast<int>(size % 97);
    const int height = 1 + static_cast<int>(size / 97 % 61);
    if (const auto picture = DecodeJpegToSize(bytes, width, height, 1u << 22)) {
        if (picture->width != width || picture->height != height ||
            picture->pixels.size() != static_cast<std::size_t>(width) * height * 4)
            __builtin_trap();
    }
    return 0;
}
