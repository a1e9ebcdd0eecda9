#pragma once

#include <string>

// Small file helpers for tests: whole files as bytes.
std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// The folder of the running test program, without a trailing backslash.
std::wstring TestProgramFolder();
