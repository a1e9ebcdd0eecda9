#include "MyFun.h"

#include "Handles.h"

#include "ControlUpdates.h"
#include "DeleteBat.h"
#include "DurableFile.h"
#include "FileVersion.h"
#include "FileSystem.h"
#include "HttpRequest.h"
#include "Md5Line.h"
#include "PassProgress.h"
#include "ProgramMachine.h"
#include "SignatureCheck.h"
#include "SmallFetch.h"
#include "TextUtil.h"
#include "UpdateTexts.h"
#include "VersionOrder.h"
#include "WholeFile.h"
#include "WorkerThread.h"
#include "resource.h"

#include <windows.h>
#include <share.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

constexpr DWORD kDigestChunk = 1 << 20;
constexpr std::uint32_t kReadSize = 40960;
constexpr wchar_t kPlainHeaders[] = L"Cache-Control: no-cache\r\n";
constexpr wchar_t kUpdaterName[] = L"Updater.exe";

// Asks for the rest of a file from byte `from` on.
std::wstring RangeHeaders(std::uint64_t from)
{
    return std::wstring(kPlainHeaders) + L"Range:bytes=" + std::to_wstring(from) + L"-\r\n";
}

// Closes the request on every way out, as each user of a request must.
class RequestCloser {
  public:
    explicit RequestCloser(CHttpRequest& request) : m_request(request) {}
    ~RequestCloser() { m_request.Close(); }
    RequestCloser(const RequestCloser&) = delete;
    RequestCloser& operator=(const RequestCloser&) = delete;

  private:
    CHttpRequest& m_request;
};

// A manifest file's text ready for comparing; empty when it is missing.
bool ReadManifestText(const std::wstring& path, std::wstring& text)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return false;
        text = ManifestTextForComparison(L"");
        return true;
    }
    text = ManifestTextForComparison(FileCodePageToWide(CrLfToLf(bytes)));
    return true;
}

// The first bytes of a file, up to `limit`; empty when it cannot be read.
std::string ReadHead(const std::wstring& path, std::size_t limit)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string head(limit, '\0');
    DWORD got = 0;
    if (!file || !ReadFile(file.Get(), head.data(), static_cast<DWORD>(limit), &got, nullptr))
        return std::string();
    head.resize(got);
    return head;
}

