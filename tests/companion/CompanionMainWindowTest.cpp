// The main window's secondary paths, driven from outside under Wine and Xvfb: the window without
// its skin, a pipe name another process holds, the news area without a browser engine, and the
// pages, boxes and windows its messages and menus open. Pages go to a browser double that the
// test makes the handler of http addresses; it records each address and fetches it from the
// stand-in server.
#include "CompanionFixture.h"
#include "Files.h"
#include "ScreenPixels.h"
#include "TempFolder.h"

#include <algorithm>
#include <optional>

namespace {

// The tests post these numbers straight to the main window, outside any menu or button, so they
// must stay equal to the ones the companion handles. They lie just above WM_USER (0x400), the
// range a window class uses for its own messages.
constexpr UINT kOpenProductSite = 0x403;
constexpr UINT kOpenFeedback = 0x404;
constexpr UINT kSyncFailed = 0x405;
constexpr UINT kOpenGameSite = 0x407;
constexpr UINT kOpenForum = 0x409;
constexpr UINT kChooseGamePath = 0x40A;
constexpr UINT kOpenAbout = 0x40B;
constexpr UINT kOpenPortalHome = 0x40F;

// The logging library writes its records in the Chinese ANSI code page.
std::string Gbk(const std::wstring& text)
{
    // Code page 936 needs at most two bytes for each UTF-16 unit, so the buffer is large enough,
    // and the resize cuts it to the bytes really written: three Chinese characters and one ASCII
    // letter get 8 bytes and keep 7. The length is passed explicitly, so no terminating null is
    // counted, which would spoil a search for the result inside a longer text.
    std::string bytes(text.size() * 2, '\0');
    bytes.resize(WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()),
                                     bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                     nullptr));
    return bytes;
}

} // namespace

class CompanionMainWindowTest : public CompanionTest {
  protected:
    void SetUp() override
    {
        CompanionTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the setup would go on with a broken fixture.
        if (HasFatalFailure())
            return;
        UseBrowserDouble();
    }

    // The addresses the browser double was asked to open, oldest first.
    std::vector<std::wstring> OpenedPages() const
    {
        const std::wstring text = FromUtf8(ReadFileBytes(install / L"browser-opened.txt"));
        std::vector<std::wstring> lines;
        size_t at = 0;
        // Only lines ended by CR LF count, so a record still being written is left for the next
        // read: "a\r\nb" gives just "a". The step of 2 skips the line end.
        for (size_t end; (end = text.find(L"\r\n", at)) != std::wstring::npos; at = end + 2)
            lines.push_back(text.substr(at, end - at));
        return lines;
    }

    // Waits until the browser double has been asked to open `count` pages; the last one.
    std::wstring WaitForOpenedPage(size_t count, DWORD timeoutMs = 10000) const
    {
        std::vector<std::wstring> pages;
        WaitUntil([&] { return (pages = OpenedPages()).size() >= count; }, timeoutMs, 100);
        return pages.size() >= count ? pages[count - 1] : L"<none>";
    }

    bool StandInReceived(const std::string& target, DWORD timeoutMs = 10000) const
    {
        return WaitUntil(
            [&] {
                // The list is fetched anew on each poll. The target must match exactly, query
                // included, and a request received before the call counts too.
                const std::vector<RecordedRequest> requests = server.Requests("files");
                return std::any_of(requests.begin(), requests.end(), [&](const RecordedRequest& r) {
                    return r.method == "GET" && r.target == target;
                });
            },
            timeoutMs, 100);
    }

    // Has no slash at its end; callers append a path that begins with one.
    std::wstring Site() const { return server.Url("files"); }

