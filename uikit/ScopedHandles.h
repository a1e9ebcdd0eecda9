/*
 * Wrappers that free a GDI object or memory device context when they are destroyed, giving each
 * handle a single owner. Moving empties the source, and a null handle marks an empty wrapper that
 * frees nothing. A bitmap cannot be deleted properly while selected into a device context, so a
 * ScopedMemoryDC should be reset or destroyed before the bitmap's owner.
 */
#pragma once

// Move-only owners of the GDI, GDI+ and COM resources the kit holds.

#include "Handles.h" // ComPtr

#include <windows.h>

#include <utility>

// A GDI object (font, brush, bitmap, region) deleted with DeleteObject.
template <typename Handle> class ScopedGdiObject {
  public:
    ScopedGdiObject() = default;
    // Takes ownership, so the caller must not delete the handle as well.
    explicit ScopedGdiObject(Handle handle) : m_handle(handle) {}
    ~ScopedGdiObject() { Reset(); }
    ScopedGdiObject(ScopedGdiObject&& other) noexcept
        : m_handle(std::exchange(other.m_handle, nullptr))
    {
    }
    ScopedGdiObject& operator=(ScopedGdiObject&& other) noexcept
    {
        // Without this check, moving an object onto itself would delete its own handle.
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    ScopedGdiObject(const ScopedGdiObject&) = delete;
    ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;

    Handle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void Reset(Handle handle = nullptr)
    {
        if (m_handle)
            DeleteObject(m_handle);
        m_handle = handle;
    }

  private:
    Handle m_handle = nullptr;
};

using ScopedFont = ScopedGdiObject<HFONT>;
using ScopedBrush = ScopedGdiObject<HBRUSH>;
using ScopedBitmap = ScopedGdiObject<HBITMAP>;

// A memory device context deleted with DeleteDC; the object selected into it is put back first.
class ScopedMemoryDC {
  public:
    ScopedMemoryDC() = default;
    // A null argument gives a context compatible with the screen.
    explicit ScopedMemoryDC(HDC compatibleWith) : m_dc(CreateCompatibleDC(compatibleWith)) {}
    ~ScopedMemoryDC() { Reset(); }
    ScopedMemoryDC(ScopedMemoryDC&& other) noexcept
        : m_dc(std::exchange(other.m_dc, nullptr)),
          m_previous(std::exchange(other.m_previous, nullptr))
    {
    }
    ScopedMemoryDC& operator=(ScopedMemoryDC&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_dc = std::exchange(other.m_dc, nullptr);
            m_previous = std::exchange(other.m_previous, nullptr);
        }
        return *this;
    }
    ScopedMemoryDC(const ScopedMemoryDC&) = delete;
    ScopedMemoryDC& operator=(const ScopedMemoryDC&) = delete;

    HDC Get() const { return m_dc; }
    void Select(HBITMAP bitmap)
    {
        HGDIOBJ previous = SelectObject(m_dc, bitmap);
        // Keeps only what the first call replaced. Selecting A and then B returns the original
        // bitmap and then A, and the original is the one to put back.
        if (!m_previous)
            m_previous = previous;
    }
    void Reset()
    {
        if (m_dc) {
            // Must come before DeleteDC; it releases the selected bitmap, which still belongs to
            // the caller.
            if (m_previous)
                SelectObject(m_dc, m_previous);
            DeleteDC(m_dc);
        }
        m_dc = nullptr;
        m_previous = nullptr;
    }

  private:
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
};
