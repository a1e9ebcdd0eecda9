#include "UtilLog.h"

#include "Handles.h"
#include "TextUtil.h"

#include <cstdio>
#include <string>

// Records go, one line each, to "log\libLog.log" beside the program that loaded this library:
// "[stamp]\t<level>\t<module>\t<source file>:<line>\t<text>" with CR LF.

namespace Util {
namespace Log {

struct Guard::Record {
    int level;
    std::string module;
    std::string sourceFile;
    int line;
    std::string text;
};

namespace {

CRITICAL_SECTION* RecordsLock()
{
    // Lives until the process ends: records may be written from any thread at any time.
    static struct Lock {
        Lock() { InitializeCriticalSection(&section); }
        CRITICAL_SECTION section;
    } lock;
    return &lock.section;
}

std::wstring RecordsPath()
{
    std::wstring folder = ProgramFolder();
    if (folder.empty())
        return std::wstring();
    folder += L"\\log";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\libLog.log";
}

// One record is one line: line breaks inside the text would split it.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

} // namespace

bool genericLogCheckLevel(int level)
{
    return level >= 0 && level <= 7;
}

void Guard::Stream::Append(const char* bytes, std::size_t count)
{
    if (bytes && count)
        m_owner.m_record->text.append(bytes, count);
}

Guard::Guard(int level, const char* module, const char* sourceFile, int line)
    : m_record(new Record{level, module ? module : "", sourceFile ? sourceFile : "", line, {}}),
      m_stream(*this)
{
}

Guard::~Guard()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%d-%02d-%02d %02d:%02d:%02d]", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    std::string line = std::string(stamp) + "\t" + std::to_string(m_record->level) + "\t" +
                       OneLine(m_record->module) + "\t" + OneLine(m_record->sourceFile) + ":" +
                       std::to_string(m_record->line) + "\t" + OneLine(m_record->text) + "\r\n";
    delete m_record;

    const std::wstring path = RecordsPath();
    EnterCriticalSection(RecordsLock());
    if (const UniqueHandle file{CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)}) {
        DWORD written = 0;
        WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    LeaveCriticalSection(RecordsLock());
}

} // namespace Log
} // namespace Util
