// Any bytes as a skin archive: opening, listing and reading every entry must stay within bounds.
#include "ZipArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZipArchive archive;
    if (!archive.Open(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    std::string content;
    for (const std::string& name : archive.Names())
        archive.Read(name, content);
    archive.Read("missing.xml", content);
    return 0;
}
