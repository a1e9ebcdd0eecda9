#include "CLoginFrameWnd.h"

#include "CButtonUI.h"
#include "CCheckBoxUI.h"
#include "CEditUI.h"
#include "CLabelUI.h"
#include "Credentials.h"
#include "DeploySettings.h"
#include "SignInRules.h"
#include "TextUtil.h"

#include <shellapi.h>

#include <exception>
#include <utility>

namespace {

constexpr std::size_t kShortestName = 3;
constexpr std::size_t kLongestName = 20;

template <typename Control>
Control* Find(CPaintManagerUI& paintManager, const wchar_t* name, const wchar_t* kind)
{
    CControlUI* control = paintManager.FindControl(name);
    return control ? static_cast<Control*>(control->GetInterface(kind)) : nullptr;
}

SignInResult NetworkFailure()
{
    SignInResult result;
    result.errorText = kSignInNetworkError;
    return result;
}

} // namespace

CLoginFrameWnd::CLoginFrameWnd(SignInOwner& owner) : m_owner(owner) {}

CLoginFrameWnd::~CLoginFrameWnd()
{
    WipeText(m_password);
    // A sign-in still waiting for the portal is not waited for: the player closed the window, and
    // the worker owns copies of all it uses. Its outcome goes to a queue that drops it.
    if (m_worker.Finished())
        m_worker.Join();
    else
        m_worker.Abandon();
}

void CLoginFrameWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType == DUI_MSGTYPE_WINDOWINIT)
        OnWindowInit();
    else if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender)
        OnClick(msg.pSender->GetName());
}

void CLoginFrameWnd::OnWindowInit()
{
    const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    if (m_bSkinned)
        SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                          (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);

    m_closeButton = Find<CButtonUI>(m_PaintManager, L"Btnclose", L"Button");
    m_loginButton = Find<CButtonUI>(m_PaintManager, L"Btnlogin", L"Button");
    m_registerButton = Find<CButtonUI>(m_PaintManager, L"Btnregister", L"Button");
    m_userNameEdit = Find<CEditUI>(m_PaintManager, L"Editusername", L"Edit");
    m_passwordEdit = Find<CEditUI>(m_PaintManager, L"Editpassword", L"Edit");
    m_alert = Find<CLabelUI>(m_PaintManager, L"Labelalert", L"Label");
    m_savePassword = Find<CCheckBoxUI>(m_PaintManager, L"CheckIssavepwd", L"CheckBox");
    m_synchronise = Find<CCheckBoxUI>(m_PaintManager, L"Checksynchronizeinfo", L"CheckBox");

    // The name first, then the password: the password field keeps the focus.
    if (m_userNameEdit)
        m_userNameEdit->SetFocus();
    if (m_passwordEdit)
        m_passwordEdit->SetFocus();

    m_credentialsPath = CredentialsFilePath();
    if (std::optional<StoredCredentials> stored = LoadCredentials(m_credentialsPath)) {
        m_userName = stored->userName;
        if (m_userNameEdit)
            m_userNameEdit->SetText(m_userName.c_str());
        if (m_passwordEdit)
            m_passwordEdit->SetText(stored->password.c_str());
        WipeText(stored->password);
        if (m_savePassword)
            m_savePassword->SetCheck(true, false);
    }
}

void CLoginFrameWnd::OnClick(const std::wstring& name)
{
    if (name == L"Btnclose")
        Close();
    else if (name == L"forgetpwd")
        OpenPortalPage(L"/find");
    else if (name == L"Btnregister")
        OpenPortalPage(L"/register");
    else if (name == L"Btnlogin")
        StartSignIn();
}

void CLoginFrameWnd::ShowAlert(const wchar_t* text)
{
    if (!m_alert)
        return;
    m_alert->SetText(text);
    m_alert->SetVisible(true);
}

