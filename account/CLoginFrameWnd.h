#pragma once

// The sign-in window ("login.xml"): the player types the portal account's name and password, the
// window checks them, runs the sign-in on a worker, shows the outcome, keeps or forgets the stored
// credentials and tells its owner (the main window) what changed. It also opens the portal's
// registration and password-recovery pages. Created with new and modeless; it deletes itself once
// its window is gone.

#include "SignIn.h"
#include "WindowImplBase.h"
#include "WorkerThread.h"

#include <memory>
#include <string>

class CButtonUI;
class CCheckBoxUI;
class CEditUI;
class CLabelUI;

// What the sign-in window changes in the window that opened it. Called on the UI thread.
class SignInOwner {
  public:
    // Home tab, signed-in flag, account name, the caption "退出" and the avatar picture.
    virtual void OnSignedIn(const SignInResult& result) = 0;
    // Signed-in flag cleared, the signed-out avatar, the name hidden, the caption "登陆/注册".
    virtual void OnSignInFailed() = 0;
    // The window is gone (its last message); the owner forgets its handle.
    virtual void OnSignInWindowClosed() = 0;
    // The player closed the sign-in window with the system's close: the whole program ends.
    virtual void OnSignInSystemClose() = 0;

  protected:
    ~SignInOwner() = default;
};

// The text shown while the two web requests run.
inline const wchar_t* const kSigningInText = L"正在登录…";
// The window's title (its skin draws its own caption).
inline const wchar_t* const kSignInTitle = L"登录激战2Tavrin";

class CLoginFrameWnd : public WindowImplBase {
  public:
    explicit CLoginFrameWnd(SignInOwner& owner);
    ~CLoginFrameWnd() override;

    void Notify(TNotifyUI& msg) override;

  protected:
    LPCTSTR GetWindowClassName() const override { return L"LoginFram"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    CDuiString GetSkinFolder() override { return L"skin"; }
    CDuiString GetSkinFile() override { return L"login.xml"; }
    UILIB_RESOURCETYPE GetResourceType() const override { return UILIB_ZIP; }
    CDuiString GetZIPFileName() const override { return L"OrvaneUI.ui"; }

    void OnFinalMessage(HWND hWnd) override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  private:
    void OnWindowInit();
    void OnClick(const std::wstring& name);
    void StartSignIn();
    void ShowOutcome(const SignInResult& result);
    void ShowAlert(const wchar_t* text);
    void OpenPortalPage(const wchar_t* path) const;
    void ShowMaximisedState();

    std::wstring m_userName;
    std::wstring m_password;
    std::wstring m_credentialsPath;
    CButtonUI* m_closeButton = nullptr;
    CButtonUI* m_loginButton = nullptr;
    CButtonUI* m_registerButton = nullptr;
    CEditUI* m_userNameEdit = nullptr;
    CEditUI* m_passwordEdit = nullptr;
    CLabelUI* m_alert = nullptr;
    CCheckBoxUI* m_savePassword = nullptr;
    CCheckBoxUI* m_synchronise = nullptr;
    SignInOwner& m_owner;

    // The sign-in; its outcome reaches the window only through the window's queue, which drops
    // it once the window is gone.
    WorkerThread m_worker;
};
