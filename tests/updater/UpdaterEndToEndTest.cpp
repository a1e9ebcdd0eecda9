// Updater.exe end to end: a release made by the release tool, served by the stand-in server, the
// dialog driven through its buttons and read through its controls.
#include "DevServer.h"
#include "Files.h"
#include "ScreenPixels.h"
#include "TempFolder.h"
#include "UpdaterDriver.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>

#ifndef ORVANE_UPDATER_FIXTURE
#error "ORVANE_UPDATER_FIXTURE must name the releases made by make_fixture.py (a Unix path)"
#endif

namespace {

constexpr int kUpdate = 1001, kQuit = 1002, kProgress = 1003, kStatus = 1004, kLog = 1017,
              kCounter = 1020, kSpeed = 1021, kCurrentFile = 1022, kList = 1023;

const std::wstring kSucceeded = L"更新成功.";
const std::wstring kPassFailed = L"下载更新文件失败,请检测网络是否正常.";
const std::wstring kAllNew = L"程序已经是最新版,不需要更新.";
const std::wstring kUntrusted = L"更新文件校验失败,请稍后重试.";

std::wstring Fixture(const wchar_t* name)
{
    return FromUnixPath(ORVANE_UPDATER_FIXTURE) + L"\\" + name;
}

bool CopyTree(const std::wstring& from, const std::wstring& to)
{
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyTree(from + L"\\" + name, to + L"\\" + name) && ok;
        else
            ok = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && ok;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return ok;
}

// Every file below `folder` (relative name to bytes).
void ReadTree(const std::wstring& folder, const std::wstring& prefix,
              std::map<std::wstring, std::string>& files)
{
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ReadTree(folder + L"\\" + name, prefix + name + L"\\", files);
        else
            files[prefix + name] = ReadFileBytes(folder + L"\\" + name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

std::string FixturePublicKey()
{
    std::string key = ReadFileBytes(Fixture(L"keys\\release-key.public"));
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
        key.pop_back();
    return key;
}

std::wstring Gbk(const std::string& bytes)
{
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()),
                                    text.data(), static_cast<int>(text.size())));
    return text;
}

// "%.2fK(当前大小)/%.2fK(总大小) \r\n" for a file that arrived whole.
std::wstring DoneText(std::uint64_t size)
{
    const std::uint64_t total = size == 0 ? 1 : size;
    wchar_t text[128];
    swprintf(text, 128, L"%.2fK(当前大小)/%.2fK(总大小) \r\n", size / 1000.0, total / 1000.0);
    return text;
}

bool WaitForFile(const std::wstring& path, bool present, DWORD timeoutMs = 30000)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (FileExists(path) != present) {
        if (GetTickCount64() > end)
            return false;
        Sleep(100);
    }
    return true;
}

class UpdaterEndToEnd : public testing::Test {
  protected:
    // Serves a copy of one of the fixture's releases, so that a test may change it.
    void SetUp() override { ASSERT_TRUE(CreateDirectoryW(m_install.c_str(), nullptr)); }

    void Serve(const wchar_t* release = L"server")
    {
        ASSERT_TRUE(CopyTree(Fixture(release), m_serverRoot.Path()));
        m_server = std::make_unique<DevServer>(m_serverRoot.Path());
        ASSERT_TRUE(m_server->Started()) << m_server->Error();
        m_baseUrl = m_server->Url() + L"/Tavrin/GW2/";
    }

