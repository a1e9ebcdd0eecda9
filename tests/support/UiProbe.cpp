/*
 * Connects to a window's client accessibility object once, in the constructor, and addresses its
 * controls by child id. Find turns a layout name into an id by comparing accHelp strings, and Read
 * fills a UiControlInfo for that id. The other name-based calls go through Find each time, so they
 * see the control's current state and nothing is cached. The waiting functions poll and pump this
 * thread's messages in between, which lets them wait on windows of the same thread too.
 */
#include "UiProbe.h"

#include <oleacc.h>

namespace {

// MinGW's import library exports IID_IAccessible as a thunk, not as the GUID itself.
const IID kIidAccessible = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

VARIANT Child(long id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// Takes ownership: the string is freed here. Null gives an empty result, so a getter that failed
// and left its pointer null needs no check of its own.
std::wstring TakeBstr(BSTR text)
{
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return result;
}

// Pumps at least once, even for 0 ms, and sleeps between rounds so that waiting doesn't occupy a
// processor.
void PumpBriefly(DWORD ms)
{
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    } while (GetTickCount() - start < ms);
}

} // namespace

bool UiControlInfo::Visible() const
{
    return !(state & STATE_SYSTEM_INVISIBLE);
}

bool UiControlInfo::Enabled() const
{
    return !(state & STATE_SYSTEM_UNAVAILABLE);
}

bool UiControlInfo::Checked() const
{
    return (state & STATE_SYSTEM_CHECKED) != 0;
}

HWND UiProbe::FindTopWindow(const std::wstring& title, const std::wstring& className,
                            unsigned timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        HWND found = FindWindowW(className.empty() ? nullptr : className.c_str(), title.c_str());
        if (found && IsWindowVisible(found))
            return found;
        // Unsigned subtraction stays right when the tick count wraps to 0 during the wait.
        if (GetTickCount() - start > timeoutMs)
            return nullptr;
        PumpBriefly(50);
    }
}

UiProbe::UiProbe(HWND window) : m_window(window)
{
    IAccessible* accessible = nullptr;
    // On failure m_accessible stays null; IsConnected reports that, and Controls and Find then
    // return nothing.
    if (window && SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                       kIidAccessible,
                                                       reinterpret_cast<void**>(&accessible))))
        m_accessible = accessible;
}

UiProbe::~UiProbe()
{
    if (m_accessible)
        m_accessible->Release();
}

// Needs a connected m_accessible; Controls and Find check it before calling. Only a failing
// accHelp makes the read fail. Every other property keeps its default when its call fails.
bool UiProbe::Read(long id, UiControlInfo& info)
{
    VARIANT child = Child(id);
    info = UiControlInfo{};
    info.id = id;
    BSTR text = nullptr;
    if (FAILED(m_accessible->get_accHelp(child, &text)))
        return false;
    info.name = TakeBstr(text);
    // Reset before each getter because TakeBstr has freed the old string; a failing call must not
    // leave that pointer to be freed again.
    text = nullptr;
    m_accessible->get_accName(child, &text);
    info.text = TakeBstr(text);
    text = nullptr;
    m_accessible->get_accValue(child, &text);
    info.value = TakeBstr(text);
    text = nullptr;
    m_accessible->get_accDescription(child, &text);
    info.description = TakeBstr(text);
    text = nullptr;
    m_accessible->get_accDefaultAction(child, &text);
    info.defaultAction = TakeBstr(text);
    VARIANT result;
    VariantInit(&result);
    // A role may also come back as a string, which leaves role at 0 and is freed by VariantClear.
    if (SUCCEEDED(m_accessible->get_accRole(child, &result)) && result.vt == VT_I4)
        info.role = result.lVal;
    VariantClear(&result);
    if (SUCCEEDED(m_accessible->get_accState(child, &result)) && result.vt == VT_I4)
        info.state = result.lVal;
    VariantClear(&result);
    long left = 0, top = 0, width = 0, height = 0;
    if (SUCCEEDED(m_accessible->accLocation(&left, &top, &width, &height, child)))
        info.bounds = RECT{left, top, left + width, top + height};
    // The location comes as a corner and a size: left 100 with width 80 gives right 180.
    return true;
}

std::vector<UiControlInfo> UiProbe::Controls()
{
    std::vector<UiControlInfo> controls;
    long count = 0;
    if (!m_accessible || FAILED(m_accessible->get_accChildCount(&count)))
        return controls;
    // Child ids start at 1; 0 means the window's own client object. An unreadable child is left
    // out, so an index in the result need not be id - 1.
    for (long id = 1; id <= count; ++id) {
        UiControlInfo info;
        if (Read(id, info))
            controls.push_back(info);
    }
    return controls;
}

bool UiProbe::Find(const std::wstring& name, UiControlInfo& info)
{
    // Names first, the rest only for the match: each read is a call into the other process.
    long count = 0;
    if (!m_accessible || FAILED(m_accessible->get_accChildCount(&count)))
        return false;
    for (long id = 1; id <= count; ++id) {
        BSTR text = nullptr;
        if (FAILED(m_accessible->get_accHelp(Child(id), &text)))
            continue;
        if (TakeBstr(text) == name)
            return Read(id, info);
    }
    return false;
}

bool UiProbe::Click(const std::wstring& name)
{
    UiControlInfo info;
    // Find succeeds only when connected, so the short circuit also guards the pointer. The id is
    // used at once, as it may change when the window rebuilds its controls.
    return Find(name, info) && SUCCEEDED(m_accessible->accDoDefaultAction(Child(info.id)));
}

bool UiProbe::SetText(const std::wstring& name, const std::wstring& text)
{
    UiControlInfo info;
    if (!Find(name, info))
        return false;
    // Built with an explicit length, so embedded nulls survive. The caller keeps ownership of an
    // argument string and frees it whatever the result.
    BSTR value = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    const HRESULT result = m_accessible->put_accValue(Child(info.id), value);
    SysFreeString(value);
    return SUCCEEDED(result);
}

std::wstring UiProbe::Text(const std::wstring& name)
{
    UiControlInfo info;
    // A missing control and one without text both give an empty string.
    return Find(name, info) ? info.text : std::wstring();
}

bool UiProbe::IsChecked(const std::wstring& name)
{
    UiControlInfo info;
    return Find(name, info) && info.Checked();
}

bool UiProbe::IsVisible(const std::wstring& name)
{
    UiControlInfo info;
    return Find(name, info) && info.Visible();
}

bool UiProbe::WaitForVisible(const std::wstring& name, unsigned timeoutMs)
{
    const DWORD start = GetTickCount();
    // A control that doesn't exist yet counts as not visible, so waiting may begin before it is
    // created.
    while (!IsVisible(name)) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        PumpBriefly(50);
    }
    return true;
}
