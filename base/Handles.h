#pragma once

// The one owner of every Win32 resource both programs hold: a move-only template whose traits say
// what "none" is and how the resource is given back, and owners of the pairs that are more than
// one handle (a window's device context, a selection, a tray icon). A copyable owner would close
// twice, so none is; every close in the programs happens here.

#include <winsock2.h>
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <cstdio>
#include <utility>

template <typename Traits> class UniqueResource {
  public:
    using Handle = typename Traits::Handle;

    UniqueResource() = default;
    explicit UniqueResource(Handle handle) : m_handle(handle) {}
    ~UniqueResource() { Reset(); }

    UniqueResource(UniqueResource&& other) noexcept : m_handle(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;

    Handle Get() const { return m_handle; }
    bool Valid() const { return Traits::IsValid(m_handle); }
    explicit operator bool() const { return Valid(); }

    Handle Release() { return std::exchange(m_handle, Traits::None()); }
    void Reset(Handle handle = Traits::None())
    {
        if (Traits::IsValid(m_handle))
            Traits::Close(m_handle);
        m_handle = handle;
    }
    // Gives the resource back now and says whether that worked, for callers to whom a failed
    // close matters (a file whose buffered bytes may not have reached the disk).
    bool Close()
    {
        if (!Traits::IsValid(m_handle))
            return false;
        return Traits::Close(Release());
    }
    // For functions that hand out a new resource through a pointer.
    Handle* Receive()
    {
        Reset();
        return &m_handle;
    }

  private:
    Handle m_handle = Traits::None();
};

// Kernel objects closed with CloseHandle. Win32 functions disagree on whether a failure returns
// null (CreateEvent, OpenProcess) or INVALID_HANDLE_VALUE (CreateFile, CreateNamedPipe), so
// both mean "none".
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle None() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static bool Close(Handle h) { return CloseHandle(h) != FALSE; }
};

struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static bool Close(Handle h) { return FindClose(h) != FALSE; }
};

struct RegistryKeyTraits {
    using Handle = HKEY;
    static Handle None() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static bool Close(Handle h) { return RegCloseKey(h) == ERROR_SUCCESS; }
};

struct WinHttpHandleTraits {
    using Handle = HINTERNET;
    static Handle None() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static bool Close(Handle h) { return WinHttpCloseHandle(h) != FALSE; }
};

struct StdioFileTraits {
    using Handle = FILE*;
    static Handle None() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static bool Close(Handle h) { return std::fclose(h) == 0; }
};

struct SocketTraits {
    using Handle = SOCKET;
    static Handle None() { return INVALID_SOCKET; }
    static bool IsValid(Handle h) { return h != INVALID_SOCKET; }
    static bool Close(Handle h) { return closesocket(h) == 0; }
};

// Fonts, brushes, bitmaps, regions: anything given back with DeleteObject.
template <typename GdiHandle> struct GdiObjectTraits {
    using Handle = GdiHandle;
    static Handle None() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static bool Close(Handle h) { return DeleteObject(h) != FALSE; }
};

struct IconTraits {
    using Handle = HICON;
    static Handle None() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static bool Close(Handle h) { return DestroyIcon(h) != FALSE; }
};

struct LibraryTraits {
    using Handle = HMODULE;
    static Handle None() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static bool Close(Handle h) { return FreeLibrary(h) != FALSE; }
};

// Memory the system allocated for us and says to give back with LocalFree (text, descriptors).
struct LocalMemoryTraits {
    using Handle = void*;
    static Handle None() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static bool Close(Handle h) { return LocalFree(h) == nullptr; }
};

// Hooks from SetWindowsHookEx. Windows drops a hook with its process; Wine keeps calling it in
// other programs unless it is taken out.
struct WindowsHookTraits {
    using Handle = HHOOK;
    static Handle None() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static bool Close(Handle h) { return UnhookWindowsHookEx(h) != FALSE; }
};

