#pragma once

// The game's registered open command ("Gw2China\shell\open\command"), set for a test and put back
// as it was when the guard goes. The machine's entry is where the game's installer leaves it; a
// per-user entry is what any program of the player's can write, and the merged classes view
// (HKEY_CLASSES_ROOT) shows it over the machine's.

#include <windows.h>

#include <optional>
#include <string>

class RegisteredGameCommand {
  public:
    enum class Scope { Machine, User };

    explicit RegisteredGameCommand(Scope scope = Scope::Machine);
    ~RegisteredGameCommand();
    RegisteredGameCommand(const RegisteredGameCommand&) = delete;
    RegisteredGameCommand& operator=(const RegisteredGameCommand&) = delete;

    // Any command text, as an installer might have left it.
    bool Set(const std::wstring& command);
    // The installer's form: quote, folder, "\Gw2.exe", quote, " %1".
    bool RegisterFolder(const std::wstring& folder);
    bool Remove();

  private:
    std::optional<std::wstring> ReadCommand() const;

    HKEY m_root;
    bool m_rootExisted = false;
    std::optional<std::wstring> m_previous;
};
