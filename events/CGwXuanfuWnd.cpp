/*
 * Runs the overlay that lists upcoming events with countdowns, alarms and codes to copy.
 * InitWindow shows a loading label and starts a worker that downloads the timetable;
 * OnTimetableFetched then loads it, builds the rows and starts two timers. One drives Tick, which
 * updates countdowns, flashes alarms and reloads rows that have run out; the other closes the
 * detail window once the mouse has left. The labels themselves hold state: Tick reads each start
 * time back from its label. Rows are numbered from 1, and row n sits at m_rows[n - 1].
 */
#include "CGwXuanfuWnd.h"

#include "CButtonUI.h"
#include "CCheckBoxUI.h"
#include "CContainerUI.h"
#include "CGwChildWnd.h"
#include "CLabelUI.h"
#include "CMessageNoCnlBoxWndNormal.h"
#include "CScrollBarUI.h"
#include "ClockOffset.h"
#include "ClockSync.h"
#include "DeploySettings.h"
#include "Log.h"
#include "SystemClock.h"
#include "TextUtil.h"

#include <mmsystem.h>
#include <windowsx.h>

#include <cwchar>
#include <filesystem>

namespace {

constexpr UINT_PTR kTickTimer = 10086;
constexpr UINT_PTR kDetailWatchTimer = 10087;
// Out of 255, so the overlay is about 76 percent opaque.
constexpr BYTE kOverlayAlpha = 195;
constexpr DWORD kNormalText = 0xCEAF80;
constexpr DWORD kMutedText = 0x4A4949;
// Only the switches of the first 13 rows react to clicks.
constexpr int kLastSwitchingRow = 13;
// Compared with m_blinkCounter, which Tick raises once per one-second tick.
constexpr int kBlinkSeconds = 20;
constexpr UINT kBalloonIconId = 1;

const wchar_t kAlarmOn[] = L"gw2-闹钟开启.png";
const wchar_t kAlarmOff[] = L"gw2-闹钟未开启.png";
const wchar_t kBalloonTitle[] = L"【激战2Tavrin】";

// The overlay's clock: the local clock, moved by the offset to network time where the clock
// itself could not be set.
LocalTime OverlayClock()
{
    return theNetworkClockOffset().Apply(ReadSystemLocalTime());
}

// `pattern` takes one %d, and the finished name must fit 64 units with its terminator.
std::wstring Numbered(const wchar_t* pattern, int index)
{
    wchar_t name[64];
    swprintf(name, 64, pattern, index);
    return name;
}

// The row index in a name made of `prefix` and a number; 0 when the name is not of that form.
int IndexAfter(const std::wstring& name, const std::wstring& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    int index = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        // The bound on `index` is tested before the multiplication, so the value cannot overflow
        // an int. With the prefix "CkBoxTime", "CkBoxTime7" gives 7, while "CkBoxTime" alone and
        // "CkBoxTimeX" give 0.
        if (name[i] < L'0' || name[i] > L'9' || index > 100000)
            return 0;
        index = index * 10 + (name[i] - L'0');
    }
    return index;
}

// The new control belongs to the caller until it is added to a container.
template <typename Control> Control* Floating(const std::wstring& name, RECT rect)
{
    auto* control = new Control();
    control->SetName(name.c_str());
    control->SetFloat(true);
    control->SetPos(rect);
    return control;
}

// _TRUNCATE cuts a text that is too long and still terminates it, where wcsncpy_s would otherwise
// treat it as an invalid parameter.
template <std::size_t N> void CopyInto(wchar_t (&target)[N], const std::wstring& text)
{
    wcsncpy_s(target, N, text.c_str(), _TRUNCATE);
}

// The border does not count as inside, so an empty rectangle contains no point; WatchDetailWindow
// relies on that.
bool StrictlyInside(const RECT& rect, POINT point)
{
    return rect.left < point.x && point.x < rect.right && rect.top < point.y &&
           point.y < rect.bottom;
}

} // namespace

// `syncWorkers` is kept by reference and must outlive the overlay. The timetable reads its time
// through OverlayClock, so it follows the network offset too.
CGwXuanfuWnd::CGwXuanfuWnd(HWND* mainWindowSlot, LifeToken mainWindowLife,
                           ClockSyncWorkers& syncWorkers)
    : m_mainWindowSlot(mainWindowSlot), m_mainWindowLife(std::move(mainWindowLife)),
      m_syncWorkers(syncWorkers), m_timetable(TimetableLocalCopy(ProgramFolder()), OverlayClock)
{
}

