#include "MyUpdateApp.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    CMyUpdateApp app(instance);
    app.InitInstance();
    return 0;
}