bool WriteAll(HANDLE file, const char* bytes, std::uint32_t count)
{
    DWORD written = 0;
    return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

// Calls work(index, workspace) for every index below `count`, spread over one thread per core;
// each thread has a workspace of its own. Fewer threads (down to this one) still do all the work.
template <typename Workspace, typename Work>
void ForEachOnEveryCore(std::size_t count, const Work& work)
{
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const std::size_t cores = std::max<DWORD>(1, system.dwNumberOfProcessors);
    const std::size_t threads = std::min(cores, count);
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure; // the first; the others stop taking work
    const auto drain = [&] {
        try {
            Workspace workspace;
            for (std::size_t i; (i = next.fetch_add(1)) < count;)
                work(i, workspace);
        } catch (...) {
            next = count;
            std::lock_guard<std::mutex> hold(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    // This thread drains too; helpers that cannot be started leave their share to the others.
    std::deque<WorkerThread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        if (!helpers.emplace_back().Start("manifest digests", [&](StopSignal&) { drain(); }))
            break;
    }
    drain();
    for (WorkerThread& helper : helpers)
        helper.Join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

std::wstring CMyFun::GetModulePath() const
{
    const std::wstring path = ProgramPath();
    return path.empty() ? L"Error" : path;
}

bool CMyFun::BuildLocalManifest(const std::wstring& installDir) const
{
    // Text mode gives the CR LF line ends; other readers and writers may open it meanwhile.
    StdioFile manifest(_wfsopen((installDir + L"LocalDate.ini").c_str(), L"wt", _SH_DENYNO));
    if (!manifest)
        return false;
    ListFilesWithMd5(installDir, manifest.Get(), installDir);
    return true;
}

void CMyFun::ListFilesWithMd5(const std::wstring& folder, FILE* manifest,
                              const std::wstring& root) const
{
    std::vector<std::wstring> paths;
    for (FileSystem::FoundFile& file : FileSystem::FilesBelow(folder))
        paths.push_back(std::move(file.path));
    // Reading and hashing dominate; each core takes the next file, the lines wait for their turn.
    std::vector<std::string> lines(paths.size());
    ForEachOnEveryCore<Md5Workspace>(paths.size(), [&](std::size_t i, Md5Workspace& workspace) {
        lines[i] = WideToFileCodePage(paths[i].substr(root.size())) + "\t" +
                   CalculateMd5With(paths[i], workspace);
    });
    for (const std::string& line : lines)
        fwrite(line.data(), 1, line.size(), manifest);
}

std::string CMyFun::CalculateMd5(const std::wstring& path) const
{
    std::lock_guard<std::mutex> hold(m_md5Lock);
    return CalculateMd5With(path, m_md5);
}

std::string CMyFun::CalculateMd5With(const std::wstring& path, Md5Workspace& workspace)
{
    Md5Steps steps;
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        steps.opened = false;
        return Md5ManifestText(steps);
    }

    // A failed acquisition is tried again for the next file, as if each acquired its own.
    if (!workspace.provider)
        CryptAcquireContextW(workspace.provider.Receive(), nullptr, nullptr, PROV_RSA_FULL,
                             CRYPT_VERIFYCONTEXT);
    steps.contextAcquired = static_cast<bool>(workspace.provider);
    CryptHash hash;
    steps.hashCreated =
        CryptCreateHash(workspace.provider.Get(), CALG_MD5, 0, 0, hash.Receive()) != FALSE;
    LARGE_INTEGER size;
    steps.sizeRead = GetFileSizeEx(file.Get(), &size) != FALSE;

    // In chunks, so that no file needs a buffer of its own size.
    std::vector<BYTE>& chunk = workspace.chunk;
    chunk.resize(kDigestChunk);
    steps.contentHashed = steps.hashCreated;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), chunk.data(), kDigestChunk, &got, nullptr)) {
            steps.contentRead = false;
            break;
        }
        if (got == 0)
            break;
        if (steps.contentHashed && !CryptHashData(hash.Get(), chunk.data(), got, 0))
            steps.contentHashed = false;
    }
    file.Reset();

    DWORD length = 4;
    DWORD lengthSize = sizeof length;
    steps.lengthRead = CryptGetHashParam(hash.Get(), HP_HASHSIZE, reinterpret_cast<BYTE*>(&length),
                                         &lengthSize, 0) != FALSE;
    std::vector<BYTE> digest(length);
    DWORD digestSize = length;
    if (CryptGetHashParam(hash.Get(), HP_HASHVAL, digest.data(), &digestSize, 0))
        steps.digest.assign(digest.begin(), digest.begin() + digestSize);
    return Md5ManifestText(steps);
}

void CMyFun::DeleteManifestFiles(const std::wstring& installDir) const
{
    for (const wchar_t* name : {L"LocalDate.ini", L"UpDate.ini"}) {
        const std::wstring path = installDir + name;
        if (FileSystem::Exists(path))
            DeleteFileW(path.c_str());
    }
}

bool CMyFun::WriteDeleteBat(const std::wstring& installDir, const std::wstring& updaterMd5) const
{
    // Existence proves nothing: a pass that died inside the updater leaves a partial file.
    const bool replaceUpdater = HasDigest(installDir + L"Updater.exe.tmp", updaterMd5);
    return FileSystem::WriteWholeFile(
        installDir + L"delete.bat", WideToFileCodePage(DeleteBatText(installDir, replaceUpdater)));
}