    ::testing::AssertionResult StartWithMainWindow()
    {
        // Hands on the failed result itself, so that the caller's ASSERT prints the reason Start
        // gave.
        if (auto started = Start(); !started)
            return started;
        if (!WaitForMainWindow())
            return ::testing::AssertionFailure() << "no main window";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(CompanionMainWindowTest, WithoutItsSkinTheWindowHasASystemFrameWhoseCloseButtonEnds)
{
    // Moved away before the start, so that the program finds no skin when it creates its window.
    ASSERT_TRUE(MoveFileW((install / L"skin\\OrvaneUI.ui").c_str(),
                          (install / L"skin\\OrvaneUI.ui.away").c_str()));
    ASSERT_TRUE(StartWithMainWindow());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(mainWindow) != FALSE; }, 10000));
    EXPECT_TRUE(GetWindowLongPtrW(mainWindow, GWL_STYLE) & WS_CAPTION);

    // The frame takes room around the client area, and its caption carries a close button.
    RECT window = {}, client = {};
    GetWindowRect(mainWindow, &window);
    GetClientRect(mainWindow, &client);
    EXPECT_LT(client.bottom - client.top, window.bottom - window.top);
    std::optional<POINT> closeButton;
    // Asks the window itself where its close button is, instead of assuming a frame layout. The
    // scan goes down from the top right corner in steps of 2 pixels, right to left: with the
    // corner at (900, 100) it tries y 102 to 138 and x 898 to 822. Both loops test `closeButton`,
    // so the first hit ends them both.
    for (int y = window.top + 2; y < window.top + 40 && !closeButton; y += 2)
        for (int x = window.right - 2; x > window.right - 80 && !closeButton; x -= 2)
            if (SendMessageW(mainWindow, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE)
                closeButton = POINT{x, y};
    ASSERT_TRUE(closeButton) << "no close button in the caption";
    // The middle of the caption must answer differently, which rules out a window that reports a
    // close button everywhere.
    EXPECT_EQ(SendMessageW(mainWindow, WM_NCHITTEST, 0,
                           MAKELPARAM((window.left + window.right) / 2, window.top + 8)),
              HTCAPTION);

    // Under Wine the shell's tray window appears with the first icon, which is added while the
    // window shows; a click that meets it arriving can be lost.
    ASSERT_TRUE(
        WaitUntil([&] { return Count(LogRecords(), "uicpp:tray icon added") == 1; }, 10000));
    SetForegroundWindow(mainWindow);
    // WM_NCHITTEST works in screen coordinates, so the point found needs no conversion.
    ASSERT_TRUE(MouseClickAt(*closeButton));
    EXPECT_TRUE(EndsCleanly());
}

