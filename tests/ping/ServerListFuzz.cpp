#include "ServerAddress.h"
#include "ServerList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The server list file is downloaded; its addresses are parsed before each measurement.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const ServerEntry& entry : ParseServerList(
             bytes, [](const std::string& text) { return std::wstring(text.begin(), text.end()); }))
        ParseServerAddress(entry.address);
    return 0;
}
