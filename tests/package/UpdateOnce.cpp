// Takes an installation through one update as a player would: starts its Updater.exe, presses
// 更新, waits for the pass to end and closes the dialog, which hands over to delete.bat (it swaps
// in a new updater and starts the companion).
//
//   update_once.exe PATH\Updater.exe
//
// Prints the status line the pass ended with; exits 0 when it is the success text.
#include "UpdaterDriver.h"
#include "resource.h"
#include "UpdateTexts.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text)
{
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                     nullptr));
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: update_once PATH\\Updater.exe\n");
        return 2;
    }
    UpdaterDriver driver;
    if (!driver.Start(argv[1])) {
        std::printf("the updater's dialog did not show\n");
        return 1;
    }
    driver.Click(IDC_BUTTON_UPDATE); // disables the button until the pass ends
    if (!driver.WaitUntil([&] { return driver.Enabled(IDC_BUTTON_UPDATE); })) {
        std::printf("the pass did not end in time\n");
        return 1;
    }
    const std::wstring status = driver.Text(IDC_STATUS);
    std::printf("status: %s\n", Utf8(status).c_str());
    driver.Click(IDC_BUTTON_QUIT);
    const long exitCode = driver.WaitForExit();
    std::printf("the updater ended with %ld\n", exitCode);
    return status == kStatusSucceeded && exitCode != -1 ? 0 : 1;
}