    // An installation folder holding the fixture's updater, or every released file (of the served
    // release, or of the fixture's release `from`), and a deploy.ini naming the server.
    void Install(bool everyFile = false, const wchar_t* from = nullptr)
    {
        if (everyFile) {
            ASSERT_TRUE(CopyTree(from ? Fixture(from) + L"\\Tavrin\\GW2\\Update"
                                      : m_serverRoot / L"Tavrin\\GW2\\Update",
                                 m_install));
            ASSERT_TRUE(DeleteFileW(At(L"UpDate.ini").c_str()));
        } else {
            ASSERT_TRUE(CopyFileW(Fixture(L"install\\Updater.exe").c_str(),
                                  At(L"Updater.exe").c_str(), FALSE));
        }
        ASSERT_FALSE(m_publicKey.empty() && m_checkSignatures) << "no release key in the fixture";
        ASSERT_TRUE(WriteFileBytes(At(L"deploy.ini"),
                                   "[Deploy]\r\nUpdateBaseUrl=" + Narrow(m_baseUrl) +
                                       "\r\nUpdatePublicKey=" +
                                       (m_checkSignatures ? m_publicKey : std::string()) + "\r\n"));
    }

    void StartUpdater() { ASSERT_TRUE(m_driver.Start(At(L"Updater.exe"))); }

    // Presses the update button and waits until the pass has ended (the button is enabled
    // again); returns the status it left.
    std::wstring RunPass()
    {
        m_driver.Click(kUpdate); // disables the button before it returns
        EXPECT_TRUE(m_driver.WaitUntil([&] { return m_driver.Enabled(kUpdate); }));
        return m_driver.Text(kStatus);
    }

    std::wstring At(const std::wstring& name) const { return m_install + L"\\" + name; }

    std::wstring Released(const std::wstring& name) const
    {
        return m_serverRoot / (L"Tavrin\\GW2\\Update\\" + name);
    }

    // The release's names in manifest order (ascending code units).
    std::vector<std::wstring> ReleaseNames() const
    {
        std::vector<std::wstring> names;
        const std::wstring manifest = Gbk(ReadFileBytes(Released(L"UpDate.ini")));
        for (size_t start = 0; start < manifest.size();) {
            const size_t tab = manifest.find(L'\t', start);
            const size_t end = manifest.find(L'\n', start);
            if (tab == std::wstring::npos || end == std::wstring::npos)
                break;
            names.push_back(manifest.substr(start, tab - start));
            start = end + 1;
        }
        return names;
    }

    void ExpectInstalledAsReleased() const
    {
        for (const auto& name : ReleaseNames())
            EXPECT_EQ(ReadFileBytes(At(name)), ReadFileBytes(Released(name)))
                << testing::PrintToString(name);
        EXPECT_FALSE(FileExists(At(L"LocalDate.ini")));
        EXPECT_FALSE(FileExists(At(L"UpDate.ini")));
    }

    static std::string Narrow(const std::wstring& ascii) { return {ascii.begin(), ascii.end()}; }

    // The status and the list, for failure messages.
    std::string Describe() const
    {
        std::string text = "status " + testing::PrintToString(m_driver.Text(kStatus));
        for (const auto& row : m_driver.Rows())
            text += "\n  " + testing::PrintToString(row.first) + " " +
                    testing::PrintToString(row.second);
        return text;
    }

    TempFolder m_serverRoot;
    // The installation is one level down, so that a name with ".." would still land in the test's
    // own folder.
    TempFolder m_installRoot;
    const std::wstring m_install = m_installRoot / L"game";
    std::unique_ptr<DevServer> m_server;
    std::wstring m_baseUrl;
    // The fixture's releases are signed; packages carry the public key.
    const std::string m_publicKey = FixturePublicKey();
    bool m_checkSignatures = true;
    UpdaterDriver m_driver;
};

} // namespace

