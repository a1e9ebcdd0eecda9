// The companion driven from outside under Wine and Xvfb, against the stand-in servers: start-up
// and its log, the single instance, the version check and update prompt, the main window's close
// and tray behaviour, the game launcher with the game double and the feature switches.
#include "CompanionFixture.h"
#include "Files.h"
#include "GameDouble.h"

#include <regex>

namespace {

// Control names in the main window; the settings use other section names, such as IsCheckGuoti for
// UICheckGuoti.
const wchar_t* const kFeatureSwitches[] = {L"UIDPS", L"UICheckGuoti", L"UICheckShiju",
                                           L"UICheckQiuku", L"UICheckRuyao"};

// Pieces of log records in the order a start has to write them. The order is part of the check, so
// a step moved in the program needs its marker moved here.
const std::vector<std::string> kStartUpMarkers = {
    "versi end ",
    "show wod begin ",
    "op pset fail", // no server list in the installation
    "uicpp:cr datinfo begin",
    "crdainfo:dacoll begin",
    "crdainfo:star coll",
    "dcollcpp:jianshi bg thred",
    "dcollcpp:all over",
    "crdainfo:dacoll end",
    "crdainfo:pipe begin",
    "crdainfo:pipe end",
    "crdainfo:usinfo begin",
    "uicpp:cr datinfo over and notice begin",
    "uicpp: notice over and init bgin",
    "show wod over ",
};

// The text as the program holds it, tabs and line ends included; it is passed through
// AsShownInABox before being compared with what the box displays.
const wchar_t kCloseQuestion[] =
    L"    点击\"确定\"关闭Tavrin\n \t\t\t\t\t\t\t   点击\"取消\"最小化Tavrin到托盘\n";

// Compares without regard to case and without locale rules. It is a plain text comparison: a
// relative path, a trailing backslash or a forward slash makes two names of one folder differ.
bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Watches a program until it ends: whether its main window ever existed and whether it showed a
// box on the way.
struct EndWatch {
    bool mainWindowSeen = false;
    bool boxSeen = false;
    bool ended = false;
};

// Polls every 20 ms and keeps each sighting, so a window that came and went still counts if one
// poll met it. When the time runs out, ended stays false while the two other flags hold what was
// seen so far.
EndWatch WatchUntilEnd(RunningProgram& program, DWORD timeoutMs = 15000)
{
    EndWatch watch;
    const DWORD id = program.Id();
    watch.ended = WaitUntil(
        [&] {
            // Both windows are looked for before the test for the end, so the last round records
            // them too.
            watch.mainWindowSeen |= !ProcessWindows(id, L"TavrinUIFram", false).empty();
            watch.boxSeen |= !ProcessWindows(id, L"MessageWnd").empty();
            return !program.Running();
        },
        timeoutMs, 20);
    return watch;
}

} // namespace

