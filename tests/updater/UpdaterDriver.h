#pragma once

// Drives a running Updater.exe from the test program: finds its dialog, presses buttons with
// BM_CLICK and reads the controls (texts, enabled and shown states, progress position, list rows).

#include "RunningProgram.h"

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class UpdaterDriver {
  public:
    // Ends the program if it still runs when the driver goes.
    UpdaterDriver() = default;
    UpdaterDriver(const UpdaterDriver&) = delete;
    UpdaterDriver& operator=(const UpdaterDriver&) = delete;

    // Starts `exe` in its own folder and waits until its dialog is shown.
    bool Start(const std::wstring& exe, DWORD timeoutMs = 60000);

    HWND Dialog() const { return m_dialog; }
    std::wstring Caption() const;
    std::wstring Text(int id) const;
    bool Enabled(int id) const;
    bool Shown(int id) const;
    int ProgressPosition() const;
    int ProgressMax() const;
    // Column texts of every list row.
    std::vector<std::pair<std::wstring, std::wstring>> Rows() const;
    // Title and width in pixels of every list column.
    std::vector<std::pair<std::wstring, int>> Columns() const;

    void Click(int id) const;
    // Tells the dialog that it moved to a monitor of `dpi` dots per inch, as the system does,
    // suggesting its present rectangle.
    void MoveToDensity(int dpi) const;
    // Enter on the file list, which does not use it: the dialog's default-button path.
    void PressEnter() const;

    // Polls `condition` until it holds; false after `timeoutMs`.
    bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 120000) const;
    bool WaitForText(int id, const std::wstring& text, DWORD timeoutMs = 120000) const;
    // Waits for the program to end; its exit code, or -1 when it did not end in time.
    long WaitForExit(DWORD timeoutMs = 30000);

  private:
    RunningProgram m_program;
    HWND m_dialog = nullptr;
};