struct CryptProviderTraits {
    using Handle = HCRYPTPROV;
    static Handle None() { return 0; }
    static bool IsValid(Handle h) { return h != 0; }
    static bool Close(Handle h) { return CryptReleaseContext(h, 0) != FALSE; }
};

struct CryptHashTraits {
    using Handle = HCRYPTHASH;
    static Handle None() { return 0; }
    static bool IsValid(Handle h) { return h != 0; }
    static bool Close(Handle h) { return CryptDestroyHash(h) != FALSE; }
};

using UniqueHandle = UniqueResource<KernelHandleTraits>; // files, pipes, processes, threads, events
using FindHandle = UniqueResource<FindHandleTraits>;
using RegistryKey = UniqueResource<RegistryKeyTraits>;
using WinHttpHandle = UniqueResource<WinHttpHandleTraits>;
using StdioFile = UniqueResource<StdioFileTraits>; // FILE* from fopen and its kin
using Socket = UniqueResource<SocketTraits>;
template <typename GdiHandle> using GdiObject = UniqueResource<GdiObjectTraits<GdiHandle>>;
using GdiFont = GdiObject<HFONT>;
using GdiBrush = GdiObject<HBRUSH>;
using GdiBitmap = GdiObject<HBITMAP>;
using GdiRegion = GdiObject<HRGN>;
using IconHandle = UniqueResource<IconTraits>;
using LibraryModule = UniqueResource<LibraryTraits>; // from LoadLibrary and its kin
using LocalMemory = UniqueResource<LocalMemoryTraits>;
using WindowsHook = UniqueResource<WindowsHookTraits>;
using CryptProvider = UniqueResource<CryptProviderTraits>;
using CryptHash = UniqueResource<CryptHashTraits>;

// A window's device context for a scope (GetDC); a null window means the screen.
struct WindowDCTraits {
    struct Handle {
        HWND window;
        HDC dc;
    };
    static Handle None() { return {nullptr, nullptr}; }
    static bool IsValid(const Handle& h) { return h.dc != nullptr; }
    static bool Close(const Handle& h) { return ReleaseDC(h.window, h.dc) != 0; }
};
class WindowDC {
  public:
    explicit WindowDC(HWND window) : m_owner({window, GetDC(window)}) {}

    HDC Get() const { return m_owner.Get().dc; }
    explicit operator bool() const { return m_owner.Valid(); }

  private:
    UniqueResource<WindowDCTraits> m_owner;
};

// An object selected into a device context for a scope; what it replaced is selected again at
// the end, so that neither outlives its owner inside the context.
struct SelectionTraits {
    struct Handle {
        HDC dc;
        HGDIOBJ previous;
    };
    static Handle None() { return {nullptr, nullptr}; }
    static bool IsValid(const Handle& h) { return h.previous != nullptr; }
    static bool Close(const Handle& h)
    {
        const HGDIOBJ replaced = SelectObject(h.dc, h.previous);
        return replaced != nullptr && replaced != HGDI_ERROR;
    }
};
class SelectedObject {
  public:
    SelectedObject() = default;
    SelectedObject(HDC dc, HGDIOBJ object) : m_owner(Select(dc, object)) {}

    // False when nothing was selected.
    explicit operator bool() const { return m_owner.Valid(); }

  private:
    static SelectionTraits::Handle Select(HDC dc, HGDIOBJ object)
    {
        const HGDIOBJ previous = dc && object ? SelectObject(dc, object) : nullptr;
        // A failed selection has nothing to put back.
        return {dc, previous == HGDI_ERROR ? nullptr : previous};
    }

    UniqueResource<SelectionTraits> m_owner;
};