CGwXuanfuWnd::~CGwXuanfuWnd()
{
    // A download still waiting for the content server is not waited for: the player closed the
    // overlay, and the worker owns copies of all it uses. Its outcome goes to a queue that drops
    // it once the window is gone.
    if (m_fetch.Finished()) {
        m_fetch.Join();
    } else {
        m_fetch.RequestStop();
        m_fetch.Abandon();
    }
    CloseDetailWindow();
    // The slot is written only while the main window's life token is alive; afterwards the pointer
    // may lead to freed memory.
    if (m_mainWindowSlot && m_mainWindowLife.Alive())
        *m_mainWindowSlot = nullptr;
}

void CGwXuanfuWnd::StartClockSync()
{
    // The queue outlives this object in the workers' jobs; the request carries a life token so
    // that it also does nothing once the object is gone.
    const LifeToken life = m_life.Token();
    m_syncWorkers.Start(ClockSyncJobFor(m_PaintManager.Queue(), [this, life] {
        if (life.Alive())
            RefreshRowsAfterClockSet();
    }));
}

void CGwXuanfuWnd::InitWindow()
{
    // The layered style has to be set first, because SetLayeredWindowAttributes fails on a window
    // without it.
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(m_hWnd, 0, kOverlayAlpha, LWA_ALPHA);

    if (CControlUI* list = m_PaintManager.FindControl(L"waiKuang"))
        m_list = static_cast<CContainerUI*>(list->GetInterface(L"Container"));
    if (CControlUI* first = m_PaintManager.FindControl(L"layout")) {
        m_firstRow = static_cast<CContainerUI*>(first->GetInterface(L"Container"));
        // Cloned while the row is still as the skin defines it: a later copy would bring along the
        // loading label or the first event's controls.
        m_rowTemplate.reset(first->Clone());
    }
    theLog->Write(LogInter, L"pingset start\n", true);
    StyleScrollBar();
    ShowLoading();
    // Must come last: when the worker cannot start, StartFetch calls OnTimetableFetched directly,
    // which already uses the list, the template and the loading label.
    StartFetch();
}

void CGwXuanfuWnd::ShowLoading()
{
    if (!m_firstRow)
        return;
    m_loading = new CLabelUI();
    m_loading->SetName(L"loading");
    m_loading->SetText(L"正在加载…");
    m_loading->SetTextColor(kNormalText);
    // A label the row did not accept still belongs to this method and is deleted here.
    if (!m_firstRow->Add(m_loading)) {
        delete m_loading;
        m_loading = nullptr;
    }
}

void CGwXuanfuWnd::StartFetch()
{
    // A slow or unreachable content server must hold up neither this window nor the main one,
    // whose loop this window's runs inside.
    const std::shared_ptr<WindowQueue> queue = m_PaintManager.Queue();
    // The address and the path are copied on the window's thread before the worker starts. The
    // worker itself never touches `this`; it only passes the pointer on in the closure it posts to
    // the queue.
    const bool started = m_fetch.Start(
        "timetable", [this, queue, url = TimetableUrl(theDeploySettings().contentServer),
                      localCopy = m_timetable.LocalCopy().wstring()](StopSignal& stop) {
            const bool downloaded = DownloadTimetable(url, localCopy);
            if (!stop.Requested())
                queue->Post([this, downloaded] { OnTimetableFetched(downloaded); });
        });
    // Handled like a failed download, so the loading label goes away and LoadFetchedTimetable
    // decides the outcome.
    if (!started)
        OnTimetableFetched(false);
}

