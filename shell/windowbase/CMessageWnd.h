#pragma once

// The companion's skinned message box: a title ("header"), a message ("messagebox") and the
// buttons "yesBtn", "cancleBtn" and "closebtn". The concrete boxes choose the layout and which
// buttons show; ShowMessageBox runs them.

#include "CBaseWnd.h"

#include <string>

class CMessageWnd : public CBaseWnd {
  public:
    // What closed the box.
    enum Result {
        ResultNone = 0, // any other way, for example Alt+F4 or Escape
        ResultYes = 1,
        ResultCancel = 2,
        ResultClose = 3,
    };

    // Keeps copies of the title and the message, then creates the window.
    virtual HWND CreateWithText(HWND owner, LPCTSTR windowName, DWORD style, DWORD exStyle, int x,
                                int y, int cx, int cy, HMENU menu, LPCTSTR title, LPCTSTR message);
    // Lets a box hide or move buttons once its layout is loaded.
    virtual void AdjustButtons() {}

    int GetResult() const { return m_result; }

  protected:
    // Hides "cancleBtn" and puts "yesBtn" at 60,0,160,45 in its row.
    void KeepYesButtonAlone();

    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

  private:
    std::wstring m_title;
    std::wstring m_message;
    int m_result = ResultNone;
};
