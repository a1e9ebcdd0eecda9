// uiprobe: the accessibility probe from the command line, for scripts that drive a program's
// windows from outside (the gallery's screenshot check).
//   uiprobe wait <title>                 exit 0 once the window is shown (10 s at most)
//   uiprobe bounds <title> <control>     prints "left top right bottom" in screen pixels
//   uiprobe click <title> <control>      runs the control's default action
//   uiprobe list <title>                 one line per control: name, text, role, state, bounds
//   uiprobe close <title>                asks the window to close
#include "UiProbe.h"

#include <ole2.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], length,
                        nullptr, nullptr);
    return result;
}

int Run(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    const std::wstring command = argv[1];
    HWND window = UiProbe::FindTopWindow(argv[2]);
    if (!window) {
        std::fprintf(stderr, "no window \"%s\"\n", Utf8(argv[2]).c_str());
        return 1;
    }
    if (command == L"wait")
        return 0;
    if (command == L"close")
        return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    UiProbe probe(window);
    if (!probe.IsConnected()) {
        std::fprintf(stderr, "window has no accessible client\n");
        return 1;
    }
    if (command == L"list") {
        for (const UiControlInfo& c : probe.Controls())
            std::printf("%s|%s|%ld|%lx|%ld,%ld,%ld,%ld\n", Utf8(c.name).c_str(),
                        Utf8(c.text).c_str(), c.role, c.state, c.bounds.left, c.bounds.top,
                        c.bounds.right, c.bounds.bottom);
        return 0;
    }
    if (argc < 4)
        return 2;
    if (command == L"click")
        return probe.Click(argv[3]) ? 0 : 1;
    if (command == L"bounds") {
        if (!probe.WaitForVisible(argv[3], 5000))
            return 1;
        UiControlInfo info;
        probe.Find(argv[3], info);
        std::printf("%ld %ld %ld %ld\n", info.bounds.left, info.bounds.top, info.bounds.right,
                    info.bounds.bottom);
        return 0;
    }
    return 2;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return 2;
    CoInitialize(nullptr);
    const int result = Run(argc, argv);
    CoUninitialize();
    LocalFree(argv);
    return result;
}
