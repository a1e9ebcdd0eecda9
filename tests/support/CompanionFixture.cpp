/*
 * Runs the real companion program in a folder made for each test and judges it from outside, by
 * its windows, its log and the files it leaves. SetUp builds the served folder and the
 * installation, and Start launches the program from it. The window helpers share `mainWindow`:
 * Start clears it and WaitForMainWindow fills it, so that call has to come before Control, Click
 * or OpenTrayMenu can succeed. The reading helpers parse the files anew at each call, and
 * EndsCleanly builds on them to check the last run's shutdown records.
 */
#include "CompanionFixture.h"

#include "DeploySettings.h"
#include "FolderAccessList.h"
#include "Files.h"
#include "RecordedBodies.h"
#include "ServerAddressText.h"

#include <algorithm>

namespace {

// The default value of this key is the command line that opens http addresses; DefaultBrowser
// swaps it under HKEY_LOCAL_MACHINE and puts it back.
const wchar_t kHttpCommandKey[] = L"Software\\Classes\\http\\shell\\open\\command";

const wchar_t kInstanceMutex[] = L"QuillRunOnlyOneInstance_GW2";

// Takes the existence of the named mutex as the sign of a running copy.
bool AnotherCompanionRuns()
{
    // Opens and never creates: creating the mutex here would itself look like a running copy.
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kInstanceMutex);
    if (!mutex)
        return false;
    // A handle kept open would keep the mutex alive after its owner has ended, and the wait in
    // Start could not succeed.
    CloseHandle(mutex);
    return true;
}

// Every host the companion may reach is the stand-in or a closed port on 127.0.0.1.
std::string DeployIni(const DevServer& server)
{
    const std::string files = Narrow(server.Url("files"));
    const std::string closed = "http://127.0.0.1:9";
    return "[Deploy]\r\n"
           "UpdateBaseUrl=" +
           files +
           "/Tavrin/GW2/\r\n"
           "ContentServer=" +
           files +
           "\r\n"
           "StatsServer=" +
           Narrow(server.Url("stats")) +
           "\r\n"
           "PortalSignInHost=https://localhost:9\r\n"
           "PortalSite=" +
           closed +
           "\r\n"
           "AvatarHostPrefix=" +
           closed +
           "/avatar\r\n"
           "AvatarHostSuffix=\r\n"
           "ProductSite=" +
           files +
           "\r\n"
           "GameSite=" +
           files +
           "\r\n"
           "ForumSite=" +
           files +
           "\r\n"
           "PortalHome=" +
           files +
           "\r\n"
           "TimeServer=127.0.0.1\r\n"
           "TimeServerPort=9\r\n";
}

} // namespace

// Converts unit by unit with no code page, so it suits only ASCII such as the server's addresses
// and the file names used here.
std::string Narrow(const std::wstring& ascii)
{
    return std::string(ascii.begin(), ascii.end());
}

bool CopyFromBuild(const std::wstring& built, const std::wstring& target)
{
    // FALSE lets the copy replace an existing target. CopyFileW creates no folders, so the
    // target's folder must exist already.
    return CopyFileW((TestProgramFolder() + L"\\" + built).c_str(), target.c_str(), FALSE) != FALSE;
}

std::wstring AsShownInABox(std::wstring message)
{
    // `message` is the function's own copy, so it is edited in place: "a\tb" becomes "ab".
    message.erase(std::remove(message.begin(), message.end(), L'\t'), message.end());
    return message;
}