TEST_F(CompanionMainWindowTest, APipeNameHeldElsewhereLeavesTheSwitchesAndTheRestRunning)
{
    // Another process serves the name first, with room for no second instance.
    HANDLE held = CreateNamedPipeW(L"\\\\.\\pipe\\QuillCtrl", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                   512, 512, 0, nullptr);
    // The handle stays open until the companion has closed; letting go of it earlier would free
    // the name.
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    // Two switches are stored as on and the third gets no setting, so the checks below can tell
    // restored states from a default that is the same for all.
    ASSERT_TRUE(WriteSetting(L"IsCheckGuoti", L"isCheck", L"1"));
    ASSERT_TRUE(WriteSetting(L"IsCheckShiju", L"isCheck", L"1"));
    // CreateDirectoryW makes one level only, so the folder "user" must exist already. The last
    // test in this file holds the pipe name without this configuration file and expects an error
    // record for it.
    ASSERT_TRUE(CreateDirectoryW((install / L"user\\default").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(install / L"user\\default\\config.ini", ""));

    ASSERT_TRUE(StartWithMainWindow());
    EXPECT_TRUE(WaitForChecked(L"UICheckGuoti", true));
    EXPECT_TRUE(WaitForChecked(L"UICheckShiju", true));
    EXPECT_TRUE(WaitForChecked(L"UICheckQiuku", false));
    // The records after "pipe end" show that the failed pipe does not stop the steps behind it.
    EXPECT_TRUE(
        InOrder(LogRecords(), {"crdainfo:pipe begin", "crdainfo:pipe fail", "crdainfo:pipe end",
                               "crdainfo:usinfo begin", "uicpp:cr datinfo over and notice begin"}));
    EXPECT_EQ(Count(LogRecords(), "uicpp:cr fail,ass head"), 0u);
    EXPECT_TRUE(ClosesCleanly());
    CloseHandle(held);
}

TEST_F(CompanionMainWindowTest, WithoutABrowserEngineTheNewsAreaShowsThePlaceholderAndItsLink)
{
    ASSERT_TRUE(StartWithMainWindow());
    // The page asked for is the game site's news page.
    EXPECT_EQ(Control(L"webBrowser").value, Site() + L"/Tavrin/index.shtml");

    UiProbe probe(mainWindow);
    ASSERT_TRUE(probe.WaitForVisible(L"newsPlaceholder", 30000)) << "no placeholder";
    EXPECT_FALSE(Control(L"webBrowser").Visible());
    EXPECT_EQ(Control(L"newsUnavailable").text, L"新闻页面暂时无法显示");
    EXPECT_TRUE(Control(L"newsSiteLink").Visible());

    ASSERT_TRUE(Click(L"newsSiteLink"));
    // The link leads to the root of the site, not to the news page the browser control was given.
    EXPECT_EQ(WaitForOpenedPage(1), Site() + L"/");
    EXPECT_TRUE(StandInReceived("/"));
    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionMainWindowTest, MessagesAndTheMenuOpenTheirPagesInTheDefaultBrowser)
{
    ASSERT_TRUE(StartWithMainWindow());
    struct Row {
        const char* what;
        UINT message; // 0: the tray menu's item `item`
        const wchar_t* item;
        std::string path;
    };
    // Each path serves twice: appended to Site() it is the address the browser double must record,
    // and alone it is the request target the server must see.
    const Row rows[] = {
        {"product site", kOpenProductSite, nullptr, "/"},
        {"feedback page", kOpenFeedback, nullptr, "/feedback/pts/web/suggest.php?GameID=182"},
        {"game site", kOpenGameSite, nullptr, "/"},
        {"forum page", kOpenForum, nullptr, "/forum-8844-1.html"},
        {"portal home", kOpenPortalHome, nullptr, "/?pos_ref=gw2TV"},
        {"menu item 官方网站", 0, L"官方网站", "/"},
    };
    // Counts across all rows, because the double's record of pages keeps growing while the
    // server's requests are cleared for each row.
    size_t opened = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Three rows expect "/". Without the reset, the request from the product site row would
        // already satisfy the check of the game site row.
        ASSERT_TRUE(server.Reset());
        if (row.message) {
            PostMessageW(mainWindow, row.message, 0, 0);
        } else {
            const HWND menu = OpenTrayMenu();
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(UiProbe(menu).Click(row.item));
        }
        ++opened;
        EXPECT_EQ(WaitForOpenedPage(opened), Site() + FromUtf8(row.path));
        EXPECT_TRUE(StandInReceived(row.path));
    }
    // The exact total catches a message that opened a page more than once.
    EXPECT_EQ(OpenedPages().size(), opened);
    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionMainWindowTest, TheForumAndGameTabsOpenTheirPagesAndTheHomeTabStaysHome)
{
    ASSERT_TRUE(StartWithMainWindow());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(mainWindow) != FALSE; }, 10000));
    SetForegroundWindow(mainWindow);
    const RECT home = Control(L"首页").bounds, gameArea = Control(L"专区").bounds;
    RECT tabs;
    // The union also takes in whatever lies between the two tabs, so one picture covers the whole
    // strip.
    UnionRect(&tabs, &home, &gameArea);
    // The home tab starts selected, with its selection picture, and the settings area shown.
    std::vector<std::uint32_t> atStart;
    // Waits for two equal, non-empty pictures in a row, 200 ms apart. The first pass cannot
    // succeed, since `atStart` is still empty; the last picture stays in it for the comparison at
    // the end.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<std::uint32_t> now = ScreenPixels(tabs);
            const bool settled = !now.empty() && now == atStart;
            atStart = now;
            return settled;
        },
        10000, 200));

    struct Row {
        const wchar_t* tab;
        const char* page; // null: no page
    };
    const Row rows[] = {
        {L"论坛", "/forum-8844-1.html"},
        {L"专区", "/"},
        {L"首页", nullptr},
        // Opens the next page only after the home tab's click has been handled, so that a page
        // the home tab opened would show up before it.
        {L"论坛", "/forum-8844-1.html"},
    };
    std::vector<std::wstring> expected;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.tab)));
        ASSERT_TRUE(Click(row.tab));
        if (!row.page)
            continue;
        // The home row adds nothing here, so the second forum click expects page 3. A page opened
        // by the home tab would take that place and fail the comparison.
        expected.push_back(Site() + FromUtf8(row.page));
        EXPECT_EQ(WaitForOpenedPage(expected.size()), expected.back());
    }
    EXPECT_EQ(OpenedPages(), expected);
    EXPECT_TRUE(Control(L"ResSetting").Visible());
    // Compared inside EXPECT_TRUE, so that a failure prints the message and not lists of pixel
    // values.
    EXPECT_TRUE(ScreenPixels(tabs) == atStart) << "the tabs no longer look as at the start";
    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionMainWindowTest, MessagesOpenTheSyncBoxTheChooserAndAboutOwnedByTheMainWindow)
{
    ASSERT_TRUE(StartWithMainWindow());

    PostMessageW(mainWindow, kSyncFailed, 0, 0);
    const SeenBox box = WaitForBox();
    ASSERT_NE(box.window, nullptr) << "no box for 0x405";
    EXPECT_EQ(box.header, L"提示");
    EXPECT_EQ(box.message, L"同步用户数据失败");
    EXPECT_FALSE(box.cancelShown);
    // Each window is dismissed before the next message is posted, so that a later search cannot
    // meet an earlier window.
    ASSERT_TRUE(Answer(box, L"yesBtn"));

    PostMessageW(mainWindow, kChooseGamePath, 0, 0);
    const HWND chooser = WaitForProcessWindow(orvane.Id(), L"FindPath", 10000);
    ASSERT_NE(chooser, nullptr) << "no chooser for 0x40A";
    // An owned window stays above its owner and is destroyed along with it.
    EXPECT_EQ(GetWindow(chooser, GW_OWNER), mainWindow);
    ASSERT_TRUE(UiProbe(chooser).Click(L"canlepath"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(chooser); }, 10000));

    PostMessageW(mainWindow, kOpenAbout, 0, 0);
    HWND about = nullptr;
    std::wstring version;
    WaitUntil(
        [&] {
            // The window class alone does not identify the About window, so every window of that
            // class is searched for a "version" control. Its text must be filled in too, which
            // keeps the test from reading a window that is still being set up.
            for (HWND window : ProcessWindows(orvane.Id(), L"MessageWnd")) {
                UiProbe probe(window);
                UiControlInfo info;
                if (probe.Find(L"version", info) && !info.text.empty()) {
                    about = window;
                    version = info.text;
                    return true;
                }
            }
            return false;
        },
        10000, 100);
    ASSERT_NE(about, nullptr) << "no About window for 0x40B";
    EXPECT_EQ(GetWindow(about, GW_OWNER), mainWindow);
    EXPECT_EQ(version, L"当前游戏版本:1.3.0");
    ASSERT_TRUE(UiProbe(about).Click(L"closebtn"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about); }, 10000));
    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionMainWindowTest, MinHidesTheWindowToTheTray)
{
    ASSERT_TRUE(StartWithMainWindow());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(mainWindow) != FALSE; }, 10000));
    ASSERT_TRUE(Click(L"min"));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(mainWindow); }, 5000));
    // IsWindowVisible also returns false for a destroyed window, so this check is what tells
    // hiding from closing.
    EXPECT_TRUE(IsWindow(mainWindow));
    // The tray icon brings it back.
    PostMessageW(mainWindow, kTrayIconMessage, 100, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(mainWindow) != FALSE; }, 5000));
    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionMainWindowTest, AServiceThatCannotStartIsRecordedAndTheWindowStillShows)
{
    // Each row makes exactly one service fail and names the traces this must leave.
    struct Row {
        const char* what;
        bool holdPipe;
        bool userFolderIsAFile;
        bool reporterRefuses; // the companion built with a usage reporter that cannot start
        std::vector<std::wstring> records; // error records in log\libLog.log
        bool windowRecord; // and the window's own " | 创建数据信息功能失败"
    };
    // Only the failure of the user folder travels on to the window's message handler, which adds a
    // second record; the other two end with the record from CreateDataInfo.
    const Row rows[] = {
        {"pipe name held elsewhere",
         true,
         false,
         false,
         {L"CMarrowUIFrameWnd::CreateDataInfo | 获取默认用户配置失败"},
         false},
        {"user folder is a file",
         false,
         true,
         false,
         {L"CMarrowUIFrameWnd::CreateDataInfo | 初始化本地用户信息管理器失败",
          L"CMarrowUIFrameWnd::HandleMessage | 创建数据信息功能失败"},
         true},
        {"usage reporter cannot start",
         false,
         false,
         true,
         {L"CMarrowUIFrameWnd::CreateDataInfo | 开启数据收集功能失败"},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears what the row before left: old log records would satisfy the searches below, and a
        // file named "user" can only be written once no folder has that name.
        RemoveTree(install / L"user");
        RemoveTree(install / L"log");
        HANDLE held = INVALID_HANDLE_VALUE;
        if (row.holdPipe) {
            held = CreateNamedPipeW(L"\\\\.\\pipe\\QuillCtrl", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                    1, 512, 512, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
        }
        if (row.userFolderIsAFile) {
            ASSERT_TRUE(WriteFileBytes(install / L"user", "not a folder"));
        }
        const std::wstring program = row.reporterRefuses
                                         ? L"\\companion-doubles\\refusing-reporter\\Orvane.exe"
                                         : L"\\Orvane.exe";
        // Copied for every row, so that no row depends on which build the one before it used. The
        // earlier program must have ended, because a running executable cannot be overwritten.
        ASSERT_TRUE(CopyFileW((TestProgramFolder() + program).c_str(),
                              (install / L"Orvane.exe").c_str(), FALSE));

        ASSERT_TRUE(StartWithMainWindow());
        EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(mainWindow) != FALSE; }, 10000));
        // Read once without polling, so the records must be in the log by the time the window
        // shows. The search compares bytes, which is why each expected text goes through Gbk
        // first.
        const std::string records = ReadFileBytes(install / L"log\\libLog.log");
        for (const std::wstring& record : row.records)
            EXPECT_NE(records.find(Gbk(record)), std::string::npos)
                << testing::PrintToString(record) << " is not in:\n"
                << records;
        // The user folder row expects 1 and the row after it expects 0, so the count must cover
        // the current start alone.
        EXPECT_EQ(Count(LogRecords(), "uicpp:cr fail,ass head"), row.windowRecord ? 1u : 0u);
        EXPECT_TRUE(ClosesCleanly());
        // Released before the next row, which would otherwise start with the pipe name still taken
        // and fail for a second reason.
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        RemoveTree(install / L"user");
    }
}
