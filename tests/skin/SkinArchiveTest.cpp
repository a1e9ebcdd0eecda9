// The skin archive as the build packs it, read with the kit's own archive and layout readers:
// every layout the program loads is there and parses, holds the controls the code looks up with
// a class that serves, and every picture a layout or the code names is in the archive.

#include "AttributeValues.h"
#include "LayoutDocument.h"
#include "SkinNames.h"
#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// A file of the build's installation folder (bin).
std::filesystem::path Installed(const std::string& relative)
{
#ifdef _WIN32
    // The folder comes from the running executable's own path, so the tests work from any current
    // directory, provided the test program itself lies in bin.
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return std::filesystem::path(exe).parent_path() / std::filesystem::u8path(relative);
#else
    // Off Windows the bin folder is fixed when the tests are compiled, through the
    // ORVANE_BUILD_BIN macro.
    return std::filesystem::path(ORVANE_BUILD_BIN) / relative;
#endif
}

// Binary mode keeps Windows from translating line ends, which would damage archive, icon and sound
// bytes. A file that cannot be opened gives an empty string rather than an error, so the callers
// have to test what they get.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Visits every element with the chain of its ancestors' names.
void Walk(const LayoutElement& element,
          const std::function<void(const LayoutElement&, const LayoutElement*)>& visit,
          const LayoutElement* parent = nullptr)
{
    // The parent comes before its children, in document order. A visitor gets the direct parent,
    // null for the root. Both pointers lead into the tree being walked, so a visitor may keep them
    // just as long as that tree lives.
    visit(element, parent);
    for (const LayoutElement& child : element.children)
        Walk(child, visit, &element);
}

// The control name of an element; window settings (fonts, defaults) have none.
std::string NameOf(const LayoutElement& element)
{
    // These tags can carry a name attribute that is no control name. Counting them would let a
    // font satisfy a lookup or clash with a control in the uniqueness test.
    if (element.tag == "Font" || element.tag == "Default" || element.tag == "Image" ||
        element.tag == "Window")
        return std::string();
    // A missing attribute and an empty one both end as an empty string, which the tests treat as
    // no name.
    const std::string* name = element.Attribute("name");
    return name ? *name : std::string();
}

// The archive is opened once and shared by the tests of this suite, which only read from it. The
// result of opening is kept in a flag, so that each test can check it before it touches the
// archive.
class SkinArchive : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        archive = new ZipArchive;
        opened = archive->Open(ReadAll(Installed("skin/OrvaneUI.ui")));
    }
    static void TearDownTestSuite()
    {
        delete archive;
        archive = nullptr;
    }
    // The fatal assertion stands here because a failure in SetUp makes the framework skip the test
    // body, so no test reads from an archive that did not open.
    void SetUp() override
    {
        ASSERT_TRUE(opened) << "skin/OrvaneUI.ui is missing or not a zip archive";
    }

    // Reads and parses one layout. Fatal assertions need a function that returns void, so a
    // failure here is recorded and the caller still goes on with whatever root the parser
    // returned. The tree is returned by value: a caller that keeps pointers to elements must first
    // store it in a variable.
    static LayoutElement Layout(const std::string& name)
    {
        std::string bytes;
        EXPECT_TRUE(archive->Read(name, bytes)) << name;
        LayoutParseResult parsed = ParseLayout(bytes);
        EXPECT_TRUE(parsed.ok) << name << ": " << parsed.error;
        return parsed.root;
    }

    static ZipArchive* archive;
    static bool opened;
};

ZipArchive* SkinArchive::archive = nullptr;
bool SkinArchive::opened = false;

} // namespace

TEST_F(SkinArchive, HoldsEveryLayoutTheProgramLoadsAndNoOther)
{
    // Comparing two sets catches both directions at once: a layout the program wants but the
    // archive lacks, and one that was packed but is not used. Sets also let several entries share
    // a layout file.
    std::set<std::string> expected;
    for (const LayoutNames& layout : LayoutsTheProgramUses())
        expected.insert(layout.layout);
    std::set<std::string> packed;
    // The length test comes first because size() - 4 would wrap around for a shorter name.
    // "skin.xml" has 8 characters, so the comparison starts at 4 and sees ".xml".
    for (const std::string& name : archive->Names())
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
            packed.insert(name);
    EXPECT_EQ(expected, packed);
    for (const std::string& name : expected) {
        const LayoutElement root = Layout(name);
        EXPECT_EQ("Window", root.tag) << name;
        EXPECT_NE(nullptr, root.Attribute("size")) << name << " gives its window size";
    }
}

