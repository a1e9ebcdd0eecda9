// The update dialog's template as compiled into Updater.exe: size, font, caption, styles and
// every control with its id, class, text, position and style.
#include "Files.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads a DLGTEMPLATEEX: WORD-aligned fields, each item DWORD-aligned.
class TemplateReader {
  public:
    // The base stays fixed as the origin for alignment while m_at moves on. The reader keeps no
    // end position, so fields must be taken in exactly the order and width of the template.
    explicit TemplateReader(const BYTE* data) : m_base(data), m_at(data) {}

    template <typename T> T Take()
    {
        T value;
        // Copying the bytes avoids reading through a pointer that may not be aligned for T.
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    // A string or a 0xFFFF-prefixed ordinal, rendered as "#<ordinal>".
    std::wstring TakeNameOrOrdinal()
    {
        // The marker and the number are two words: FFFF 0080 gives "#128". A lone zero word, which
        // means none, falls through to TakeString and comes back as empty text.
        if (Peek() == 0xFFFF) {
            Take<WORD>();
            return L"#" + std::to_wstring(Take<WORD>());
        }
        return TakeString();
    }
    std::wstring TakeString()
    {
        std::wstring text;
        // The terminating zero is consumed as well, so the next read starts at the following
        // field.
        for (WORD c; (c = Take<WORD>()) != 0;)
            text += static_cast<wchar_t>(c);
        return text;
    }
    void AlignToDword()
    {
        // Offset 26 moves on to 28, while an offset that is already a multiple of four stays.
        while ((m_at - m_base) % 4)
            ++m_at;
    }

  private:
    // Looks at the next word without moving, because a word other than the marker is the first
    // character of the string and must be left for TakeString.
    WORD Peek() const
    {
        WORD value;
        std::memcpy(&value, m_at, sizeof value);
        return value;
    }
    const BYTE* m_base;
    const BYTE* m_at;
};

struct Item {
    int id;
    std::wstring windowClass; // "#128" button, "#129" edit, "#130" static, or a class name
    std::wstring text;
    short x, y, cx, cy;
    DWORD style;
};

class DialogResource : public testing::Test {
  protected:
    void SetUp() override
    {
        // Loaded as data only, the program's resources can be read without running its code or
        // resolving its imports.
        m_module = LoadLibraryExW((TestProgramFolder() + L"\\Updater.exe").c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override
    {
        // Google Test calls TearDown even after a fatal failure in SetUp, so the module may be
        // null here.
        if (m_module)
            FreeLibrary(m_module);
    }
    HMODULE m_module = nullptr;
};

} // namespace

TEST_F(DialogResource, LaysOutTheUpdateDialog)
{
    HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(102), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    // The pointer leads into the loaded module, so it stays valid until TearDown frees that, and
    // needs no release of its own.
    TemplateReader reader(static_cast<const BYTE*>(LockResource(LoadResource(m_module, found))));

    EXPECT_EQ(reader.Take<WORD>(), 1);      // version
    EXPECT_EQ(reader.Take<WORD>(), 0xFFFF); // extended template
    // Fields without an expectation must still be taken, or everything after them would be read
    // from the wrong place.
    reader.Take<DWORD>();                   // help id
    const DWORD exStyle = reader.Take<DWORD>();
    const DWORD style = reader.Take<DWORD>();
    const WORD count = reader.Take<WORD>();
    // The dialog's position is skipped; its width and height in dialog units come next.
    reader.Take<short>();
    reader.Take<short>();
    EXPECT_EQ(reader.Take<short>(), 459);
    EXPECT_EQ(reader.Take<short>(), 277);
    EXPECT_EQ(reader.TakeNameOrOrdinal(), L""); // no menu
    EXPECT_EQ(reader.TakeNameOrOrdinal(), L""); // the dialog class
    EXPECT_EQ(reader.TakeString(), L"[激战2Tavrin]更新程序V1.0.3");
    // The font fields exist only when this style is set. Without it, every later read would be
    // shifted, so the test has to stop here.
    ASSERT_TRUE(style & DS_SETFONT);
    EXPECT_EQ(reader.Take<WORD>(), 9);
    reader.Take<WORD>(); // weight
    reader.Take<BYTE>(); // italic
    reader.Take<BYTE>(); // character set
    EXPECT_EQ(reader.TakeString(), L"宋体");

    const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // WS_CAPTION consists of two bits, so the comparison asks for the full mask and not just for a
    // non-zero result.
    EXPECT_EQ(style & frame, frame);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);

