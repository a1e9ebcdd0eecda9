/*
 * Runs a window under HWND_MESSAGE whose messages go to a handler first and to DefWindowProcW when
 * the handler returns nothing. CreateWindowExW carries the object's address into the window's user
 * data, where the static procedure finds it again, so the object must stay at one address while
 * the window exists.
 */
#include "MessageOnlyWindow.h"

namespace {

const wchar_t kClassName[] = L"OrvaneTestMessageOnlyWindow";

} // namespace

MessageOnlyWindow::MessageOnlyWindow(Handler handler) : m_handler(std::move(handler))
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass); // fails harmlessly once the class exists
    m_window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, this);
}

MessageOnlyWindow::~MessageOnlyWindow()
{
    Destroy();
}

void MessageOnlyWindow::Destroy()
{
    if (m_window)
        DestroyWindow(m_window);
    m_window = nullptr;
}

LRESULT CALLBACK MessageOnlyWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam)
{
    // Messages that arrive before this one find no object and get the default treatment.
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<MessageOnlyWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Clearing both links keeps Destroy from using a dead handle. The handler does not see this
    // message.
    if (self && message == WM_NCDESTROY) {
        // Destroyed by whoever: the owner no longer names it.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_window = nullptr;
    } else if (self && self->m_handler) {
        if (const std::optional<LRESULT> answer = self->m_handler(message, wParam, lParam))
            return *answer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
