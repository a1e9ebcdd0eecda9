#pragma once

// The event overlay: a small, semi-transparent, always-on-top window with one row per world event
// of the timetable (name and level, map code, next start, countdown, alarm switch). It shows at
// once with a loading line and downloads the timetable on a worker, ticks the countdowns every
// second, flashes and sounds the alarm when the first row's event starts, copies a map code with
// a tray balloon, and opens the detail window beside itself while the mouse rests on an event
// name. Its creator runs it modally and deletes it afterwards; closing the window does not delete
// the object, and a download still running then is left to end alone.

#include "CBaseWnd.h"
#include "EventTimetable.h"
#include "Handles.h"
#include "LifeToken.h"
#include "OverlayRules.h"
#include "TimetableFetch.h"
#include "WorkerThread.h"

#include <memory>
#include <string>
#include <vector>

class CButtonUI;
class CCheckBoxUI;
class CContainerUI;
class CGwChildWnd;
class CLabelUI;
class ClockSyncWorkers;

class CGwXuanfuWnd : public CBaseWnd {
  public:
    // `mainWindowSlot` is the main window's record of the overlay's handle: it is cleared when
    // this object goes, unless `mainWindowLife` has ended by then. Clock synchronisations are
    // started on `syncWorkers`, which must outlive the window.
    CGwXuanfuWnd(HWND* mainWindowSlot, LifeToken mainWindowLife, ClockSyncWorkers& syncWorkers);
    ~CGwXuanfuWnd() override;

    // One clock synchronisation; once it has set the clock, each row moves on to its next
    // occurrence on this window's thread (dropped when the window is gone by then).
    void StartClockSync();

    void Notify(TNotifyUI& msg) override;

  protected:
    CDuiString GetSkinFile() override { return L"GwMain.xml"; }
    void InitWindow() override;
    void OnFinalMessage(HWND hWnd) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  private:
    struct EventRow {
        int index = 0;
        std::wstring eventName;
        CCheckBoxUI* copyIcon = nullptr;
        CCheckBoxUI* alarm = nullptr;
        CLabelUI* startTime = nullptr;
        CLabelUI* countdown = nullptr;
        CLabelUI* nameLabel = nullptr;
        CButtonUI* code = nullptr;
    };

    void StyleScrollBar();
    void ShowLoading();
    void StartFetch();
    void OnTimetableFetched(bool downloaded);
    void ShowFetchFailure(TimetableFetch failure);
    void BuildRows();
    void Tick();
    void AlarmStep(const std::wstring& firstTime);
    void ReloadRowsWhenDue();
    void ReloadRows();
    TimetableStamp StampNow() const;
    void RefreshRowsAfterClockSet();
    void SetRowColour(const EventRow& row, DWORD colour);
    void OnAlarmSwitch(CControlUI* sender, int index);
    void CopyEventCode(const std::wstring& code);
    void ShowBalloon(const std::wstring& text);
    void ShowEventDetail(const std::wstring& hovered, const RECT& overlay);
    void WatchDetailWindow();
    void CloseDetailWindow();
    bool Countdown(CLabelUI* label, const std::wstring& refreshTime);

    HWND* m_mainWindowSlot;
    LifeToken m_mainWindowLife;
    ClockSyncWorkers& m_syncWorkers;

    EventTimetable m_timetable;
    std::vector<EventRow> m_rows;
    MutedRows m_muted;
    RowReloads m_reloads;
    int m_blinkCounter = 0;
    std::wstring m_hoveredText;
    CGwChildWnd* m_detail = nullptr;
    TrayIcon m_balloon;

    CContainerUI* m_list = nullptr;
    CContainerUI* m_firstRow = nullptr;
    CLabelUI* m_loading = nullptr;
    std::unique_ptr<CControlUI> m_rowTemplate;
    Lifetime m_life;
    // Downloads the timetable; declared last, so that it ends before what it reaches.
    WorkerThread m_fetch;
};