TEST_F(UpdaterEndToEnd, FreshInstallationGetsEveryFileInOnePass)
{
    Serve();
    Install();
    StartUpdater();

    EXPECT_EQ(m_driver.Caption(), L"[激战2Tavrin]更新程序V1.0.3");
    EXPECT_FALSE(m_driver.Shown(kStatus));
    EXPECT_EQ(m_driver.Text(kCurrentFile), L"");
    EXPECT_EQ(m_driver.Text(kUpdate), L"更新");
    EXPECT_EQ(m_driver.Text(kCounter), L"0个(当前已下载文件个数)/0个(总文件个数)");
    EXPECT_EQ(m_driver.Text(kLog), L"更新日志测试\r\n1. 修正若干问题\r\n");
    EXPECT_EQ(m_driver.Columns(),
              (std::vector<std::pair<std::wstring, int>>{{L"文件名", 250}, {L"文件状态", 234}}));

    ASSERT_EQ(RunPass(), kSucceeded) << Describe();

    // The updater on disk is the released one, so it is the only file not fetched.
    std::vector<std::wstring> planned = ReleaseNames();
    planned.erase(std::find(planned.begin(), planned.end(), L"Updater.exe"));
    const auto rows = m_driver.Rows();
    ASSERT_EQ(rows.size(), planned.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, planned[i]);
        EXPECT_EQ(rows[i].second, DoneText(ReadFileBytes(Released(planned[i])).size()))
            << testing::PrintToString(planned[i]);
    }
    const std::wstring count = std::to_wstring(planned.size());
    EXPECT_EQ(m_driver.Text(kCounter),
              count + L"个(当前已下载文件个数)/" + count + L"个(总文件个数)");
    EXPECT_EQ(m_driver.ProgressPosition(), 10000);
    EXPECT_EQ(m_driver.ProgressMax(), 10000);
    EXPECT_EQ(m_driver.Text(kUpdate), L"更新完成");
    EXPECT_TRUE(m_driver.Enabled(kUpdate));
    EXPECT_FALSE(m_driver.Enabled(kQuit));
    EXPECT_TRUE(m_driver.Shown(kStatus));
    EXPECT_EQ(m_driver.Text(kCurrentFile), L"");
    EXPECT_TRUE(std::regex_match(m_driver.Text(kSpeed), std::wregex(LR"(\d+\.\dk/s\(下载速度\))")))
        << testing::PrintToString(m_driver.Text(kSpeed));
    ExpectInstalledAsReleased();
    for (const auto& name : planned)
        EXPECT_FALSE(FileExists(At(name + L".tmp")));
    EXPECT_TRUE(FileExists(At(L"delete.bat")));

    // Enter takes the cancel path, which hands over to the batch file: the program starts.
    m_driver.PressEnter();
    EXPECT_EQ(m_driver.WaitForExit(), 0);
    EXPECT_TRUE(WaitForFile(At(L"started.txt"), true));
    EXPECT_TRUE(WaitForFile(At(L"delete.bat"), false));
}

TEST_F(UpdaterEndToEnd, UpToDateInstallationFetchesNothingAndStartsNothing)
{
    Serve();
    Install(true);
    StartUpdater();
    ASSERT_EQ(RunPass(), kAllNew) << Describe();
    EXPECT_EQ(m_driver.Text(kUpdate), L"更新");
    EXPECT_TRUE(m_driver.Rows().empty());
    EXPECT_FALSE(FileExists(At(L"LocalDate.ini")));
    EXPECT_FALSE(FileExists(At(L"UpDate.ini")));

    m_driver.Click(kQuit);
    EXPECT_EQ(m_driver.WaitForExit(), 0);
    Sleep(4000); // a batch would have started the program by now
    EXPECT_FALSE(FileExists(At(L"started.txt")));
    EXPECT_FALSE(FileExists(At(L"delete.bat")));
}

TEST_F(UpdaterEndToEnd, UnreachableServerIsReported)
{
    Serve();
    m_server->Stop(); // its port is closed now
    Install();
    StartUpdater();
    EXPECT_EQ(m_driver.Text(kLog), L"");
    ASSERT_EQ(RunPass(), L"更新信息获取失败,请检测网络是否正常!");
    EXPECT_EQ(m_driver.Text(kUpdate), L"更新");
    EXPECT_TRUE(m_driver.Enabled(kQuit));
}

