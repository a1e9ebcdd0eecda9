#pragma once

// The companion's settings in ini files below its program folder, read and written with the
// profile-string functions (so in the ANSI code page). `programFolder` is the folder of the
// running executable unless a test names another.

#include "TextUtil.h"

#include <string>

// The shell's settings file, relative to the program folder.
constexpr wchar_t kSettingsFile[] = L"user\\ResInfo.ini";

// The value of `key` in `section` of programFolder\file; "" when the file, section or key is
// missing. Values are cut at 1559 characters.
std::wstring ReadSetting(const std::wstring& key, const std::wstring& file,
                         const std::wstring& section,
                         const std::wstring& programFolder = ProgramFolder());

// Writes `value`; false when the file's folder does not exist.
bool WriteSetting(const std::wstring& value, const std::wstring& file, const std::wstring& section,
                  const std::wstring& key, const std::wstring& programFolder = ProgramFolder());

// The value of key "isCheck" in `section` of programFolder\user\file (the feature check boxes
// and "CloseOrMin" use "ResInfo.ini"); "" when missing; cut at 8191 characters.
std::wstring ReadCheckValue(const std::wstring& section, const std::wstring& file,
                            const std::wstring& programFolder = ProgramFolder());