void CGwXuanfuWnd::OnTimetableFetched(bool downloaded)
{
    // The worker posts this call as its last step, so the join has next to nothing to wait for.
    // The test covers the direct call after a failed start.
    if (m_fetch.Running())
        m_fetch.Join();
    if (m_loading && m_firstRow)
        m_firstRow->Remove(m_loading);
    m_loading = nullptr;
    const TimetableFetch fetched = LoadFetchedTimetable(m_timetable, downloaded);
    if (fetched != TimetableFetch::Loaded) {
        // Without a loaded timetable neither rows nor timers are created, and the overlay stays
        // empty behind the message.
        ShowFetchFailure(fetched);
        return;
    }
    StartClockSync();
    BuildRows();
    // Notes the file state and the day the rows were built from, for ReloadRowsWhenDue to compare
    // with.
    m_reloads.Reloaded(StampNow(), true);
    ::SetTimer(m_hWnd, kTickTimer, 1000, nullptr);
    ::SetTimer(m_hWnd, kDetailWatchTimer, 300, nullptr);
}

void CGwXuanfuWnd::ShowFetchFailure(TimetableFetch failure)
{
    const FetchFailureMessage message = MessageFor(failure);
    // Owned by the overlay: closing the overlay (its switch, the program's end) takes the box
    // with it, so that the main window's close never waits for a person to answer it.
    CMessageNoCnlBoxWndNormal box;
    if (!box.CreateWithText(m_hWnd, L"", kSkinnedDialogStyle, kOwnedDialogExStyle, 0, 0, 0, 0,
                            nullptr, message.title.c_str(), message.text.c_str()))
        return;
    box.CenterWindow();
    // Returns after the box has closed, so the object on the stack outlives its window.
    box.ShowModal();
}

void CGwXuanfuWnd::StyleScrollBar()
{
    if (!m_list)
        return;
    // Vertical only, and enabled first so that there is a bar for the next call to return.
    m_list->EnableScrollBar(true, false);
    CScrollBarUI* bar = m_list->GetVerticalScrollBar();
    if (!bar)
        return;
    bar->SetBkNormalImage(L"");
    bar->SetBkHotImage(L"");
    bar->SetBkPushedImage(L"");
    bar->SetThumbNormalImage(L"滚动条3.png");
    bar->SetThumbHotImage(L"滚动条3.png");
    bar->SetThumbPushedImage(L"滚动条3.png");
    bar->SetShowButton1(false);
    bar->SetShowButton2(false);
    bar->SetFixedWidth(10);
    bar->SetEnabled(true);
}

// Gives each shown event eight floating controls, the first event in the skin's own row and the
// others in clones of the template. The number at the end of each control name is the row's index,
// which Notify reads back through IndexAfter.
void CGwXuanfuWnd::BuildRows()
{
    m_rows.clear();
    int index = 0;
    for (const EventRecord& event : m_timetable.ShownEvents()) {
        ++index;
        CContainerUI* container = m_firstRow;
        if (index > 1) {
            if (!m_rowTemplate || !m_list)
                break;
            auto* copy =
                static_cast<CContainerUI*>(m_rowTemplate->Clone()->GetInterface(L"Container"));
            // Building stops at a failed row instead of skipping it. That keeps m_rows without
            // gaps, which the lookup by index - 1 depends on.
            if (!copy || !m_list->Add(copy)) {
                delete copy;
                break;
            }
            container = copy;
        }
        if (!container)
            break;

        EventRow row;
        row.index = index;
        row.eventName = event.eventName;
        auto* done = Floating<CCheckBoxUI>(Numbered(L"CkBox%d", index), RECT{0, 0, 0, 0});
        done->SetNormalImage(L"gw2-任务已完成.png");
        done->SetSelectedImage(L"gw2-任务已完成.png");
        done->SetVisible(false);
        row.copyIcon = Floating<CCheckBoxUI>(Numbered(L"CkBoxCopy%d", index), {0, 36, 14, 50});
        row.copyIcon->SetNormalImage(L"gw2-地图代码.png");
        row.copyIcon->SetSelectedImage(L"gw2-地图代码.png");
        row.copyIcon->SetMouseEnabled(false);
        row.alarm = Floating<CCheckBoxUI>(Numbered(L"CkBoxTime%d", index), {195, 0, 225, 30});
        row.alarm->SetNormalImage(kAlarmOff);
        row.alarm->SetSelectedImage(kAlarmOn);
        // The alarm is on from the start; the player switches off single events.
        row.alarm->SetCheck(true, false);
        auto* separator = Floating<CCheckBoxUI>(Numbered(L"CkBoxOff%d", index), {0, 55, 220, 64});
        separator->SetNormalImage(L"gw2-分割线.png");
        separator->SetSelectedImage(L"gw2-分割线.png");
        row.nameLabel = Floating<CLabelUI>(Numbered(L"eventName%d", index), {0, 0, 160, 30});
        row.code = Floating<CButtonUI>(Numbered(L"codeNum%d", index), {20, 28, 90, 58});
        row.code->SetToolTip(L"点击复制代码 Ctrl+V 粘贴到游戏聊天窗口");
        row.startTime = Floating<CLabelUI>(Numbered(L"TimeNum%d", index), {160, 7, 195, 30});
        row.countdown = Floating<CLabelUI>(Numbered(L"TimeClockNum%d", index), {160, 28, 220, 58});
        for (CControlUI* control : std::initializer_list<CControlUI*>{
                 done, row.copyIcon, row.alarm, separator, row.nameLabel, row.code, row.startTime,
                 row.countdown})
            container->Add(control);
        SetRowColour(row, kNormalText);

        row.nameLabel->SetText((event.eventName + L" lv:" + event.grade).c_str());
        row.code->SetText(event.code.c_str());
        row.startTime->SetText(event.refreshTime.c_str());
        // Countdown works from the label's present text, so the label is given one first.
        row.countdown->SetText(L"00:50:40");
        Countdown(row.countdown, event.refreshTime);
        m_rows.push_back(row);
    }
}

