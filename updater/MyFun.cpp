#include "MyFun.h"

#include "DeleteBat.h"
#include "Md5Line.h"
#include "TextUtil.h"
#include "WinHandles.h"

#include <windows.h>
#include <share.h>

#include <vector>

namespace {

constexpr DWORD kDigestChunk = 1 << 20;

bool PathExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes)
{
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    DWORD written = 0;
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
           written == bytes.size();
}

} // namespace

std::wstring CMyFun::GetModulePath() const
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return L"Error";
    return path;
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
    std::wstring base = folder;
    if (base.empty() || base.back() != L'\\')
        base += L'\\';
    WIN32_FIND_DATAW entry;
    FindHandle search(FindFirstFileW((base + L"*.*").c_str(), &entry));
    if (!search)
        return;
    do {
        const std::wstring name = entry.cFileName;
        const std::wstring path = base + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (name != L"." && name != L"..")
                ListFilesWithMd5(path, manifest, root);
            continue;
        }
        const std::string line =
            WideToFileCodePage(path.substr(root.size())) + "\t" + CalculateMd5(path);
        fwrite(line.data(), 1, line.size(), manifest);
    } while (FindNextFileW(search.Get(), &entry));
}

std::string CMyFun::CalculateMd5(const std::wstring& path) const
{
    Md5Steps steps;
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        steps.opened = false;
        return Md5ManifestText(steps);
    }

    CryptProvider provider;
    steps.contextAcquired = CryptAcquireContextW(provider.Receive(), nullptr, nullptr,
                                                 PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) != FALSE;
    CryptHash hash;
    steps.hashCreated = CryptCreateHash(provider.Get(), CALG_MD5, 0, 0, hash.Receive()) != FALSE;
    LARGE_INTEGER size;
    steps.sizeRead = GetFileSizeEx(file.Get(), &size) != FALSE;

    // In chunks, so that no file needs a buffer of its own size.
    std::vector<BYTE> chunk(kDigestChunk);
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
        if (PathExists(path))
            DeleteFileW(path.c_str());
    }
}

bool CMyFun::WriteDeleteBat(const std::wstring& installDir) const
{
    const bool replaceUpdater = PathExists(installDir + L"Updater.exe.tmp");
    return WriteWholeFile(installDir + L"delete.bat",
                          WideToFileCodePage(DeleteBatText(installDir, replaceUpdater)));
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
    KernelHandle thread(process.hThread);
    KernelHandle child(process.hProcess);
    return true;
}
