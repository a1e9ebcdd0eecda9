/*
 * Starts a program, follows it through its process handle and ends it when its owner goes away,
 * and finds windows and processes from outside. One object owns at most one process: Start and
 * move assignment both end the former one first, and a move empties its source. Callers pass the
 * process id to the window functions, which filter all top-level windows by process, class and
 * visibility. The waiting functions poll through WaitUntil until their condition holds or time
 * runs out.
 */
#include "RunningProgram.h"

#include <tlhelp32.h>

RunningProgram::~RunningProgram()
{
    Terminate();
}

RunningProgram::RunningProgram(RunningProgram&& other) noexcept
    : m_process(other.m_process), m_id(other.m_id)
{
    // The source must let go of the handle, or its destructor would end the program that now
    // belongs here.
    other.m_process = nullptr;
    other.m_id = 0;
}

RunningProgram& RunningProgram::operator=(RunningProgram&& other) noexcept
{
    // Without this check a self-assignment would terminate the program it is meant to keep.
    if (this != &other) {
        Terminate();
        m_process = other.m_process;
        m_id = other.m_id;
        other.m_process = nullptr;
        other.m_id = 0;
    }
    return *this;
}

bool RunningProgram::Start(const std::wstring& exe, const std::wstring& folder)
{
    Terminate();
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Wine reports ERROR_INTERNAL_ERROR when the new process ended before its start-up finished,
    // below any code of the program (seldom, when processes start and end in quick turns): the
    // start is tried once more then.
    BOOL created = FALSE;
    for (int attempt = 0; attempt < 2; ++attempt) {
        created = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, folder.c_str(), &startup, &process);
        if (created || GetLastError() != ERROR_INTERNAL_ERROR)
            break;
    }
    if (!created)
        return false;
    CloseHandle(process.hThread);
    m_process = process.hProcess;
    m_id = process.dwProcessId;
    return true;
}

bool RunningProgram::Running() const
{
    // A zero timeout makes this a query: WAIT_TIMEOUT means that the process has not ended yet.
    return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

long RunningProgram::WaitForExit(DWORD timeoutMs)
{
    if (!m_process)
        return -1;
    bool ended = false;
    WaitUntil([&] { return ended = !Running(); }, timeoutMs);
    if (!ended)
        return -1;
    // The exit code is still readable after the end because the open handle keeps the process
    // object alive. The handle stays open here; Terminate closes it.
    DWORD code = 0;
    GetExitCodeProcess(m_process, &code);
    return static_cast<long>(code);
}

void RunningProgram::Terminate()
{
    if (!m_process)
        return;
    if (Running()) {
        TerminateProcess(m_process, 1);
        // Termination completes after the call returns, so wait before giving up the handle.
        WaitForSingleObject(m_process, 10000);
    }
    CloseHandle(m_process);
    m_process = nullptr;
    m_id = 0;
}

namespace {

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // TRUE asks EnumWindows for the next window; FALSE would end the search at the first window
    // that does not match.
    if (owner != search->processId || (search->visibleOnly && !IsWindowVisible(window)))
        return TRUE;
    wchar_t className[256] = {};
    GetClassNameW(window, className, 256);
    if (wcscmp(className, search->className) == 0)
        search->found.push_back(window);
    return TRUE;
}

} // namespace

std::vector<HWND> ProcessWindows(DWORD processId, const wchar_t* className, bool visibleOnly)
{
    WindowSearch search = {processId, className, visibleOnly, {}};
    // EnumWindows returns only after the last callback, so the search can live on the stack.
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForProcessWindow(DWORD processId, const wchar_t* className, DWORD timeoutMs)
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            const std::vector<HWND> windows = ProcessWindows(processId, className);
            found = windows.empty() ? nullptr : windows.front();
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

std::wstring WindowTitle(HWND window)
{
    wchar_t title[512] = {};
    DWORD_PTR copied = 0;
    // The message makes the other program's own window procedure answer, so a hung program could
    // block the test; the time limit prevents that. When no answer comes, the zeroed buffer gives
    // an empty title.
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(title), SMTO_ABORTIFHUNG,
                        5000, &copied);
    return title;
}

std::vector<std::wstring> ProcessesNamed(const wchar_t* exeName)
{
    std::vector<std::wstring> paths;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return paths;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (CompareStringOrdinal(entry.szExeFile, -1, exeName, -1, TRUE) != CSTR_EQUAL)
            continue;
        // The bare file name stands in when the process cannot be opened or its path cannot be
        // queried, so a match is listed even then.
        std::wstring path = entry.szExeFile;
        if (HANDLE process =
                OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID)) {
            wchar_t full[MAX_PATH] = {};
            DWORD size = MAX_PATH;
            if (QueryFullProcessImageNameW(process, 0, full, &size))
                path = full;
            CloseHandle(process);
        }
        paths.push_back(path);
    }
    CloseHandle(snapshot);
    return paths;
}