// The result steers Tick: on true the row needs nothing more this second, on false the alarm and
// reload steps follow.
bool CGwXuanfuWnd::Countdown(CLabelUI* label, const std::wstring& refreshTime)
{
    std::wstring text = label->GetText();
    const bool ahead = m_timetable.UpdateCountdown(text, refreshTime);
    if (text != label->GetText())
        label->SetText(text.c_str());
    return ahead;
}

// The code is a button, cast to its label base so that one loop colours all four texts.
void CGwXuanfuWnd::SetRowColour(const EventRow& row, DWORD colour)
{
    for (CLabelUI* label :
         {row.nameLabel, row.countdown, row.startTime, static_cast<CLabelUI*>(row.code)})
        if (label)
            label->SetTextColor(colour);
}

// Runs once a second. A row still counting down is finished after its text is updated; of the
// others, only the first two take part in alarms, and the first alone triggers a reload. If row 1
// starts now, m_blinkCounter goes from 0 to 1 on this tick and rises by one per tick until the
// event no longer counts as just started, when it returns to 0.
void CGwXuanfuWnd::Tick()
{
    // ReloadRows may run in the middle: rows are refilled in place, never added or removed.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        EventRow& row = m_rows[i];
        const std::wstring time = row.startTime->GetText();
        if (Countdown(row.countdown, time))
            continue;
        if (row.index == 1 || row.index == 2) {
            // Only row 1 counts, so two events starting together do not raise the counter twice in
            // one tick.
            if (row.index == 1)
                ++m_blinkCounter;
            if (!m_timetable.IsJustStarted(time)) {
                if (row.index == 1) {
                    ReloadRowsWhenDue();
                    // Puts the steady picture back, since the flashing may have left another one
                    // as the selected image.
                    for (std::size_t k = 0; k < 2 && k < m_rows.size(); ++k)
                        m_rows[k].alarm->SetSelectedImage(m_rows[k].alarm->GetCheck() ? kAlarmOn
                                                                                      : kAlarmOff);
                }
                m_blinkCounter = 0;
            }
        }
        // `time` was read before a possible reload, so AlarmStep still judges the start that ran
        // out, not the refilled row.
        if (row.index == 1)
            AlarmStep(time);
    }
    m_timetable.RememberToday();
}

