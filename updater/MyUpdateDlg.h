#pragma once

// The update program's one modal dialog: the update log, the file list, progress, and the button
// that starts a pass, retries it, or finishes by handing over to "delete.bat".

#include "WorkerThread.h"

#include <windows.h>

#include <memory>
#include <string>

class CMyFun;
class ControlUpdates;

class CMyUpdateDlg {
  public:
    explicit CMyUpdateDlg(HINSTANCE instance);
    virtual ~CMyUpdateDlg();

    CMyUpdateDlg(const CMyUpdateDlg&) = delete;
    CMyUpdateDlg& operator=(const CMyUpdateDlg&) = delete;

    // Runs the dialog; returns when it has ended (always with the cancel result).
    INT_PTR DoModal();

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void OnInitDialog();
    void OnUpdateButton();
    void OnCancelPath();
    void OnPaintIconic();
    void StartUpdate();
    void RunFinishingStep() const;
    void ShowUpdateLog();
    // Scales the file list's columns from the dialog's present density to `dpi`.
    void ScaleColumns(int dpi);
    std::wstring InstallationFolder() const; // without the trailing "\"

    HINSTANCE m_instance;
    HWND m_window = nullptr;
    HICON m_icon = nullptr; // shared resource icons: not destroyed
    HICON m_smallIcon = nullptr;
    std::wstring m_releaseUrl;
    std::shared_ptr<CMyFun> m_fun;
    std::shared_ptr<ControlUpdates> m_controls;
    WorkerThread m_worker;
    int m_done = 0;
    int m_dpi = 96; // the density the columns were sized for
};
