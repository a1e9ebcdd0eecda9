#pragma once

// The overlay's fetch of the timetable when it opens: download into the local copy, then load it.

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

// Downloads `url` into the timetable's local copy and loads it.
TimetableFetch FetchTimetable(EventTimetable& timetable, const std::wstring& url);

// The message box the overlay shows for a failed fetch (normal box without cancel).
struct FetchFailureMessage {
    std::wstring title;
    std::wstring text;
};
FetchFailureMessage MessageFor(TimetableFetch failure);
