#pragma once

// The overlay's and the detail window's rules that need no window: what the detail window lists,
// shows and opens and where it goes, which rows stay muted, when rows are read again, what a
// copied map code puts on the clipboard, and which flash image shows.

#include "EventRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The event name in a row's name label ("名称 lv:80"): the text before its first space. Empty
// when there is no space after the first character.
std::wstring EventNameOfLabel(const std::wstring& label);

// The start times of `eventName` in file order, each followed by "&&". An occurrence at "24:00"
// is rewritten to "0:00" in `allEvents` as it is collected, so the overlay's list holds "0:00"
// for it from then on.
std::wstring CollectDetailTimes(std::vector<EventRecord>& allEvents, const std::wstring& eventName);

// The detail window's six lines of start times, two per line, from the collected times (in the
// program's ANSI code page). A line is "a b", or "a  b" (two spaces) when "a b" is shorter than
// 11 characters; times after the twelfth are not shown.
std::array<std::string, 6> DetailTimeLines(const std::string& times);

// The picture that shows an event, looked up in the skin archive: "<name>.jpg", except "暂无1.jpg"
// for "暂无" and for a name that could lead the kit to a file outside the archive (one holding
// '\\', '/', ':' or "..").
std::wstring DetailPictureName(const std::wstring& eventName);

// Whether the guide link of the timetable may be handed to the shell: only web addresses
// ("http://" or "https://" with a host). The timetable comes from the network and the companion
// runs elevated, so files, shares and other schemes are never opened.
bool IsWebLink(const std::wstring& url);

// Where the detail window goes beside the overlay, in screen pixels: `gap` pixels right of it
// when it fits there inside the primary screen's work area, else left of it when it fits there,
// else on the side with more room; `gap` pixels below its top. Always moved inside the work area
// as far as its size allows.
struct ScreenPoint {
    int x;
    int y;
};
struct ScreenRect {
    int left;
    int top;
    int right;
    int bottom;
};
ScreenPoint DetailWindowPosition(const ScreenRect& workArea, const ScreenRect& overlay, int width,
                                 int height, int gap);

// The rows whose alarm the player switched off, kept by their name-and-level text, so that a
// muted event stays muted wherever a reload puts it.
class MutedRows {
  public:
    void Mute(const std::wstring& label) { m_labels.push_back(label); }
    // Removes the first equal entry.
    void Unmute(const std::wstring& label);
    bool IsMuted(const std::wstring& label) const;

  private:
    std::vector<std::wstring> m_labels;
};

// When the overlay reads its timetable again. Once every event of the day has passed, the first
// row stays in the past and each tick asks for a reload; reading an unchanged copy again then
// changes nothing until the copy or the day changes.
struct TimetableStamp {
    std::uint64_t writeTime = 0;
    std::uint64_t size = 0;
    int day = 0;
    int month = 0;
    bool operator==(const TimetableStamp& other) const;
};
class RowReloads {
  public:
    // Whether a reload asked for now may change the rows.
    bool Due(const TimetableStamp& now) const;
    // After a reload at `stamp`; `anyUpcoming`: some event still lies ahead today.
    void Reloaded(const TimetableStamp& stamp, bool anyUpcoming);

  private:
    std::optional<TimetableStamp> m_idleSince;
};

// What a click on a map code copies, and the balloon that confirms it, from the last shown event
// with that code; both empty when none has it.
struct CopiedCode {
    std::wstring clipboard;
    std::wstring balloon;
};
CopiedCode CopyTextsFor(const std::vector<EventRecord>& shownEvents, const std::wstring& code);

// The clipboard takes at most 127 characters (a 256-byte block with its terminating zero).
std::wstring ClipboardCut(const std::wstring& text);
// A balloon shows at most 255 characters.
std::wstring BalloonCut(const std::wstring& text);

// The alarm's flash image for the blink counter: one image on even seconds, the other on odd.
const wchar_t* FlashImage(int blinkCounter);
