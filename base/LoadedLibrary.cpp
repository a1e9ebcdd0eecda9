#include "LoadedLibrary.h"

bool LoadLibrariesFromSystem32Only()
{
    return SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}

LoadedLibrary::LoadedLibrary(const std::wstring& folder, const wchar_t* fileName)
{
    if (folder.empty())
        return;
    std::wstring path = folder;
    if (path.back() != L'\\')
        path += L'\\';
    path += fileName;
    // Not the altered search path: that one still searches the working folder and PATH for the
    // library's dependencies.
    m_module.Reset(LoadLibraryExW(path.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
}
