#pragma once

#include <windows.h>

// The update program: its start-up runs the update dialog modally, and the program ends when the
// dialog has closed.
class CMyUpdateApp {
  public:
    explicit CMyUpdateApp(HINSTANCE instance);
    virtual ~CMyUpdateApp() = default;

    // Runs the dialog; false: no message loop follows.
    bool InitInstance();

  private:
    HINSTANCE m_instance;
};
