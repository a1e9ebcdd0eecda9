/*
 * Reads and operates a window's controls through its IAccessible object. The constructor obtains
 * that object, Controls reads its children one by one with Read, Find searches them by layout
 * name, and Click performs the default action of the control found. Nothing is cached, so each
 * search reflects the window's present state.
 */
#include "AccessibleProbe.h"

#include <oleacc.h>

namespace {

// MinGW's import library exports IID_IAccessible as a thunk, not as the GUID itself.
const IID kIidAccessible = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

VARIANT ChildVariant(long child)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = child;
    return v;
}

std::wstring TakeBstr(BSTR text)
{
    // Takes over the string and frees it. The stored length is used, so embedded zero characters
    // survive; SysFreeString accepts null.
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return result;
}

} // namespace

bool ProbedControl::Visible() const
{
    return (state & STATE_SYSTEM_INVISIBLE) == 0;
}

bool ProbedControl::Enabled() const
{
    return (state & STATE_SYSTEM_UNAVAILABLE) == 0;
}

AccessibleProbe::AccessibleProbe(HWND window)
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // On failure, for example when the thread already has another apartment mode, there is nothing
    // to undo.
    m_uninitialiseCom = SUCCEEDED(com); // S_FALSE too: every success is undone once
    void* object = nullptr;
    if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                             kIidAccessible, &object)))
        m_accessible = static_cast<IAccessible*>(object);
}

AccessibleProbe::~AccessibleProbe()
{
    // The interface is released before COM is closed for the thread.
    if (m_accessible)
        m_accessible->Release();
    if (m_uninitialiseCom)
        CoUninitialize();
}

bool AccessibleProbe::Read(long child, ProbedControl& control)
{
    const VARIANT id = ChildVariant(child);
    control = ProbedControl();
    control.child = child;
    BSTR text = nullptr;
    // The help text carries the layout name. A child without it is skipped, while failures further
    // down only leave that field at its default.
    if (FAILED(m_accessible->get_accHelp(id, &text)))
        return false;
    control.layoutName = TakeBstr(text);
    text = nullptr;
    if (SUCCEEDED(m_accessible->get_accName(id, &text)))
        control.name = TakeBstr(text);
    text = nullptr;
    if (SUCCEEDED(m_accessible->get_accValue(id, &text)))
        control.value = TakeBstr(text);
    VARIANT result;
    VariantInit(&result);
    if (SUCCEEDED(m_accessible->get_accRole(id, &result)) && result.vt == VT_I4)
        control.role = result.lVal;
    // Clearing frees what the variant holds and resets it before it is reused for the state.
    VariantClear(&result);
    if (SUCCEEDED(m_accessible->get_accState(id, &result)) && result.vt == VT_I4)
        control.state = result.lVal;
    VariantClear(&result);
    long left = 0, top = 0, width = 0, height = 0;
    // The call gives a size, not a corner: left 100 and width 80 make right 180.
    if (SUCCEEDED(m_accessible->accLocation(&left, &top, &width, &height, id)))
        control.bounds = RECT{left, top, left + width, top + height};
    return true;
}

std::vector<ProbedControl> AccessibleProbe::Controls()
{
    std::vector<ProbedControl> controls;
    long count = 0;
    if (!m_accessible || FAILED(m_accessible->get_accChildCount(&count)))
        return controls;
    // Child ids start at 1, as 0 means the object itself.
    for (long child = 1; child <= count; ++child) {
        ProbedControl control;
        if (Read(child, control))
            controls.push_back(control);
    }
    return controls;
}

bool AccessibleProbe::Find(const std::wstring& layoutName, ProbedControl& control)
{
    for (const ProbedControl& candidate : Controls()) {
        // The first match wins when a name occurs twice; without a match the caller's control is
        // left untouched.
        if (candidate.layoutName == layoutName) {
            control = candidate;
            return true;
        }
    }
    return false;
}

bool AccessibleProbe::Click(const std::wstring& layoutName)
{
    ProbedControl control;
    // Without a window object Find returns false, so the pointer is not used.
    return Find(layoutName, control) &&
           SUCCEEDED(m_accessible->accDoDefaultAction(ChildVariant(control.child)));
}
