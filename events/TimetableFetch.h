#pragma once

// The overlay's fetch of the timetable when it opens: download into the local copy on a worker,
// then load it on the overlay's thread.

#include "EventTimetable.h"

#include <string>

// The published timetable: the content server followed by "/tools/gwxml2.xml".
std::wstring TimetableUrl(const std::wstring& contentServer);
// The local copy: programFolder\user\gwxml2.xml.
std::wstring TimetableLocalCopy(const std::wstring& programFolder);

enum class TimetableFetch {
    Loaded,       // the lists hold the fresh copy; the overlay goes on with its rows
    NetworkError, // the download failed; the previous copy was neither read nor changed
    CopyMissing,  // downloaded, but there is no local copy to read
};

// Downloads `url` into `localCopy`; true when the copy now holds the complete file. Any thread.
// Downloads into the same copy take turns: an overlay closed before its download ended leaves it
// running, and the next overlay's must not write the same file meanwhile.
bool DownloadTimetable(const std::wstring& url, const std::wstring& localCopy);

// What the overlay goes on with once its download ended: loads the local copy after a successful
// download.
TimetableFetch LoadFetchedTimetable(EventTimetable& timetable, bool downloaded);

// The message box the overlay shows for a failed fetch (normal box without cancel).
struct FetchFailureMessage {
    std::wstring title;
    std::wstring text;
};
FetchFailureMessage MessageFor(TimetableFetch failure);
