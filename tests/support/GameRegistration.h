#pragma once

// The game's registered open command under HKEY_CLASSES_ROOT ("Gw2China\shell\open\command",
// where its installer leaves it), set for a test and put back as it was when the guard goes.

#include <windows.h>

#include <optional>
#include <string>

class RegisteredGameCommand {
  public:
    RegisteredGameCommand();
    ~RegisteredGameCommand();
    RegisteredGameCommand(const RegisteredGameCommand&) = delete;
    RegisteredGameCommand& operator=(const RegisteredGameCommand&) = delete;

    // Any command text, as an installer might have left it.
    bool Set(const std::wstring& command);
    // The installer's form: quote, folder, "\Gw2.exe", quote, " %1".
    bool RegisterFolder(const std::wstring& folder);
    bool Remove();

  private:
    bool m_rootExisted = false;
    std::optional<std::wstring> m_previous;
};
