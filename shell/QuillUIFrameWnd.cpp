#include "QuillUIFrameWnd.h"

#include "CAboutWnd.h"
#include "CDialogBuilder.h"
#include "CDialogBuilderCallback.h"
#include "CPingWnd.h"
#include "CFindPathWnd.h"
#include "CPicManWnd.h"
#include "CSettingsWnd.h"
#include "ClockSync.h"
#include "CheckValue.h"
#include "DataCollector.h"
#include "DeploySettings.h"
#include "DuiBase.h"
#include "DuiManager.h"
#include "FuncInteraction.h"
#include "LatencyMeasurer.h"
#include "LocalUserInfo.h"
#include "Log.h"
#include "ServerListStartup.h"
#include "SettingsStore.h"
#include "ShowMessageBox.h"
#include "SignInRules.h"
#include "TextUtil.h"
#include "UtilLog.h"
#include "VersionCheck.h"

#include <windowsx.h>

#include <algorithm>
#include <new>

namespace {

constexpr UINT kTrayIconId = 100;
// Size of a main window whose skin could not be loaded: enough to see it and close it.
constexpr int kFallbackWidth = 480;
constexpr int kFallbackHeight = 320;

const wchar_t kHomeTabImage[] = L"首页选中.png";
const wchar_t kSignedOutAvatar[] = L"登录头像.png";

// Wrapper ids of the account controls and the home tab.
constexpr std::uint32_t kAvatarId = 2;
constexpr std::uint32_t kHomeTabId = 5;
constexpr std::uint32_t kUserNameId = 6;
constexpr std::uint32_t kSignInLinkId = 7;

// An error record for the logging library: where it happened and what failed, in the ANSI code
// page the library expects.
void RecordError(const char* where, const wchar_t* what, int line)
{
    if (!Util::Log::genericLogCheckLevel(7))
        return;
    Util::Log::Guard record(7, "QuillUI", "QuillUIFrameWnd", line);
    record.stream() << where << WideToFileCodePage(what);
}

void Trace(const wchar_t* marker)
{
    theLog->Write(LogInter, marker, true);
}

// Pages open in the default browser; failures are of no consequence to the program.
void OpenPage(const std::wstring& host, const wchar_t* pathAndQuery)
{
    ShellExecuteW(nullptr, L"open", (host + pathAndQuery).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

const wchar_t kFeedbackPage[] = L"/feedback/pts/web/suggest.php?GameID=182";
const wchar_t kForumPage[] = L"/forum-8844-1.html";
const wchar_t kPortalHomePage[] = L"/?pos_ref=gw2TV";
const wchar_t kNewsPage[] = L"/Tavrin/index.shtml";

// The news page cannot be shown: the area shows the placeholder with its link to the game site
// instead of a blank page.
void ShowNewsPlaceholder(CPaintManagerUI& paintManager)
{
    CControlUI* placeholder = paintManager.FindControl(L"newsPlaceholder");
    if (!placeholder)
        return;
    if (CControlUI* page = paintManager.FindControl(L"webBrowser"))
        page->SetVisible(false);
    placeholder->SetVisible(true);
    Trace(L"uicpp:news page unavailable\n");
}

CButtonUI* AsButton(CControlUI* control)
{
    return control ? static_cast<CButtonUI*>(control->GetInterface(L"Button")) : nullptr;
}

} // namespace

CMarrowUIFrameWnd::CMarrowUIFrameWnd() = default;

CMarrowUIFrameWnd::~CMarrowUIFrameWnd()
{
    // Normally the window is gone already (the object deletes itself after its last message);
    // the paint manager must not outlive it otherwise.
    m_selectedServerAddress.clear();
    CPingWnd::CloseOpen();
    DetachAndDestroy();
}

LRESULT CMarrowUIFrameWnd::OnCreate()
{
    const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);

    m_PaintManager.Init(m_hWnd);
    CDialogBuilder builder;
    CDialogBuilderCallback callback;
    CControlUI* root = builder.Create(L"skin.xml", &callback, &m_PaintManager);
    if (root) {
        m_PaintManager.AttachDialog(root);
        const SIZE size = m_PaintManager.GetInitSize();
        SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    } else {
        // Without its skin the window keeps the system's frame, so that it can still be seen
        // and closed.
        SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_CAPTION | WS_SYSMENU);
        SetWindowPos(m_hWnd, nullptr, 0, 0, kFallbackWidth, kFallbackHeight,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    m_PaintManager.AddNotifier(this);

    Trace(L"uicpp:cr datinfo begin\n");
    if (!CreateDataInfo()) {
        Trace(L"uicpp:cr fail,ass head\n");
        RecordError("CMarrowUIFrameWnd::HandleMessage", L" | 创建数据信息功能失败", __LINE__);
        Trace(L"uicpp:ass after\n");
    }
    Trace(L"uicpp:cr datinfo over and notice begin\n");
    AddTrayIcon();
    Trace(L"uicpp: notice over and init bgin\n");
    InitWindow();
    return 0;
}

int CMarrowUIFrameWnd::CreateDataInfo()
{
    if (!m_dataCollector) {
        Trace(L"crdainfo:dacoll begin\n");
        m_dataCollector = std::make_unique<CDataCollector>();
        Trace(L"crdainfo:star coll\n");
        if (!m_dataCollector->Start())
            RecordError("CMarrowUIFrameWnd::CreateDataInfo", L" | 开启数据收集功能失败", __LINE__);
        m_dataCollector->AddFeature(182);
    }
    if (!m_interaction) {
        Trace(L"crdainfo:dacoll end\n");
        Trace(L"crdainfo:pipe begin\n");
        auto interaction = std::unique_ptr<CFuncInteraction>(new (std::nothrow) CFuncInteraction());
        if (!interaction) {
            RecordError("CMarrowUIFrameWnd::CreateDataInfo", L" | 获取默认用户配置失败", __LINE__);
            return 0;
        }
        // Without its pipe server the companion still starts and watches the game; only the
        // link to the game side is missing, which takes nothing else down with it.
        if (!interaction->Start()) {
            Trace(L"crdainfo:pipe fail\n");
            RecordError("CMarrowUIFrameWnd::CreateDataInfo", L" | 获取默认用户配置失败", __LINE__);
        }
        m_interaction = std::move(interaction);
    }
    if (!m_userInfo) {
        Trace(L"crdainfo:pipe end\n");
        Trace(L"crdainfo:usinfo begin\n");
        auto userInfo = std::make_unique<LocalUserInfo>();
        bool existing = false;
        const bool initialised = userInfo->Initialize(existing);
        m_existingConfiguration = existing;
        if (!initialised) {
            RecordError("CMarrowUIFrameWnd::CreateDataInfo", L" | 初始化本地用户信息管理器失败",
                        __LINE__);
            return 0;
        }
        m_userInfo = std::move(userInfo);
    }
    return 1;
}

void CMarrowUIFrameWnd::AddTrayIcon()
{
    NOTIFYICONDATAW icon = {};
    icon.cbSize = sizeof icon;
    icon.hWnd = m_hWnd;
    icon.uID = kTrayIconId;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = kTrayIconMessage;
    // A missing icon file leaves an entry without a picture.
    m_trayPicture.Reset(
        static_cast<HICON>(LoadImageW(nullptr, (ProgramFolder() + L"\\OrvaneUIPro.ico").c_str(),
                                      IMAGE_ICON, 16, 16, LR_LOADFROMFILE)));
    icon.hIcon = m_trayPicture.Get();
    wcscpy_s(icon.szTip, L"激战2Tavrin");
    // The shell answers only once its tray has made room for the icon (under Wine some 10 to
    // 20 ms): the window is shown meanwhile. The icon and the window outlive the worker, which
    // the window's end joins before it takes the icon away.
    auto add = [this, icon] {
        m_trayIcon.Show(icon);
        Trace(L"uicpp:tray icon added\n");
    };
    if (!m_trayWorker.Start("tray icon", [add](StopSignal&) { add(); }))
        add();
}

void CMarrowUIFrameWnd::InitWindow()
{
    if (CControlUI* version = m_PaintManager.FindControl(L"Tavrin版本号"))
        version->SetText((L"激战2Tavrin" + m_versionText).c_str());

    DuiManager::PublishPaintManager(&m_PaintManager);
    DuiManager::RegisterControl(kAvatarId, L"loginHead");
    DuiManager::RegisterControl(kHomeTabId, L"首页");
    DuiManager::RegisterControl(kUserNameId, L"loginName");
    DuiManager::RegisterControl(kSignInLinkId, L"login");
    for (const FeatureSwitch& feature : kFeatureSwitches)
        DuiManager::RegisterControl(feature.id, feature.name);

    if (CControlUI* page = m_PaintManager.FindControl(L"webBrowser"))
        m_webBrowser = static_cast<CWebBrowserUI*>(page->GetInterface(L"WebBrowser"));
    if (m_webBrowser) {
        m_webBrowser->SetWebBrowserEventHandler(&m_webEvents);
        m_webBrowser->NavigateUrl(L"about:blank");
        m_webBrowser->Refresh();
        m_webBrowser->NavigateUrl((theDeploySettings().gameSite + kNewsPage).c_str());
    }

    m_settingButton = m_PaintManager.FindControl(L"setting");
    m_startButton = AsButton(m_PaintManager.FindControl(L"btnStartGame"));

    if (m_existingConfiguration)
        RestoreFeatureSwitches();
    else
        ClearFeatureSwitches();
    // The ping window shows what the measurer finds; nothing reads latencies before this point.
    m_latencyMeasurer = StartServerLatencyMeasurer();

    if (CButtonUI* home = AsButton(m_PaintManager.FindControl(L"首页")))
        home->SetForeImage(kHomeTabImage);
    if (CControlUI* body = m_PaintManager.FindControl(L"主界面"))
        body->SetEnabled(false);
}

void CMarrowUIFrameWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType == DUI_MSGTYPE_CLICK)
        OnClick(msg);
    else if (msg.sType == DUI_MSGTYPE_PAGEUNAVAILABLE)
        ShowNewsPlaceholder(m_PaintManager);
    OnMenuItem(msg.sType);
}