TEST_F(CompanionTest, AFirstStartLogsItsStepsMakesTheUserFoldersAndShowsTheVersion)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    EXPECT_EQ(WindowTitle(mainWindow), L"激战2Tavrin");
    // Without an owner the main window stands on its own: no other window hides it or takes it
    // down.
    EXPECT_EQ(GetWindow(mainWindow, GW_OWNER), nullptr);
    // Centred on the screen.
    RECT window = {}, workArea = {};
    GetWindowRect(mainWindow, &window);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    // One pixel of tolerance, since halving drops a remainder: edges adding up to 1023 give 511,
    // where the exact centre is 511.5.
    EXPECT_NEAR((window.left + window.right) / 2, (workArea.left + workArea.right) / 2, 1);
    EXPECT_NEAR((window.top + window.bottom) / 2, (workArea.top + workArea.bottom) / 2, 1);
    EXPECT_TRUE(
        WaitUntil([&] { return Control(L"Tavrin版本号").text == L"激战2Tavrin1.3.0"; }, 10000))
        << "the version label reads \"" << testing::PrintToString(Control(L"Tavrin版本号").text)
        << "\"";

    // The last marker is awaited before the log is read; an earlier snapshot could lack records
    // that are still to be written and fail the order check.
    ASSERT_TRUE(WaitUntil([&] { return Count(LogRecords(), "show wod over ") == 1; }, 10000));
    const std::vector<std::string> records = LogRecords();
    EXPECT_TRUE(InOrder(records, kStartUpMarkers));
    EXPECT_EQ(Count(records, "uicpp:cr fail,ass head"), 0u);
    // Every record stamped, every line ended with CR LF.
    const std::string log = ReadFileBytes(install / L"log\\log_inter.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n');
    // The pieces matched against this are cut just before the line feed, so a proper line ends in
    // the carriage return. The class before it excludes both characters, so a stray one inside a
    // record fails the match.
    const std::regex stamped(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\]\t[^\r\n]*\r)");
    // Walks from one line feed to the next. Text after the last one would go unchecked, which is
    // why the final character was tested above.
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_TRUE(std::regex_match(log.substr(at, end - at), stamped))
            << log.substr(at, end - at);
    EXPECT_FALSE(FileExists(install / L"log\\log_IPC.log"));
    EXPECT_FALSE(FileExists(install / L"log\\log_DLL.log"));

    // The version file stays where it was downloaded.
    EXPECT_EQ(ReadFileBytes(install / L"server_version.ini"), "1.3.0.158\r\n");

    // A first start: the configuration marker is made and the switches start cleared.
    EXPECT_TRUE(FolderExists(install / L"user\\default"));
    EXPECT_TRUE(FileExists(install / L"user\\default\\config.ini"));
    EXPECT_EQ(ReadFileBytes(install / L"user\\default\\config.ini"), "");
    for (const wchar_t* name : kFeatureSwitches) {
        // One snapshot of the control serves all the checks below; comparing its name first makes
        // sure they concern the switch asked for.
        const UiControlInfo box = Control(name);
        EXPECT_EQ(box.name, name);
        EXPECT_TRUE(box.Visible()) << testing::PrintToString(name);
        EXPECT_FALSE(box.Checked()) << testing::PrintToString(name);
    }
    EXPECT_TRUE(Control(L"btnStartGame").Enabled());
    // The news area only shows the page; it takes no input of its own.
    EXPECT_EQ(Control(L"主界面").name, L"主界面");
    EXPECT_FALSE(Control(L"主界面").Enabled());

    // The start is reported once, without a feature.
    const std::vector<std::string> reports = WaitForUsageReports(1);
    ASSERT_EQ(reports.size(), 1u);
    // The address is six pairs of upper-case hex digits joined by five dashes, the check value 32
    // lower-case ones. As regex_match covers the whole text, a FeaturesID field in between would
    // fail it.
    EXPECT_TRUE(std::regex_match(
        reports[0],
        std::regex("&SoftwareID=182&macAdd=[0-9A-F]{2}(-[0-9A-F]{2}){5}&chk=[0-9a-f]{32}")))
        << reports[0];

    // A second copy says that one runs and leaves it alone.
    RunningProgram second;
    ASSERT_TRUE(StartSecondCopy(second));
    // Looked up by the second copy's process id, so a box of the first program cannot be mistaken
    // for it.
    const SeenBox box = WaitForBoxOf(second.Id());
    ASSERT_NE(box.window, nullptr) << "the second copy showed no box";
    EXPECT_EQ(box.header, L"Tavrin提示");
    EXPECT_EQ(box.message, AsShownInABox(L"\n  激战2Tavrin已经在运行，请勿重复运行。"));
    EXPECT_FALSE(box.cancelShown);
    EXPECT_TRUE(ProcessWindows(second.Id(), L"TavrinUIFram", false).empty());
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    EXPECT_EQ(second.WaitForExit(15000), 0);
    EXPECT_TRUE(orvane.Running());
    EXPECT_TRUE(IsWindowVisible(mainWindow));
    // Still one, from the first copy: the second ended before the version step and added no such
    // record.
    EXPECT_EQ(Count(LogRecords(), "versi end "), 1u);
    size_t versionRequests = 0;
    // Each comparison adds 0 or 1. A total of 1 shows that the second copy gave up before asking
    // the server for the version.
    for (const RecordedRequest& request : server.Requests())
        versionRequests += request.target == "/Version/server_version.ini";
    EXPECT_EQ(versionRequests, 1u);

    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionTest, ANewerServerVersionAsksAndYesStartsTheUpdaterInsteadOfTheWindow)
{
    ASSERT_TRUE(PublishVersion("1.3.0.159\r\n"));
    ASSERT_TRUE(Start());
    const SeenBox box = WaitForBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.header, L"更新提示");
    EXPECT_EQ(box.message, L"         服务器版本: 1.3.0\n\n          你的版本: 1.3.0");
    EXPECT_TRUE(box.cancelShown);
    ASSERT_TRUE(Answer(box, L"yesBtn"));

    const EndWatch watch = WatchUntilEnd(orvane);
    ASSERT_TRUE(watch.ended) << "Orvane did not end after the update was accepted";
    // No time to wait is needed, since the watch has already seen the program end.
    EXPECT_EQ(orvane.WaitForExit(0), 0);
    EXPECT_FALSE(watch.mainWindowSeen);
    // The updater is a process of its own and may leave its trace after Orvane has ended, so the
    // trace is polled for instead of read once.
    ASSERT_TRUE(WaitUntil([&] { return !UpdaterStarts().empty(); }, 15000))
        << "Updater.exe was not started";
    const std::vector<std::wstring> starts = UpdaterStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(SamePath(starts[0], L"started in " + install.Path()))
        << testing::PrintToString(starts[0]);
    const std::vector<std::string> records = LogRecords();
    // Neither record appears, because accepting the update leaves the start-up before the version
    // step is logged and before the window is made.
    EXPECT_EQ(Count(records, "versi end "), 0u);
    EXPECT_EQ(Count(records, "show wod begin "), 0u);
}