TEST_F(UpdaterEndToEnd, DroppedConnectionFailsThePassAndTheNextPassResumes)
{
    Serve();
    ASSERT_TRUE(m_server->SetFault("/Tavrin/GW2/Update/data/big.bin",
                                   R"("drop_after": 600000, "times": 1)"));
    Install();
    StartUpdater();

    ASSERT_EQ(RunPass(), kPassFailed) << Describe();
    EXPECT_EQ(m_driver.Text(kUpdate), L"重新更新");
    EXPECT_EQ(ReadFileBytes(At(L"data\\big.bin.tmp")).size(), 600000u);
    EXPECT_FALSE(FileExists(At(L"data\\big.bin")));
    const auto rows = m_driver.Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().first, L"data\\big.bin");
    EXPECT_EQ(rows.back().second, L"600.00K(当前大小)/1500.00K(总大小)");

    ASSERT_TRUE(m_server->Reset());
    ASSERT_EQ(RunPass(), kSucceeded) << Describe();
    ExpectInstalledAsReleased();
    bool resumed = false;
    for (const auto& request : m_server->Requests())
        resumed = resumed || (request.target == "/Tavrin/GW2/Update/data/big.bin" &&
                              request.Header("Range") == "bytes=600000-");
    EXPECT_TRUE(resumed);
    // The second pass shows only what this response brought.
    for (const auto& row : m_driver.Rows()) {
        if (row.first == L"data\\big.bin") {
            EXPECT_EQ(row.second, L"900.00K(当前大小)/900.00K(总大小) \r\n");
        }
    }
}

TEST_F(UpdaterEndToEnd, NewUpdaterIsSwappedInByTheBatchAfterTheDialogCloses)
{
    Serve(L"server-new-updater");
    Install();
    StartUpdater();

    ASSERT_EQ(RunPass(), kSucceeded) << Describe();
    const std::string newUpdater = ReadFileBytes(Released(L"Updater.exe"));
    EXPECT_EQ(ReadFileBytes(At(L"Updater.exe.tmp")), newUpdater);
    EXPECT_NE(ReadFileBytes(At(L"Updater.exe")), newUpdater);
    EXPECT_NE(ReadFileBytes(At(L"delete.bat")).find("rename Updater.exe.tmp Updater.exe\r\n"),
              std::string::npos);

    m_driver.Click(kUpdate); // "更新完成"
    EXPECT_EQ(m_driver.WaitForExit(), 0);
    ASSERT_TRUE(WaitForFile(At(L"delete.bat"), false, 60000));
    EXPECT_EQ(ReadFileBytes(At(L"Updater.exe")), newUpdater);
    EXPECT_FALSE(FileExists(At(L"Updater.exe.tmp")));
    EXPECT_TRUE(WaitForFile(At(L"started.txt"), true));
}

TEST_F(UpdaterEndToEnd, APartialUpdaterLeftByAnEarlierPassNeverReplacesTheUpdater)
{
    // An earlier pass died inside a new updater; the release has since gone back to the one
    // installed, so the plan no longer names "Updater.exe".
    Serve();
    Install(true);
    ASSERT_TRUE(WriteFileBytes(At(L"readme.txt"), "old readme"));
    const std::string updater = ReadFileBytes(At(L"Updater.exe"));
    ASSERT_TRUE(WriteFileBytes(At(L"Updater.exe.tmp"), updater.substr(0, 5000)));
    StartUpdater();

    ASSERT_EQ(RunPass(), kSucceeded) << Describe();
    EXPECT_EQ(m_driver.Rows().size(), 1u);
    const std::string batch = ReadFileBytes(At(L"delete.bat"));
    EXPECT_EQ(batch.find("rename"), std::string::npos) << batch;
    EXPECT_FALSE(FileExists(At(L"Updater.exe.tmp")));

    m_driver.Click(kUpdate); // "更新完成" hands over to the batch
    EXPECT_EQ(m_driver.WaitForExit(), 0);
    ASSERT_TRUE(WaitForFile(At(L"delete.bat"), false, 60000));
    EXPECT_TRUE(WaitForFile(At(L"started.txt"), true));
    // Not EXPECT_EQ: a failure would print two programs byte by byte.
    const std::string after = ReadFileBytes(At(L"Updater.exe"));
    EXPECT_TRUE(after == updater) << after.size() << " bytes instead of " << updater.size();
}

