/*
 * Answers accessibility clients by turning a child id into a control of the window's tree and
 * reading that control on demand. Resolve maps an id to its control, IdOf maps a control back to
 * its id for focus and hit testing, and Text holds the steps shared by the string getters. No
 * control data is cached here, so an answer reflects the tree at the time of the call. The manager
 * pointer is the only link to the window: ReleaseUiAccessible clears it before giving up the
 * reference, and calls that need it then return an error even if a client still holds the object.
 */
#include "UiAccessible.h"

#include "CControlUI.h"
#include "CPaintManagerUI.h"
#include "ComObject.h"

#include <oleacc.h>

#include <new>
#include <vector>

namespace {

// MinGW's import library exports IID_IAccessible as a thunk, not as the GUID itself.
const IID kIidAccessible = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The length is passed explicitly, so the copy does not stop at an embedded null. A null result
// means memory ran out, which Text reports as E_OUTOFMEMORY; otherwise the receiving client frees
// the string.
BSTR ToBstr(const std::wstring& text)
{
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

} // namespace

// Methods here may use m_manager only after Resolve has succeeded or after testing it themselves,
// because it can become null during the object's life.
class UiAccessible final : public DispatchObject<IAccessible> {
  public:
    explicit UiAccessible(CPaintManagerUI* manager)
        : DispatchObject<IAccessible>(kIidAccessible), m_manager(manager)
    {
    }

    // COM clients hold references of their own, so the object can outlive the window. Clearing the
    // pointer keeps their later calls from reaching the manager.
    void Disconnect() { m_manager = nullptr; }