TEST_F(CompanionTest, DecliningTheUpdateGoesOnToTheMainWindow)
{
    const struct {
        const char* published;
        const wchar_t* shown; // up to the last dot
        const wchar_t* answer;
    } cases[] = {{"1.3.0.159\r\n", L"1.3.0", L"cancleBtn"}, {"1.4\r\n", L"1", L"closebtn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.published);
        ASSERT_TRUE(PublishVersion(c.published));
        ASSERT_TRUE(Start());
        const SeenBox box = WaitForBox();
        ASSERT_EQ(box.header, L"更新提示");
        EXPECT_EQ(box.message, L"         服务器版本: " + std::wstring(c.shown) +
                                   L"\n\n          你的版本: 1.3.0");
        ASSERT_TRUE(Answer(box, c.answer));
        ASSERT_NE(WaitForMainWindow(), nullptr);
        EXPECT_TRUE(
            WaitUntil([&] { return Control(L"Tavrin版本号").text == L"激战2Tavrin1.3.0"; }, 10000));
        EXPECT_TRUE(UpdaterStarts().empty());
        EXPECT_TRUE(ClosesCleanly());
    }
    // One record for each of the two starts, which wrote to the same log; declining lets the
    // version step complete.
    EXPECT_EQ(Count(LogRecords(), "versi end "), 2u);
}

TEST_F(CompanionTest, WithoutAReachableVersionFileItReportsTheNetworkErrorAndEnds)
{
    // Each case carries its own preparation, returning false when it fails so that the test stops
    // there instead of checking a start that was never disturbed.
    const struct {
        const char* what;
        std::function<bool()> arrange;
    } cases[] = {
        {"no version file on the server", [&] { return RemovePublishedVersion(); }},
        {"no server address file",
         [&] { return DeleteFileW((install / L"SEWI.bin").c_str()) != FALSE; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.arrange());
        ASSERT_TRUE(Start());
        const SeenBox box = WaitForBox();
        ASSERT_NE(box.window, nullptr);
        EXPECT_EQ(box.header, L"错误");
        EXPECT_EQ(box.message, AsShownInABox(L"\n\t网络连接错误"));
        EXPECT_FALSE(box.cancelShown);
        // Checked while the box is still up, for a window made behind it; the watch after the
        // answer covers the time from there to the end.
        EXPECT_TRUE(ProcessWindows(orvane.Id(), L"TavrinUIFram", false).empty());
        ASSERT_TRUE(Answer(box, L"yesBtn"));
        const EndWatch watch = WatchUntilEnd(orvane);
        ASSERT_TRUE(watch.ended) << "Orvane did not end after the network error";
        EXPECT_EQ(orvane.WaitForExit(0), 0);
        EXPECT_FALSE(watch.mainWindowSeen);
    }
    EXPECT_TRUE(UpdaterStarts().empty());
    // Over both starts the version step was never completed.
    EXPECT_EQ(Count(LogRecords(), "versi end "), 0u);
}

TEST_F(CompanionTest, CloseAsksOnceThenHidesToTheTrayWhoseMenuEndsTheProgram)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);

    // The first "close" asks; cancel hides the window to the tray and is remembered.
    ASSERT_TRUE(Click(L"close"));
    SeenBox question = WaitForBox();
    ASSERT_NE(question.window, nullptr);
    EXPECT_EQ(question.header, L"提示");
    EXPECT_EQ(question.message, AsShownInABox(kCloseQuestion));
    EXPECT_TRUE(question.cancelShown);
    ASSERT_TRUE(Answer(question, L"cancleBtn"));
    // Hiding happens after the answer has been handled, so it is waited for; the program has to be
    // still running afterwards.
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(mainWindow); }, 10000));
    EXPECT_EQ(Setting(L"CloseOrMin", L"isCheck"), L"m");
    EXPECT_TRUE(orvane.Running());

    // A double click on the tray icon brings it back.
    PostMessageW(mainWindow, kTrayIconMessage, 100, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(mainWindow) != FALSE; }, 10000));

    // The next "close" hides without asking.
    ASSERT_TRUE(Click(L"close"));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(mainWindow); }, 10000));
    // An expected absence: the wait runs its full second and has to come back false. A longer time
    // makes the check stricter and every passing run slower.
    EXPECT_FALSE(WaitUntil([&] { return ShowsABox(orvane.Id()); }, 1000));
    PostMessageW(mainWindow, kTrayIconMessage, 100, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(mainWindow) != FALSE; }, 10000));

    // Other mouse messages of the tray icon do nothing; a right click opens the tray menu near
    // the cursor.
    PostMessageW(mainWindow, kTrayIconMessage, 100, WM_MOUSEMOVE);
    PostMessageW(mainWindow, kTrayIconMessage, 100, WM_LBUTTONUP);
    EXPECT_FALSE(
        WaitUntil([&] { return !ProcessWindows(orvane.Id(), L"SettingsWnd").empty(); }, 1000));
    // The cursor position is chosen here so that the placement can be computed: the menu belongs
    // 30 pixels to the left and 110 above it, with its corner at 770, 390.
    const HWND menu = OpenTrayMenu(800, 500);
    ASSERT_NE(menu, nullptr) << "no tray menu";
    RECT placed = {};
    GetWindowRect(menu, &placed);
    EXPECT_EQ(placed.left, 800 - 30);
    EXPECT_EQ(placed.top, 500 - 110);
    // The menu is a window of its own, so its items are looked up through a probe on it and not
    // through Control, which serves the main window's names here.
    UiProbe items(menu);
    for (const wchar_t* item : {L"启动游戏", L"官方网站", L"Tavrin官网", L"关于", L"退出"})
        EXPECT_TRUE(items.IsVisible(item)) << testing::PrintToString(item);
    ASSERT_TRUE(items.Click(L"退出"));
    const EndWatch watch = WatchUntilEnd(orvane);
    EXPECT_TRUE(watch.ended) << "\"退出\" did not end the program";
    // Leaving through the menu asks nothing and does end the program, although the stored choice
    // is still to hide on close.
    EXPECT_FALSE(watch.boxSeen);
    EXPECT_TRUE(EndsCleanly(0));
}

