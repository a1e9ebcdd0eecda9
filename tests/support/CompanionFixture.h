#pragma once

// The companion as a player meets it, for end-to-end tests under Wine and Xvfb: an installation
// folder of its own for each test (the built program, its skin and icon, the logging library,
// "SEWI.bin" naming the stand-in server, "deploy.ini" pointing every other host at 127.0.0.1 and
// the updater double as "Updater.exe"), the stand-in servers ("files" serves the version file,
// "stats" records usage reports), and helpers that drive and read the running program from
// outside: its windows and their accessibility tree, window messages, its log and its settings.
// The game-side libraries beside it are doubles that leave their calls in files there.

#include "DevServer.h"
#include "RunningProgram.h"
#include "TempFolder.h"
#include "UiProbe.h"
#include "WindowDriver.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

constexpr UINT kTrayIconMessage = 0x401;

// UTF-8 bytes as text.
std::wstring FromUtf8(const std::string& text);
// ASCII text as bytes.
std::string Narrow(const std::wstring& ascii);
// Copies `built` (relative to the test program's folder) to `target`.
bool CopyFromBuild(const std::wstring& built, const std::wstring& target);

// For its lifetime the machine's handler of http addresses is `program` (the prefix is the
// build's own; the earlier handler comes back afterwards).
class DefaultBrowser {
  public:
    explicit DefaultBrowser(const std::wstring& program);
    ~DefaultBrowser();
    DefaultBrowser(const DefaultBrowser&) = delete;
    DefaultBrowser& operator=(const DefaultBrowser&) = delete;

    bool IsSet() const { return m_set; }

  private:
    std::optional<std::wstring> m_earlier;
    bool m_set = false;
};

// A message box of the companion as it shows: its window and what it says.
struct SeenBox {
    HWND window = nullptr;
    std::wstring header;
    std::wstring message;
    bool cancelShown = false;
    // Screen rectangles of "yesBtn", "cancleBtn" and "closebtn".
    std::map<std::wstring, RECT> buttons;
};

// The text a box shows for a message: boxes leave out the tabs, which a label cannot draw.
std::wstring AsShownInABox(std::wstring message);

class CompanionTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the browser double (it records each address it is asked to open in
    // "browser-opened.txt" and fetches it) the prefix's handler of http addresses for this test.
    void UseBrowserDouble();

    // Replaces "Version/server_version.ini" on the server.
    bool PublishVersion(const std::string& content);
    bool RemovePublishedVersion();

    // Starts Orvane.exe from the installation, after making sure no other copy runs.
    ::testing::AssertionResult Start();
    // A second copy, as a person double-clicking the program again would start it.
    bool StartSecondCopy(RunningProgram& copy);

    // The main window once it shows (class "TavrinUIFram", title "激战2Tavrin"); null when it
    // does not appear.
    HWND WaitForMainWindow(DWORD timeoutMs = 60000);
    // The first box of `process` once its texts are laid out; window null when none shows.
    SeenBox WaitForBoxOf(DWORD processId, DWORD timeoutMs = 30000);
    SeenBox WaitForBox() { return WaitForBoxOf(orvane.Id()); }
    // Presses "yesBtn", "cancleBtn" or "closebtn" with the mouse and waits until the box is gone.
    bool Answer(const SeenBox& box, const wchar_t* button);
    // Whether `process` shows any box right now.
    bool ShowsABox(DWORD processId) const;

    // Right-clicks the tray icon with the cursor at (x, y); the menu's window once it shows.
    HWND OpenTrayMenu(int x = 800, int y = 500);

    // Controls of the main window, read afresh.
    UiControlInfo Control(const wchar_t* name);
    bool Click(const wchar_t* name);
    bool WaitForChecked(const wchar_t* name, bool checked, DWORD timeoutMs = 10000);

    // The program ends within `timeoutMs` with exit code 0, and its last run's log records end
    // with the shutdown steps in order.
    ::testing::AssertionResult EndsCleanly(DWORD timeoutMs = 15000);
    // Asks the program to close as its own "close the program" does, then EndsCleanly.
    ::testing::AssertionResult ClosesCleanly();

    // The records of "log\log_inter.log" without their time stamps and line ends.
    std::vector<std::string> LogRecords() const;

    // "user\ResInfo.ini" of the installation; "<absent>" for a missing key.
    std::wstring Setting(const wchar_t* section, const wchar_t* key) const;
    bool WriteSetting(const wchar_t* section, const wchar_t* key, const wchar_t* value);

    // Bodies of the usage reports the statistics stand-in received, oldest first.
    std::vector<std::string> UsageReports() const;
    // Waits until at least `count` reports arrived.
    std::vector<std::string> WaitForUsageReports(size_t count, DWORD timeoutMs = 15000) const;

    // Lines the updater double wrote, one per start.
    std::vector<std::wstring> UpdaterStarts() const;
    // The switches Gw2Data.dll's SetValue received, one "guoti shiju qiuku ruyao" per call.
    std::vector<std::string> SetValueCalls() const;
    // Whether the hook procedure of QuillInten.dll has run in the companion.
    bool HookProcedureCalled() const;

    ComApartment com;
    TempFolder served;
    TempFolder install;
    DevServer server{served.Path(), {"files", "stats"}};
    RunningProgram orvane;
    HWND mainWindow = nullptr;
    std::optional<DefaultBrowser> browser;
};

// `markers` occur in `records` in this order (others may come between them).
::testing::AssertionResult InOrder(const std::vector<std::string>& records,
                                   const std::vector<std::string>& markers);
// How many records equal `marker`.
size_t Count(const std::vector<std::string>& records, const std::string& marker);
