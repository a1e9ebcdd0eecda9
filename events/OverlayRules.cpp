/*
 * Decides what the overlay and its detail window show, copy and open, working on plain values so
 * that callers do the drawing and system calls. Start times pass through two steps:
 * CollectDetailTimes joins them with "&&", and DetailTimeLines splits such a text again after its
 * conversion to narrow characters. Only RowReloads and MutedRows keep state between calls;
 * CollectDetailTimes alone alters its caller's records.
 */
#include "OverlayRules.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr std::size_t kClipboardChars = 127;
constexpr std::size_t kBalloonChars = 255;
constexpr std::size_t kShortLine = 11;

} // namespace

std::wstring EventNameOfLabel(const std::wstring& label)
{
    // Searching from the second character means a leading space does not end the name.
    const std::size_t space = label.find(L' ', 1);
    return space == std::wstring::npos ? std::wstring() : label.substr(0, space);
}

std::wstring CollectDetailTimes(std::vector<EventRecord>& allEvents, const std::wstring& eventName)
{
    std::wstring times;
    for (EventRecord& record : allEvents) {
        if (record.eventName != eventName)
            continue;
        // Rewritten before it is appended, so list and text agree; a second call returns the same
        // text.
        if (record.refreshTime == L"24:00")
            record.refreshTime = L"0:00";
        times += record.refreshTime + L"&&";
    }
    return times;
}

std::array<std::string, 6> DetailTimeLines(const std::string& times)
{
    // Items are cut at "&&"; the first empty one ends the list.
    std::vector<std::string> items;
    std::size_t at = 0;
    while (items.size() < 12) {
        const std::size_t end = times.find("&&", at);
        const std::string item =
            times.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // An item counts only if "&&" follows it: "12:30&&18:00" yields just "12:30".
        if (end == std::string::npos || item.empty())
            break;
        items.push_back(item);
        at = end + 2;
    }
    // Padding with empty strings keeps the index 2 * i + 1 valid for all six lines.
    items.resize(12);

    std::array<std::string, 6> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& a = items[2 * i];
        const std::string& b = items[2 * i + 1];
        lines[i] = a + " " + b;
        // "9:00 12:30" has 10 characters and gets the second space; "12:30 18:30" has 11 and keeps
        // one. A line without times becomes two spaces, not an empty string.
        if (lines[i].size() < kShortLine)
            lines[i] = a + "  " + b;
    }
    return lines;
}

std::wstring DetailPictureName(const std::wstring& eventName)
{
    const bool leavesTheArchive = eventName.find_first_of(L"\\/:") != std::wstring::npos ||
                                  eventName.find(L"..") != std::wstring::npos;
    if (eventName == L"暂无" || leavesTheArchive)
        return L"暂无1.jpg";
    return eventName + L".jpg";
}

bool IsWebLink(const std::wstring& url)
{
    std::wstring scheme;
    const std::size_t colon = url.find(L"://");
    if (colon == std::wstring::npos)
        return false;
    for (std::size_t i = 0; i < colon; ++i)
        scheme += static_cast<wchar_t>(std::towlower(url[i]));
    if (scheme != L"http" && scheme != L"https")
        return false;
    const std::size_t host = colon + 3;
    return host < url.size() && url[host] != L'/' && url[host] != L'\\';
}

ScreenPoint DetailWindowPosition(const ScreenRect& workArea, const ScreenRect& overlay, int width,
                                 int height, int gap)
{
    // Both rooms already exclude the gap. With a work area from 0 to 1920, an overlay from 1500 to
    // 1800, width 400 and gap 10, the right has 110 and the left 1490, so x becomes 1090.
    const int roomRight = workArea.right - overlay.right - gap;
    const int roomLeft = overlay.left - gap - workArea.left;
    const int right = overlay.right + gap, left = overlay.left - gap - width;
    int x = roomRight >= width      ? right
            : roomLeft >= width     ? left
            : roomRight >= roomLeft ? right
                                    : left;
    int y = overlay.top + gap;
    // The left and top edges win over the right and bottom ones when the window is larger than
    // the work area: its caption and picture stay on the screen.
    x = std::max(workArea.left, std::min(x, workArea.right - width));
    y = std::max(workArea.top, std::min(y, workArea.bottom - height));
    return {x, y};
}

bool TimetableStamp::operator==(const TimetableStamp& other) const
{
    return writeTime == other.writeTime && size == other.size && day == other.day &&
           month == other.month;
}

bool RowReloads::Due(const TimetableStamp& now) const
{
    // Without a stored stamp, as at the start or while events lie ahead, every request is due.
    return !m_idleSince || !(*m_idleSince == now);
}

// Call it after each reload, or Due keeps judging by the previous outcome. The day is part of the
// stamp because an unchanged copy has upcoming events again after midnight.
void RowReloads::Reloaded(const TimetableStamp& stamp, bool anyUpcoming)
{
    if (anyUpcoming)
        m_idleSince.reset();
    else
        m_idleSince = stamp;
}

// Mute does not check for duplicates, so a label muted twice needs two calls. An unknown label is
// ignored.
void MutedRows::Unmute(const std::wstring& label)
{
    const auto found = std::find(m_labels.begin(), m_labels.end(), label);
    if (found != m_labels.end())
        m_labels.erase(found);
}

bool MutedRows::IsMuted(const std::wstring& label) const
{
    return std::find(m_labels.begin(), m_labels.end(), label) != m_labels.end();
}

CopiedCode CopyTextsFor(const std::vector<EventRecord>& shownEvents, const std::wstring& code)
{
    const EventRecord* found = nullptr;
    // No break here: a later record with the same code replaces an earlier match.
    for (const EventRecord& record : shownEvents)
        if (record.code == code)
            found = &record;
    if (!found)
        return {};
    return {found->eventName + found->code + L"刷新时间: " + found->refreshTime +
                L" 数据来源于30418激战2Tavrin",
            found->refreshTime + L" " + found->eventName +
                L"已刷新 传送点已经复制，请在游戏聊天窗口按CTRL+V粘贴并发送"};
}

std::wstring ClipboardCut(const std::wstring& text)
{
    return text.substr(0, kClipboardChars);
}

std::wstring BalloonCut(const std::wstring& text)
{
    return text.substr(0, kBalloonChars);
}

const wchar_t* FlashImage(int blinkCounter)
{
    // Comparing with 0 also handles negative counters, where an odd value gives -1.
    return blinkCounter % 2 == 0 ? L"gw倒计时报警1.png" : L"gw倒计时报警2.png";
}