// Each ASSERT leaves SetUp at the first failure. GoogleTest then skips the test body but still
// calls TearDown, which therefore has to cope with a program that was never started.
void CompanionTest::SetUp()
{
    ASSERT_TRUE(server.Started()) << server.Error();
    ASSERT_TRUE(CreateDirectoryW((served / L"Version").c_str(), nullptr));
    // The release's own version: no update prompt.
    ASSERT_TRUE(PublishVersion("1.3.0.158\r\n"));

    // As an installer leaves it, whatever the machine gives a new folder.
    ASSERT_TRUE(SetInstalledAccessList(install.Path()));
    // Needed before the loop below, whose last file goes into this folder.
    ASSERT_TRUE(CreateDirectoryW((install / L"skin").c_str(), nullptr));
    for (const wchar_t* name : {L"Orvane.exe", L"libLog_VC90.dll", L"ca-bundle.crt",
                                L"OrvaneUIPro.ico", L"skin\\OrvaneUI.ui"})
        ASSERT_TRUE(CopyFromBuild(name, install / name)) << Narrow(name);
    // The doubles are built in a folder of their own and take their places beside the program
    // here.
    ASSERT_TRUE(CopyFromBuild(L"companion-doubles\\Updater.exe", install / L"Updater.exe"));
    for (const wchar_t* library : {L"Gw2Data.dll", L"QuillInten.dll"})
        ASSERT_TRUE(
            CopyFromBuild(std::wstring(L"companion-doubles\\") + library, install / library));
    const std::string address = Narrow(server.Url("files")) + "/";
    // The "deploy.ini" written below sets no key, so the address is scrambled with the one from
    // the default settings.
    ASSERT_TRUE(
        WriteFileBytes(install / L"SEWI.bin",
                       ScrambleServerAddress(address, DefaultDeploySettings().serverAddressKey)));
    ASSERT_TRUE(WriteFileBytes(install / L"deploy.ini", DeployIni(server)));
}

// The program ends first, so that it cannot open an address once the earlier browser is registered
// again. Resetting an empty `browser` does nothing.
void CompanionTest::TearDown()
{
    orvane.Terminate();
    browser.reset();
}

void CompanionTest::UseBrowserDouble()
{
    ASSERT_TRUE(
        CopyFromBuild(L"companion-doubles\\BrowserDouble.exe", install / L"BrowserDouble.exe"));
    // The registered command points into the installation folder, so the handler must be restored
    // before that folder goes; TearDown does this while `install` still exists.
    browser.emplace(install / L"BrowserDouble.exe");
    // A constructor returns no result, so a registry write that failed shows only here.
    ASSERT_TRUE(browser->IsSet());
}

bool CompanionTest::PublishVersion(const std::string& content)
{
    return WriteFileBytes(served / L"Version\\server_version.ini", content);
}

// False also when no version file is there, as on a second call in a row.
bool CompanionTest::RemovePublishedVersion()
{
    return DeleteFileW((served / L"Version\\server_version.ini").c_str()) != FALSE;
}

::testing::AssertionResult CompanionTest::Start()
{
    // One copy at a time on the machine; an earlier one may still be on its way out.
    if (!WaitUntil([] { return !AnotherCompanionRuns(); }, 15000))
        return ::testing::AssertionFailure() << "another Orvane is running";
    // A window handle of an earlier run must not be used for the new one; until WaitForMainWindow
    // succeeds, the helpers report failure.
    mainWindow = nullptr;
    if (!orvane.Start(install / L"Orvane.exe", install.Path()))
        return ::testing::AssertionFailure() << "Orvane.exe did not start: " << GetLastError();
    return ::testing::AssertionSuccess();
}

// Unlike Start, this neither waits for the mutex nor touches `mainWindow`, since the first copy is
// meant to be running. The caller owns `copy`; TearDown ends only `orvane`.
bool CompanionTest::StartSecondCopy(RunningProgram& copy)
{
    return copy.Start(install / L"Orvane.exe", install.Path());
}

HWND CompanionTest::WaitForMainWindow(DWORD timeoutMs)
{
    // A timeout stores null as well, so later clicks and menu calls fail instead of reaching an
    // old window.
    mainWindow = WaitForProcessWindow(orvane.Id(), L"TavrinUIFram", timeoutMs);
    return mainWindow;
}

