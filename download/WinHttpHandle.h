/*
 * Ties a WinHTTP handle's closing to the lifetime of an object, with null standing for "owns
 * nothing"; the destructor and move assignment both release through Close.
 */
#pragma once

#include <windows.h>
#include <winhttp.h>

// Owns one WinHTTP handle (session, connection or request); move-only so it is closed once.
class WinHttpHandle {
public:
    WinHttpHandle() = default;
    explicit WinHttpHandle(HINTERNET handle) : m_handle(handle) {}
    ~WinHttpHandle() { Close(); }

    WinHttpHandle(const WinHttpHandle&) = delete;
    WinHttpHandle& operator=(const WinHttpHandle&) = delete;
    WinHttpHandle(WinHttpHandle&& other) noexcept : m_handle(other.m_handle)
    {
        // Without this both objects would close the same handle.
        other.m_handle = nullptr;
    }
    WinHttpHandle& operator=(WinHttpHandle&& other) noexcept
    {
        // A self-move would otherwise close the handle and lose it.
        if (this != &other) {
            Close();
            m_handle = other.m_handle;
            other.m_handle = nullptr;
        }
        return *this;
    }

    HINTERNET Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

    void Close()
    {
        if (m_handle) {
            WinHttpCloseHandle(m_handle);
            // Clearing the handle makes a repeated Close, or the destructor after one, do nothing.
            m_handle = nullptr;
        }
    }

private:
    HINTERNET m_handle = nullptr;
};
