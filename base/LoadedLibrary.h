#pragma once

// Where the programs' libraries come from. A library the system ships is loaded from System32
// only; a library of ours only by its full path in the program folder. The program folder of an
// elevated program may be writable by others: nothing found there by a bare name may run.

#include "Handles.h"

#include <string>

// Limits the search for libraries loaded later by bare name (delay-loaded imports, the system's
// own helpers) to System32. The first call of each entry point, before anything may load a
// library. False when the system refused.
bool LoadLibrariesFromSystem32Only();

// One library of ours, loaded from a given folder by its full path. Its own dependencies come from
// that folder and System32. Unloaded when the owner ends unless kept.
class LoadedLibrary {
  public:
    LoadedLibrary() = default;
    // None when `folder` is empty or the library cannot be loaded.
    LoadedLibrary(const std::wstring& folder, const wchar_t* fileName);

    explicit operator bool() const { return static_cast<bool>(m_module); }
    HMODULE Module() const { return m_module.Get(); }

    // The export of that name or number as a `Function` pointer; null when absent.
    template <typename Function> Function Export(const char* name) const
    {
        return m_module ? reinterpret_cast<Function>(GetProcAddress(m_module.Get(), name))
                        : nullptr;
    }
    template <typename Function> Function Export(WORD number) const
    {
        return Export<Function>(MAKEINTRESOURCEA(number));
    }

    // Leaves the library loaded for the rest of the run (its code stays in use: a hook, a
    // callback); the owner then holds nothing.
    HMODULE KeepLoaded() { return m_module.Release(); }

  private:
    LibraryModule m_module;
};
