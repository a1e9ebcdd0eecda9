// What the companion trusts in its program folder: the libraries it loads from there (and those
// it never does), and what it says about a folder that standard users may write.
#include "CompanionFixture.h"
#include "Files.h"
#include "FolderAccessList.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cwctype>
#include <memory>

namespace {

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring SystemFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

// Full paths of the libraries named `name` that process `processId` has loaded.
std::vector<std::wstring> LoadedLibraries(DWORD processId, const wchar_t* name)
{
    std::vector<std::wstring> paths;
    HANDLE snapshot = INVALID_HANDLE_VALUE;
    // The list may change while it is taken; the system then asks to try again.
    for (int attempt = 0; attempt < 20 && snapshot == INVALID_HANDLE_VALUE; ++attempt) {
        snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
        if (snapshot == INVALID_HANDLE_VALUE)
            Sleep(50);
    }
    if (snapshot == INVALID_HANDLE_VALUE)
        return paths;
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry))
        if (Lower(entry.szModule) == Lower(name))
            paths.push_back(entry.szExePath);
    CloseHandle(snapshot);
    return paths;
}

// For its lifetime, `program` started under Wine prefers a file named `library` to Wine's own
// library of that name, and so searches for it as Windows does: its own folder first. The
// setting lives in the build's own Wine prefix and goes with the owner.
class PreferringFilesNamed {
  public:
    PreferringFilesNamed(const wchar_t* program, const wchar_t* library)
        : m_programKey(std::wstring(L"Software\\Wine\\AppDefaults\\") + program)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, m_programKey.c_str(), 0, KEY_READ, &key) ==
            ERROR_SUCCESS)
            RegCloseKey(key);
        else
            m_made = true;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, (m_programKey + L"\\DllOverrides").c_str(), 0,
                            nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        const wchar_t order[] = L"native,builtin";
        m_set = RegSetValueExW(key, library, 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                               sizeof order) == ERROR_SUCCESS;
        RegCloseKey(key);
        m_library = library;
    }
    ~PreferringFilesNamed()
    {
        if (m_made)
            RegDeleteTreeW(HKEY_CURRENT_USER, m_programKey.c_str());
        else if (m_set)
            RegDeleteKeyValueW(HKEY_CURRENT_USER, (m_programKey + L"\\DllOverrides").c_str(),
                               m_library.c_str());
    }
    PreferringFilesNamed(const PreferringFilesNamed&) = delete;
    PreferringFilesNamed& operator=(const PreferringFilesNamed&) = delete;

    bool Set() const { return m_set; }

  private:
    std::wstring m_programKey;
    std::wstring m_library;
    bool m_made = false; // the program's key, which then goes whole
    bool m_set = false;
};

constexpr char kWritableRecord[] = "startup:program folder writable by standard users: ";

} // namespace

