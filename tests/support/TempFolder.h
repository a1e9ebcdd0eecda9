#pragma once

#include <string>

// A fresh, empty folder below the system's temporary folder, removed with everything in it when
// the owner goes away.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    // Path() + "\\" + relative
    std::wstring operator/(const std::wstring& relative) const { return m_path + L"\\" + relative; }

  private:
    std::wstring m_path;
};

// Removes a file or a folder tree; true when nothing is left.
bool RemoveTree(const std::wstring& path);
