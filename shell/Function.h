#pragma once

#include <string>

// The game-path service: where the game is installed, as its installer registered it, and where
// the companion itself runs from.
class Function {
  public:
    // Reads the game folder from the machine's registration of the game's open command.
    Function();
    virtual ~Function() = default;

    // Folder of the game without a trailing backslash; empty when unknown.
    std::wstring GetGamePath() const { return m_gameFolder; }
    void SetGamePath(const std::wstring& folder) { m_gameFolder = folder; }
    // True when the game folder holds a file "Gw2.exe".
    bool IsGamePathValid() const;

    // Folder of the running executable, without a trailing backslash.
    const std::wstring& GetProgramFolder() const { return m_programFolder; }

  private:
    std::wstring m_gameFolder;
    std::wstring m_programFolder;
};

// True when `folder` (without a trailing backslash) holds a file "Gw2.exe".
bool FolderHoldsGame(const std::wstring& folder);

// The process's game-path service: created before the entry point runs, deleted at shutdown.
extern Function* theGamePath;

// The default value of "Gw2China\shell\open\command" under HKEY_LOCAL_MACHINE\Software\Classes
// (a per-user entry is never read); empty when the key or value is missing, is not text, or is
// longer than 127 characters.
std::wstring ReadRegisteredGameCommand();