    std::vector<Item> items;
    for (WORD i = 0; i < count; ++i) {
        // Items start on a DWORD boundary, but the strings and extra bytes before them can end
        // anywhere.
        reader.AlignToDword();
        Item item;
        reader.Take<DWORD>(); // help id
        reader.Take<DWORD>(); // extended style
        item.style = reader.Take<DWORD>();
        item.x = reader.Take<short>();
        item.y = reader.Take<short>();
        item.cx = reader.Take<short>();
        item.cy = reader.Take<short>();
        // The id is a full DWORD in an extended template, so 0xFFFFFFFF turns into the -1 that the
        // table gives for the static texts.
        item.id = static_cast<int>(reader.Take<DWORD>());
        item.windowClass = reader.TakeNameOrOrdinal();
        item.text = reader.TakeNameOrOrdinal();
        // Creation data of this many bytes may follow an item; it is passed over so that the next
        // item is found.
        const WORD extra = reader.Take<WORD>();
        for (WORD b = 0; b < extra; ++b)
            reader.Take<BYTE>();
        items.push_back(item);
    }

    // Rows are in template order, with positions in dialog units. styleBits lists bits that must
    // be set; an item may have others besides.
    const struct {
        int id;
        const wchar_t* windowClass;
        const wchar_t* text;
        short x, y, cx, cy;
        DWORD styleBits;
    } expected[] = {
        {-1, L"#130",
         L"  欢迎使用自动更新程序，该程序将使用互联网升级您的程序，请确认系统已经联接上互联网。",
         60, 4, 347, 12, SS_LEFT},
        {-1, L"#130", L"更新日志", 7, 19, 38, 8, SS_LEFT},
        {1017, L"#129", L"", 5, 32, 108, 162,
         ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_VSCROLL},
        {-1, L"#130", L"文件信息", 128, 19, 38, 8, SS_LEFT},
        {1023, L"SysListView32", L"", 125, 32, 325, 162, LVS_REPORT},
        {1004, L"#130", L"正在更新中...", 7, 202, 163, 8, SS_LEFT},
        {1021, L"#130", L"0.0k/s(下载速度)", 335, 202, 115, 8, SS_RIGHT},
        {1003, L"msctls_progress32", L"", 5, 213, 445, 13, 0},
        {1022, L"#130", L"当前更新文件名", 7, 233, 154, 8, SS_LEFT},
        {1020, L"#130", L"0个(当前已下载文件个数)/0个(总文件个数)", 269, 235, 181, 8, SS_RIGHT},
        {-1, L"Static", L"", 5, 252, 445, 1, SS_ETCHEDHORZ},
        {1001, L"#128", L"更新", 322, 257, 55, 17, BS_PUSHBUTTON},
        {1002, L"#128", L"退出", 395, 257, 55, 17, BS_PUSHBUTTON},
    };
    // The loop below uses one index for both lists, so a different count must end the test first.
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const auto& want = expected[i];
        EXPECT_EQ(item.id, want.id) << i;
        // Class names are compared without regard to case, as windows compares them.
        EXPECT_EQ(_wcsicmp(item.windowClass.c_str(), want.windowClass), 0)
            << testing::PrintToString(item.windowClass) << " " << i;
        EXPECT_EQ(item.text, want.text) << i;
        // Comparing the four numbers as one vector makes a failure print the whole position and
        // size.
        EXPECT_EQ((std::vector<short>{item.x, item.y, item.cx, item.cy}),
                  (std::vector<short>{want.x, want.y, want.cx, want.cy}))
            << i;
        EXPECT_EQ(item.style & want.styleBits, want.styleBits) << i;
        EXPECT_TRUE(item.style & WS_VISIBLE) << i;
        // Enter must not click a button: the dialog has no default push button.
        if (item.windowClass == L"#128") {
            // BS_PUSHBUTTON is zero, so testing for its bits would accept any button; the type has
            // to be masked out and compared to tell it from a default button, whose type is 1.
            EXPECT_EQ(item.style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON)) << i;
        }
    }
}

TEST_F(DialogResource, CarriesTheApplicationIcon)
{
    // Asks only that an icon group with this id exists; the images in it are not examined.
    EXPECT_NE(FindResourceW(m_module, MAKEINTRESOURCEW(128), RT_GROUP_ICON), nullptr);
}
