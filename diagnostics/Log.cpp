#include "Log.h"

#include "Handles.h"
#include "LogFormat.h"
#include "TextUtil.h"

#include <share.h>
#include <cstdio>

namespace {

// "log" beside the executable; the working folder's when the executable cannot be named.
std::wstring DefaultLogFolder()
{
    const std::wstring folder = ProgramFolder();
    return folder.empty() ? L"log" : folder + L"\\log";
}

} // namespace

Log::Log() : Log(DefaultLogFolder()) {}

Log::Log(const std::wstring& folder) : m_directory(folder)
{
    // A folder that cannot be made leaves a log whose writes all fail quietly.
    EnsureDirectory(m_directory);
    m_directory += L'\\';
    m_files[LogInter] = L"log_inter.log";
    m_files[LogIpc] = L"log_IPC.log";
    m_files[LogDll] = L"log_DLL.log";
    InitializeCriticalSection(&m_lock);
}

Log::~Log()
{
    DeleteCriticalSection(&m_lock);
}

std::wstring Log::TimestampPrefix() const
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return FormatTimestampPrefix(
        {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond});
}

void Log::Write(int id, const std::wstring& text, bool stamped)
{
    auto file = m_files.find(id);
    if (file == m_files.end())
        return;
    const std::wstring path = m_directory + file->second;
    const std::string record = WideToFileCodePage(stamped ? TimestampPrefix() + text : text);

    EnterCriticalSection(&m_lock);
    // Text mode turns each "\n" into CR LF; other processes may read or write the file meanwhile.
    if (const StdioFile out{_wfsopen(path.c_str(), L"at", _SH_DENYNO)})
        fwrite(record.data(), 1, record.size(), out.Get());
    LeaveCriticalSection(&m_lock);
}

bool EnsureDirectory(const std::wstring& path)
{
    if (path.empty())
        return false;
    WIN32_FIND_DATAW found;
    if (FindHandle(FindFirstFileW(path.c_str(), &found))) {
        // Something by that name is there; whether it is a folder is for the first write to find.
        return true;
    }
    if (CreateDirectoryW(path.c_str(), nullptr))
        return true;
    size_t cut = path.rfind(L'\\');
    if (cut == std::wstring::npos || cut == 0)
        return false;
    if (!EnsureDirectory(path.substr(0, cut)))
        return false;
    return CreateDirectoryW(path.c_str(), nullptr) != FALSE;
}