TEST_F(SkinArchive, EveryLayoutHasTheControlsTheProgramUses)
{
    for (const LayoutNames& layout : LayoutsTheProgramUses()) {
        SCOPED_TRACE(layout.layout);
        std::map<std::string, const LayoutElement*> byName;
        // The tree must outlive the map, whose values point to its elements.
        const LayoutElement root = Layout(layout.layout);
        // emplace keeps the first element of a name and ignores later ones, which matches how the
        // program looks controls up.
        Walk(root, [&](const LayoutElement& e, const LayoutElement*) {
            if (!NameOf(e).empty())
                byName.emplace(NameOf(e), &e);
        });
        for (const NamedControl& control : layout.controls) {
            auto found = byName.find(control.name);
            if (found == byName.end()) {
                ADD_FAILURE() << "no control named " << control.name;
                // The remaining controls are still checked, so one run reports all the missing
                // names of a layout.
                continue;
            }
            EXPECT_TRUE(ClassServes(control.classes, found->second->tag))
                << control.name << " is a " << found->second->tag << ", wanted " << control.classes;
        }
    }
}

TEST_F(SkinArchive, ControlNamesAreUniqueInEachLayout)
{
    // The code finds the first control of a name; a second one would never be reached.
    for (const LayoutNames& layout : LayoutsTheProgramUses()) {
        std::map<std::string, int> seen;
        // The temporary tree lives until the whole Walk call ends, which is enough here because
        // the visitor copies names and keeps no pointers.
        Walk(Layout(layout.layout), [&](const LayoutElement& e, const LayoutElement*) {
            if (!NameOf(e).empty())
                ++seen[NameOf(e)];
        });
        for (const auto& entry : seen)
            EXPECT_EQ(1, entry.second) << layout.layout << ": " << entry.first;
    }
}

TEST_F(SkinArchive, RowTemplatesSitInsideTheirScrollingLists)
{
    const struct {
        const char* layout;
        const char* list;
        const char* row;
    } rows[] = {{"GwMain.xml", "waiKuang", "layout"},
                {"PicManger.xml", "picKuang", "TileLayoutUI1"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.layout);
        const LayoutElement* list = nullptr;
        const LayoutElement* parentOfRow = nullptr;
        const LayoutElement root = Layout(r.layout);
        // The list and the row's parent are found in one walk over the same tree, so comparing
        // their addresses proves that the row is a direct child of that very list, not of a deeper
        // container or of a namesake.
        Walk(root, [&](const LayoutElement& e, const LayoutElement* parent) {
            if (NameOf(e) == r.list)
                list = &e;
            if (NameOf(e) == r.row)
                parentOfRow = parent;
        });
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(list, parentOfRow) << r.row << " is the list's first row";
        // front() on an empty vector is undefined, so this has to be fatal and come before the
        // lines that use the first child.
        ASSERT_FALSE(list->children.empty());
        EXPECT_EQ(r.row, NameOf(list->children.front()));
        const std::string* scrolls = list->Attribute("vscrollbar");
        EXPECT_TRUE(scrolls && *scrolls == "true") << r.list << " scrolls";
        EXPECT_NE(nullptr, list->children.front().Attribute("height"))
            << "rows have a fixed height";
    }
}

TEST_F(SkinArchive, MessageBoxButtonsFloatInTheirRow)
{
    // The boxes without cancel move "yesBtn" to 60,0,160,45 of its row: the row must hold both
    // buttons as floating children and be at least that wide.
    for (const char* name : {"MessageWndBig.xml", "MessageWndNormal.xml"}) {
        SCOPED_TRACE(name);
        const LayoutElement* row = nullptr;
        const LayoutElement root = Layout(name);
        Walk(root, [&](const LayoutElement& e, const LayoutElement*) {
            if (NameOf(e) == "buttons")
                row = &e;
        });
        ASSERT_NE(nullptr, row);
        // The set must match exactly. A third floating child fails the test, and so does one
        // without a name, which would add an empty string.
        std::set<std::string> floating;
        for (const LayoutElement& child : row->children) {
            const std::string* isFloat = child.Attribute("float");
            if (isFloat && *isFloat == "true")
                floating.insert(NameOf(child));
        }
        EXPECT_EQ((std::set<std::string>{"yesBtn", "cancleBtn"}), floating);
        const std::string* width = row->Attribute("width");
        ASSERT_NE(nullptr, width);
        // The width has to be a number before it can be compared. 160 is the right edge of the
        // moved button, so a row of 160 just holds it.
        int w = 0;
        ASSERT_TRUE(ParseInt(*width, w));
        EXPECT_GE(w, 160);
    }
}