void CMarrowUIFrameWnd::OnClick(TNotifyUI& msg)
{
    CControlUI* sender = msg.pSender;
    if (!sender)
        return;
    const std::wstring name = sender->GetName();
    if (name == L"feedback") {
        PostMessageW(kOpenFeedbackMessage);
    } else if (name == L"setting") {
        const RECT pos = m_PaintManager.DeviceRect(sender->GetPos());
        POINT corner = {pos.left, pos.bottom - m_PaintManager.Scale().ToDevice(5)};
        ClientToScreen(m_hWnd, &corner);
        ShowMenu(sender, L"setting.xml", corner.x, corner.y);
    } else if (name == L"close") {
        CloseOrMinimise();
    } else if (name == L"min") {
        MinimiseToTray();
    } else if (name == L"newsSiteLink") {
        OpenPage(theDeploySettings().gameSite, L"/");
    } else if (name == L"Btn418Logo") {
        PostMessageW(kOpenPortalHomeMessage);
    } else if (name == L"首页") {
        ShowHomeTab();
    } else if (name == L"论坛") {
        PostMessageW(kOpenForumMessage);
    } else if (name == L"专区") {
        PostMessageW(kOpenGameSiteMessage);
    } else if (name == L"login") {
        if (m_signInOpen && m_signInWindow)
            BringWindowToTop(m_signInWindow);
        else if (m_signedIn)
            SignOut();
        else
            OpenSignInWindow();
    } else if (name == L"恢复默认") {
        ClearFeatureSwitches();
    } else if (name == L"btnStartGame") {
        StartGame();
    } else if (name == kOverlaySwitch.name) {
        OnOverlaySwitch();
    } else {
        m_launcher.OnClick(name);
    }
}

