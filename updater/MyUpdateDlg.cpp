#include "MyUpdateDlg.h"

#include "ControlUpdates.h"
#include "DeploySettings.h"
#include "DownloadFile.h"
#include "MyFun.h"
#include "TextUtil.h"
#include "UpdateTexts.h"
#include "UpdateThreadProc.h"
#include "WholeFile.h"
#include "WindowDpi.h"
#include "resource.h"

#include <commctrl.h>

#include <string>

namespace {

// Posted by the worker's ControlUpdates when requests are waiting.
constexpr UINT WM_CONTROL_UPDATES = WM_APP + 1;

// The update log as the server wrote it: lines in the ANSI code page.
std::wstring ReadUpdateLog(const std::wstring& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return std::wstring();

    std::wstring text;
    std::string::size_type start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find('\n', start);
        const std::string line =
            bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::wstring wide = FileCodePageToWide(line);
        if (!wide.empty() && wide.front() == L'\uFEFF')
            wide.erase(0, 1);
        text += wide + L"\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return text;
}

// The file list's column widths in pixels at 96 dots per inch.
constexpr int kNameColumnWidth = 250;
constexpr int kStateColumnWidth = 234;

} // namespace

CMyUpdateDlg::CMyUpdateDlg(HINSTANCE instance) : m_instance(instance) {}

CMyUpdateDlg::~CMyUpdateDlg()
{
    // A pass still running was abandoned by the cancel path; it owns what it uses and ends with
    // the process, which exits right after the dialog.
    if (m_worker.Finished())
        m_worker.Join();
    else
        m_worker.Abandon();
}

INT_PTR CMyUpdateDlg::DoModal()
{
    return DialogBoxParamW(m_instance, MAKEINTRESOURCEW(IDD_UPDATER_DIALOG), nullptr, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CMyUpdateDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<CMyUpdateDlg*>(lParam)->m_window = window;
    }
    auto* dialog = reinterpret_cast<CMyUpdateDlg*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!dialog)
        return FALSE;
    // Nothing may escape a window procedure.
    try {
        return dialog->HandleMessage(message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

INT_PTR CMyUpdateDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_BUTTON_UPDATE:
            OnUpdateButton();
            return TRUE;
        case IDC_BUTTON_QUIT:
        case IDCANCEL:
        // Enter: a finished update must still hand over to the batch file, so it closes like Esc.
        case IDOK:
            OnCancelPath();
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        OnCancelPath();
        return TRUE;
    case WM_CONTROL_UPDATES:
        if (m_controls && m_controls->Apply())
            m_done = 1;
        return TRUE;
    case WM_PAINT:
        if (IsIconic(m_window)) {
            OnPaintIconic();
            return TRUE;
        }
        return FALSE;
    case WM_DPICHANGED:
        // The system scales the dialog and its controls (per-monitor awareness); the columns are
        // widths the code set, so they follow here, keeping any width the player dragged.
        ScaleColumns(HIWORD(wParam));
        return FALSE;
    case WM_QUERYDRAGICON:
        SetWindowLongPtrW(m_window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(m_icon));
        return TRUE;
    case WM_DESTROY:
        if (m_controls)
            m_controls->DialogGone();
        return FALSE;
    }
    return FALSE;
}

void CMyUpdateDlg::OnInitDialog()
{
    m_icon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                           LR_SHARED));
    m_smallIcon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(IDR_MAINFRAME),
                                                IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
    m_fun = std::make_shared<CMyFun>();
    m_controls = std::make_shared<ControlUpdates>(m_window, WM_CONTROL_UPDATES);

    ShowWindow(GetDlgItem(m_window, IDC_STATUS), SW_HIDE);
    SetDlgItemTextW(m_window, IDC_CURRENT_FILE, L"");

    HWND list = GetDlgItem(m_window, IDC_FILE_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // The dialog's controls come in dialog units, scaled with its font; the columns are pixels.
    m_dpi = WindowDpi(m_window);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = MulDiv(kNameColumnWidth, m_dpi, 96);
    column.pszText = const_cast<wchar_t*>(L"文件名");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.cx = MulDiv(kStateColumnWidth, m_dpi, 96);
    column.pszText = const_cast<wchar_t*>(L"文件状态");
    SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));

    ShowUpdateLog();
    m_done = 0;
}

void CMyUpdateDlg::ScaleColumns(int dpi)
{
    if (dpi <= 0 || dpi == m_dpi)
        return;
    HWND list = GetDlgItem(m_window, IDC_FILE_LIST);
    for (int column = 0; column < 2; ++column) {
        const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
        SendMessageW(list, LVM_SETCOLUMNWIDTH, column, MulDiv(width, dpi, m_dpi));
    }
    m_dpi = dpi;
}

void CMyUpdateDlg::ShowUpdateLog()
{
    const std::wstring logPath = InstallationFolder() + L"\\Update_Logo.txt";
    // The result does not matter: whatever copy is there afterwards, an older one included, is
    // shown.
    DownloadFile(theDeploySettings().updateBaseUrl + L"UpdateLog/UpdateLog.ini", logPath, nullptr,
                 nullptr, false, true);
    SetDlgItemTextW(m_window, IDC_UPDATE_LOG, ReadUpdateLog(logPath).c_str());
}

void CMyUpdateDlg::OnUpdateButton()
{
    if (m_done) {
        RunFinishingStep();
        EndDialog(m_window, IDCANCEL);
        return;
    }
    // The button stays disabled while a pass runs, so at most one runs; a retry after failed
    // files is simply a new pass, which plans them again.
    StartUpdate();
}

void CMyUpdateDlg::StartUpdate()
{
    ShowWindow(GetDlgItem(m_window, IDC_STATUS), SW_SHOW);
    SetDlgItemTextW(m_window, IDC_STATUS, kStatusDownloading);
    EnableWindow(GetDlgItem(m_window, IDC_BUTTON_UPDATE), FALSE);
    SetDlgItemTextW(m_window, IDC_FILE_COUNTER, kCounterIdle);
    m_releaseUrl = theDeploySettings().updateBaseUrl + L"Update";

    // The last pass has queued its final requests and is returning.
    m_worker.Join();
    const bool started = m_worker.Start(
        "update pass",
        [fun = std::shared_ptr<const CMyFun>(m_fun), controls = m_controls,
         releaseUrl = m_releaseUrl](StopSignal&) { UpdateThreadProc(fun, controls, releaseUrl); });
    if (!started)
        EnableWindow(GetDlgItem(m_window, IDC_BUTTON_UPDATE), TRUE);
}

void CMyUpdateDlg::OnCancelPath()
{
    // A running pass is not waited for: it shares ownership of the utility object and of the
    // request queue, whose requests are dropped once this window is destroyed.
    RunFinishingStep();
    m_fun.reset();
    EndDialog(m_window, IDCANCEL);
}

void CMyUpdateDlg::RunFinishingStep() const
{
    // Without a batch file from a download pass the start fails and nothing happens.
    if (m_fun)
        m_fun->RunHidden(InstallationFolder() + L"\\delete.bat");
}

void CMyUpdateDlg::OnPaintIconic()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_window, &paint);
    SendMessageW(m_window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(m_window, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_icon);
    EndPaint(m_window, &paint);
}

std::wstring CMyUpdateDlg::InstallationFolder() const
{
    const std::wstring modulePath = m_fun ? m_fun->GetModulePath() : CMyFun().GetModulePath();
    return modulePath.substr(0, modulePath.rfind(L'\\'));
}
