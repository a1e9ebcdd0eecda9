#pragma once

#include "HttpClient.h"
#include "TextUtil.h"

#include <string>

// The local user configuration: the folder "user\default" with its "config.ini", whose presence
// tells the main window that the player has started the companion before. Alive while the main
// window is; it also holds one of libcurl's process-wide initialisations, which the library
// counts, so other users of it are not disturbed.
class LocalUserInfo {
  public:
    explicit LocalUserInfo(std::wstring programFolder = ProgramFolder());
    LocalUserInfo(const LocalUserInfo&) = delete;
    LocalUserInfo& operator=(const LocalUserInfo&) = delete;

    // Creates what is missing of "user", "user\default" and "user\default\config.ini". `existing`
    // is true exactly when all three were there before. False when something could not be created.
    bool Initialize(bool& existing);

    const std::wstring& UserFolderName() const { return m_userFolderName; }
    const std::wstring& ConfigFile() const { return m_configFile; }

  private:
    CurlLibrary m_curl{CurlLibrary::Failure::Report};
    std::wstring m_programFolder;
    std::wstring m_userFolderName;
    std::wstring m_configFile;
};
