#include "OverlayRules.h"

#include <algorithm>

namespace {

constexpr std::size_t kClipboardChars = 127;
constexpr std::size_t kBalloonChars = 255;
constexpr std::size_t kShortLine = 11;
constexpr int kRoomOnTheRight = 299;

} // namespace

std::wstring EventNameOfLabel(const std::wstring& label)
{
    const std::size_t space = label.find(L' ', 1);
    return space == std::wstring::npos ? std::wstring() : label.substr(0, space);
}

std::wstring CollectDetailTimes(std::vector<EventRecord>& allEvents, const std::wstring& eventName)
{
    std::wstring times;
    for (EventRecord& record : allEvents) {
        if (record.eventName != eventName)
            continue;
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
        if (end == std::string::npos || item.empty())
            break;
        items.push_back(item);
        at = end + 2;
    }
    items.resize(12);

    std::array<std::string, 6> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& a = items[2 * i];
        const std::string& b = items[2 * i + 1];
        lines[i] = a + " " + b;
        if (lines[i].size() < kShortLine)
            lines[i] = a + "  " + b;
    }
    return lines;
}

std::wstring DetailPictureName(const std::wstring& eventName)
{
    return eventName == L"暂无" ? L"暂无1.jpg" : eventName + L".jpg";
}

ScreenPoint DetailWindowPosition(int screenWidth, int overlayLeft, int overlayTop, int overlayRight)
{
    const int x =
        screenWidth - overlayRight > kRoomOnTheRight ? overlayRight + 5 : overlayLeft - 325;
    return {x, overlayTop + 5};
}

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
    return blinkCounter % 2 == 0 ? L"gw倒计时报警1.png" : L"gw倒计时报警2.png";
}
