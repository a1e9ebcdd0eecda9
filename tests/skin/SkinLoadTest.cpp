// Every layout of the skin archive loaded into a real window, as the program loads them: the
// named controls are the kit's controls of the right kind and every picture decodes.

#include "CBaseWnd.h"
#include "CDialogBuilderCallback.h"
#include "LayoutDocument.h"
#include "SkinNames.h"
#include "UIlib.h"
#include "UiResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

namespace {

// A window that takes its layout file from the constructor, so one class can load each layout in
// turn. It opens the base class's paint manager and skinned flag to the test.
class LayoutWindow : public CBaseWnd {
  public:
    explicit LayoutWindow(std::wstring layout) : m_layout(std::move(layout)) {}
    CPaintManagerUI& Manager() { return m_PaintManager; }
    bool Skinned() const { return m_bSkinned; }

  protected:
    // This override is how the base class learns which layout to load. The name is set in the
    // constructor, before Create is called.
    CDuiString GetSkinFile() override { return m_layout; }
    // The main window builds its layout with the program's callback; the others know no more
    // classes than the kit, so the callback changes nothing for them.
    CControlUI* CreateControl(LPCTSTR pstrClass) override
    {
        return m_callback.CreateControl(pstrClass);
    }

  private:
    std::wstring m_layout;
    CDialogBuilderCallback m_callback;
};

void Walk(const LayoutElement& element, const std::function<void(const LayoutElement&)>& visit)
{
    visit(element);
    for (const LayoutElement& child : element.children)
        Walk(child, visit);
}

// Collects the pictures a layout names, read through the kit's resource loader rather than from
// the archive directly. The set drops repeats, and a layout that cannot be loaded gives an empty
// set.
std::set<std::string> PicturesOf(const std::string& layout)
{
    std::set<std::string> pictures;
    std::string bytes;
    if (!CPaintManagerUI::LoadResource(UiResources::FromUtf8(layout).c_str(), bytes))
        return pictures;
    // The parse result is a temporary, but it lives until the Walk call is finished, and the
    // visitor copies the file names out.
    Walk(ParseLayout(bytes).root, [&](const LayoutElement& e) {
        for (const auto& attribute : e.attributes)
            for (const std::string& file : PicturesNamedBy(attribute.first, attribute.second))
                pictures.insert(file);
    });
    return pictures;
}

// Asks the control for each class in the space-separated list and accepts the first it answers to.
// Going through GetInterface instead of comparing class names lets a derived control pass for its
// base class.
bool IsOfClass(CControlUI* control, const std::string& classes)
{
    // An empty list means that the control only has to exist.
    if (classes.empty())
        return true;
    std::istringstream words(classes);
    std::string word;
    while (words >> word)
        if (control->GetInterface(UiResources::FromUtf8(word).c_str()))
            return true;
    return false;
}

} // namespace

TEST(SkinLoad, EveryLayoutBuildsWithItsControlsAndPictures)
{
    for (const LayoutNames& names : LayoutsTheProgramUses()) {
        SCOPED_TRACE(names.layout);
        LayoutWindow window(UiResources::FromUtf8(names.layout));
        // The window is created with zero for its position and size, so the width measured below
        // has to come from the layout.
        ASSERT_NE(nullptr, window.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 0, 0));
        EXPECT_TRUE(window.Skinned());
        RECT rect;
        GetWindowRect(window.GetHWND(), &rect);
        EXPECT_EQ(window.Manager().GetInitSize().cx, rect.right - rect.left);
        EXPECT_GT(rect.right - rect.left, 0);

        for (const NamedControl& named : names.controls) {
            CControlUI* control =
                window.Manager().FindControl(UiResources::FromUtf8(named.name).c_str());
            ASSERT_NE(nullptr, control) << named.name;
            EXPECT_TRUE(IsOfClass(control, named.classes))
                << named.name << " is a " << UiResources::ToUtf8(control->GetClass());
        }
        for (const std::string& picture : PicturesOf(names.layout))
            EXPECT_NE(nullptr, window.Manager().GetImage(UiResources::FromUtf8(picture)))
                << picture << " decodes";
        // The pictures named by the code depend on no layout, so they are tried in one window only
        // instead of being repeated for each.
        if (names.layout == "skin.xml") {
            for (const std::string& picture : PicturesTheProgramUses())
                EXPECT_NE(nullptr, window.Manager().GetImage(UiResources::FromUtf8(picture)))
                    << picture << " decodes";
        }
        // The window is destroyed while its C++ object still exists, since the messages sent
        // during destruction are handled by that object.
        DestroyWindow(window.GetHWND());
    }
}

TEST(SkinLoad, TheProgramIconLoadsAtTraySize)
{
    // The file name is appended without a separator, so the instance path has to end with one.
    const std::wstring icon = CPaintManagerUI::GetInstancePath() + L"OrvaneUIPro.ico";
    for (int size : {16, 32}) {
        // Loading from a file without LR_SHARED gives an icon that the caller owns, hence
        // DestroyIcon at the end of each round.
        HANDLE loaded = LoadImageW(nullptr, icon.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE);
        ASSERT_NE(nullptr, loaded) << size;
        ICONINFO info = {};
        // GetIconInfo creates new bitmaps for the colour and the mask, and the caller must delete
        // both or they leak.
        ASSERT_TRUE(GetIconInfo(static_cast<HICON>(loaded), &info));
        BITMAP bitmap = {};
        // A black and white icon has no colour bitmap, so its mask is measured instead. Such a
        // mask is twice as high as the icon but just as wide, which is why the width is compared.
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        EXPECT_EQ(size, bitmap.bmWidth);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
        DestroyIcon(static_cast<HICON>(loaded));
    }
}
