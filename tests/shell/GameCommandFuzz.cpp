#include "GameCommand.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The registry value is outside input: any text must give a piece of itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::wstring command;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        command.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
    const std::wstring folder = GameFolderFromCommand(command);
    if (folder.size() > command.size() ||
        (!folder.empty() && command.find(folder) == std::wstring::npos))
        __builtin_trap();
    return 0;
}