// A memory device context. The object first replaced by Select is put back before the context is
// deleted, so that the selected bitmap can be deleted by its own owner.
struct MemoryDCTraits {
    using Handle = HDC;
    static Handle None() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static bool Close(Handle h) { return DeleteDC(h) != FALSE; }
};
class MemoryDC {
  public:
    MemoryDC() = default;
    explicit MemoryDC(HDC compatibleWith) : m_dc(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDC() { Reset(); }
    // Members in this order: a move puts back the selection before it deletes the context.
    MemoryDC(MemoryDC&&) noexcept = default;
    MemoryDC& operator=(MemoryDC&&) noexcept = default;

    HDC Get() const { return m_dc.Get(); }
    explicit operator bool() const { return m_dc.Valid(); }
    void Select(HGDIOBJ object)
    {
        if (m_selection)
            SelectObject(m_dc.Get(), object);
        else
            m_selection = SelectedObject(m_dc.Get(), object);
    }
    void Reset()
    {
        m_selection = SelectedObject();
        m_dc.Reset();
    }

  private:
    SelectedObject m_selection;
    UniqueResource<MemoryDCTraits> m_dc;
};

// An icon in the notification area, taken out when its owner ends. Its window and id (hWnd, uID)
// name it to the shell. The picture stays the caller's: it must outlive the icon.
class TrayIcon {
  public:
    TrayIcon() = default;
    ~TrayIcon() { Remove(); }
    TrayIcon(TrayIcon&& other) noexcept
        : m_window(other.m_window), m_id(other.m_id), m_shown(std::exchange(other.m_shown, false))
    {
    }
    TrayIcon& operator=(TrayIcon&& other) noexcept
    {
        if (this != &other) {
            Remove();
            m_window = other.m_window;
            m_id = other.m_id;
            m_shown = std::exchange(other.m_shown, false);
        }
        return *this;
    }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds the icon the first time, changes it afterwards (an icon of another window or id
    // replaces this one). False when the shell refused; it then shows what it showed before.
    bool Show(NOTIFYICONDATAW data)
    {
        const bool shownAlready = m_shown && data.hWnd == m_window && data.uID == m_id;
        if (!shownAlready)
            Remove();
        if (!Shell_NotifyIconW(shownAlready ? NIM_MODIFY : NIM_ADD, &data))
            return false;
        m_window = data.hWnd;
        m_id = data.uID;
        m_shown = true;
        return true;
    }
    bool Shown() const { return m_shown; }
    void Remove()
    {
        if (!m_shown)
            return;
        NOTIFYICONDATAW named = {};
        named.cbSize = sizeof named;
        named.hWnd = m_window;
        named.uID = m_id;
        Shell_NotifyIconW(NIM_DELETE, &named);
        m_shown = false;
    }

  private:
    HWND m_window = nullptr;
    UINT m_id = 0;
    bool m_shown = false;
};

// A reference-counted COM interface pointer.
template <typename Interface> class ComPtr {
  public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(ComPtr&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_pointer = std::exchange(other.m_pointer, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    Interface* Get() const { return m_pointer; }
    Interface* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    // For functions that hand out a new reference.
    Interface** Put()
    {
        Reset();
        return &m_pointer;
    }
    void Reset()
    {
        if (m_pointer)
            m_pointer->Release();
        m_pointer = nullptr;
    }

  private:
    Interface* m_pointer = nullptr;
};

// COM initialised for the current thread for as long as the scope lives; undone only when the
// initialisation succeeded, as COM requires.
class ComInitScope {
  public:
    explicit ComInitScope(DWORD model = COINIT_APARTMENTTHREADED)
        : m_result(CoInitializeEx(nullptr, model))
    {
    }
    ~ComInitScope() { End(); }
    ComInitScope(const ComInitScope&) = delete;
    ComInitScope& operator=(const ComInitScope&) = delete;

    bool Succeeded() const { return SUCCEEDED(m_result); }
    HRESULT Result() const { return m_result; }
    // Undoes the initialisation before the scope ends, for a shutdown that must be ordered.
    void End()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
        m_result = CO_E_NOTINITIALIZED;
    }

  private:
    HRESULT m_result;
};