// Looks through the process's windows again and again until one has all five controls of a box.
// After a timeout the result is still the empty SeenBox with a null window.
SeenBox CompanionTest::WaitForBoxOf(DWORD processId, DWORD timeoutMs)
{
    SeenBox seen;
    // Other skinned windows share the boxes' class: a box is the one with the boxes' controls.
    WaitUntil(
        [&] {
            for (HWND window : ProcessWindows(processId, L"MessageWnd")) {
                UiProbe probe(window);
                UiControlInfo header, message, yes, cancel, close;
                // A box whose controls are not all there yet is passed over and gets another
                // chance on the next try.
                if (!probe.Find(L"header", header) || !probe.Find(L"messagebox", message) ||
                    !probe.Find(L"yesBtn", yes) || !probe.Find(L"cancleBtn", cancel) ||
                    !probe.Find(L"closebtn", close))
                    continue;
                // `seen` is filled only after all five controls were found, so the caller never
                // gets a half-read box.
                seen.window = window;
                seen.header = header.text;
                seen.message = message.text;
                // The cancel button has to exist in every box; its visibility tells whether the
                // box offers it.
                seen.cancelShown = cancel.Visible();
                // These rectangles are a snapshot in screen coordinates, and Answer clicks by them
                // later, so the box should stay where it is until then.
                seen.buttons = {{L"yesBtn", yes.bounds},
                                {L"cancleBtn", cancel.bounds},
                                {L"closebtn", close.bounds}};
                return true;
            }
            return false;
        },
        timeoutMs, 100);
    return seen;
}