// Called from Tick for row 1 alone, so m_rows has at least one entry; the second row may be
// missing. With the alarms of both rows off nothing flashes or sounds.
void CGwXuanfuWnd::AlarmStep(const std::wstring& firstTime)
{
    EventRow& first = m_rows[0];
    EventRow* second = m_rows.size() > 1 ? &m_rows[1] : nullptr;
    if (!first.alarm->GetCheck() && !(second && second->alarm->GetCheck()))
        return;
    if (m_timetable.IsJustStarted(firstTime)) {
        // Flashing covers counter values 1 to 20; from 21 on the pictures are left alone although
        // the event may still count as just started.
        if (m_blinkCounter < 1 || m_blinkCounter > kBlinkSeconds)
            return;
        const wchar_t* flash = FlashImage(m_blinkCounter);
        // Row 2 flashes along only if it starts at the very same time and its own alarm is on.
        if (!second || firstTime != std::wstring(second->startTime->GetText())) {
            first.alarm->SetSelectedImage(flash);
        } else {
            first.alarm->SetSelectedImage(flash);
            if (second->alarm->GetCheck())
                second->alarm->SetSelectedImage(flash);
        }
        // The counter is 1 on a single tick per start, so the sound plays once. SND_ASYNC keeps
        // the window's loop running meanwhile, and SND_NODEFAULT means silence instead of the
        // system sound when the file is missing.
        if (m_blinkCounter == 1) {
            theLog->Write(LogInter, L"xuanfu:alarm\n", true);
            PlaySoundW((ProgramFolder() + L"\\user\\UP.wav").c_str(), nullptr,
                       SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
        }
    } else if (second && second->alarm->GetCheck()) {
        second->alarm->SetSelectedImage(kAlarmOn);
    }
}

// Describes the local timetable copy and the current day. The error_code overloads do not throw,
// so a missing file just leaves the time and size at their defaults, and the stamp can still be
// compared.
TimetableStamp CGwXuanfuWnd::StampNow() const
{
    TimetableStamp stamp;
    std::error_code error;
    const std::filesystem::path& copy = m_timetable.LocalCopy();
    const auto written = std::filesystem::last_write_time(copy, error);
    if (!error)
        stamp.writeTime = static_cast<std::uint64_t>(written.time_since_epoch().count());
    const std::uintmax_t size = std::filesystem::file_size(copy, error);
    if (!error)
        stamp.size = size;
    const LocalTime now = OverlayClock();
    stamp.day = now.day;
    stamp.month = now.month;
    return stamp;
}

// Tick calls this each second once row 1's event is past its start phase, so Due keeps the file
// from being parsed again every time.
void CGwXuanfuWnd::ReloadRowsWhenDue()
{
    // Taken before the reload: if the file changes while it is being read, the recorded stamp is
    // the older one and the next check sees a difference.
    const TimetableStamp stamp = StampNow();
    if (!m_reloads.Due(stamp))
        return;
    ReloadRows();
    const std::vector<EventRecord>& shown = m_timetable.ShownEvents();
    // The second value tells whether the first event now lies ahead; the test for an empty list
    // must precede front().
    m_reloads.Reloaded(stamp, !shown.empty() && m_timetable.IsUpcoming(shown.front().refreshTime));
}

// Loads the local copy again and writes the events into the existing controls. Tick holds a
// reference into m_rows while this runs, so the vector must not grow or shrink here.
void CGwXuanfuWnd::ReloadRows()
{
    m_timetable.LoadTimetable();
    const std::vector<EventRecord>& shown = m_timetable.ShownEvents();
    for (std::size_t i = 0; i < shown.size() && i < m_rows.size(); ++i) {
        EventRow& row = m_rows[i];
        const EventRecord& event = shown[i];
        row.nameLabel->SetText((event.eventName + L" lv:" + event.grade).c_str());
        row.code->SetText(event.code.c_str());
        row.startTime->SetText(event.refreshTime.c_str());
        Countdown(row.countdown, event.refreshTime);
        row.eventName = event.eventName;
        SetRowColour(row, kNormalText);
        row.alarm->SetCheck(true, false);
    }
    // The loop above switched the refilled rows on, so muting comes second. It goes by the label
    // text, not the row number, and so follows an event that has moved to another row.
    for (EventRow& row : m_rows) {
        if (m_muted.IsMuted(std::wstring(row.nameLabel->GetText()))) {
            SetRowColour(row, kMutedText);
            row.alarm->SetCheck(false, false);
        }
    }
    theLog->Write(LogInter, L"xuanfu:rows reloaded\n", true);
}

void CGwXuanfuWnd::RefreshRowsAfterClockSet()
{
    // The clock moved: which occurrences lie ahead may have changed with it.
    m_reloads = RowReloads();
    for (EventRow& row : m_rows) {
        std::wstring time = row.startTime->GetText();
        // AdvanceEvent changes `time` in place. Only the start label is written here; the
        // countdown follows on the next tick, which reads that label.
        if (m_timetable.AdvanceEvent(time, row.eventName))
            row.startTime->SetText(time.c_str());
    }
    theLog->Write(LogInter, L"xuanfu:rows advanced\n", true);
}

void CGwXuanfuWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender)
        return;
    const std::wstring name = msg.pSender->GetName();
    if (name == L"closewndbtn") {
        // The sync may go on after the window has closed: the workers are not owned by the
        // overlay, and the refresh checks the life token first.
        StartClockSync();
        Close();
    } else if (name == L"minwndbtn") {
        ::ShowWindow(m_hWnd, SW_MINIMIZE);
    } else if (IndexAfter(name, L"CkBoxCopy") > 0 || IndexAfter(name, L"codeNum") > 0) {
        CopyEventCode(std::wstring(msg.pSender->GetText()));
    } else if (const int index = IndexAfter(name, L"CkBoxTime");
               index >= 1 && index <= kLastSwitchingRow) {
        OnAlarmSwitch(msg.pSender, index);
    }
}