TEST_F(UpdaterEndToEnd, FileWithWrongContentIsNotPutInPlace)
{
    Serve();
    // Same length, one byte changed: only the digest can tell.
    std::string served = ReadFileBytes(Released(L"readme.txt"));
    served[0] ^= 0x20;
    ASSERT_TRUE(WriteFileBytes(Released(L"readme.txt"), served));
    Install(true);
    ASSERT_TRUE(WriteFileBytes(At(L"readme.txt"), "old readme"));
    StartUpdater();

    ASSERT_EQ(RunPass(), kPassFailed) << Describe();
    EXPECT_EQ(m_driver.Text(kUpdate), L"重新更新");
    const auto rows = m_driver.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::make_pair(std::wstring(L"readme.txt"), std::wstring(L"文件下载失败")));
    EXPECT_EQ(ReadFileBytes(At(L"readme.txt")), "old readme");
    EXPECT_FALSE(FileExists(At(L"readme.txt.tmp")));
}

namespace {

// Ways a manifest can reach the updater without the release key's signature; each gets the
// served release's "Update" folder.
struct Forgery {
    const char* name;
    void (*forge)(const std::wstring& update);
};

const Forgery kForgeries[] = {
    {"OneByteChanged",
     [](const std::wstring& update) {
         std::string manifest = ReadFileBytes(update + L"\\UpDate.ini");
         const size_t tab = manifest.find('\t');
         ASSERT_NE(tab, std::string::npos);
         manifest[tab + 1] = manifest[tab + 1] == '0' ? '1' : '0'; // a digest digit
         ASSERT_TRUE(WriteFileBytes(update + L"\\UpDate.ini", manifest));
     }},
    {"SignedWithAnotherKey",
     [](const std::wstring& update) {
         ASSERT_TRUE(WriteFileBytes(
             update + L"\\UpDate.ini.sig",
             ReadFileBytes(Fixture(L"server-other-key\\Tavrin\\GW2\\Update\\UpDate.ini.sig"))));
     }},
    {"TruncatedSignature",
     [](const std::wstring& update) {
         const std::string signature = ReadFileBytes(update + L"\\UpDate.ini.sig");
         ASSERT_EQ(signature.size(), 64u);
         ASSERT_TRUE(WriteFileBytes(update + L"\\UpDate.ini.sig", signature.substr(0, 63)));
     }},
    {"MissingSignature",
     [](const std::wstring& update) {
         ASSERT_TRUE(DeleteFileW((update + L"\\UpDate.ini.sig").c_str()));
     }},
};

class ForgedManifest : public UpdaterEndToEnd, public testing::WithParamInterface<Forgery> {};

} // namespace

