#pragma once

#include <string>

// One <Event> element of the timetable: its 14 attributes in file order, copied as a whole.
// A missing attribute is the empty string.
struct EventRecord {
    std::wstring type;
    std::wstring eventName; // identifies the event; its elements are the occurrences of one day
    std::wstring grade;
    std::wstring code;        // map code the player pastes into the game chat
    std::wstring refreshTime; // start of this occurrence, H:MM; "24:00" is the coming midnight
    std::wstring region;
    std::wstring rockmine;
    std::wstring equipment;
    std::wstring package;
    std::wstring posImage;
    std::wstring attackText;
    std::wstring attackUrl; // "null" when there is no guide page
    std::wstring bossImage;
    std::wstring duration;
};

bool operator==(const EventRecord& a, const EventRecord& b);
inline bool operator!=(const EventRecord& a, const EventRecord& b)
{
    return !(a == b);
}
