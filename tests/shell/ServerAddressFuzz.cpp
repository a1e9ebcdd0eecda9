// Any file content unscrambles without fault, and scrambling is exactly undone.
#include "ServerAddressText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string key =
        "nlaW;9t!fP8EI>Q8UQhPI+HHk[Qg[{8U&ZM/8Z/qR_3o%JH@>qp{7[+|z2$-suYlsK:n";
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string address = UnscrambleServerAddress(text, key);
    if (address.size() > text.size())
        std::abort(); // every byte needs at least its "^"
    if (UnscrambleServerAddress(ScrambleServerAddress(text, key), key) != text)
        std::abort();
    return 0;
}
