/*
 * Turns the timetable's XML bytes into per-event rows and judges start times against a clock that
 * is read afresh for each judgement. Loading fills the full list first, then derives the shown
 * occurrences and the distinct names from it, so those two hold copies that later edits of the
 * full list do not reach. Countdown, start and advance checks share one parser for start times.
 * The remembered day links successive ticks: UpdateCountdown compares against it, and
 * RememberToday renews it.
 */
#include "EventTimetable.h"

#include "TimetableFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

const wchar_t kStarted[] = L"已开始";

// A leading run of decimal digits; 0 when there is none. Capped well above any time of day so
// that a long run cannot overflow.
int LeadingNumber(const std::wstring& text, size_t from)
{
    // The cap applies after each digit, so the largest intermediate value is 100000 * 10 + 9,
    // which fits an int.
    int value = 0;
    for (size_t i = from; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = std::min(value * 10 + (text[i] - L'0'), 100000);
    return value;
}

// Parts without leading digits read as 0, so "ab:cd" counts as midnight too. "24:00" parses to
// hour 24 and does not.
bool IsMidnightAtStart(const StartTime& start)
{
    return start.hour <= 0 && start.minute <= 0;
}

bool HasName(const std::vector<EventRecord>& records, const std::wstring& name)
{
    return std::any_of(records.begin(), records.end(),
                       [&](const EventRecord& record) { return record.eventName == name; });
}

} // namespace

std::optional<StartTime> ParseRefreshTime(const std::wstring& refreshTime)
{
    if (refreshTime.empty())
        return std::nullopt;
    const size_t colon = refreshTime.find(L':', 1);
    if (colon == std::wstring::npos)
        return std::nullopt;
    // Neither part is range-checked. "24:00" keeps hour 24, which exceeds any clock hour, so it
    // stays upcoming all day and counts down to 1440 minutes.
    return StartTime{LeadingNumber(refreshTime, 0), LeadingNumber(refreshTime, colon + 1)};
}

EventTimetable::EventTimetable(std::filesystem::path localCopy, LocalClock clock,
                               CharsetConverter converter)
    : m_localCopy(std::move(localCopy)), m_clock(std::move(clock)),
      m_converter(std::move(converter))
{
}

bool EventTimetable::LoadTimetable()
{
    // With an error code the check does not throw; a path that cannot be queried counts as no
    // copy.
    std::error_code error;
    if (!std::filesystem::is_regular_file(m_localCopy, error))
        return false;
    std::ifstream file(m_localCopy, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());

    // Reading through stream buffer iterators leaves the stream's state flags alone, so this tests
    // whether the open succeeded. A copy that cannot be opened empties the lists and still returns
    // true.
    m_allEvents = file ? ParseTimetable(bytes, m_converter) : std::vector<EventRecord>();
    m_shownEvents.clear();
    m_eventNames.clear();

    // Each name's first upcoming occurrence in file order; for a file in time order the soonest.
    for (const EventRecord& record : m_allEvents)
        if (IsUpcoming(record.refreshTime) && !HasName(m_shownEvents, record.eventName))
            m_shownEvents.push_back(record);

    for (const EventRecord& record : m_allEvents)
        if (std::find(m_eventNames.begin(), m_eventNames.end(), record.eventName) ==
            m_eventNames.end())
            m_eventNames.push_back(record.eventName);

    // Events with nothing left today show their last occurrence of the day.
    for (const std::wstring& name : m_eventNames) {
        // These rows are appended behind the upcoming ones, so ShownEvents is not in file order
        // overall.
        if (HasName(m_shownEvents, name))
            continue;
        // The search runs backwards and must succeed, because every name was taken from
        // m_allEvents; that makes the dereference below valid.
        auto last =
            std::find_if(m_allEvents.rbegin(), m_allEvents.rend(),
                         [&](const EventRecord& record) { return record.eventName == name; });
        m_shownEvents.push_back(*last);
    }
    return true;
}

bool EventTimetable::IsUpcoming(const std::wstring& refreshTime) const
{
    const std::optional<StartTime> start = ParseRefreshTime(refreshTime);
    if (!start)
        return false;
    const LocalTime now = m_clock();
    // Without this case "0:00" could never be upcoming, since no clock time lies before it.
    if (IsMidnightAtStart(*start) && now.hour == 0 && now.minute < 5)
        return true;
    // Strict comparison: at 12:30 an occurrence at "12:30" is no longer upcoming.
    return start->hour > now.hour || (start->hour == now.hour && start->minute > now.minute);
}

bool EventTimetable::UpdateCountdown(std::wstring& label, const std::wstring& refreshTime)
{
    const std::optional<StartTime> start = ParseRefreshTime(refreshTime);
    if (!start)
        return false;
    if (IsMidnightAtStart(*start)) {
        label = kStarted;
        return false;
    }

    const LocalTime now = m_clock();
    // Day 1 is not greater than 31, so the month is compared as well; a new month is adopted here
    // at once.
    if (m_rememberedDay == 0 || now.month != m_rememberedMonth) {
        m_rememberedDay = now.day;
        m_rememberedMonth = now.month;
    } else if (now.day > m_rememberedDay) {
        // The remembered day is left unchanged, so the remaining rows of the same tick pause too.
        return false; // midnight has passed since the last tick
    }

    // Compared in whole minutes, so a start in the current minute counts as started and `left`
    // below cannot be negative.
    const int startMinute = start->hour * 60 + start->minute;
    if (startMinute <= now.hour * 60 + now.minute) {
        label = kStarted;
        return false;
    }
    // Shown one second short, so the seconds field reads 59 - s and the last second reads 0:0:0.
    const int left = startMinute * 60 - (now.hour * 3600 + now.minute * 60 + now.second) - 1;
    // For "12:30" at 12:28:15, left is 45000 - 44895 - 1 = 104, shown as 0:1:44; the parts are not
    // zero-padded.
    label = std::to_wstring(left / 3600) + L":" + std::to_wstring(left % 3600 / 60) + L":" +
            std::to_wstring(left % 60);
    return true;
}

bool EventTimetable::IsJustStarted(const std::wstring& refreshTime) const
{
    const std::optional<StartTime> start = ParseRefreshTime(refreshTime);
    if (!start)
        return false;
    const LocalTime now = m_clock();
    const int sinceStart = now.minute - start->minute;
    // "12:30" matches from 12:30:00 to 12:34:59, while "12:58" no longer matches at 13:00.
    return now.hour == start->hour && sinceStart >= 0 && sinceStart <= 4;
}

bool EventTimetable::AdvanceEvent(std::wstring& timeLabel, const std::wstring& eventName)
{
    auto next =
        std::find_if(m_allEvents.begin(), m_allEvents.end(), [&](const EventRecord& record) {
            return record.eventName == eventName && IsUpcoming(record.refreshTime);
        });
    if (next == m_allEvents.end())
        return false;
    // The label is written even if no shown record has this name.
    timeLabel = next->refreshTime;
    auto shown =
        std::find_if(m_shownEvents.begin(), m_shownEvents.end(),
                     [&](const EventRecord& record) { return record.eventName == eventName; });
    if (shown != m_shownEvents.end())
        *shown = *next;
    return true;
}

void EventTimetable::RememberToday()
{
    // One reading supplies both values, so midnight cannot fall between day and month.
    const LocalTime now = m_clock();
    m_rememberedDay = now.day;
    m_rememberedMonth = now.month;
}
