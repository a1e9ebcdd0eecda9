/*
 * Shows the details of one event in a window placed next to the overlay. Prepare copies the
 * matching record and the collected times out of the timetable; Fill writes them into the skin's
 * controls and positions the window. Fill needs the window and its controls, so before creation
 * only Prepare may run and InitWindow calls Fill later, while Show does both on an open window.
 */
#include "CGwChildWnd.h"

#include "CButtonUI.h"
#include "EventTimetable.h"
#include "OverlayRules.h"
#include "TextUtil.h"

#include <shellapi.h>

namespace {

// Layout units between the overlay and this window.
constexpr int kOverlayGap = 5;

ScreenRect ScreenRectOf(const RECT& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

} // namespace

void CGwChildWnd::Prepare(const std::wstring& hovered, const RECT& overlay,
                          EventTimetable& timetable)
{
    m_event.eventName = hovered;
    m_overlay = overlay;
    // The overlay's labels read "name lv:grade" but the records hold the bare name, so the label
    // is reduced before the comparison.
    const std::wstring name = EventNameOfLabel(hovered);
    for (const EventRecord& shown : timetable.ShownEvents()) {
        if (shown.eventName != name)
            continue;
        m_event.eventName = shown.eventName;
        m_event.region = shown.region;
        m_event.posImage = shown.posImage;
        m_event.rockmine = shown.rockmine;
        m_event.equipment = shown.equipment;
        m_event.package = shown.package;
        m_event.attackText = shown.attackText;
        m_event.attackUrl = shown.attackUrl;
        break;
    }
    // Takes the full event list, not just the shown rows, since an event may start several times a
    // day.
    m_times = CollectDetailTimes(timetable.MutableAllEvents(), name);
}

void CGwChildWnd::Show(const std::wstring& hovered, const RECT& overlay, EventTimetable& timetable)
{
    Prepare(hovered, overlay, timetable);
    Fill();
}

void CGwChildWnd::InitWindow()
{
    Fill();
}

void CGwChildWnd::Fill()
{
    // The lines are measured in the ANSI code page, as the times are written there.
    const std::array<std::string, 6> lines = DetailTimeLines(WideToFileCodePage(m_times));
    // Index 0 fills "retime1" and index 5 "retime6"; a control the skin lacks is skipped.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::wstring name = L"retime" + std::to_wstring(i + 1);
        if (CControlUI* line = m_PaintManager.FindControl(name.c_str()))
            line->SetText(FileCodePageToWide(lines[i]).c_str());
    }
    if (CControlUI* picture = m_PaintManager.FindControl(L"PosImage")) {
        if (auto* button = static_cast<CButtonUI*>(picture->GetInterface(L"Button"))) {
            // One picture serves all three button states, so it does not change under the mouse.
            const std::wstring image = DetailPictureName(m_event.eventName);
            button->SetNormalImage(image.c_str());
            button->SetHotImage(image.c_str());
            button->SetPushedImage(image.c_str());
        }
    }
    const std::pair<const wchar_t*, const std::wstring*> texts[] = {
        {L"Region", &m_event.region},        {L"Rckmine", &m_event.rockmine},
        {L"Equipment", &m_event.equipment},  {L"Package", &m_event.package},
        {L"AttackUrl", &m_event.attackText},
    };
    for (const auto& [name, text] : texts)
        if (CControlUI* control = m_PaintManager.FindControl(name))
            control->SetText(text->c_str());

    // The gap scales with the window, which stays inside the work area of the primary screen,
    // where the overlay opens.
    RECT workArea = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // If this call fails, `workArea` keeps the full screen size set above.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    const ScreenPoint at = DetailWindowPosition(
        ScreenRectOf(workArea), ScreenRectOf(m_overlay), window.right - window.left,
        window.bottom - window.top, m_PaintManager.Scale().ToDevice(kOverlayGap));
    // SWP_NOSIZE makes the two zeros for the size ignored, and SWP_NOACTIVATE leaves the keyboard
    // focus where it is.
    SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CGwChildWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender || msg.pSender->GetName() != L"AttackUrl")
        return;
    // ShellExecuteW opens programs and files as readily as pages, and this text comes from the
    // timetable data, so only what IsWebLink accepts goes on.
    if (!IsWebLink(m_event.attackUrl))
        return;
    ShellExecuteW(nullptr, L"open", m_event.attackUrl.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CGwChildWnd::OnFinalMessage(HWND hWnd)
{
    // The overlay deletes the object after its modal loop.
    WindowImplBase::OnFinalMessage(hWnd);
}
