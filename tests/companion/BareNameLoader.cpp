// A program that loads "oleacc.dll" by its bare name with the system's usual search order, as
// any program does that does not restrict it: ends with 0 when the library loaded.
#include <windows.h>

int wmain()
{
    return LoadLibraryW(L"oleacc.dll") ? 0 : 1;
}
