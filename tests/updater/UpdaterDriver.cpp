/*
 * Operates a running updater from another process, mainly through window messages. Start launches
 * the program and stores its dialog in m_dialog, which the calls that read or operate controls
 * use, so it has to succeed first. Messages go through Send, which limits the wait, except for key
 * presses, which are posted. Where a list view or density message carries a pointer, RemoteMemory
 * first places the data in the updater's own memory.
 */
#include "UpdaterDriver.h"

#include <commctrl.h>

namespace {

constexpr UINT kSendTimeoutMs = 10000;

struct Search {
    DWORD processId;
    HWND found;
};

// EnumWindows calls this for top-level windows until it returns FALSE. "#32770" is the system's
// window class for dialogs; hidden ones are passed over, so Start waits until the dialog shows.
BOOL CALLBACK FindDialog(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (owner == search->processId && IsWindowVisible(window) &&
        wcscmp(className, L"#32770") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Starts at 0, so a window that does not answer in time reads as position 0, no rows or an
    // empty text.
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
    return static_cast<LRESULT>(result);
}

std::wstring WindowText(HWND window)
{
    // The system copies WM_GETTEXT text between processes, so a local buffer works here. Longer
    // texts are cut to 1023 characters and the terminator.
    wchar_t text[1024] = {};
    Send(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

} // namespace

bool UpdaterDriver::Start(const std::wstring& exe, DWORD timeoutMs)
{
    // The working folder is the part of `exe` before its last backslash, so `exe` has to be a path
    // with a folder.
    if (!m_program.Start(exe, exe.substr(0, exe.rfind(L'\\'))))
        return false;
    return WaitUntil(
        [this] {
            Search search = {m_program.Id(), nullptr};
            EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
            // Each try overwrites m_dialog, so it is null if the time runs out.
            m_dialog = search.found;
            return m_dialog != nullptr;
        },
        timeoutMs);
}

std::wstring UpdaterDriver::Caption() const
{
    return WindowText(m_dialog);
}

std::wstring UpdaterDriver::Text(int id) const
{
    return WindowText(GetDlgItem(m_dialog, id));
}

bool UpdaterDriver::Enabled(int id) const
{
    return IsWindowEnabled(GetDlgItem(m_dialog, id)) != FALSE;
}

bool UpdaterDriver::Shown(int id) const
{
    return IsWindowVisible(GetDlgItem(m_dialog, id)) != FALSE;
}

int UpdaterDriver::ProgressPosition() const
{
    return static_cast<int>(Send(GetDlgItem(m_dialog, 1003), PBM_GETPOS, 0, 0));
}

int UpdaterDriver::ProgressMax() const
{
    // FALSE asks for the upper limit; TRUE would return the lower one.
    return static_cast<int>(Send(GetDlgItem(m_dialog, 1003), PBM_GETRANGE, FALSE, 0));
}

namespace {

// List view records and their texts must live in the updater's own memory.
class RemoteMemory {
  public:
    RemoteMemory(DWORD processId, SIZE_T size)
    {
        m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                                processId);
        // If either step fails, m_address stays null, and Write and Read then return false.
        if (m_process)
            m_address = static_cast<char*>(
                VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~RemoteMemory()
    {
        // The memory goes before the handle it is freed through; MEM_RELEASE requires a size of 0.
        if (m_address)
            VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
        if (m_process)
            CloseHandle(m_process);
    }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    char* Address() const { return m_address; }
    bool Write(SIZE_T offset, const void* data, SIZE_T size) const
    {
        return m_address && WriteProcessMemory(m_process, m_address + offset, data, size, nullptr);
    }
    bool Read(SIZE_T offset, void* data, SIZE_T size) const
    {
        return m_address && ReadProcessMemory(m_process, m_address + offset, data, size, nullptr);
    }

  private:
    HANDLE m_process = nullptr;
    char* m_address = nullptr;
};

constexpr int kRemoteChars = 512;

// Sends `message` with a record that names a text buffer right after it, and reads the text.
template <typename Record>
std::wstring RemoteText(DWORD processId, HWND window, UINT message, WPARAM wParam, Record record,
                        wchar_t* Record::*text, int Record::*capacity)
{
    // The record lies at offset 0 and the text buffer straight after it. The record is copied byte
    // for byte, so both processes need the same structure layout and pointer size.
    RemoteMemory memory(processId, sizeof(Record) + kRemoteChars * sizeof(wchar_t));
    if (!memory.Address())
        return std::wstring();
    // This address is valid only in the updater, so the text has to be fetched with Read
    // afterwards.
    record.*text = reinterpret_cast<wchar_t*>(memory.Address() + sizeof(Record));
    record.*capacity = kRemoteChars;
    wchar_t buffer[kRemoteChars] = {};
    if (!memory.Write(0, &record, sizeof record))
        return std::wstring();
    Send(window, message, wParam, reinterpret_cast<LPARAM>(memory.Address()));
    if (!memory.Read(sizeof(Record), buffer, sizeof buffer))
        return std::wstring();
    // Ends the text even if the buffer came back full.
    buffer[kRemoteChars - 1] = L'\0';
    return buffer;
}

} // namespace

std::vector<std::pair<std::wstring, std::wstring>> UpdaterDriver::Rows() const
{
    HWND list = GetDlgItem(m_dialog, 1023);
    const int count = static_cast<int>(Send(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    for (int row = 0; row < count; ++row) {
        LVITEMW item = {};
        std::wstring texts[2];
        for (int column = 0; column < 2; ++column) {
            item.iSubItem = column;
            texts[column] = RemoteText(m_program.Id(), list, LVM_GETITEMTEXTW, row, item,
                                       &LVITEMW::pszText, &LVITEMW::cchTextMax);
        }
        rows.emplace_back(texts[0], texts[1]);
    }
    return rows;
}

std::vector<std::pair<std::wstring, int>> UpdaterDriver::Columns() const
{
    HWND list = GetDlgItem(m_dialog, 1023);
    std::vector<std::pair<std::wstring, int>> columns;
    // Columns are probed by index, at most eight. The first width of 0 marks the end, so a column
    // shrunk to nothing also ends the list.
    for (int i = 0; i < 8; ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT;
        const std::wstring title = RemoteText(m_program.Id(), list, LVM_GETCOLUMNW, i, column,
                                              &LVCOLUMNW::pszText, &LVCOLUMNW::cchTextMax);
        const int width = static_cast<int>(Send(list, LVM_GETCOLUMNWIDTH, i, 0));
        if (width == 0)
            break;
        columns.emplace_back(title, width);
    }
    return columns;
}

void UpdaterDriver::MoveToDensity(int dpi) const
{
    // The suggested rectangle lives in the updater's memory, as the system's would.
    RECT suggested;
    // The suggestion is the current rectangle, so the message changes the density without
    // proposing another size.
    GetWindowRect(m_dialog, &suggested);
    RemoteMemory memory(m_program.Id(), sizeof suggested);
    if (memory.Write(0, &suggested, sizeof suggested))
        Send(m_dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
             reinterpret_cast<LPARAM>(memory.Address()));
}

void UpdaterDriver::Click(int id) const
{
    Send(GetDlgItem(m_dialog, id), BM_CLICK, 0, 0);
}

void UpdaterDriver::PressEnter() const
{
    HWND list = GetDlgItem(m_dialog, 1023);
    // Posted, so that the keys pass through the updater's message loop, where dialog keyboard
    // handling takes place; a sent message would go straight to the list's window procedure.
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(list, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

bool UpdaterDriver::WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) const
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        // Tested before the clock, so the condition runs at least once even with a timeout of 0.
        if (condition())
            return true;
        if (GetTickCount64() > end)
            return false;
        Sleep(50);
    }
}

bool UpdaterDriver::WaitForText(int id, const std::wstring& text, DWORD timeoutMs) const
{
    return WaitUntil([&] { return Text(id) == text; }, timeoutMs);
}

long UpdaterDriver::WaitForExit(DWORD timeoutMs)
{
    return m_program.WaitForExit(timeoutMs);
}