void CLoginFrameWnd::StartSignIn()
{
    // One attempt at a time; the button is disabled meanwhile, this covers other ways in.
    if (m_worker.Running() && !m_worker.Finished())
        return;
    if (m_worker.Running())
        m_worker.Join();

    if (m_alert)
        m_alert->SetText(L"");
    m_userName = m_userNameEdit ? std::wstring(m_userNameEdit->GetText()) : std::wstring();
    WipeText(m_password);
    m_password = m_passwordEdit ? std::wstring(m_passwordEdit->GetText()) : std::wstring();
    if (m_userName.empty()) {
        ShowAlert(L"请输入账号名称");
        return;
    }
    if (m_password.empty()) {
        ShowAlert(L"请输入密码");
        return;
    }
    if (m_userName.size() < kShortestName || m_userName.size() > kLongestName) {
        ShowAlert(L"账号名称或密码不正确");
        return;
    }

    if (m_loginButton)
        m_loginButton->SetEnabled(false);
    ShowAlert(kSigningInText);

    // The two requests may take up to their time-outs each: they run on a worker so that every
    // window keeps answering. The worker owns copies of what it needs, so it may outlive this
    // window; the request it queues runs on this window's thread and only while the window lives.
    const SignInSetup setup = SignInSetupFrom(theDeploySettings(), ProgramFolder());
    std::shared_ptr<WindowQueue> queue = m_PaintManager.Queue();
    CLoginFrameWnd* window = this;
    const bool started = m_worker.Start("sign-in", [setup, queue, window, name = m_userName,
                                                    password = m_password](StopSignal&) mutable {
        SignInResult result;
        try {
            result = SignIn(setup, name, password);
        } catch (const std::exception&) {
            result = NetworkFailure();
        }
        WipeText(password);
        // The fetched picture travels with the outcome: dropped with it when the window is gone,
        // so an abandoned attempt never touches the avatar file of a later one.
        queue->Post([window, result] { window->ShowOutcome(result); });
    });
    if (!started)
        ShowOutcome(NetworkFailure());
}

void CLoginFrameWnd::ShowOutcome(const SignInResult& result)
{
    if (m_worker.Running())
        m_worker.Join();
    if (m_loginButton)
        m_loginButton->SetEnabled(true);

    const bool rememberPassword = m_savePassword && m_savePassword->GetCheck();
    const StoredCredentialsChange change =
        StoredCredentialsChangeAfter(result.signedIn, result.credentialsRefused, rememberPassword);
    if (result.signedIn) {
        // In place before the main window asks for the picture.
        if (result.avatar)
            result.avatar->Place();
        m_owner.OnSignedIn(result);
        if (m_alert)
            m_alert->SetVisible(false);
        ChangeStoredCredentials(m_credentialsPath, change, m_userName, m_password);
        WipeText(m_password);
        Close();
        return;
    }
    m_owner.OnSignInFailed();
    ShowAlert(result.errorText.c_str());
    ChangeStoredCredentials(m_credentialsPath, change, m_userName, m_password);
    WipeText(m_password);
}

void CLoginFrameWnd::OpenPortalPage(const wchar_t* path) const
{
    ShellExecuteW(nullptr, L"open", (theDeploySettings().portalSite + path).c_str(), nullptr,
                  nullptr, SW_SHOWNORMAL);
}

LRESULT CLoginFrameWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    bHandled = true;
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        // The system's close of this window ends the program, through the main window's own
        // shutdown so that every service stops first.
        m_owner.OnSignInSystemClose();
        return 0;
    }
    const bool wasMaximised = IsZoomed(m_hWnd) != FALSE;
    const LRESULT result = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    if (wasMaximised != (IsZoomed(m_hWnd) != FALSE))
        ShowMaximisedState();
    return result;
}

void CLoginFrameWnd::ShowMaximisedState()
{
    const bool maximised = IsZoomed(m_hWnd) != FALSE;
    if (CControlUI* maximise = m_PaintManager.FindControl(L"maxbtn"))
        maximise->SetVisible(!maximised);
    if (CControlUI* restore = m_PaintManager.FindControl(L"restorebtn"))
        restore->SetVisible(maximised);
}

void CLoginFrameWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    m_owner.OnSignInWindowClosed();
    delete this;
}