TEST_F(CompanionTest, TheSettingsMenusCheckForUpdatesStartsTheUpdaterAndCloses)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    // The button's bounds are taken before the click, while the main window is in plain view; the
    // menu's place is measured against them.
    const UiControlInfo setting = Control(L"setting");
    ASSERT_EQ(setting.name, L"setting");
    ASSERT_TRUE(Click(L"setting"));
    const HWND menu = WaitForProcessWindow(orvane.Id(), L"SettingsWnd", 10000);
    ASSERT_NE(menu, nullptr) << "no settings menu";
    // Below the button: its left edge, 5 pixels above its bottom edge.
    RECT placed = {};
    GetWindowRect(menu, &placed);
    EXPECT_EQ(placed.left, setting.bounds.left);
    // The menu overlaps the button by 5 pixels: a button ending at 40 puts the menu's top at 35.
    EXPECT_EQ(placed.top, setting.bounds.bottom - 5);
    {
        UiProbe items(menu);
        for (const wchar_t* item :
             {L"自定义路径", L"检查更新", L"Tavrin官网", L"反馈问题", L"关于"})
            EXPECT_TRUE(items.IsVisible(item)) << testing::PrintToString(item);
        ASSERT_TRUE(items.Click(L"检查更新"));
    }
    const EndWatch watch = WatchUntilEnd(orvane);
    EXPECT_TRUE(watch.ended) << "\"检查更新\" did not end the program";
    EXPECT_TRUE(EndsCleanly(0));
    ASSERT_TRUE(WaitUntil([&] { return !UpdaterStarts().empty(); }, 15000))
        << "Updater.exe was not started";
    const std::vector<std::wstring> starts = UpdaterStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(SamePath(starts[0], L"started in " + install.Path()))
        << testing::PrintToString(starts[0]);
}

