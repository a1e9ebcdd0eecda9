// A library of ours as the loader tests see it: a named export, and one by number only that
// counts its calls.
#include <windows.h>

extern "C" __declspec(dllexport) int __cdecl Answer()
{
    return 42;
}

// Exported by number alone (LibraryDouble.def).
extern "C" int __cdecl NumberedEntry()
{
    static LONG calls = 0;
    return InterlockedIncrement(&calls);
}