void CMarrowUIFrameWnd::OnMenuItem(const std::wstring& item)
{
    if (item == L"自定义路径")
        PostMessageW(kChooseGamePathMessage);
    else if (item == L"Tavrin官网")
        PostMessageW(kOpenProductSiteMessage);
    else if (item == L"检查更新")
        CheckForUpdates();
    else if (item == L"关于")
        PostMessageW(kOpenAboutMessage);
    else if (item == L"启动游戏")
        PostMessageW(kStartGameMessage);
    else if (item == L"反馈问题")
        PostMessageW(kOpenFeedbackMessage);
    else if (item == L"官方网站")
        OpenPage(theDeploySettings().gameSite, L"/");
    else if (item == L"退出")
        CloseProgram();
}

void CMarrowUIFrameWnd::ShowHomeTab()
{
    if (CControlUI* settings = m_PaintManager.FindControl(L"ResSetting"))
        settings->SetVisible(true);
    if (CButtonUI* home = AsButton(m_PaintManager.FindControl(L"首页")))
        home->SetForeImage(kHomeTabImage);
    for (const wchar_t* tab : {L"论坛", L"专区"})
        if (CButtonUI* button = AsButton(m_PaintManager.FindControl(tab)))
            button->SetForeImage(L"");
}

void CMarrowUIFrameWnd::DeleteAvatarFile()
{
    if (!m_userInfo || m_userName.empty())
        return;
    // The same sanitised path the sign-in wrote: a name holding separators or ".." must never
    // reach a file outside the "user" folder.
    DeleteFileW(AvatarFilePath(ProgramFolder(), m_userName).c_str());
}

