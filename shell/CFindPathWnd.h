#pragma once

// The game-path chooser: the player types or browses to the game's folder ("pathstr", "find")
// and confirms it ("surepath"); a folder without "Gw2.exe" is refused in place. Its creator runs
// it modally, reads Result() and deletes it.

#include "CBaseWnd.h"

#include <string>

class Function;

class CFindPathWnd : public CBaseWnd {
  public:
    explicit CFindPathWnd(Function& gamePath) : m_gamePath(gamePath) {}

    // 1 when a folder holding the game was confirmed, else 0.
    int Result() const { return m_result; }

    // Shows the chooser as a top-level window (no owner) or owned by `owner`, centred, and waits
    // until it closes. Returns its result.
    static int Run(Function& gamePath, HWND owner);

  protected:
    LPCTSTR GetWindowClassName() const override { return L"FindPath"; }
    CDuiString GetSkinFile() override { return L"findpath.xml"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

  private:
    void BrowseForFolder();
    void ConfirmPath();

    Function& m_gamePath;
    std::wstring m_previousPath;
    int m_result = 0;
};

// The window title of the chooser.
inline const wchar_t* const kFindPathTitle = L"选择游戏路径";

// 1 when the game-path service names a folder holding the game, asking the player with the
// chooser when it does not; remembers a confirmed folder for the rest of the run.
int EnsureGamePath(Function& gamePath);
// Whether a folder has been confirmed in this run (by the chooser, or found valid before it).
bool IsGamePathConfirmed();
