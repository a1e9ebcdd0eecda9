#include "GameCommand.h"

std::wstring GameFolderFromCommand(const std::wstring& command)
{
    if (command.size() <= 2)
        return {};
    const std::size_t name = command.find(L"Gw2.exe");
    if (name == std::wstring::npos || name == 0)
        return command;
    // Drop the opening quote (an unquoted value keeps its first character, the drive letter) and
    // the separator just before the file name.
    const std::size_t start = command[0] == L'"' ? 1 : 0;
    const std::size_t end = name - 1;
    if (end <= start)
        return {};
    return command.substr(start, end - start);
}