void CMarrowUIFrameWnd::ShowSignedOut()
{
    m_signedIn = false;
    if (DuiBase* name = DuiManager::LookupControl(kUserNameId); name && name->Control())
        name->Control()->SetVisible(false);
    DuiManager::SetControlText(L"登陆/注册", DuiManager::LookupControl(kSignInLinkId));
    if (DuiBase* avatar = DuiManager::LookupControl(kAvatarId); avatar && avatar->Control())
        avatar->Control()->SetBkImage(kSignedOutAvatar);
}

void CMarrowUIFrameWnd::SignOut()
{
    ShowSignedOut();
    DeleteAvatarFile();
}

void CMarrowUIFrameWnd::OpenSignInWindow()
{
    auto* window = new CLoginFrameWnd(*this);
    if (!window->Create(nullptr, kSignInTitle, kSkinnedDialogStyle, WS_EX_WINDOWEDGE, 0, 0, 0, 0)) {
        delete window;
        return;
    }
    window->CenterWindow();
    m_signInWindow = window->GetHWND();
    window->ShowWindow();
    m_signInOpen = true;
    DuiManager::SetControlText(m_userName.c_str(), DuiManager::LookupControl(kUserNameId));
}

void CMarrowUIFrameWnd::OnSignedIn(const SignInResult& result)
{
    if (DuiBase* home = DuiManager::LookupControl(kHomeTabId); home && home->Control())
        m_PaintManager.SendNotify(home->Control(), DUI_MSGTYPE_CLICK);
    m_signedIn = true;
    m_userName = result.accountName;
    m_accountNumber = result.accountNumber;
    DuiBase* name = DuiManager::LookupControl(kUserNameId);
    DuiManager::SetControlText(m_userName.c_str(), name);
    if (name && name->Control())
        name->Control()->SetVisible(true);
    DuiManager::SetControlText(L"退出", DuiManager::LookupControl(kSignInLinkId));
    if (DuiBase* avatar = DuiManager::LookupControl(kAvatarId); avatar && avatar->Control())
        avatar->Control()->SetBkImage(AvatarFilePath(ProgramFolder(), m_userName).c_str());
}

