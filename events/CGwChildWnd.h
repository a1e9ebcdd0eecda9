#pragma once

// The event detail window beside the overlay: the event's picture, region, four descriptive
// texts, the guide link and the day's start times, two per line. The overlay opens it modally
// while the mouse rests on an event name, refreshes it on later hovers and closes it.

#include "CBaseWnd.h"
#include "EventRecord.h"

#include <string>

class EventTimetable;

class CGwChildWnd : public CBaseWnd {
  public:
    // Before the window is created: collects what the window will show from the overlay's
    // lists (this rewrites "24:00" occurrences of the event to "0:00" there).
    void Prepare(const std::wstring& hovered, const RECT& overlay, EventTimetable& timetable);
    // An open window: collects again, then fills and places itself at once.
    void Show(const std::wstring& hovered, const RECT& overlay, EventTimetable& timetable);

    void Notify(TNotifyUI& msg) override;

  protected:
    CDuiString GetSkinFile() override { return L"GwChildWnd.xml"; }
    void InitWindow() override;
    void OnFinalMessage(HWND hWnd) override;

  private:
    void Fill();

    EventRecord m_event;
    std::wstring m_times;
    RECT m_overlay = {0, 0, 0, 0};
};
