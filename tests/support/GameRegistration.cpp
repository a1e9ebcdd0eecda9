#include "GameRegistration.h"

namespace {

const wchar_t kCommandKey[] = L"Gw2China\\shell\\open\\command";

std::optional<std::wstring> ReadCommand()
{
    wchar_t value[1024] = {};
    DWORD size = sizeof value - sizeof value[0];
    if (RegGetValueW(HKEY_CLASSES_ROOT, kCommandKey, nullptr, RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

bool WriteCommand(const std::wstring& value)
{
    return RegSetKeyValueW(HKEY_CLASSES_ROOT, kCommandKey, nullptr, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

} // namespace

RegisteredGameCommand::RegisteredGameCommand()
{
    HKEY key = nullptr;
    m_rootExisted =
        RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Gw2China", 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (m_rootExisted)
        RegCloseKey(key);
    m_previous = ReadCommand();
}

RegisteredGameCommand::~RegisteredGameCommand()
{
    if (!m_rootExisted)
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Gw2China");
    else if (m_previous)
        WriteCommand(*m_previous);
    else
        RegDeleteKeyValueW(HKEY_CLASSES_ROOT, kCommandKey, nullptr);
}

bool RegisteredGameCommand::Set(const std::wstring& command)
{
    return WriteCommand(command);
}

bool RegisteredGameCommand::RegisterFolder(const std::wstring& folder)
{
    return WriteCommand(L"\"" + folder + L"\\Gw2.exe\" %1");
}

bool RegisteredGameCommand::Remove()
{
    const LSTATUS result = RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Gw2China");
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}