TEST_P(ForgedManifest, ChangesNothing)
{
    Serve();
    ASSERT_NO_FATAL_FAILURE(GetParam().forge(m_serverRoot / L"Tavrin\\GW2\\Update"));
    Install(true);
    // What a trusted manifest would replace.
    ASSERT_TRUE(WriteFileBytes(At(L"readme.txt"), "old readme"));
    StartUpdater(); // writes "Update_Logo.txt" before its dialog shows
    std::map<std::wstring, std::string> before;
    ReadTree(m_install, L"", before);

    EXPECT_EQ(RunPass(), kUntrusted) << Describe();
    EXPECT_TRUE(m_driver.Rows().empty());
    EXPECT_EQ(m_driver.Text(kUpdate), L"更新");
    std::map<std::wstring, std::string> after;
    ReadTree(m_install, L"", after);
    // Not EXPECT_EQ: a failure would print every program byte by byte.
    EXPECT_TRUE(after == before) << after.size() << " files instead of " << before.size();
    for (const auto& request : m_server->Requests())
        EXPECT_TRUE(request.target == "/Tavrin/GW2/UpdateLog/UpdateLog.ini" ||
                    request.target == "/Tavrin/GW2/Version/server_version.ini" ||
                    request.target == "/Tavrin/GW2/Version/server_version.ini.sig" ||
                    request.target == "/Tavrin/GW2/Update/UpDate.ini" ||
                    request.target == "/Tavrin/GW2/Update/UpDate.ini.sig")
            << request.target;
    m_driver.Click(kQuit);
    EXPECT_EQ(m_driver.WaitForExit(), 0);
    EXPECT_FALSE(FileExists(At(L"delete.bat")));
    EXPECT_FALSE(FileExists(At(L"started.txt")));
}

