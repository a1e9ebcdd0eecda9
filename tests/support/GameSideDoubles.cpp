// The game-side libraries as the companion's end-to-end tests see them from outside: Gw2Data.dll
// writes each SetValue call into "setvalue-calls.txt" beside itself, QuillInten.dll's hook
// procedure leaves "hook-called.txt" there when it first runs. One source, built twice.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring FileBesideThisLibrary(const wchar_t* name)
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&FileBesideThisLibrary), &self))
        return std::wstring();
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    std::wstring folder(path, length);
    return folder.substr(0, folder.rfind(L'\\') + 1) + name;
}

void Append(const wchar_t* name, const std::string& line)
{
    const std::wstring path = FileBesideThisLibrary(name);
    if (FILE* file = _wfopen(path.c_str(), L"ab")) {
        fwrite(line.data(), 1, line.size(), file);
        fclose(file);
    }
}

} // namespace

#ifdef GAME_DATA_DOUBLE
extern "C" __declspec(dllexport) int __cdecl SetValue(int guoti, int shiju, int qiuku, int ruyao)
{
    char line[64];
    snprintf(line, sizeof line, "%d %d %d %d\r\n", guoti, shiju, qiuku, ruyao);
    Append(L"setvalue-calls.txt", line);
    return 1;
}
#else
extern "C" __declspec(dllexport) LRESULT CALLBACK
    MyMessageProc(int code, WPARAM wParam, LPARAM lParam)
{
    static volatile LONG called = 0;
    if (InterlockedExchange(&called, 1) == 0) {
        char exe[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        Append(L"hook-called.txt", std::string("called in ") + exe + "\r\n");
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
#endif
