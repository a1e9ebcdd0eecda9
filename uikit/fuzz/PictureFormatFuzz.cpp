// Any bytes as a file's start: telling its picture format must stay within bounds.
#include "PictureFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PictureFormatOf(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