void CMarrowUIFrameWnd::OnSignInFailed()
{
    ShowSignedOut();
}

void CMarrowUIFrameWnd::OnSignInWindowClosed()
{
    m_signInOpen = false;
    m_signInWindow = nullptr;
}

void CMarrowUIFrameWnd::OnSignInSystemClose()
{
    CloseProgram();
}

void CMarrowUIFrameWnd::CloseOrMinimise()
{
    switch (CloseChoiceOf(ReadCheckValue(L"CloseOrMin", L"ResInfo.ini"))) {
    case CloseChoice::Close:
        CloseProgram();
        return;
    case CloseChoice::MinimiseToTray:
        MinimiseToTray();
        return;
    case CloseChoice::Ask:
        break;
    }
    const LifeToken life = m_life.Token();
    const int answer = ShowMessageBox(
        L"提示", L"    点击\"确定\"关闭Tavrin\n \t\t\t\t\t\t\t   点击\"取消\"最小化Tavrin到托盘\n",
        2);
    // The box runs its own loop: the window may have been closed from the tray meanwhile.
    if (!life.Alive())
        return;
    if (answer == 1) {
        WriteSetting(L"c", kSettingsFile, L"CloseOrMin", L"isCheck");
        CloseProgram();
    } else if (answer == 2) {
        WriteSetting(L"m", kSettingsFile, L"CloseOrMin", L"isCheck");
        MinimiseToTray();
    }
}

void CMarrowUIFrameWnd::MinimiseToTray()
{
    SendMessageW(WM_SYSCOMMAND, SC_MINIMIZE);
    ::ShowWindow(m_hWnd, SW_HIDE);
}

void CMarrowUIFrameWnd::CloseProgram()
{
    // Posted: this runs inside the kit's notification handling, which must not see its window
    // object deleted under it.
    PostMessageW(WM_CLOSE);
}

void CMarrowUIFrameWnd::CheckForUpdates()
{
    ::StartUpdater(ProgramFolder());
    CloseProgram();
}

void CMarrowUIFrameWnd::OnTrayIcon(LPARAM mouseMessage)
{
    if (mouseMessage == WM_LBUTTONDBLCLK) {
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
        SetForegroundWindow(m_hWnd);
    } else if (mouseMessage == WM_RBUTTONDOWN && m_settingButton) {
        SetForegroundWindow(m_hWnd);
        ::SetFocus(m_hWnd);
        POINT cursor = {};
        GetCursorPos(&cursor);
        HWND menu = nullptr;
        const DpiScale& scale = m_PaintManager.Scale();
        ShowMenu(m_settingButton, L"notify.xml", cursor.x - scale.ToDevice(30),
                 cursor.y - scale.ToDevice(110), &menu);
        if (menu)
            BringWindowToTop(menu);
    }
}

LRESULT CMarrowUIFrameWnd::OnNcHitTest(LPARAM lParam)
{
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hWnd, &pt);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const RECT& caption = m_PaintManager.GetCaptionRect();
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right &&
        pt.y >= caption.top && pt.y < caption.bottom) {
        // Buttons in the title bar take their clicks; everywhere else there the window is dragged.
        CControlUI* control = m_PaintManager.FindControl(pt);
        if (!control)
            return HTCAPTION;
        const std::wstring kind = control->GetClass();
        if (kind != L"ButtonUI" && kind != L"OptionUI" && kind != L"TextUI")
            return HTCAPTION;
    }
    return HTCLIENT;
}

void CMarrowUIFrameWnd::OnGameEnded()
{
    if (m_interaction)
        m_interaction->ResetGameState();
    if (m_startButton) {
        m_startButton->SetVisible(true);
        m_startButton->SetEnabled(true);
        m_startButton->SetForeImage(L"");
    }
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
}

