#include "SettingsStore.h"

#include <windows.h>

#include <vector>

namespace {

std::wstring ReadProfileValue(const std::wstring& section, const std::wstring& key,
                              const std::wstring& path, size_t bufferLength)
{
    std::vector<wchar_t> buffer(bufferLength, L'\0');
    const DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), path.c_str());
    return std::wstring(buffer.data(), length);
}

} // namespace

std::wstring ReadSetting(const std::wstring& key, const std::wstring& file,
                         const std::wstring& section, const std::wstring& programFolder)
{
    return ReadProfileValue(section, key, programFolder + L"\\" + file, 1560);
}

bool WriteSetting(const std::wstring& value, const std::wstring& file, const std::wstring& section,
                  const std::wstring& key, const std::wstring& programFolder)
{
    const std::wstring path = programFolder + L"\\" + file;
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), path.c_str()) !=
           FALSE;
}

std::wstring ReadCheckValue(const std::wstring& section, const std::wstring& file,
                            const std::wstring& programFolder)
{
    return ReadProfileValue(section, L"isCheck", programFolder + L"\\user\\" + file, 8192);
}