    // IDispatch: clients use the IAccessible methods directly.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        if (!parent)
            return E_POINTER;
        *parent = nullptr;
        if (!m_manager)
            return E_FAIL;
        // The parent is the system's accessible object for this same window, frame included, not
        // an object of the window above it.
        return AccessibleObjectFromWindow(m_manager->GetPaintWindow(),
                                          static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                          reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        if (!count)
            return E_POINTER;
        *count = m_manager ? static_cast<long>(m_manager->AllControls().size()) : 0;
        return m_manager ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override
    {
        if (!dispatch)
            return E_POINTER;
        *dispatch = nullptr;
        CControlUI* control = nullptr;
        // The id is still checked, so a bad one gives an error. For a valid one, S_FALSE with a
        // null dispatch tells the client to keep asking this object and pass the child id.
        const HRESULT found = Resolve(child, control);
        return FAILED(found) ? found : S_FALSE; // every child is a simple element
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // A null control stands for the window itself, whose title is cut to 255 characters. The
        // lambda can use m_manager untested because Text calls it only after Resolve has
        // succeeded.
        return Text(child, name, [this](CControlUI* c) -> std::wstring {
            if (!c) {
                wchar_t title[256] = {};
                GetWindowTextW(m_manager->GetPaintWindow(), title, 256);
                return title;
            }
            return c->AccessibleName();
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        // The window itself has no value, and Text turns the empty string into S_FALSE. The
        // description, help and default action getters answer for the window in the same way.
        return Text(child, value,
                    [](CControlUI* c) -> std::wstring { return c ? c->AccessibleValue() : L""; });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        return Text(child, description, [](CControlUI* c) -> std::wstring {
            return c ? std::wstring(c->GetToolTip()) : L"";
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return Text(child, help, [](CControlUI* c) -> std::wstring {
            return c ? std::wstring(c->GetName()) : L"";
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return Text(child, action, [](CControlUI* c) -> std::wstring {
            return c ? std::wstring(c->AccessibleDefaultAction()) : L"";
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!role)
            return E_POINTER;
        // Initialised before the id is resolved, so the client receives an empty variant when the
        // call fails.
        VariantInit(role);
        CControlUI* control = nullptr;
        const HRESULT found = Resolve(child, control);
        if (FAILED(found))
            return found;
        role->vt = VT_I4;
        role->lVal = control ? control->AccessibleRole() : ROLE_SYSTEM_CLIENT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        if (!state)
            return E_POINTER;
        VariantInit(state);
        CControlUI* control = nullptr;
        const HRESULT found = Resolve(child, control);
        if (FAILED(found))
            return found;
        state->vt = VT_I4;
        if (control) {
            state->lVal = control->AccessibleState();
        } else {
            HWND window = m_manager->GetPaintWindow();
            // The window's state is built from its live flags: visible, enabled and without the
            // keyboard focus gives just STATE_SYSTEM_FOCUSABLE.
            state->lVal = (IsWindowVisible(window) ? 0 : STATE_SYSTEM_INVISIBLE) |
                          (IsWindowEnabled(window) ? 0 : STATE_SYSTEM_UNAVAILABLE) |
                          STATE_SYSTEM_FOCUSABLE |
                          (GetFocus() == window ? STATE_SYSTEM_FOCUSED : 0);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override
    {
        if (file)
            *file = nullptr;
        if (topic)
            *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override
    {
        if (shortcut)
            *shortcut = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        if (!focus)
            return E_POINTER;
        VariantInit(focus);
        if (!m_manager)
            return E_FAIL;
        // A focused control takes precedence over the window. IdOf gives 0 when there is none or
        // it is not in the tree, and the window then reports itself as CHILDID_SELF only if it has
        // the keyboard focus.
        const long id = IdOf(m_manager->GetFocus());
        if (id > 0) {
            focus->vt = VT_I4;
            focus->lVal = id;
            return S_OK;
        }
        if (GetFocus() == m_manager->GetPaintWindow()) {
            focus->vt = VT_I4;
            focus->lVal = CHILDID_SELF;
            return S_OK;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        if (selection)
            VariantInit(selection);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        CControlUI* control = nullptr;
        const HRESULT found = Resolve(child, control);
        if (FAILED(found))
            return found;
        // Taking the focus is the one selection flag acted on, and only for a control; other
        // requests change nothing and return S_FALSE.
        if (control && (flags & SELFLAG_TAKEFOCUS)) {
            control->SetFocus();
            return S_OK;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override
    {
        if (!left || !top || !width || !height)
            return E_POINTER;
        *left = *top = *width = *height = 0;
        CControlUI* control = nullptr;
        const HRESULT found = Resolve(child, control);
        if (FAILED(found))
            return found;
        HWND window = m_manager->GetPaintWindow();
        RECT rect;
        if (control) {
            // Layout is brought up to date first, since the position read next depends on it.
            m_manager->UpdateLayout();
            rect = m_manager->DeviceRect(control->GetPos());
        } else {
            GetClientRect(window, &rect);
        }
        // Only the corner needs converting to screen coordinates; the size stays the same. With
        // the client area at screen (300, 200), a rectangle from (10, 20) to (110, 50) gives left
        // 310, top 220, width 100, height 30.
        POINT corner = {rect.left, rect.top};
        ClientToScreen(window, &corner);
        *left = corner.x;
        *top = corner.y;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override
    {
        if (end)
            VariantInit(end);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        if (!child)
            return E_POINTER;
        VariantInit(child);
        if (!m_manager)
            return E_FAIL;
        HWND window = m_manager->GetPaintWindow();
        POINT pt = {x, y};
        ScreenToClient(window, &pt);
        RECT client;
        GetClientRect(window, &client);
        if (!PtInRect(&client, pt))
            return S_FALSE;
        child->vt = VT_I4;
        // A point in the client area that hits no listed control belongs to the window itself.
        // Points outside it have already returned S_FALSE with an empty variant.
        const long id = IdOf(m_manager->FindControl(pt));
        child->lVal = id > 0 ? id : CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        CControlUI* control = nullptr;
        const HRESULT found = Resolve(child, control);
        if (FAILED(found))
            return found;
        if (!control || control->AccessibleDefaultAction().empty())
            return DISP_E_MEMBERNOTFOUND;
        // The action is queued with the manager, so S_OK means it was accepted, not that it has
        // been carried out.
        m_manager->QueueAccessibleAction(control, false, L"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        CControlUI* control = nullptr;
        const HRESULT found = Resolve(child, control);
        if (FAILED(found))
            return found;
        // Only controls that answer to the "Edit" interface accept a new value; the window and
        // other controls refuse it.
        if (!control || !control->GetInterface(L"Edit"))
            return E_NOTIMPL;
        // A null BSTR counts as an empty string, so it asks for the text to be cleared. The true
        // flag marks a value change, where accDoDefaultAction passes false.
        m_manager->QueueAccessibleAction(control, true,
                                         value ? std::wstring(value, SysStringLen(value)) : L"");
        return S_OK;
    }

  private:
    // CHILDID_SELF gives null; 1..n the controls in tree order.
    HRESULT Resolve(const VARIANT& child, CControlUI*& control)
    {
        control = nullptr;
        if (!m_manager || !m_manager->GetPaintWindow())
            return E_FAIL;
        if (child.vt != VT_I4)
            return E_INVALIDARG;
        if (child.lVal == CHILDID_SELF)
            return S_OK;
        const std::vector<CControlUI*> controls = m_manager->AllControls();
        // Ids count from 1: with five controls, 3 selects controls[2], while 6 or -1 is refused.
        // An id is a position and not a lasting handle, so it can name another control once the
        // tree changes.
        if (child.lVal < 1 || static_cast<std::size_t>(child.lVal) > controls.size())
            return E_INVALIDARG;
        control = controls[static_cast<std::size_t>(child.lVal - 1)];
        return S_OK;
    }

    // The inverse of Resolve: the first control gives 1. A result of 0 means not found but equals
    // CHILDID_SELF, so callers test for id > 0 before using it.
    long IdOf(CControlUI* control)
    {
        if (!control || !m_manager)
            return 0;
        const std::vector<CControlUI*> controls = m_manager->AllControls();
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (controls[i] == control)
                return static_cast<long>(i + 1);
        return 0;
    }

    // The output is cleared before anything can fail, so the client never sees a stale pointer.
    // Empty text gives S_FALSE and leaves it null.
    template <typename Read> HRESULT Text(const VARIANT& child, BSTR* out, Read read)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        CControlUI* control = nullptr;
        const HRESULT found = Resolve(child, control);
        if (FAILED(found))
            return found;
        const std::wstring text = read(control);
        if (text.empty())
            return S_FALSE;
        *out = ToBstr(text);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // Not owned; null once Disconnect has run.
    CPaintManagerUI* m_manager;
};

// Returns null when memory runs out, which ReleaseUiAccessible and AccessibleResult both accept.
UiAccessible* CreateUiAccessible(CPaintManagerUI* manager)
{
    return new (std::nothrow) UiAccessible(manager);
}

void ReleaseUiAccessible(UiAccessible* accessible)
{
    if (!accessible)
        return;
    // The link is cut before the references are dropped, so a call through a remaining reference
    // finds no manager. Release comes last because it may destroy the object.
    accessible->Disconnect();
    // Clients in other processes may still hold proxies: cut them off now.
    CoDisconnectObject(static_cast<IAccessible*>(accessible), 0);
    accessible->Release();
}

LRESULT AccessibleResult(UiAccessible* accessible, WPARAM wParam)
{
    if (!accessible)
        return 0;
    const LRESULT result =
        LresultFromObject(kIidAccessible, wParam, static_cast<IAccessible*>(accessible));
    // LresultFromObject reports failure as a negative error code, which must not be returned as a
    // message result.
    return result > 0 ? result : 0;
}