TEST_F(CompanionTest, TheTitleBarDragsTheWindowExceptOverItsButtonsAndNeverMaximises)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    // The positions below come from the controls' bounds, which are of use only once the controls
    // are laid out and shown.
    ASSERT_TRUE(WaitUntil([&] { return Control(L"close").Visible(); }, 10000));
    // Asks the window what lies at a point in screen coordinates, as the system does before it
    // treats a press as a drag or a click. The call returns the window's own answer and the mouse
    // does not move.
    auto hitAt = [&](POINT screen) {
        return SendMessageW(mainWindow, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    };
    auto centre = [](const RECT& r) {
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    RECT window = {};
    GetWindowRect(mainWindow, &window);

    // HTCAPTION lets the system drag the window from that point, HTCLIENT leaves the press to the
    // control there. The version label counts as title bar; a button or link answering HTCAPTION
    // would no longer receive its clicks.
    const struct {
        const char* where;
        POINT at;
        LRESULT expected;
    } cases[] = {
        {"an empty part of the title bar", {window.left + 560, window.top + 10}, HTCAPTION},
        {"the version label", centre(Control(L"Tavrin版本号").bounds), HTCAPTION},
        {"the close button", centre(Control(L"close").bounds), HTCLIENT},
        {"the sign-in link", centre(Control(L"login").bounds), HTCLIENT},
        {"the home tab", centre(Control(L"首页").bounds), HTCLIENT},
        {"the body below the title bar", {window.left + 560, window.top + 200}, HTCLIENT},
        {"the start button", centre(Control(L"btnStartGame").bounds), HTCLIENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hitAt(c.at), c.expected) << c.where;

    // Neither a double click on the title bar nor the system command maximises it.
    const POINT caption = {window.left + 560, window.top + 10};
    // Both messages are sent, not posted, so the window has dealt with them by the time its state
    // is read.
    SendMessageW(mainWindow, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(caption.x, caption.y));
    SendMessageW(mainWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_FALSE(IsZoomed(mainWindow));
    RECT after = {};
    GetWindowRect(mainWindow, &after);
    // Compared in full, because a window can be stretched over the screen without being in the
    // maximised state that IsZoomed reports.
    EXPECT_TRUE(EqualRect(&window, &after));

    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionTest, AnUnknownStoredChoiceAsksAgainAndYesClosesFromThenOn)
{
    // Neither of the two values the program stores itself, "m" for hiding and "c" for closing, so
    // it has to be treated as no choice made.
    ASSERT_TRUE(WriteSetting(L"CloseOrMin", L"isCheck", L"x"));
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);

    // The box's own close button answers nothing.
    ASSERT_TRUE(Click(L"close"));
    SeenBox question = WaitForBox();
    ASSERT_EQ(question.header, L"提示");
    ASSERT_TRUE(Answer(question, L"closebtn"));
    // A full second without hiding, after which the stored value is still "x": dismissing the
    // question neither acts nor remembers.
    EXPECT_FALSE(WaitUntil([&] { return !IsWindowVisible(mainWindow); }, 1000));
    EXPECT_EQ(Setting(L"CloseOrMin", L"isCheck"), L"x");

    // The question has to come up again, since the first one was left unanswered.
    ASSERT_TRUE(Click(L"close"));
    question = WaitForBox();
    ASSERT_EQ(question.header, L"提示");
    ASSERT_TRUE(Answer(question, L"yesBtn"));
    EndWatch watch = WatchUntilEnd(orvane);
    EXPECT_TRUE(watch.ended) << "yes did not close the program";
    EXPECT_TRUE(EndsCleanly(0));
    // Read after the program has ended, when the choice must have reached the settings.
    EXPECT_EQ(Setting(L"CloseOrMin", L"isCheck"), L"c");

    // The stored "c" closes without asking.
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    ASSERT_TRUE(Click(L"close"));
    watch = WatchUntilEnd(orvane);
    EXPECT_TRUE(watch.ended) << "the stored choice did not close the program";
    // Takes in the whole way from the click to the end, so a question that flashed up briefly
    // would be likely to show.
    EXPECT_FALSE(watch.boxSeen);
    EXPECT_TRUE(EndsCleanly(0));
}

TEST_F(CompanionTest, FeatureSwitchesAreStoredReportedAndRestored)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    // The counts below run on from this one report; without waiting for it, the start's report
    // could be taken for that of the first switch.
    ASSERT_EQ(WaitForUsageReports(1).size(), 1u); // the start

    // On: "1" stored and feature 234 reported.
    ASSERT_TRUE(Click(L"UICheckQiuku"));
    EXPECT_TRUE(WaitForChecked(L"UICheckQiuku", true));
    EXPECT_EQ(Setting(L"IsCheckQiuku", L"isCheck"), L"1");
    std::vector<std::string> reports = WaitForUsageReports(2);
    ASSERT_EQ(reports.size(), 2u);
    // The address is checked loosely by its length: six pairs of digits and five dashes make 17
    // characters.
    EXPECT_TRUE(std::regex_match(reports[1],
                                 std::regex("&SoftwareID=182&FeaturesID=234&macAdd=[0-9A-F-]{17}"
                                            "&chk=[0-9a-f]{32}")))
        << reports[1];

    // Off: "0" stored and nothing reported.
    ASSERT_TRUE(Click(L"UICheckQiuku"));
    EXPECT_TRUE(WaitForChecked(L"UICheckQiuku", false));
    EXPECT_EQ(Setting(L"IsCheckQiuku", L"isCheck"), L"0");
    // Waits two seconds for a third report that must not come, then finds the same two as before.
    EXPECT_EQ(WaitForUsageReports(3, 2000).size(), 2u);

    // On again, and a second switch.
    ASSERT_TRUE(Click(L"UICheckQiuku"));
    EXPECT_TRUE(WaitForChecked(L"UICheckQiuku", true));
    ASSERT_TRUE(Click(L"UICheckGuoti"));
    EXPECT_TRUE(WaitForChecked(L"UICheckGuoti", true));
    EXPECT_EQ(Setting(L"IsCheckQiuku", L"isCheck"), L"1");
    EXPECT_EQ(Setting(L"IsCheckGuoti", L"isCheck"), L"1");
    // Four in all: the start, the first switching on, and the two since. Switching off added none,
    // so the last two sit at indexes 2 and 3, in the order of the clicks.
    reports = WaitForUsageReports(4);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_NE(reports[2].find("&FeaturesID=234&"), std::string::npos) << reports[2];
    EXPECT_NE(reports[3].find("&FeaturesID=230&"), std::string::npos) << reports[3];
    // A switch that was not touched gets no entry, not even a "0"; the marker text stands for a
    // missing value.
    EXPECT_EQ(Setting(L"IsCheckShiju", L"isCheck"), L"<absent>");
    EXPECT_TRUE(ClosesCleanly());

    // A restart restores them; "恢复默认" clears the boxes but not the settings.
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    // The first switch is polled until the stored state has been applied; the others are then read
    // once.
    EXPECT_TRUE(WaitForChecked(L"UICheckQiuku", true));
    EXPECT_TRUE(Control(L"UICheckGuoti").Checked());
    for (const wchar_t* name : {L"UIDPS", L"UICheckShiju", L"UICheckRuyao"})
        EXPECT_FALSE(Control(name).Checked()) << testing::PrintToString(name);
    ASSERT_TRUE(Click(L"恢复默认"));
    EXPECT_TRUE(WaitForChecked(L"UICheckQiuku", false));
    EXPECT_FALSE(Control(L"UICheckGuoti").Checked());
    // Clearing the boxes this way is not the same as clicking them off, which would have stored
    // "0" as seen above.
    EXPECT_EQ(Setting(L"IsCheckQiuku", L"isCheck"), L"1");
    EXPECT_EQ(Setting(L"IsCheckGuoti", L"isCheck"), L"1");
    EXPECT_TRUE(ClosesCleanly());

    // Without the configuration marker the next start clears them and makes the marker again.
    ASSERT_TRUE(DeleteFileW((install / L"user\\default\\config.ini").c_str()));
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    // The third start in this test, and the log holds one such record for each. Without this wait
    // the boxes could be read before start-up had dealt with them and look cleared too early.
    ASSERT_TRUE(WaitUntil([&] { return Count(LogRecords(), "show wod over ") == 3; }, 10000));
    for (const wchar_t* name : kFeatureSwitches)
        EXPECT_FALSE(Control(name).Checked()) << testing::PrintToString(name);
    EXPECT_TRUE(FileExists(install / L"user\\default\\config.ini"));
    // The setting outlives the cleared box: a missing marker changes what is shown, not what was
    // stored.
    EXPECT_EQ(Setting(L"IsCheckQiuku", L"isCheck"), L"1");
    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionTest, AStoredOverlaySwitchPutsTheGameHookInPlaceAtStart)
{
    // An earlier run with the overlay switch on: the hook goes in, only then is anything hooked.
    ASSERT_TRUE(WriteSetting(L"IsCheckDPS", L"isCheck", L"1"));
    // The marker must be in place or the start counts as a first one and clears the switch just
    // stored. CreateDirectoryW makes the last folder alone, so "user" has to exist by now.
    ASSERT_TRUE(CreateDirectoryW((install / L"user\\default").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(install / L"user\\default\\config.ini", ""));
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    EXPECT_TRUE(WaitForChecked(L"UIDPS", true));
    // A new window in the companion passes the hook.
    ASSERT_NE(OpenTrayMenu(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return HookProcedureCalled(); }, 5000));
    EXPECT_TRUE(ClosesCleanly());

    // Without the stored switch nothing is hooked: the earlier run took its hook with it (Wine
    // would otherwise keep calling it in later processes).
    ASSERT_TRUE(WriteSetting(L"IsCheckDPS", L"isCheck", L"0"));
    // Removes the trace of the first run, or the check below would find it and report a hook that
    // is not there. The deletion fails if the file is missing, so it also confirms that the first
    // run left one.
    ASSERT_TRUE(DeleteFileW((install / L"hook-called.txt").c_str()));
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    EXPECT_TRUE(WaitForChecked(L"UIDPS", false));
    ASSERT_NE(OpenTrayMenu(), nullptr);
    EXPECT_FALSE(WaitUntil([&] { return HookProcedureCalled(); }, 1000))
        << ReadFileBytes(install / L"hook-called.txt");
    EXPECT_TRUE(ClosesCleanly());
}

// Adds the game double and its two possible folders to the companion's fixture. The helpers return
// a path or an AssertionResult instead of asserting, so each test decides whether a failure ends
// it.
class CompanionGameTest : public CompanionTest {
  protected:
    void SetUp() override
    {
        CompanionTest::SetUp();
        ASSERT_TRUE(game.Ready());
        // Starts are recognised by exactly one double running; one left over from another place
        // would upset that count.
        ASSERT_TRUE(game.Running().empty()) << "a game double from elsewhere is running";
    }

    // Clicks the start button and waits until the double runs; its path, or "" when it did not.
    std::wstring StartGameAndWait()
    {
        if (!Click(L"btnStartGame"))
            return std::wstring();
        std::vector<std::wstring> running;
        // The list is stored from inside the condition, so the path returned belongs to the very
        // poll that found one double. Two at once count as a failure, like none.
        WaitUntil([&] { return (running = game.Running()).size() == 1; }, 20000);
        return running.size() == 1 ? running[0] : std::wstring();
    }

    // While the game runs the start button is disabled and the window minimised.
    ::testing::AssertionResult ShowsTheGameRunning()
    {
        if (!WaitUntil([&] { return !Control(L"btnStartGame").Enabled(); }, 10000))
            return ::testing::AssertionFailure() << "the start button stays enabled";
        if (!WaitUntil([&] { return IsIconic(mainWindow) != FALSE; }, 10000))
            return ::testing::AssertionFailure() << "the window was not minimised";
        return ::testing::AssertionSuccess();
    }

    // Once the game has ended the button is back and the window shown normally.
    ::testing::AssertionResult ShowsTheGameEnded()
    {
        if (!WaitUntil([&] { return Control(L"btnStartGame").Enabled(); }, 15000))
            return ::testing::AssertionFailure() << "the start button stays disabled";
        // Both conditions are needed, because IsWindowVisible is also true for a minimised window.
        if (!WaitUntil([&] { return IsWindowVisible(mainWindow) && !IsIconic(mainWindow); }, 10000))
            return ::testing::AssertionFailure() << "the window was not shown again";
        return ::testing::AssertionSuccess();
    }

    RegisteredGameCommand registry;
    GameDouble game;
    // Separate folders for the stored and the registered installation, so the path of the running
    // double tells which source the launcher used.
    TempFolder storedFolder;
    TempFolder registeredFolder;
};

TEST_F(CompanionGameTest, TheStoredFolderStartsTheGameAndTheSwitchesWaitUntilItEnds)
{
    // With the registration gone, the stored folder is the one source left, and a start from it
    // cannot be the fallback at work.
    ASSERT_TRUE(registry.Remove());
    const std::wstring folder = game.InstallIn(storedFolder);
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(WriteSetting(L"gamepath", L"path", folder.c_str()));
    // A configuration from an earlier run with one switch on.
    ASSERT_TRUE(WriteSetting(L"IsCheckShiju", L"isCheck", L"1"));
    // With the marker present this is not a first start, so the stored switch is restored instead
    // of cleared.
    ASSERT_TRUE(CreateDirectoryW((install / L"user\\default").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(install / L"user\\default\\config.ini", ""));
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    ASSERT_TRUE(WaitForChecked(L"UICheckShiju", true));

    const std::wstring started = StartGameAndWait();
    ASSERT_FALSE(started.empty()) << "the game did not start";
    EXPECT_TRUE(SamePath(started, folder + L"\\Gw2.exe")) << testing::PrintToString(started);
    EXPECT_TRUE(ShowsTheGameRunning());
    // The game-side library has the switches, the restored one on.
    EXPECT_TRUE(WaitUntil([&] { return SetValueCalls().size() == 1; }, 5000));
    // One digit for each switch. The second stands for UICheckShiju, restored as on; the first
    // turns to 1 further down, once UICheckGuoti has been switched on.
    EXPECT_EQ(SetValueCalls(), std::vector<std::string>{"0 1 0 0"});

    // No game switch changes while the game runs, in either direction.
    const struct {
        const wchar_t* name;
        const wchar_t* section;
    } switches[] = {{L"UICheckGuoti", L"IsCheckGuoti"},
                    {L"UICheckShiju", L"IsCheckShiju"},
                    {L"UICheckQiuku", L"IsCheckQiuku"},
                    {L"UICheckRuyao", L"IsCheckRuyao"}};
    for (const auto& s : switches) {
        SCOPED_TRACE(testing::PrintToString(s.name));
        // Both states are noted before the click, as they differ: UICheckShiju is on with "1"
        // stored and must not go off, the others are off and must not go on.
        const bool before = Control(s.name).Checked();
        const std::wstring stored = Setting(s.section, L"isCheck");
        ASSERT_TRUE(Click(s.name));
        const SeenBox box = WaitForBox();
        ASSERT_NE(box.window, nullptr) << "no box for a switch while the game runs";
        EXPECT_EQ(box.header, L"Tavrin提示");
        EXPECT_EQ(box.message, AsShownInABox(L"\n    游戏运行中，无法启用或关闭此功能"));
        EXPECT_FALSE(box.cancelShown);
        // The box is answered in each round, so that the next click meets the main window again
        // and the next box is a new one.
        ASSERT_TRUE(Answer(box, L"yesBtn"));
        // Waits a second for the opposite of the earlier state and expects not to see it.
        EXPECT_FALSE(WaitForChecked(s.name, !before, 1000));
        EXPECT_EQ(Setting(s.section, L"isCheck"), stored);
    }
    // Refused clicks must not be reported as use of a feature, so the wait for a second report
    // runs out.
    EXPECT_EQ(WaitForUsageReports(2, 1000).size(), 1u); // the start only

    ASSERT_TRUE(game.EndGame());
    EXPECT_TRUE(ShowsTheGameEnded());
    // The switches work again.
    ASSERT_TRUE(Click(L"UICheckGuoti"));
    EXPECT_TRUE(WaitForChecked(L"UICheckGuoti", true));
    EXPECT_EQ(Setting(L"IsCheckGuoti", L"isCheck"), L"1");
    // The click was accepted without the notice, so the refusal has ended together with the game.
    EXPECT_FALSE(ShowsABox(orvane.Id()));

    // Ended, it can be started again; closing the companion then leaves the game running.
    ASSERT_FALSE(StartGameAndWait().empty()) << "the game did not start a second time";
    EXPECT_TRUE(ShowsTheGameRunning());
    // Every start hands the switches over again, as they are now.
    EXPECT_TRUE(WaitUntil([&] { return SetValueCalls().size() == 2; }, 5000));
    // The second entry has the switch turned on between the two games, "1 1 0 0", while the first
    // is unchanged: the values are read anew at each start and not kept from the companion's own
    // start.
    EXPECT_EQ(SetValueCalls(), (std::vector<std::string>{"0 1 0 0", "1 1 0 0"}));
    EXPECT_TRUE(ClosesCleanly());
    // The double runs as a process of its own and is still there after its launcher has gone.
    EXPECT_EQ(game.Running().size(), 1u);
    EXPECT_EQ(Setting(L"gamepath", L"path"), folder);
}

TEST_F(CompanionGameTest, AStaleStoredFolderFallsBackToTheRegisteredOneAndStoresIt)
{
    const std::wstring folder = game.InstallIn(registeredFolder);
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(registry.RegisterFolder(folder));
    // Names a folder that does not hold the game, so the launcher has to pass over the stored path
    // before it asks the registration.
    ASSERT_TRUE(WriteSetting(L"gamepath", L"path", (install / L"gone").c_str()));
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);

    // This time from the tray menu.
    const HWND menu = OpenTrayMenu();
    ASSERT_NE(menu, nullptr) << "no tray menu";
    ASSERT_TRUE(UiProbe(menu).Click(L"启动游戏"));
    std::vector<std::wstring> running;
    ASSERT_TRUE(WaitUntil([&] { return (running = game.Running()).size() == 1; }, 20000))
        << "the game did not start";
    const std::wstring started = running[0];
    EXPECT_TRUE(SamePath(started, folder + L"\\Gw2.exe")) << testing::PrintToString(started);
    // The folder found replaces the stale one in the settings, so the next start can use it
    // directly. Compared without regard to case, as the registered text may come back written
    // differently.
    EXPECT_TRUE(SamePath(Setting(L"gamepath", L"path"), folder));
    EXPECT_TRUE(ShowsTheGameRunning());
    ASSERT_TRUE(game.EndGame());
    EXPECT_TRUE(ShowsTheGameEnded());
    EXPECT_TRUE(ClosesCleanly());
}

TEST_F(CompanionGameTest, WithoutAKnownFolderTheChooserAsksAndCancellingStopsSilently)
{
    // With no registration and no stored path, asking the user is all that remains.
    ASSERT_TRUE(registry.Remove());
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);

    ASSERT_TRUE(Click(L"btnStartGame"));
    HWND chooser = WaitForProcessWindow(orvane.Id(), L"FindPath", 15000);
    ASSERT_NE(chooser, nullptr) << "no game path chooser";
    EXPECT_EQ(WindowTitle(chooser), L"选择游戏路径");
    // The chooser has no owner, so it does not depend on the main window's state.
    EXPECT_EQ(GetWindow(chooser, GW_OWNER), nullptr);
    {
        UiProbe probe(chooser);
        ASSERT_TRUE(probe.WaitForVisible(L"pathstr"));
        for (const wchar_t* name : {L"pathstr", L"find", L"surepath", L"canlepath", L"btnclose"})
            EXPECT_TRUE(probe.IsVisible(name)) << testing::PrintToString(name);
        UiControlInfo path;
        ASSERT_TRUE(probe.Find(L"pathstr", path));
        // Empty, since there was no known folder to propose.
        EXPECT_EQ(path.value, L"");
        ASSERT_TRUE(probe.Click(L"canlepath"));
    }
    // Waits for the window to be destroyed, not just hidden. The second request below looks for
    // the same class and could otherwise pick up this one.
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(chooser); }, 10000));
    EXPECT_FALSE(WaitUntil([&] { return !game.Running().empty(); }, 2000));
    EXPECT_FALSE(ShowsABox(orvane.Id()));
    EXPECT_TRUE(Control(L"btnStartGame").Enabled());
    // Cancelling stores nothing, so the next request has to ask again.
    EXPECT_EQ(Setting(L"gamepath", L"path"), L"<absent>");

    // Asked again: a folder without the game is refused in place, the right one starts it.
    const std::wstring folder = game.InstallIn(storedFolder);
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(Click(L"btnStartGame"));
    chooser = WaitForProcessWindow(orvane.Id(), L"FindPath", 15000);
    ASSERT_NE(chooser, nullptr) << "no chooser the second time";
    {
        UiProbe probe(chooser);
        ASSERT_TRUE(probe.WaitForVisible(L"surepath"));
        // Looks the field up anew on each call, so that polling sees the current text and not an
        // earlier snapshot.
        const auto pathText = [&] {
            UiControlInfo path;
            probe.Find(L"pathstr", path);
            return path.value;
        };
        // An existing folder that lacks the game, so the refusal concerns its content and not a
        // missing path.
        ASSERT_TRUE(probe.SetText(L"pathstr", install.Path()));
        // The typed text must have arrived before the button is pressed, or the chooser would
        // judge the field's earlier content.
        ASSERT_TRUE(WaitUntil([&] { return pathText() == install.Path(); }, 5000));
        ASSERT_TRUE(probe.Click(L"surepath"));
        // The refusal is written into the path field itself, in place of the text typed; no
        // separate box is expected.
        EXPECT_TRUE(
            WaitUntil([&] { return pathText() == L"错误,请选择正确的游戏根目录路径"; }, 10000))
            << testing::PrintToString(pathText());
        EXPECT_TRUE(IsWindowVisible(chooser));

        // Replaces the error text as a whole; the chooser is still the same window, so the same
        // probe serves.
        ASSERT_TRUE(probe.SetText(L"pathstr", folder));
        ASSERT_TRUE(WaitUntil([&] { return pathText() == folder; }, 5000));
        ASSERT_TRUE(probe.Click(L"surepath"));
    }
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(chooser); }, 10000));
    std::vector<std::wstring> running;
    ASSERT_TRUE(WaitUntil([&] { return (running = game.Running()).size() == 1; }, 20000))
        << "the chosen folder did not start the game";
    EXPECT_TRUE(SamePath(running[0], folder + L"\\Gw2.exe"));
    // Accepting the folder stores it, unlike cancelling, which left the setting absent above.
    EXPECT_TRUE(SamePath(Setting(L"gamepath", L"path"), folder));
    EXPECT_TRUE(ShowsTheGameRunning());
    ASSERT_TRUE(game.EndGame());
    EXPECT_TRUE(ShowsTheGameEnded());
    EXPECT_TRUE(ClosesCleanly());
}
