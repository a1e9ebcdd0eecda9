#pragma once

// The game as the companion finds and starts it, for tests: folders holding the game
// double "Gw2.exe", which runs until the test ends it (its registration: GameRegistration.h).

#include "GameRegistration.h"
#include "TempFolder.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// Folders with the game double in them; ends every double that still runs when it goes away.
class GameDouble {
  public:
    GameDouble();
    ~GameDouble();
    GameDouble(const GameDouble&) = delete;
    GameDouble& operator=(const GameDouble&) = delete;

    bool Ready() const { return m_end != nullptr; }
    // A new folder holding "Gw2.exe"; empty on failure.
    std::wstring InstallIn(const TempFolder& folder);
    // Full paths of the running doubles.
    std::vector<std::wstring> Running() const;
    // Tells every running double to end and waits until they have; later starts run again
    // until the next call.
    bool EndGame();

  private:
    HANDLE m_end = nullptr;
};