// Returns false without posting anything when the box is empty or the button's name is not in its
// map.
bool CompanionTest::Answer(const SeenBox& box, const wchar_t* button)
{
    // Posted mouse clicks, not the accessibility tree: a call into the tree of a box that closes
    // under it can make Wine wait (two seconds with a managed X11 window).
    const auto found = box.buttons.find(button);
    if (!box.window || found == box.buttons.end())
        return false;
    // Mouse messages carry client coordinates, while the stored rectangles are screen ones, hence
    // ClientCentre. MAKELPARAM puts x in the low word and y in the high one: (40, 12) becomes
    // 0x000C0028.
    const LPARAM at = MAKELPARAM(ClientCentre(box.window, found->second).x,
                                 ClientCentre(box.window, found->second).y);
    PostMessageW(box.window, WM_MOUSEMOVE, 0, at);
    PostMessageW(box.window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(box.window, WM_LBUTTONUP, 0, at);
    // A box that is merely hidden counts as closed, just like one whose window is destroyed.
    return WaitUntil([&] { return !IsWindow(box.window) || !IsWindowVisible(box.window); }, 10000);
}

bool CompanionTest::ShowsABox(DWORD processId) const
{
    // Looks once, without waiting, and goes by the window class alone; the controls that
    // WaitForBoxOf asks for are not checked.
    return !ProcessWindows(processId, L"MessageWnd").empty();
}

HWND CompanionTest::OpenTrayMenu(int x, int y)
{
    // The cursor goes first because the message posted below carries no position.
    if (!mainWindow || !SetCursorPos(x, y))
        return nullptr;
    // Imitates the shell's notification for a tray icon: wParam holds the icon's identifier and
    // lParam the mouse message.
    PostMessageW(mainWindow, kTrayIconMessage, 100, WM_RBUTTONDOWN);
    return WaitForProcessWindow(orvane.Id(), L"SettingsWnd", 10000);
}

UiControlInfo CompanionTest::Control(const wchar_t* name)
{
    // Without a main window, or when the control is not found, the caller gets this
    // default-constructed info and no error.
    UiControlInfo info;
    if (mainWindow)
        UiProbe(mainWindow).Find(name, info);
    return info;
}

bool CompanionTest::Click(const wchar_t* name)
{
    return mainWindow && UiProbe(mainWindow).Click(name);
}

bool CompanionTest::WaitForChecked(const wchar_t* name, bool checked, DWORD timeoutMs)
{
    return WaitUntil([&] { return Control(name).Checked() == checked; }, timeoutMs, 100);
}

::testing::AssertionResult CompanionTest::EndsCleanly(DWORD timeoutMs)
{
    // -1 stands for a program that is still running when the time is up, so it is tested before
    // the exit code proper.
    const long exitCode = orvane.WaitForExit(timeoutMs);
    if (exitCode == -1)
        return ::testing::AssertionFailure() << "Orvane did not end within " << timeoutMs << " ms";
    if (exitCode != 0)
        return ::testing::AssertionFailure() << "Orvane ended with " << exitCode;
    // This run's records: from its last start-up marker on.
    const std::vector<std::string> records = LogRecords();
    // Searches backwards, because the log may hold several runs. The marker must equal the whole
    // record, its trailing space included.
    const auto lastStart = std::find(records.rbegin(), records.rend(), "show wod over ");
    if (lastStart == records.rend())
        return ::testing::AssertionFailure() << "no start-up in the log";
    // base() of a reverse iterator points one past the record found, so the marker itself is left
    // out: with M as marker, the records A, M, B, M, C give just C.
    const std::vector<std::string> run(lastStart.base(), records.end());
    const std::vector<std::string> shutdown = {
        "uicpp:final begin",     "uicpp:dacoll stopped", "uicpp:pipe stopped",
        "uicpp:usinfo released", "msg loop over ",       "shutdown over ",
    };
    // InOrder accepts extra records in between, so a step logged twice would slip past it; this
    // count catches that.
    for (const std::string& marker : shutdown)
        if (Count(run, marker) != 1)
            return ::testing::AssertionFailure()
                   << "\"" << marker << "\" is logged " << Count(run, marker) << " times";
    // The loop above has found every marker in `run`, so it cannot be empty and back() is valid.
    if (run.back() != shutdown.back())
        return ::testing::AssertionFailure() << "the log ends with \"" << run.back() << "\"";
    return InOrder(run, shutdown);
}

::testing::AssertionResult CompanionTest::ClosesCleanly()
{
    // Posted, so the test does not block while the program closes. Without a main window nothing
    // is sent and only the wait for the end remains.
    if (mainWindow)
        PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    return EndsCleanly();
}

std::vector<std::string> CompanionTest::LogRecords() const
{
    const std::string log = ReadFileBytes(install / L"log\\log_inter.log");
    std::vector<std::string> records;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find("\r\n", at);
        // A last line without a line end is still a record: "a\r\nb" gives "a" and "b", while
        // "a\r\n" gives only "a".
        if (end == std::string::npos)
            end = log.size();
        // The stamp takes 22 characters: a bracket, 19 for date and time, a bracket and a tab. A
        // line without it stays as it is, and so does one with nothing after it.
        std::string line = log.substr(at, end - at);
        // "[2013-09-05 21:07:03]\t" before each stamped record
        if (line.size() > 22 && line[0] == '[' && line[20] == ']' && line[21] == '\t')
            line = line.substr(22);
        records.push_back(line);
        at = end + 2;
    }
    return records;
}

std::wstring CompanionTest::Setting(const wchar_t* section, const wchar_t* key) const
{
    wchar_t value[1024] = {};
    // The default text tells a missing key from one with an empty value.
    GetPrivateProfileStringW(section, key, L"<absent>", value, 1024,
                             (install / L"user\\ResInfo.ini").c_str());
    return value;
}

bool CompanionTest::WriteSetting(const wchar_t* section, const wchar_t* key, const wchar_t* value)
{
    // WritePrivateProfileStringW creates the file but not its folder. The result is ignored
    // because the folder may exist already.
    CreateDirectoryW((install / L"user").c_str(), nullptr);
    return WritePrivateProfileStringW(section, key, value,
                                      (install / L"user\\ResInfo.ini").c_str()) != FALSE;
}

