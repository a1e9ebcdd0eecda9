#pragma once

// The user's display density for the processes started while it lives (Wine reads LogPixels
// under HKCU\Control Panel\Desktop when a process starts); puts back what was there.

#include <windows.h>

class DisplayDensity {
  public:
    explicit DisplayDensity(DWORD dpi)
    {
        DWORD size = sizeof m_saved;
        m_hadValue = RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr,
                                  &m_saved, &size) == ERROR_SUCCESS;
        m_set = RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &dpi, sizeof dpi) ==
                ERROR_SUCCESS;
    }
    ~DisplayDensity()
    {
        if (m_hadValue)
            RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &m_saved, sizeof m_saved);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
    }
    DisplayDensity(const DisplayDensity&) = delete;
    DisplayDensity& operator=(const DisplayDensity&) = delete;
    bool IsSet() const { return m_set; }

  private:
    static constexpr const wchar_t* kKey = L"Control Panel\\Desktop";
    static constexpr const wchar_t* kValue = L"LogPixels";
    DWORD m_saved = 0;
    bool m_hadValue = false;
    bool m_set = false;
};

// Makes this thread read windows of another density in their own pixels instead of scaled to
// its own.
inline void ReadRawPixels()
{
    using SetContextFn = HANDLE(WINAPI*)(HANDLE);
    const auto setContext = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
    if (setContext)
        setContext(reinterpret_cast<HANDLE>(-4)); // per monitor, version 2
}
