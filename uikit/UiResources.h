#pragma once

// Process-wide source of layout files and images: files below the resource path, or entries of
// the zip archive there. Absolute paths always mean files on disk.

#include <windows.h>

#include <string>

namespace UiResources {

void SetInstance(HINSTANCE instance);
HINSTANCE Instance();
// The folder of the instance's module, with a trailing backslash.
std::wstring InstancePath();

void SetResourcePath(const std::wstring& path);
std::wstring ResourcePath();
// An empty name reads files from the resource path instead of an archive.
void SetResourceZip(const std::wstring& name);
std::wstring ResourceZip();

// The bytes of `name` (a resource name or an absolute path); false when there is no such file.
bool Load(const std::wstring& name, std::string& bytes);

bool IsAbsolutePath(const std::wstring& name);

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

} // namespace UiResources