void CGwXuanfuWnd::OnAlarmSwitch(CControlUI* sender, int index)
{
    // Notify lets through indexes from 1 to 13, but fewer rows may exist.
    if (static_cast<std::size_t>(index) > m_rows.size())
        return;
    EventRow& row = m_rows[index - 1];
    // A matching name is not enough; the click must come from the control this row holds.
    if (sender != row.alarm)
        return;
    const std::wstring label = row.nameLabel->GetText();
    // The kit flips the box after this handler: checked now means the click switches it off.
    if (row.alarm->GetCheck()) {
        SetRowColour(row, kMutedText);
        m_muted.Mute(label);
    } else {
        SetRowColour(row, kNormalText);
        m_muted.Unmute(label);
        // The box may have been switched off in the middle of flashing, so the steady picture is
        // set again.
        row.alarm->SetSelectedImage(kAlarmOn);
    }
}

// Puts the text belonging to `code` on the clipboard and confirms it with a balloon. Each early
// return after OpenClipboard has to close the clipboard, or other programs stay locked out of it.
void CGwXuanfuWnd::CopyEventCode(const std::wstring& code)
{
    const CopiedCode texts = CopyTextsFor(m_timetable.ShownEvents(), code);
    if (!OpenClipboard(nullptr))
        return;
    if (!EmptyClipboard()) {
        CloseClipboard();
        return;
    }
    // Room for 128 UTF-16 units including the terminator, so ClipboardCut must leave at most 127.
    // SetClipboardData requires movable memory, hence GMEM_MOVEABLE.
    constexpr SIZE_T kBlockBytes = 256;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBlockBytes);
    if (!block) {
        CloseClipboard();
        return;
    }
    const std::wstring text = ClipboardCut(texts.clipboard);
    auto* memory = static_cast<wchar_t*>(GlobalLock(block));
    if (memory) {
        wmemcpy(memory, text.c_str(), text.size());
        memory[text.size()] = L'\0';
        GlobalUnlock(block);
    }
    // The balloon says the code is on the clipboard: only when it is.
    const bool copied = memory && SetClipboardData(CF_UNICODETEXT, block);
    // After a successful SetClipboardData the system owns the block; it may be freed here only if
    // that call did not take it.
    if (!copied)
        GlobalFree(block);
    CloseClipboard();
    if (copied)
        ShowBalloon(texts.balloon);
}

// The balloon hangs on a notification icon identified by this window and kBalloonIconId, which has
// to be removed while the window still exists; WM_DESTROY does that.
void CGwXuanfuWnd::ShowBalloon(const std::wstring& text)
{
    NOTIFYICONDATAW icon = {};
    icon.cbSize = sizeof icon;
    icon.hWnd = m_hWnd;
    icon.uID = kBalloonIconId;
    icon.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
    icon.hIcon = LoadIconW(nullptr, IDI_INFORMATION);
    CopyInto(icon.szTip, kBalloonTitle);
    CopyInto(icon.szInfoTitle, kBalloonTitle);
    CopyInto(icon.szInfo, BalloonCut(text));
    icon.dwInfoFlags = NIIF_NONE;
    icon.uTimeout = 500;
    m_balloon.Show(icon);
    theLog->Write(LogInter, L"xuanfu:code balloon\n", true);
}

