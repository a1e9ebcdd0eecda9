#include "TimetableFetch.h"

#include "DownloadFile.h"

std::wstring TimetableUrl(const std::wstring& contentServer)
{
    return contentServer + L"/tools/gwxml2.xml";
}

std::wstring TimetableLocalCopy(const std::wstring& programFolder)
{
    return programFolder + L"\\user\\gwxml2.xml";
}

TimetableFetch FetchTimetable(EventTimetable& timetable, const std::wstring& url)
{
    if (DownloadFile(url, timetable.LocalCopy().wstring(), nullptr, nullptr, false) != DOWNLOAD_OK)
        return TimetableFetch::NetworkError;
    return timetable.LoadTimetable() ? TimetableFetch::Loaded : TimetableFetch::CopyMissing;
}

FetchFailureMessage MessageFor(TimetableFetch failure)
{
    if (failure == TimetableFetch::NetworkError)
        return {L"错误", L"\n\t网络连接错误"};
    return {L"错误", L"\n\txml数据文件不存在"};
}
