// The screenshot manager over many large pictures: starts the companion from FOLDER, waits for
// its main window, asks it to open the manager (0x40C) and measures from that request to the
// manager's window shown, and to every tile's picture decoded (no control of the window reports
// itself busy any more and it holds TILES thumbnails). Then closes the companion.
//
//   screenshots_bench FOLDER TILES [HOLD_MS]
//
// With HOLD_MS the manager stays open that long after the measurement and its window's screen
// rectangle is printed (for pictures of it).
#include "BenchSupport.h"
#include "Handles.h"

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT kOpenScreenshots = 0x40C;
// IID_IAccessible, spelled out: the MinGW import libraries do not carry a usable one.
const IID kIidAccessible = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Reads one window's accessibility tree: the children that are thumbnails (check buttons), and
// whether one of them is still busy (its picture being decoded).
class Tree {
  public:
    explicit Tree(HWND window)
    {
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                   reinterpret_cast<void**>(&m_root));
    }
    ~Tree()
    {
        if (m_root)
            m_root->Release();
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    bool Connected() const { return m_root != nullptr; }
    long Count()
    {
        long count = 0;
        return m_root && SUCCEEDED(m_root->get_accChildCount(&count)) ? count : 0;
    }
    bool IsThumbnail(long id)
    {
        VARIANT role;
        VariantInit(&role);
        return m_root && SUCCEEDED(m_root->get_accRole(Child(id), &role)) && role.vt == VT_I4 &&
               role.lVal == ROLE_SYSTEM_CHECKBUTTON;
    }
    std::vector<long> Thumbnails()
    {
        std::vector<long> ids;
        for (long id = 1, count = Count(); id <= count; ++id)
            if (IsThumbnail(id))
                ids.push_back(id);
        return ids;
    }
    bool Busy(long id)
    {
        VARIANT state;
        VariantInit(&state);
        return m_root && SUCCEEDED(m_root->get_accState(Child(id), &state)) && state.vt == VT_I4 &&
               (state.lVal & STATE_SYSTEM_BUSY) != 0;
    }

  private:
    static VARIANT Child(long id)
    {
        VARIANT child;
        VariantInit(&child);
        child.vt = VT_I4;
        child.lVal = id;
        return child;
    }
    IAccessible* m_root = nullptr;
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: screenshots_bench FOLDER TILES [HOLD_MS]\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    const long expected = std::wcstol(argv[2], nullptr, 10);
    CoInitialize(nullptr);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    std::wstring commandLine = L"\"" + folder + L"\\Orvane.exe\"";
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &started)) {
        std::fprintf(stderr, "cannot start Orvane.exe: %lu\n", GetLastError());
        return 1;
    }
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);

    HWND main = nullptr;
    for (double until = MillisecondsNow() + 60000; !main && MillisecondsNow() < until; Sleep(20))
        main = VisibleWindowOf(started.dwProcessId, L"TavrinUIFram");
    if (!main) {
        std::fprintf(stderr, "no main window\n");
        TerminateProcess(process.Get(), 1);
        return 1;
    }
    Sleep(2000); // let the start-up's own work settle

    const double asked = MillisecondsNow();
    PostMessageW(main, kOpenScreenshots, 0, 0);
    HWND manager = nullptr;
    for (double until = asked + 60000; !manager && MillisecondsNow() < until; Sleep(2))
        manager = VisibleWindowOf(started.dwProcessId, L"MessageWnd");
    const double shown = MillisecondsNow();
    if (!manager) {
        std::fprintf(stderr, "the manager did not show\n");
        TerminateProcess(process.Get(), 1);
        return 1;
    }
    // Tiles are decoded oldest first: the first and the last tile (found from either end of the
    // tree, a few calls each) mark the start and the end; then every tile is checked once more.
    Tree tree(manager);
    if (!tree.Connected())
        std::fprintf(stderr, "the manager's accessibility tree cannot be read\n");
    long first = 0, last = 0;
    for (double until = asked + 60000; MillisecondsNow() < until && !last; Sleep(20)) {
        const long count = tree.Count();
        for (long id = 1; id <= count && !first; ++id)
            if (tree.IsThumbnail(id))
                first = id;
        for (long id = count; id >= 1 && first && !last; --id)
            if (tree.IsThumbnail(id))
                last = id;
    }
    double firstDecoded = -1, decoded = -1;
    std::vector<long> tiles;
    size_t stillBusy = 0;
    if (last) {
        for (double until = asked + 600000; MillisecondsNow() < until; Sleep(10)) {
            if (firstDecoded < 0 && !tree.Busy(first))
                firstDecoded = MillisecondsNow();
            if (firstDecoded >= 0 && !tree.Busy(last)) {
                const double seen = MillisecondsNow();
                if (tiles.empty())
                    tiles = tree.Thumbnails();
                stillBusy = 0;
                for (long id : tiles)
                    stillBusy += tree.Busy(id) ? 1 : 0;
                if (stillBusy == 0) {
                    decoded = seen;
                    break;
                }
            }
        }
    }
    if (tiles.size() != static_cast<size_t>(expected))
        decoded = -1;
    std::printf("tiles: %zu\n", tiles.size());
    std::printf("window shown: %.0f ms after the request\n", shown - asked);
    if (firstDecoded >= 0)
        std::printf("first tile decoded: %.0f ms after the request\n", firstDecoded - asked);
    if (decoded < 0)
        std::printf("every tile decoded: not within 10 minutes (%zu still busy)\n", stillBusy);
    else
        std::printf("every tile decoded: %.0f ms after the request\n", decoded - asked);
    std::fflush(stdout);

    if (argc == 4) {
        RECT window = {};
        GetWindowRect(manager, &window);
        std::printf("manager window: %ld %ld %ld %ld\n", window.left, window.top,
                    window.right - window.left, window.bottom - window.top);
        std::fflush(stdout);
        Sleep(static_cast<DWORD>(std::wcstol(argv[3], nullptr, 10)));
    }
    std::fflush(stdout);

    PostMessageW(manager, WM_CLOSE, 0, 0);
    Sleep(500);
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.Get(), 30000) != WAIT_OBJECT_0)
        TerminateProcess(process.Get(), 1);
    CoUninitialize();
    return decoded < 0 ? 1 : 0;
}
