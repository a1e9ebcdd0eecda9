#include "SystemCalls.h"

namespace {

// These modules are loaded in every process, so no load is needed and none is held.
template <typename Function> void Find(Function& function, const wchar_t* module, const char* name)
{
    if (HMODULE loaded = GetModuleHandleW(module))
        function =
            reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(loaded, name)));
}

SystemCalls LookUp()
{
    SystemCalls calls;
    Find(calls.getDpiForWindow, L"user32.dll", "GetDpiForWindow");
    Find(calls.setProcessDpiAwarenessContext, L"user32.dll", "SetProcessDpiAwarenessContext");
    Find(calls.setThreadDescription, L"kernel32.dll", "SetThreadDescription");
    Find(calls.wineGetVersion, L"ntdll.dll", "wine_get_version");
    return calls;
}

} // namespace

const SystemCalls& theSystemCalls()
{
    static const SystemCalls calls = LookUp();
    return calls;
}