TEST_F(CompanionTest, LibrariesPlantedUnderSystemNamesAreNeverLoadedAndTheCrashReporterIs)
{
    // System libraries the companion uses that Windows does not always take from System32:
    // oleacc when something reads its windows, winhttp for the version check, iphlpapi for the
    // usage report, gdiplus for drawing. Not version and bcrypt: Wine's own libraries import them
    // (user32 at start, crypt32 later) and take them from the program folder first; those of
    // Windows do not.
    const wchar_t* const names[] = {L"oleacc", L"winhttp", L"iphlpapi", L"gdiplus"};
    std::vector<std::unique_ptr<PreferringFilesNamed>> preferences;
    for (const wchar_t* name : names) {
        ASSERT_TRUE(CopyFromBuild(L"companion-doubles\\planted\\oleacc.dll",
                                  install / (std::wstring(name) + L".dll")));
        preferences.push_back(std::make_unique<PreferringFilesNamed>(L"Orvane.exe", name));
        ASSERT_TRUE(preferences.back()->Set());
    }
    ASSERT_TRUE(CopyFromBuild(L"companion-doubles\\planted\\BareNameLoader.exe",
                              install / L"BareNameLoader.exe"));
    ASSERT_TRUE(
        CopyFromBuild(L"companion-doubles\\planted\\CrashRpt.dll", install / L"CrashRpt.dll"));
    const auto planted = [&](const wchar_t* name) {
        return install / (std::wstring(name) + L".dll.loaded");
    };

    // The plant works: a program that keeps the usual search order loads it.
    {
        const PreferringFilesNamed loaderPrefersFiles(L"BareNameLoader.exe", L"oleacc");
        ASSERT_TRUE(loaderPrefersFiles.Set());
        RunningProgram loader;
        ASSERT_TRUE(loader.Start(install / L"BareNameLoader.exe", install.Path()));
        ASSERT_EQ(loader.WaitForExit(30000), 0);
        ASSERT_TRUE(FileExists(planted(L"oleacc")));
        ASSERT_TRUE(DeleteFileW(planted(L"oleacc").c_str()));
    }

    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    // Reading the window through accessibility is the companion's first use of oleacc.
    EXPECT_EQ(Control(L"btnStartGame").name, L"btnStartGame");
    ASSERT_EQ(WaitForUsageReports(1).size(), 1u);
    for (const wchar_t* name : names) {
        const std::wstring file = std::wstring(name) + L".dll";
        const std::vector<std::wstring> loaded = LoadedLibraries(orvane.Id(), file.c_str());
        ASSERT_EQ(loaded.size(), 1u) << Narrow(file);
        EXPECT_EQ(Lower(loaded[0]), Lower(SystemFolder() + L"\\" + file));
    }
    // The crash reporter waits for the end, and the fixture's folder is as an installer leaves it:
    // not one that standard users may write.
    EXPECT_FALSE(FileExists(install / L"crash-reporter-called.txt"));
    for (const std::string& record : LogRecords())
        EXPECT_NE(record.rfind(kWritableRecord, 0), 0u) << record;

    EXPECT_TRUE(ClosesCleanly());
    for (const wchar_t* name : names)
        EXPECT_FALSE(FileExists(planted(name))) << Narrow(name);
    EXPECT_EQ(ReadFileBytes(install / L"crash-reporter-called.txt"), "called\r\n");
}

TEST_F(CompanionTest, AFolderStandardUsersMayWriteIsLoggedAtEachStartAndWarnedAboutOnce)
{
    ASSERT_TRUE(SetInstalledAccessList(install.Path(), kEveryoneModifies));
    const std::string record = kWritableRecord + Narrow(install.Path());

    ASSERT_TRUE(Start());
    SeenBox box = WaitForBox();
    ASSERT_NE(box.window, nullptr) << "no warning";
    EXPECT_EQ(box.header, L"Tavrin提示");
    EXPECT_NE(box.message.find(install.Path()), std::wstring::npos)
        << testing::PrintToString(box.message);
    EXPECT_FALSE(box.cancelShown);
    // The program goes on only once the player has seen it.
    EXPECT_TRUE(ProcessWindows(orvane.Id(), L"TavrinUIFram", false).empty());
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    ASSERT_NE(WaitForMainWindow(), nullptr);
    EXPECT_EQ(Setting(L"Startup", L"WritableFolderWarned"), install.Path());
    EXPECT_EQ(Count(LogRecords(), record), 1u);
    EXPECT_TRUE(ClosesCleanly());

    // The next start logs the folder again and asks nothing.
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    EXPECT_FALSE(ShowsABox(orvane.Id()));
    EXPECT_EQ(Count(LogRecords(), record), 2u);
    EXPECT_TRUE(ClosesCleanly());

    // A warning about another folder (the installation was moved) is not one about this folder.
    ASSERT_TRUE(WriteSetting(L"Startup", L"WritableFolderWarned", L"D:\\Games\\Orvane"));
    ASSERT_TRUE(Start());
    box = WaitForBox();
    ASSERT_NE(box.window, nullptr) << "no warning";
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    ASSERT_NE(WaitForMainWindow(), nullptr);
    EXPECT_EQ(Setting(L"Startup", L"WritableFolderWarned"), install.Path());
    EXPECT_TRUE(ClosesCleanly());
}
