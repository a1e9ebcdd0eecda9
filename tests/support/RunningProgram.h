#pragma once

// A program that a test starts and drives from outside: its process, its top-level windows and
// its end. The owner ends the program if it still runs when the owner goes away, so that a
// failing test never leaves it behind.

#include "Waiting.h"

#include <windows.h>

#include <string>
#include <vector>

class RunningProgram {
  public:
    RunningProgram() = default;
    ~RunningProgram();
    RunningProgram(RunningProgram&& other) noexcept;
    RunningProgram& operator=(RunningProgram&& other) noexcept;
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Starts `exe` without arguments with `folder` as its working folder, as a person starting
    // it from its installation would. False when it could not be started.
    bool Start(const std::wstring& exe, const std::wstring& folder);

    bool Started() const { return m_process != nullptr; }
    DWORD Id() const { return m_id; }
    bool Running() const;
    // Waits for the end; the exit code, or -1 when the program did not end in time.
    long WaitForExit(DWORD timeoutMs);
    // Ends the program at once and waits until it is gone.
    void Terminate();

  private:
    HANDLE m_process = nullptr;
    DWORD m_id = 0;
};

// Top-level windows of the process `processId` whose class is `className`; only visible ones
// unless `visibleOnly` is false.
std::vector<HWND> ProcessWindows(DWORD processId, const wchar_t* className,
                                 bool visibleOnly = true);
// The first visible one, waiting up to `timeoutMs`; null when none appears.
HWND WaitForProcessWindow(DWORD processId, const wchar_t* className, DWORD timeoutMs = 30000);

std::wstring WindowTitle(HWND window);

// Full paths of the running processes whose executable file is named `exeName` (any case).
std::vector<std::wstring> ProcessesNamed(const wchar_t* exeName);
