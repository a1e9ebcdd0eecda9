#include "TimetableFetch.h"

#include "DownloadFile.h"

#include <mutex>

std::wstring TimetableUrl(const std::wstring& contentServer)
{
    return contentServer + L"/tools/gwxml2.xml";
}

std::wstring TimetableLocalCopy(const std::wstring& programFolder)
{
    return programFolder + L"\\user\\gwxml2.xml";
}

bool DownloadTimetable(const std::wstring& url, const std::wstring& localCopy)
{
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> turn(oneAtATime);
    return DownloadFile(url, localCopy, nullptr, nullptr, false) == DOWNLOAD_OK;
}

TimetableFetch LoadFetchedTimetable(EventTimetable& timetable, bool downloaded)
{
    if (!downloaded)
        return TimetableFetch::NetworkError;
    return timetable.LoadTimetable() ? TimetableFetch::Loaded : TimetableFetch::CopyMissing;
}

FetchFailureMessage MessageFor(TimetableFetch failure)
{
    if (failure == TimetableFetch::NetworkError)
        return {L"错误", L"\n\t网络连接错误"};
    return {L"错误", L"\n\txml数据文件不存在"};
}
