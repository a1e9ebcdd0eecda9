#pragma once

// A window that only receives messages, on the calling thread: somewhere for the code under test
// to post to, standing in for a real window.

#include <windows.h>

#include <functional>
#include <optional>

class MessageOnlyWindow {
  public:
    // Answers a message, or leaves it to the default procedure by returning nothing.
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM, LPARAM)>;

    explicit MessageOnlyWindow(Handler handler);
    ~MessageOnlyWindow();
    MessageOnlyWindow(const MessageOnlyWindow&) = delete;
    MessageOnlyWindow& operator=(const MessageOnlyWindow&) = delete;

    HWND Handle() const { return m_window; }
    // Destroys the window now (the handler sees WM_DESTROY); later calls do nothing.
    void Destroy();

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Handler m_handler;
    HWND m_window = nullptr;
};