bool CMyFun::RunHidden(const std::wstring& path) const
{
    std::wstring commandLine = L"\"" + path + L"\"";
    const std::wstring folder = path.substr(0, path.rfind(L'\\') + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, IDLE_PRIORITY_CLASS,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return false;
    // Nothing waits for the batch: it outlives the updater.
    UniqueHandle thread(process.hThread);
    UniqueHandle child(process.hProcess);
    return true;
}

ReleaseCheck CMyFun::CheckRelease(const std::wstring& versionUrl, const std::wstring& installDir,
                                  ReleaseTrust& trust) const
{
    trust.version.clear();
    CHttpRequest request;
    RequestCloser closer(request);
    const FetchedFile versionFile =
        FetchSmall(request, versionUrl + L"server_version.ini", kVersionFileLimit);
    switch (versionFile.result) {
    case FetchResult::Fetched:
        break;
    case FetchResult::Failed:
        return ReleaseCheck::Unreachable;
    case FetchResult::TooLarge:
        return ReleaseCheck::Refused;
    }
    const std::string& content = versionFile.bytes;
    const std::string version = ReleaseVersionText(content);
    if (!trust.publicKey.empty()) {
        const FetchedFile signature =
            FetchSmall(request, versionUrl + L"server_version.ini.sig", kSignatureLimit);
        if (signature.result != FetchResult::Fetched ||
            !VerifyReleaseFile(kVersionFileKind, trust.channel, version, content, signature.bytes,
                               trust.publicKey))
            return ReleaseCheck::Refused;
    }
    // An older release, however well signed, would take back what the installation has; a
    // companion without a readable version counts as the oldest.
    const std::string installed =
        WideToFileCodePage(ReadFileVersionText(installDir + L"Orvane.exe"));
    if (CompareVersions(version, installed) < 0)
        return ReleaseCheck::Refused;
    trust.version = version;
    return ReleaseCheck::Trusted;
}

UpdatePlan CMyFun::GetUpdateList(const std::wstring& releaseUrl, const std::wstring& installDir,
                                 std::wstring& outcome, const ReleaseTrust& trust,
                                 bool* untrusted) const
{
    outcome = kPlanError;
    if (untrusted)
        *untrusted = false;
    const auto refuse = [untrusted] {
        if (untrusted)
            *untrusted = true;
        return UpdatePlan();
    };
    const std::wstring serverPath = installDir + L"UpDate.ini";
    const std::wstring localPath = installDir + L"LocalDate.ini";

    std::string body; // the exact bytes a signature covers and the plan is read from
    CHttpRequest request;
    RequestCloser closer(request);
    int status = 0;
    if (request.SendGet(releaseUrl + L"UpDate.ini", status, kPlainHeaders) != CHTTP_REQUEST_OK ||
        status != 200)
        return {};
    const std::uint64_t announced = request.GetContentLength();
    if (announced > kManifestLimit)
        return refuse();
    {
        UniqueHandle file(CreateFileW(serverPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return {};
        char buffer[kReadSize];
        for (;;) {
            std::uint32_t got = 0;
            memset(buffer, 0, sizeof buffer);
            if (!request.Read(buffer, sizeof buffer, got))
                return {};
            if (got == 0)
                break;
            if (body.size() + got > kManifestLimit)
                return refuse();
            if (!WriteAll(file.Get(), buffer, got))
                return {};
            body.append(buffer, got);
        }
    }
    // A dropped connection ends the body early without a read error; a cut manifest would plan
    // too little and the pass would claim success.
    if (announced != 0 && body.size() < announced)
        return {};
    // Whoever can change the traffic can change the manifest and its digests together, or serve
    // the signed manifest of another release: with a release key nothing of it is read before
    // its signature checks out for this very release.
    if (!trust.publicKey.empty()) {
        const FetchedFile signature =
            FetchSmall(request, releaseUrl + L"UpDate.ini.sig", kSignatureLimit);
        if (signature.result != FetchResult::Fetched ||
            !VerifyReleaseFile(kManifestKind, trust.channel, trust.version, body, signature.bytes,
                               trust.publicKey))
            return refuse();
    }

    std::wstring localText;
    if (!ReadManifestText(localPath, localText))
        return {};
    std::optional<UpdatePlan> plan =
        CompareManifests(ManifestTextForComparison(FileCodePageToWide(CrLfToLf(body))), localText);
    if (!plan)
        return {};
    outcome = plan->empty() ? kPlanAllNew : kPlanPart;
    return std::move(*plan);
}

bool CMyFun::HasDigest(const std::wstring& path, const std::wstring& md5) const
{
    const std::string line = CalculateMd5(path);
    // The digest line is 32 hexadecimal digits and LF; failure words never match.
    if (line.size() != 33 || md5.size() != 32)
        return false;
    for (std::size_t i = 0; i < 32; ++i) {
        wchar_t expected = md5[i];
        if (expected >= L'A' && expected <= L'F')
            expected = static_cast<wchar_t>(expected - L'A' + L'a');
        if (static_cast<wchar_t>(line[i]) != expected)
            return false;
    }
    return true;
}

bool CMyFun::PutInPlace(const PlannedFile& file, const std::wstring& installDir) const
{
    const std::wstring target = installDir + file.name;
    const std::wstring temporary = target + L".tmp";
    // The running updater cannot be replaced: "delete.bat" swaps it in after the updater has
    // ended.
    if (file.name == kUpdaterName)
        return WriteDeleteBat(installDir, file.md5);
    // One step, so that an interruption never leaves the program without this file.
    return MoveDurably(temporary, target);
}

bool CMyFun::RunsHere(const PlannedFile& file, const std::wstring& path) const
{
    if (!IsProgramFileName(file.name))
        return true;
    static const std::optional<std::uint16_t> ours =
        ProgramMachine(ReadHead(ProgramPath(), kProgramHeaderLimit));
    const std::optional<std::uint16_t> its = ProgramMachine(ReadHead(path, kProgramHeaderLimit));
    return ours && its == ours;
}

bool CMyFun::DownloadFiles(const std::wstring& releaseUrl, const std::wstring& installDir,
                           const UpdatePlan& plan, ControlUpdates& controls, bool* untrusted) const
{
    if (untrusted)
        *untrusted = false;
    std::wstring dir = installDir;
    if (dir.back() != L'\\')
        dir += L'\\';
    // A new updater left by an earlier pass that this release no longer brings is stale; were it
    // kept, a later batch could still take it for a new one.
    const auto updater = std::find_if(plan.begin(), plan.end(), [](const PlannedFile& file) {
        return file.name == kUpdaterName;
    });
    const std::wstring updaterMd5 = updater != plan.end() ? updater->md5 : std::wstring();
    if (updater == plan.end())
        DeleteFileW((dir + kUpdaterName + L".tmp").c_str());
    if (plan.empty())
        return true;
    std::wstring url = releaseUrl;
    if (url.empty() || url.back() != L'/')
        url += L'/';
    const std::wstring oldProgram = dir + L"TavrinUIPro.exe";
    if (FileSystem::Exists(oldProgram))
        DeleteFileW(oldProgram.c_str());

    controls.SetProgressRange(0, kProgressMax);

    // Whether the server honours byte ranges decides, for the whole pass, whether temporary
    // files left by an interrupted pass are continued.
    bool resume = false;
    {
        CHttpRequest probe;
        RequestCloser closer(probe);
        int status = 0;
        if (probe.SendGet(ReleaseFileUrl(url, plan.front().name), status, RangeHeaders(1)) !=
                CHTTP_REQUEST_OK ||
            status == 404)
            return false;
        resume = status == 206;
    }

    controls.ClearList();
    const auto fileCount = static_cast<std::uint32_t>(plan.size());
    std::uint32_t done = 0;
    std::uint64_t position = 0;
    bool allArrived = true;
    std::vector<char> buffer(kReadSize);
    // Files that arrived with their digests, with their rows, waiting for the end of the pass.
    std::vector<std::pair<const PlannedFile*, int>> arrived;

    for (const PlannedFile& file : plan) {
        const int row = static_cast<int>(done);
        controls.SetText(IDC_CURRENT_FILE, file.name);
        controls.AppendRow(row, file.name, kRowStarting);

        const std::wstring temporary = dir + file.name + L".tmp";
        if (!CreateFolderPath(temporary.substr(0, temporary.rfind(L'\\'))))
            return false;

        const ULONGLONG startTick = GetTickCount64();
        std::uint64_t total = 1;
        std::uint64_t received = 0;
        bool complete = false;
        if (HasDigest(temporary, file.md5)) {
            // Complete and verified by an earlier pass that ended before its files went in
            // place: asking for the range after its end would only be refused.
            total = received = FileSystem::FileSize(temporary).value_or(0);
            complete = true;
        } else {
            // Only a file with something to continue asks for a range: a range from byte 0 of
            // an empty file cannot be satisfied, so such a file could never arrive.
            const std::uint64_t offset = resume ? FileSystem::FileSize(temporary).value_or(0) : 0;
            const bool ranged = offset > 0;
            UniqueHandle out(CreateFileW(
                temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                ranged ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!out)
                return false;
            LARGE_INTEGER end = {};
            if (ranged && !SetFilePointerEx(out.Get(), end, nullptr, FILE_END))
                return false;

            CHttpRequest request;
            RequestCloser closer(request);
            int status = 0;
            if (request.SendGet(ReleaseFileUrl(url, file.name), status,
                                ranged ? RangeHeaders(offset) : kPlainHeaders) != CHTTP_REQUEST_OK)
                return false;
            if (status != (ranged ? 206 : 200)) {
                // The range starts at or after the end: what is there cannot be continued, so
                // the next pass starts the file afresh.
                if (ranged && status == 416) {
                    out.Reset();
                    DeleteFileW(temporary.c_str());
                }
                return false;
            }
            const std::uint64_t announced = request.GetContentLength();
            total = announced != 0 ? announced : 1;
            for (;;) {
                std::uint32_t got = 0;
                std::fill(buffer.begin(), buffer.end(), 0);
                if (!request.Read(buffer.data(), kReadSize, got))
                    return false;
                position += ProgressStep(got, fileCount, total);
                controls.SetProgressPosition(
                    static_cast<int>(std::min<std::uint64_t>(position, kProgressMax)));
                received += got;
                controls.SetRowStatus(row, SizeProgressText(received, total));
                if (got == 0)
                    break;
                if (!WriteAll(out.Get(), buffer.data(), got))
                    return false;
            }
            if (!FlushAndClose(out))
                return false;
            // A connection closed early looks like a clean end of the body: keep what arrived
            // for the next pass to continue.
            if (announced != 0 && received < announced)
                return false;
            // A byte count that matches proves nothing about the content.
            complete = HasDigest(temporary, file.md5);
            if (!complete)
                DeleteFileW(temporary.c_str());
        }
        if (complete && !RunsHere(file, temporary)) {
            // A tree made for another build: nothing of it may go in place, not even what
            // arrived before this file.
            controls.SetRowStatus(row, kRowFailed);
            DeleteFileW(temporary.c_str());
            for (const auto& waiting : arrived)
                DeleteFileW((dir + waiting.first->name + L".tmp").c_str());
            if (untrusted)
                *untrusted = true;
            return false;
        }
        if (complete)
            arrived.emplace_back(&file, row);

        ++done;
        position = PositionAfterFiles(done, fileCount);
        controls.SetProgressPosition(static_cast<int>(position));
        const auto elapsed = static_cast<std::uint32_t>(GetTickCount64() - startTick);
        controls.SetRowStatus(row, complete ? SizeDoneText(received, total) : kRowFailed);
        controls.SetText(IDC_SPEED, SpeedText(SpeedKiloBytesPerSecond(total, elapsed)));
        controls.SetText(IDC_FILE_COUNTER, CounterText(done, fileCount));
        allArrived = allArrived && complete;
    }
    // Only now does the installation change, each file in one step: a pass that stopped early
    // left it as it was, its verified files waiting for the next pass.
    bool allInPlace = allArrived;
    for (const auto& [file, row] : arrived) {
        if (!PutInPlace(*file, dir)) {
            controls.SetRowStatus(row, kRowFailed);
            allInPlace = false;
        }
    }
    WriteDeleteBat(dir, updaterMd5);
    return allInPlace;
}
