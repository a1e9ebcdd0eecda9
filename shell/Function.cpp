#include "Function.h"

#include "FileSystem.h"
#include "GameCommand.h"
#include "Handles.h"
#include "TextUtil.h"

std::wstring ReadRegisteredGameCommand()
{
    // The machine's registration only: the game's installer runs elevated and writes it there,
    // while the merged classes view lets any program of the player's put a per-user entry over
    // it, and the companion starts what the entry names with administrator rights.
    RegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Gw2China\\shell\\open\\command", 0,
                      KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return {};
    // 256 bytes as the installer's value needs them; one more unit stays a terminator even for a
    // value stored without one.
    wchar_t value[129] = {};
    DWORD type = 0;
    DWORD size = 128 * sizeof value[0];
    const LONG result =
        RegQueryValueExW(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    std::wstring text(value, size / sizeof value[0]);
    return text.substr(0, text.find(L'\0'));
}

Function::Function()
    : m_gameFolder(GameFolderFromCommand(ReadRegisteredGameCommand())),
      m_programFolder(ProgramFolder())
{
}

bool FolderHoldsGame(const std::wstring& folder)
{
    // An empty folder would name "\Gw2.exe" at the root of the current drive.
    if (folder.empty())
        return false;
    return FileSystem::IsFile(folder + L"\\Gw2.exe");
}

bool Function::IsGamePathValid() const
{
    return FolderHoldsGame(m_gameFolder);
}
