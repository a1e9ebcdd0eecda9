/*
 * Ties a raw handle's lifetime to a C++ object through one template and a small traits struct per
 * handle kind. The traits supply the handle type, the value that means "holds nothing" and the
 * closing call. Moving, Release and Reset all keep one rule: a handle that has left an object is
 * replaced there by the empty value, so its destructor has nothing to close.
 */
#pragma once

// Move-only owners for the Win32 handles the updater uses: each closes what it holds exactly once.

#include <windows.h>
#include <wincrypt.h>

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
    explicit operator bool() const { return m_handle != Traits::Invalid(); }

    Handle Release() { return std::exchange(m_handle, Traits::Invalid()); }
    // The old handle is closed before the new one is stored, so never pass the handle this object
    // already holds.
    void Reset(Handle handle = Traits::Invalid())
    {
        if (m_handle != Traits::Invalid())
            Traits::Close(m_handle);
        m_handle = handle;
    }
    // For functions that hand out a new handle through a pointer.
    Handle* Receive()
    {
        // The callee overwrites the member directly, so a handle still held would leak. If the
        // call writes nothing, the object stays empty.
        Reset();
        return &m_handle;
    }

  private:
    Handle m_handle = Traits::Invalid();
};

struct FileHandleTraits {
    using Handle = HANDLE;
    // CreateFile reports failure with this value, not with null.
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { CloseHandle(h); }
};

struct KernelHandleTraits {
    using Handle = HANDLE;
    // CreateEvent, CreateThread and OpenProcess return null on failure; INVALID_HANDLE_VALUE would
    // count as a held handle here.
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { CloseHandle(h); }
};

struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    // Search handles need FindClose; CloseHandle does not accept them.
    static void Close(Handle h) { FindClose(h); }
};

struct CryptProviderTraits {
    using Handle = HCRYPTPROV;
    static Handle Invalid() { return 0; }
    static void Close(Handle h) { CryptReleaseContext(h, 0); }
};

struct CryptHashTraits {
    using Handle = HCRYPTHASH;
    static Handle Invalid() { return 0; }
    // A hash must go before its provider is released, so declare the CryptProvider before the
    // CryptHash.
    static void Close(Handle h) { CryptDestroyHash(h); }
};

struct StdioFileTraits {
    using Handle = FILE*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { fclose(h); }
};

struct IconTraits {
    using Handle = HICON;
    static Handle Invalid() { return nullptr; }
    // Only for icons the program created; shared ones from LoadIcon must not be destroyed.
    static void Close(Handle h) { DestroyIcon(h); }
};

using FileHandle = UniqueResource<FileHandleTraits>;     // CreateFile
using KernelHandle = UniqueResource<KernelHandleTraits>; // processes, threads, events
using FindHandle = UniqueResource<FindHandleTraits>;
using CryptProvider = UniqueResource<CryptProviderTraits>;
using CryptHash = UniqueResource<CryptHashTraits>;
using StdioFile = UniqueResource<StdioFileTraits>;
using IconHandle = UniqueResource<IconTraits>;