LRESULT CGwXuanfuWnd::OnMouseMove(UINT, WPARAM, LPARAM lParam, bool& bHandled)
{
    // The kit still has to see the move for its own hover handling.
    bHandled = false;
    // The labels lie in layout units; the message gives the window's pixels.
    const POINT cursor = m_PaintManager.LayoutPoint({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    RECT overlay;
    GetWindowRect(m_hWnd, &overlay);
    for (const EventRow& row : m_rows) {
        if (!StrictlyInside(row.nameLabel->GetPos(), cursor))
            continue;
        m_hoveredText = row.nameLabel->GetText();
        // May run the detail window's modal loop, during which this object can be destroyed, so no
        // member is touched after it.
        ShowEventDetail(m_hoveredText, overlay);
        break;
    }
    return 0;
}

void CGwXuanfuWnd::ShowEventDetail(const std::wstring& hovered, const RECT& overlay)
{
    if (m_detail) {
        m_detail->Show(hovered, overlay, m_timetable);
        return;
    }
    // The detail window runs modally from here; the watch may close it, and the player may
    // close this window meanwhile, so the object is held here and deleted after its loop.
    auto detail = std::make_unique<CGwChildWnd>();
    // Has to precede Create, because the new window fills itself from this data in InitWindow.
    detail->Prepare(hovered, overlay, m_timetable);
    if (!detail->Create(m_hWnd, L"", kSkinnedDialogStyle, WS_EX_TOPMOST | WS_EX_WINDOWEDGE, 0, 0, 0,
                        0))
        return;
    // A borrowed pointer that lets hovers, the watch timer and moves reach the open window;
    // `detail` keeps the ownership.
    m_detail = detail.get();
    const LifeToken life = m_life.Token();
    theLog->Write(LogInter, L"xuanfu:detail open\n", true);
    detail->ShowModal();
    // The token is tested first because m_detail is itself a member of an object that may be gone.
    // The comparison matters when the watch closed this window and another hover opened a new one
    // inside the loop: the newer pointer must stay.
    if (life.Alive() && m_detail == detail.get())
        m_detail = nullptr;
}

// Closes the window but does not delete the object, which ShowEventDetail still holds. Clearing
// m_detail at once lets the next hover open a new window.
void CGwXuanfuWnd::CloseDetailWindow()
{
    if (!m_detail)
        return;
    m_detail->Close();
    m_detail = nullptr;
    theLog->Write(LogInter, L"xuanfu:detail closed\n", true);
}

// Polled by timer, as the cursor may be over the overlay, the detail window or neither. Resting in
// the gap between the two counts as neither and closes the window.
void CGwXuanfuWnd::WatchDetailWindow()
{
    if (!m_detail)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    RECT overlay, detail;
    GetWindowRect(m_hWnd, &overlay);
    // An empty rectangle contains no point, so after a failure the overlay alone decides.
    if (!GetWindowRect(m_detail->GetHWND(), &detail))
        detail = RECT{};
    if (!StrictlyInside(overlay, cursor) && !StrictlyInside(detail, cursor))
        CloseDetailWindow();
}

LRESULT CGwXuanfuWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    bHandled = false;
    switch (uMsg) {
    case WM_TIMER:
        if (wParam == kTickTimer) {
            Tick();
            bHandled = true;
        } else if (wParam == kDetailWatchTimer) {
            WatchDetailWindow();
            bHandled = true;
        }
        break;
    // The detail window was placed against the overlay's old position, so it is closed instead of
    // being left behind.
    case WM_MOVING:
    case WM_MOVE:
        CloseDetailWindow();
        break;
    // Last moment at which m_hWnd is still valid for stopping the timers and removing the icon.
    case WM_DESTROY:
        ::KillTimer(m_hWnd, kTickTimer);
        ::KillTimer(m_hWnd, kDetailWatchTimer);
        CloseDetailWindow();
        m_balloon.Remove();
        break;
    default:
        break;
    }
    return 0;
}

void CGwXuanfuWnd::OnFinalMessage(HWND hWnd)
{
    // The creator deletes the object after its modal loop.
    WindowImplBase::OnFinalMessage(hWnd);
}