LRESULT CMarrowUIFrameWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const DeploySettings& deploy = theDeploySettings();
    switch (uMsg) {
    case WM_CREATE:
        return OnCreate();
    case kTrayIconMessage:
        OnTrayIcon(lParam);
        return 0;
    case kStartGameMessage:
        StartGame();
        return 0;
    case kOpenProductSiteMessage:
        OpenPage(deploy.productSite, L"/");
        return 0;
    case kOpenFeedbackMessage:
        OpenPage(deploy.productSite, kFeedbackPage);
        return 0;
    case kSyncFailedMessage:
        ShowMessageBox(L"提示", L"同步用户数据失败", 5);
        return 0;
    case kOpenGameSiteMessage:
        OpenPage(deploy.gameSite, L"/");
        return 0;
    case kOpenForumMessage:
        OpenPage(deploy.forumSite, kForumPage);
        return 0;
    case kChooseGamePathMessage:
        ChooseGamePath();
        return 0;
    case kOpenAboutMessage: {
        CAboutWnd about(L"当前游戏版本:" + m_versionText);
        if (about.Create(m_hWnd, L"", kSkinnedDialogStyle, kOwnedDialogExStyle, 0, 0, 0, 0)) {
            about.CenterWindow();
            about.ShowModal();
        }
        return 0;
    }
    case kOpenScreenshotsMessage:
        CPicManWnd::Open(&m_screenshotsWindow);
        return 0;
    case kOpenPingMessage:
        OpenPingWindow();
        break;
    case kOpenPortalHomeMessage:
        OpenPage(deploy.portalHome, kPortalHomePage);
        return 0;
    case kGameEndedMessage:
        OnGameEnded();
        return 0;
    // The skinned window draws its own frame; without its skin the system's frame stays, so that
    // the window can still be moved and closed.
    case WM_NCHITTEST:
        if (m_PaintManager.GetRoot())
            return OnNcHitTest(lParam);
        break;
    case WM_NCACTIVATE:
        if (m_PaintManager.GetRoot() && !IsIconic(m_hWnd))
            return wParam == 0 ? TRUE : FALSE;
        break;
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_NCLBUTTONDBLCLK:
        if (m_PaintManager.GetRoot())
            return 0;
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MAXIMIZE)
            return 0;
        break;
    case WM_CLOSE:
        // The overlay's loop runs inside a click handler of this window: it ends first, and the
        // window closes after it.
        if (CloseOverlay()) {
            PostMessageW(WM_CLOSE);
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        LRESULT result = 0;
        return m_PaintManager.MessageHandler(uMsg, wParam, lParam, result) ? result : 0;
    }
    case WM_DESTROY:
        // The ping window belongs to no owner: it goes with this window, its worker ended.
        CPingWnd::CloseOpen();
        // The sign-in window has no owner: it goes with the program, not after it.
        if (m_signInWindow)
            DestroyWindow(m_signInWindow);
        PostQuitMessage(0);
        if (m_interaction)
            m_interaction->MainWindowGone();
        m_trayWorker.Join();
        m_trayIcon.Remove();
        // Code outside the window reaches its controls through the registry: not any more.
        DuiManager::PublishPaintManager(nullptr);
        break;
    default:
        break;
    }
    LRESULT result = 0;
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CMarrowUIFrameWnd::OnFinalMessage(HWND)
{
    // Support reads from the trace how far a shutdown got, so every worker's end is marked.
    Trace(L"uicpp:final begin\n");
    DeleteAvatarFile();
    // Each service ends its worker as it goes.
    m_latencyMeasurer.reset();
    m_clockSync.reset();
    m_dataCollector.reset();
    Trace(L"uicpp:dacoll stopped\n");
    m_interaction.reset();
    Trace(L"uicpp:pipe stopped\n");
    m_userInfo.reset();
    Trace(L"uicpp:usinfo released\n");
    // The game-side hook and the tray icon's picture go with the object.
    delete this;
}
