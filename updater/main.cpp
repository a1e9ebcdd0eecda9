#include "LoadedLibrary.h"
#include "MyUpdateApp.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // Elevated, in a folder others may write: nothing is loaded from it by a bare name.
    LoadLibrariesFromSystem32Only();
    CMyUpdateApp app(instance);
    app.InitInstance();
    return 0;
}
