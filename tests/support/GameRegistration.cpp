/*
 * Changes the game's open command in the registry and restores it afterwards. The constructor
 * records whether the game's key existed and which command it held; the destructor uses that
 * record to choose what to undo.
 */
#include "GameRegistration.h"

namespace {

const wchar_t kGameKey[] = L"Software\\Classes\\Gw2China";
const wchar_t kCommandKey[] = L"Software\\Classes\\Gw2China\\shell\\open\\command";

} // namespace

RegisteredGameCommand::RegisteredGameCommand(Scope scope)
    : m_root(scope == Scope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER)
{
    HKEY key = nullptr;
    m_rootExisted = RegOpenKeyExW(m_root, kGameKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (m_rootExisted)
        RegCloseKey(key);
    m_previous = ReadCommand();
}

RegisteredGameCommand::~RegisteredGameCommand()
{
    // A key that was not there before goes completely; otherwise only the command value is written
    // back or deleted.
    if (!m_rootExisted)
        RegDeleteTreeW(m_root, kGameKey);
    else if (m_previous)
        Set(*m_previous);
    else
        RegDeleteKeyValueW(m_root, kCommandKey, nullptr);
}

std::optional<std::wstring> RegisteredGameCommand::ReadCommand() const
{
    wchar_t value[1024] = {};
    // The size is in bytes and holds back one character, so the zeroed array stays terminated.
    DWORD size = sizeof value - sizeof value[0];
    if (RegGetValueW(m_root, kCommandKey, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

bool RegisteredGameCommand::Set(const std::wstring& command)
{
    // Creates missing keys on the way. The byte count includes the terminator: "abc" takes 8
    // bytes.
    return RegSetKeyValueW(m_root, kCommandKey, nullptr, REG_SZ, command.c_str(),
                           static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

bool RegisteredGameCommand::RegisterFolder(const std::wstring& folder)
{
    return Set(L"\"" + folder + L"\\Gw2.exe\" %1");
}

bool RegisteredGameCommand::Remove()
{
    const LSTATUS result = RegDeleteTreeW(m_root, kGameKey);
    // A key that is already gone counts as removed.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}
