#pragma once

#include "CharsetConverter.h"
#include "EventRecord.h"
#include "LocalTime.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The event overlay's model: the timetable's events, the occurrence each row shows, and the time
// rules that compare start times with the PC's local clock. Everything runs on the overlay's
// thread; the clock is read through `clock` at every evaluation.
class EventTimetable {
  public:
    EventTimetable(std::filesystem::path localCopy, LocalClock clock,
                   CharsetConverter converter = ConvertCharsetToUtf8);

    // Rebuilds the three lists from the local copy. False only when the copy does not exist (the
    // lists then stay as they were); a copy without events or not well-formed empties them.
    bool LoadTimetable();

    // Whether the occurrence still lies ahead today ("0:00" counts from 00:00 to 00:04).
    bool IsUpcoming(const std::wstring& refreshTime) const;

    // Writes the countdown (or "已开始") into `label`; true while the occurrence lies ahead.
    // False without touching `label` for an empty time and on the first evaluation after
    // midnight (until RememberToday).
    bool UpdateCountdown(std::wstring& label, const std::wstring& refreshTime);

    // Whether the occurrence started less than five minutes ago within the same hour.
    bool IsJustStarted(const std::wstring& refreshTime) const;

    // Moves `eventName` on to its first upcoming occurrence: its start time goes into
    // `timeLabel` and its record replaces the shown one. False, touching nothing, when no
    // occurrence of it is left today.
    bool AdvanceEvent(std::wstring& timeLabel, const std::wstring& eventName);

    // Remembers today's day and month; the overlay's tick calls it after its last row, which ends
    // the midnight pause of UpdateCountdown.
    void RememberToday();

    const std::filesystem::path& LocalCopy() const { return m_localCopy; }
    const std::vector<EventRecord>& AllEvents() const { return m_allEvents; }
    // The detail window rewrites occurrences at "24:00" to "0:00" here until the next load.
    std::vector<EventRecord>& MutableAllEvents() { return m_allEvents; }
    const std::vector<EventRecord>& ShownEvents() const { return m_shownEvents; }
    const std::vector<std::wstring>& EventNames() const { return m_eventNames; }

  private:
    std::filesystem::path m_localCopy;
    LocalClock m_clock;
    CharsetConverter m_converter;

    std::vector<EventRecord> m_allEvents;   // every <Event>, in file order
    std::vector<EventRecord> m_shownEvents; // one per distinct name: the occurrence its row shows
    std::vector<std::wstring> m_eventNames; // distinct names in order of first appearance

    int m_rememberedDay = 0; // 0 until the first countdown
    int m_rememberedMonth = 0;
};

// Hour and minute of a start time "H:MM" (each a leading run of digits, so "09:05:00" is 9:05).
// Empty for the empty value and for a value without ':' after its first character: such an
// occurrence has no time, never comes up and never counts down.
struct StartTime {
    int hour;
    int minute;
};
std::optional<StartTime> ParseRefreshTime(const std::wstring& refreshTime);