std::vector<std::string> CompanionTest::UsageReports() const
{
    return RecordedBodies(server, "stats");
}

std::vector<std::string> CompanionTest::WaitForUsageReports(size_t count, DWORD timeoutMs) const
{
    std::vector<std::string> reports;
    // Each try stores what it fetched, so after a timeout the caller gets the reports that did
    // arrive, perhaps fewer than `count`.
    WaitUntil([&] { return (reports = UsageReports()).size() >= count; }, timeoutMs, 100);
    return reports;
}

std::vector<std::wstring> CompanionTest::UpdaterStarts() const
{
    const std::string bytes = ReadFileBytes(install / L"updater-started.txt");
    // The file holds raw UTF-16, so the bytes are read as wide characters: 10 bytes make 5.
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()),
                            bytes.size() / sizeof(wchar_t));
    std::vector<std::wstring> lines;
    size_t at = 0;
    // Only lines with their "\r\n" count, so one that is still being written is left out.
    for (size_t end; (end = text.find(L"\r\n", at)) != std::wstring::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

std::vector<std::string> CompanionTest::SetValueCalls() const
{
    const std::string text = ReadFileBytes(install / L"setvalue-calls.txt");
    std::vector<std::string> calls;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        calls.push_back(text.substr(at, end - at));
    return calls;
}

bool CompanionTest::HookProcedureCalled() const
{
    // The installation folder is new for each test, so the file's mere existence is the answer.
    return FileExists(install / L"hook-called.txt");
}

::testing::AssertionResult InOrder(const std::vector<std::string>& records,
                                   const std::vector<std::string>& markers)
{
    auto from = records.begin();
    for (const std::string& marker : markers) {
        // The search goes on from just after the previous match, so one record cannot serve two
        // equal markers: {a, b, a} satisfies {a, a} but not {b, b}.
        const auto found = std::find(from, records.end(), marker);
        if (found == records.end()) {
            auto failure = ::testing::AssertionFailure();
            failure << "\"" << marker << "\" is missing or out of order; the log:\n";
            for (const std::string& record : records)
                failure << "  " << record << "\n";
            return failure;
        }
        from = found + 1;
    }
    return ::testing::AssertionSuccess();
}

size_t Count(const std::vector<std::string>& records, const std::string& marker)
{
    // Compares whole records; a marker inside a longer record does not count.
    return static_cast<size_t>(std::count(records.begin(), records.end(), marker));
}

std::wstring FromUtf8(const std::string& text)
{
    // UTF-8 never needs more UTF-16 units than it has bytes (three bytes make one unit, four make
    // two), so this size is enough and the result is then cut to the real length.
    std::wstring wide(text.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    wide.data(), static_cast<int>(wide.size())));
    return wide;
}

DefaultBrowser::DefaultBrowser(const std::wstring& program)
{
    HKEY key = nullptr;
    // Opens the key or creates it. On failure `m_set` stays false and the destructor leaves the
    // registry alone.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHttpCommandKey, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    wchar_t earlier[2048] = {};
    DWORD size = sizeof earlier;
    // Without a default value `m_earlier` stays empty, which tells the destructor to delete the
    // value instead of writing one back.
    if (RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(earlier), &size) ==
        ERROR_SUCCESS)
        m_earlier = earlier;
    // Quotes keep a program path with spaces in one piece; "%1" is replaced by the address, and
    // the browser double strips the quotes around it.
    const std::wstring command = L"\"" + program + L"\" \"%1\"";
    m_set =
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
}

DefaultBrowser::~DefaultBrowser()
{
    HKEY key = nullptr;
    if (!m_set ||
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHttpCommandKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    // Puts back the state found by the constructor: the earlier command, or no default value. The
    // key itself stays, even if the constructor created it.
    if (m_earlier)
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(m_earlier->c_str()),
                       static_cast<DWORD>((m_earlier->size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, nullptr);
    RegCloseKey(key);
}
