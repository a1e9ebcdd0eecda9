#include "Log.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    theLog->Write(LogInter, L"Orvane start\n", true);
    theLog->Write(LogInter, L"Orvane end\n", true);
    delete theLog;
    theLog = nullptr;
    return 0;
}
