// Any two version texts compare without fault, and the order is antisymmetric.
#include "VersionText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The first line break separates the two versions: "1.4\n1.3" compares "1.4" with "1.3".
    // Without one, the whole input is the server version and the local one is empty.
    const size_t split = input.find('\n');
    const std::string server = input.substr(0, split);
    const std::string local = split == std::string::npos ? std::string() : input.substr(split + 1);
    const int order = CompareVersions(server, local);
    // Swapping the arguments must flip the sign, and a text must equal itself.
    if (order < -1 || order > 1 || CompareVersions(local, server) != -order ||
        CompareVersions(server, server) != 0)
        std::abort();
    if (LastNonEmptyLine(input).size() > input.size())
        std::abort();
    return 0;
}