TEST_F(SkinArchive, MenusOfferTheItemsTheMainWindowActsOn)
{
    std::set<std::string> offered;
    for (const char* menu : {"setting.xml", "notify.xml"}) {
        int items = 0;
        Walk(Layout(menu), [&](const LayoutElement& e, const LayoutElement*) {
            // This leaves the visitor for the current element only; Walk still goes down into its
            // children, where the items are.
            if (e.tag != "ListItem")
                return;
            ++items;
            offered.insert(NameOf(e));
            const std::string* text = e.Attribute("text");
            EXPECT_TRUE(text && !text->empty()) << menu << ": " << NameOf(e) << " shows a text";
        });
        EXPECT_GT(items, 0) << menu;
    }
    // The check runs both ways: an action without a menu item could not be reached, and an item
    // without an action would do nothing when clicked. The names of both menus are pooled, so an
    // item may be in either.
    for (const std::string& item : MenuItemsTheMainWindowKnows())
        EXPECT_TRUE(offered.count(item)) << item << " is in no menu";
    for (const std::string& item : offered) {
        // begin and end must come from the same container. Binding the result once guarantees
        // that, even if the function returns a new list on each call.
        const auto& known = MenuItemsTheMainWindowKnows();
        EXPECT_NE(known.end(), std::find(known.begin(), known.end(), item))
            << item << " does nothing";
    }
}

TEST_F(SkinArchive, EveryPictureALayoutNamesIsInTheArchive)
{
    std::set<std::string> named;
    for (const LayoutNames& layout : LayoutsTheProgramUses()) {
        Walk(Layout(layout.layout), [&](const LayoutElement& e, const LayoutElement*) {
            for (const auto& attribute : e.attributes) {
                for (const std::string& file : PicturesNamedBy(attribute.first, attribute.second)) {
                    // insert tells whether the file is new, so a picture shared by many layouts is
                    // looked up once and a missing one is reported once, with the first place that
                    // names it.
                    if (named.insert(file).second) {
                        EXPECT_TRUE(archive->Contains(file))
                            << layout.layout << ": " << e.tag << " " << NameOf(e) << " "
                            << attribute.first << " names " << file;
                    }
                }
            }
        });
    }
    // Buttons, title bars, switches, check boxes, scroll thumbs, panels, the logo ...
    EXPECT_GE(named.size(), 30u) << "the walk finds the pictures inside descriptors and styles too";
    EXPECT_TRUE(named.count("滚动条3.png")) << "from a scroll bar style";
    EXPECT_TRUE(named.count("check_on.png")) << "from a Default element's descriptor";
}

TEST_F(SkinArchive, ThePicturesTheProgramNamesAreInTheArchive)
{
    for (const std::string& picture : PicturesTheProgramUses()) {
        std::string bytes;
        ASSERT_TRUE(archive->Read(picture, bytes)) << picture;
        // The 8 bytes are the PNG signature. A shorter file simply compares unequal.
        const bool png = bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
        // The size is tested before the bytes are indexed. The character literals matter: where
        // char is signed, a byte of FF reads as -1 and would never equal the number 0xFF.
        const bool jpeg = bytes.size() > 2 && bytes[0] == '\xFF' && bytes[1] == '\xD8';
        // Names need at least four characters, since a shorter one would make the position wrap
        // and compare throw. Whatever does not end in ".jpg" is expected to be a PNG.
        const bool wantsJpeg = picture.compare(picture.size() - 4, 4, ".jpg") == 0;
        EXPECT_TRUE(wantsJpeg ? jpeg : png) << picture << " holds what its name says";
    }
}

TEST(Installation, ProgramIconAndAlarmSound)
{
    const std::string icon = ReadAll(Installed("OrvaneUIPro.ico"));
    ASSERT_GE(icon.size(), 6u);
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(std::string("\0\0\1\0", 4), icon.substr(0, 4)) << "an icon file";
    // The image count is stored low byte first: bytes 3 and 0 give 3, bytes 1 and 2 give 513. The
    // casts keep bytes above 127 from turning negative.
    const int images = static_cast<unsigned char>(icon[4]) | static_cast<unsigned char>(icon[5])
                                                                 << 8;
    std::set<int> sizes;
    // Directory entries of 16 bytes follow the 6-byte header, and the first byte of an entry is
    // its width. The second condition stops at the end of a cut-off file: the first entry needs 22
    // bytes.
    for (int i = 0; i < images && 6u + 16u * (i + 1) <= icon.size(); ++i)
        sizes.insert(static_cast<unsigned char>(icon[6 + 16 * i]));
    EXPECT_TRUE(sizes.count(16)) << "the tray asks for 16 by 16";
    EXPECT_TRUE(sizes.count(32));

    const std::string sound = ReadAll(Installed("user/UP.wav"));
    // 44 bytes is the length of the usual header before the samples, and it makes the fixed
    // offsets below valid. Bytes 4 to 7 hold the length and are not compared.
    ASSERT_GE(sound.size(), 44u);
    EXPECT_EQ("RIFF", sound.substr(0, 4));
    EXPECT_EQ("WAVEfmt ", sound.substr(8, 8));
    // With "fmt " directly after "WAVE", its data begins at byte 20, and the first field there is
    // the format code, low byte first.
    EXPECT_EQ(1, sound[20]) << "plain PCM, which every system plays";
    EXPECT_GT(sound.size(), 22050u) << "long enough to be heard";
}
