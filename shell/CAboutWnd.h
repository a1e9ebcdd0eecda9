#pragma once

// The About window: the game version text in "version" and two fixed lines of the layout
// ("aboutStr1", "aboutStr2"); closed with "closebtn". Its creator runs it modally and deletes it.

#include "CBaseWnd.h"

#include <string>

class CAboutWnd : public CBaseWnd {
  public:
    explicit CAboutWnd(std::wstring text) : m_text(std::move(text)) {}

  protected:
    CDuiString GetSkinFile() override { return L"about.xml"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

  private:
    std::wstring m_text;
};
