// The kit's gallery: one window per kind of control, built from the layouts in "gallery.ui".
// Used to look at the kit, for the screenshot check of scripts/test and for docs/uikit.
#include "UIlib.h"
#include "WindowDpi.h"

#include <ole2.h>

#include <string>

namespace {

int g_openWindows = 0;

class GalleryWindow : public WindowImplBase {
  public:
    explicit GalleryWindow(std::wstring layout) : m_layout(std::move(layout)) {}

  protected:
    LPCTSTR GetWindowClassName() const override { return L"OrvaneGallery"; }
    CDuiString GetSkinFile() override { return m_layout; }

    void Notify(TNotifyUI& msg) override
    {
        if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender->GetName() == L"close") {
            Close();
        } else if (msg.sType == DUI_MSGTYPE_ITEMCLICK) {
            if (CControlUI* last = m_PaintManager.FindControl(L"lastItem"))
                last->SetText((L"已选择：" + msg.pSender->GetName()).c_str());
        }
    }

    void OnFinalMessage(HWND hWnd) override
    {
        WindowImplBase::OnFinalMessage(hWnd);
        if (--g_openWindows == 0)
            PostQuitMessage(0);
        delete this;
    }

  private:
    std::wstring m_layout;
};

struct Page {
    const wchar_t* layout;
    const wchar_t* title;
};

const Page kPages[] = {
    {L"images.xml", L"Gallery - images"},   {L"labels.xml", L"Gallery - labels"},
    {L"buttons.xml", L"Gallery - buttons"}, {L"options.xml", L"Gallery - options"},
    {L"edits.xml", L"Gallery - edits"},     {L"list.xml", L"Gallery - list"},
    {L"floats.xml", L"Gallery - floats"},   {L"items.xml", L"Gallery - items"},
    {L"web.xml", L"Gallery - web"},
};

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    CPaintManagerUI::DeclarePerMonitorDpiAwareness();
    CPaintManagerUI::SetInstance(instance);
    CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath().c_str());
    CPaintManagerUI::SetResourceZip(L"gallery.ui", false);
    if (FAILED(OleInitialize(nullptr)))
        return 1;
    // A fixed grid, so that screenshots show every window at a known place; in layout units, so
    // that the windows keep apart at every display scale.
    const int dpi = WindowDpi(nullptr);
    int index = 0;
    for (const Page& page : kPages) {
        auto* window = new GalleryWindow(page.layout);
        const int x = MulDiv(20 + (index % 4) * 390, dpi, 96);
        const int y = MulDiv(20 + (index / 4) * 290, dpi, 96);
        if (window->Create(nullptr, page.title, WS_POPUP | WS_CLIPCHILDREN, 0, x, y, 0, 0)) {
            ++g_openWindows;
            window->ShowWindow(true, false);
        } else {
            delete window;
        }
        ++index;
    }
    if (g_openWindows > 0)
        CPaintManagerUI::MessageLoop();
    OleUninitialize();
    return 0;
}