INSTANTIATE_TEST_SUITE_P(Forgeries, ForgedManifest, testing::ValuesIn(kForgeries),
                         [](const testing::TestParamInfo<Forgery>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// Releases the updater must refuse, however the server came to serve them: each names the
// release it serves, the release whose files are installed, whether the installation checks
// signatures, and what is changed on the served copy.
struct Refusal {
    const char* name;
    const wchar_t* served;
    const wchar_t* installed;
    bool checkSignatures;
    void (*change)(const std::wstring& serverRoot);
};

// Failure messages name the case.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

void Unchanged(const std::wstring&) {}

const Refusal kRefusals[] = {
    // The installed companion is 1.0.0.0; this release, properly signed, is 0.9.0.0.
    {"SignedOlderRelease", L"server-older", L"server-older", true, Unchanged},
    // The version file of 1.0.0.0 with the manifest signed for 0.9.0.0: the same bytes, replayed.
    {"ManifestOfAnotherVersion", L"server", L"server", true,
     [](const std::wstring& root) {
         for (const wchar_t* name : {L"UpDate.ini", L"UpDate.ini.sig"})
             ASSERT_TRUE(CopyFileW((Fixture(L"server-older\\Tavrin\\GW2\\Update\\") + name).c_str(),
                                   (root + L"\\Tavrin\\GW2\\Update\\" + name).c_str(), FALSE));
     }},
    // Signed with the right key for the channel "beta"; the installation follows "stable".
    {"SignedForAnotherChannel", L"server-beta", L"server", true, Unchanged},
    // Beyond the limits, read without a key so that nothing but the size can refuse them.
    {"OversizedManifest", L"server", L"server", false,
     [](const std::wstring& root) {
         const std::wstring manifest = root + L"\\Tavrin\\GW2\\Update\\UpDate.ini";
         std::string text = ReadFileBytes(manifest);
         for (int i = 0; text.size() <= 4 * 1024 * 1024; ++i)
             text += "pad\\" + std::to_string(i) + "\t00000000000000000000000000000000\r\n";
         ASSERT_TRUE(WriteFileBytes(manifest, text));
     }},
    {"OversizedVersionFile", L"server", L"server", false,
     [](const std::wstring& root) {
         const std::wstring file = root + L"\\Tavrin\\GW2\\Version\\server_version.ini";
         ASSERT_TRUE(WriteFileBytes(file, std::string(64 * 1024, '\n') + ReadFileBytes(file)));
     }},
    // The installed companion differs from the released one, which arrives first; then comes an
    // updater built for the other machine. Neither may go in place.
    {"ProgramForAnotherMachine", L"server-foreign", L"server", true, Unchanged},
};

class RefusedRelease : public UpdaterEndToEnd, public testing::WithParamInterface<Refusal> {};

} // namespace

TEST_P(RefusedRelease, ChangesNothing)
{
    const Refusal& refusal = GetParam();
    m_checkSignatures = refusal.checkSignatures;
    Serve(refusal.served);
    ASSERT_NO_FATAL_FAILURE(refusal.change(m_serverRoot.Path()));
    Install(true, refusal.installed);
    // What the release would replace.
    ASSERT_TRUE(WriteFileBytes(At(L"readme.txt"), "old readme"));
    ASSERT_TRUE(WriteFileBytes(At(L"Orvane.exe"), ReadFileBytes(At(L"Orvane.exe")) + "old"));
    StartUpdater(); // writes "Update_Logo.txt" before its dialog shows
    std::map<std::wstring, std::string> before;
    ReadTree(m_install, L"", before);

    EXPECT_EQ(RunPass(), kUntrusted) << Describe();
    EXPECT_EQ(m_driver.Text(kUpdate), L"更新");
    std::map<std::wstring, std::string> after;
    ReadTree(m_install, L"", after);
    // Not EXPECT_EQ: a failure would print every program byte by byte.
    EXPECT_TRUE(after == before) << after.size() << " files instead of " << before.size();
    for (const auto& file : after)
        EXPECT_TRUE(before.count(file.first)) << "new: " << testing::PrintToString(file.first);
    m_driver.Click(kQuit);
    EXPECT_EQ(m_driver.WaitForExit(), 0);
    EXPECT_FALSE(FileExists(At(L"started.txt")));
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedRelease, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(UpdaterEndToEnd, AProgramForAnotherMachineIsFetchedButNeverPutInPlace)
{
    Serve(L"server-foreign");
    Install(true, L"server");
    ASSERT_TRUE(WriteFileBytes(At(L"Orvane.exe"), ReadFileBytes(At(L"Orvane.exe")) + "old"));
    StartUpdater();
    ASSERT_EQ(RunPass(), kUntrusted) << Describe();
    // The companion arrived and checked out; the updater of the other machine stopped the pass,
    // and the companion did not go in place either (RefusedRelease above).
    const auto rows = m_driver.Rows();
    ASSERT_EQ(rows.size(), 2u) << Describe();
    EXPECT_EQ(rows[0].first, L"Orvane.exe");
    EXPECT_EQ(rows[0].second, DoneText(ReadFileBytes(Released(L"Orvane.exe")).size()));
    EXPECT_EQ(rows[1], std::make_pair(std::wstring(L"Updater.exe"), std::wstring(L"文件下载失败")));
}

TEST_F(UpdaterEndToEnd, WithoutAReleaseKeyAnUnsignedReleaseInstalls)
{
    m_checkSignatures = false;
    Serve();
    ASSERT_TRUE(DeleteFileW(Released(L"UpDate.ini.sig").c_str()));
    Install();
    StartUpdater();
    ASSERT_EQ(RunPass(), kSucceeded) << Describe();
    ExpectInstalledAsReleased();
}

// The parser's own limits, on manifests changed after signing: without a release key.
TEST_F(UpdaterEndToEnd, AManifestLineThatNamesNoFileIsReportedNotSkipped)
{
    m_checkSignatures = false;
    Serve();
    Install(true);
    const std::wstring first = ReleaseNames().front();
    ASSERT_TRUE(WriteFileBytes(At(first), "old"));
    // The line without a TAB would run into the first file's line and drop it from the plan.
    ASSERT_TRUE(WriteFileBytes(Released(L"UpDate.ini"),
                               "broken line\r\n" + ReadFileBytes(Released(L"UpDate.ini"))));
    StartUpdater();

    ASSERT_EQ(RunPass(), L"更新信息获取失败,请检测网络是否正常!") << Describe();
    EXPECT_EQ(m_driver.Text(kUpdate), L"更新");
    EXPECT_TRUE(m_driver.Rows().empty());
}

TEST_F(UpdaterEndToEnd, ManifestNamesOutsideTheInstallationAreNeverFetched)
{
    m_checkSignatures = false;
    Serve();
    const std::string evil = "evil";
    ASSERT_TRUE(WriteFileBytes(m_serverRoot / L"Tavrin\\GW2\\evil.dll", evil));
    const std::string md5 = "4034a346ccee15292d823416f7510a2f"; // of "evil"
    ASSERT_TRUE(WriteFileBytes(Released(L"UpDate.ini"),
                               ReadFileBytes(Released(L"UpDate.ini")) + "..\\evil.dll\t" + md5 +
                                   "\r\nC:\\evil.dll\t" + md5 + "\r\nskin\\..\\..\\evil.dll\t" +
                                   md5 + "\r\n"));
    Install(true);
    StartUpdater();

    ASSERT_EQ(RunPass(), kAllNew) << Describe();
    EXPECT_FALSE(FileExists(m_installRoot / L"evil.dll"));
    EXPECT_FALSE(FileExists(L"C:\\evil.dll"));
    for (const auto& request : m_server->Requests())
        EXPECT_EQ(request.target.find("evil"), std::string::npos) << request.target;
}

TEST_F(UpdaterEndToEnd, QuittingDuringATransferEndsTheProgramCleanly)
{
    Serve();
    ASSERT_TRUE(m_server->SetFault("/Tavrin/GW2/Update/data/big.bin",
                                   R"("stall": 60, "stall_after": 100000)"));
    Install();
    StartUpdater();

    m_driver.Click(kUpdate);
    ASSERT_TRUE(
        m_driver.WaitUntil([&] { return m_driver.Text(kCurrentFile) == L"data\\big.bin"; }));
    m_driver.Click(kQuit);
    EXPECT_EQ(m_driver.WaitForExit(15000), 0);
    EXPECT_FALSE(FileExists(At(L"delete.bat")));
}

namespace {

// The dialog as it shows on the screen, as a 24-bit BMP.
bool SaveWindowPicture(HWND window, const std::wstring& path)
{
    RECT frame;
    GetWindowRect(window, &frame);
    return SaveScreenPicture(frame, path);
}

} // namespace

// Pictures for the documentation (docs/updater/make-screenshots.sh runs it): the dialog while a
// file arrives and after the update. Not part of the test run.
TEST_F(UpdaterEndToEnd, DISABLED_Screenshots)
{
    wchar_t folder[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"ORVANE_SCREENSHOT_DIR", folder, MAX_PATH), 0u);
    // On a display of another density the dialog is taken in its own pixels, not scaled to ours.
    using SetContextFn = HANDLE(WINAPI*)(HANDLE);
    if (const auto setContext = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext"))))
        setContext(reinterpret_cast<HANDLE>(-4)); // per monitor, version 2
    Serve();
    ASSERT_TRUE(m_server->SetFault("/Tavrin/GW2/Update/data/big.bin",
                                   R"("stall": 8, "stall_after": 696320, "times": 1)"));
    Install();
    StartUpdater();
    SetForegroundWindow(m_driver.Dialog());

    m_driver.Click(kUpdate);
    ASSERT_TRUE(m_driver.WaitUntil([&] {
        const auto rows = m_driver.Rows();
        return !rows.empty() && rows.back().first == L"data\\big.bin" &&
               rows.back().second.find(L"696.32K") == 0;
    }));
    Sleep(1500); // let the dialog paint what it applied
    ASSERT_TRUE(SaveWindowPicture(m_driver.Dialog(), std::wstring(folder) + L"\\during.bmp"));

    ASSERT_TRUE(m_driver.WaitForText(kStatus, kSucceeded));
    Sleep(1500);
    ASSERT_TRUE(SaveWindowPicture(m_driver.Dialog(), std::wstring(folder) + L"\\after.bmp"));
    // The quit button is disabled after success; the title bar's close still ends the dialog.
    PostMessageW(m_driver.Dialog(), WM_CLOSE, 0, 0);
    EXPECT_EQ(m_driver.WaitForExit(), 0);
}
