/*
 * Holds fixed tables of layouts, control names, pictures and menu items, together with the helpers
 * that interpret layout attributes. Each table function hands out a reference to one static table
 * that it owns. PicturesNamedBy sends an image attribute to ParseImageDescriptor; a list attribute
 * is split into pairs, and each pair goes through the same function again. ClassServes decides
 * whether a layout class satisfies the class list stored with a control.
 */
#include "SkinNames.h"

#include "AttributeValues.h"
#include "LayoutDocument.h"

#include <sstream>

namespace {

const std::string kButton = "Button";
// Two class names, not one: ClassServes splits at the blank, so either a Label or a Text control
// satisfies an entry that uses this.
const std::string kLabel = "Label Text";

} // namespace

const std::vector<LayoutNames>& LayoutsTheProgramUses()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference. An empty class string accepts any control, and an empty control list still names
    // the layout itself.
    static const std::vector<LayoutNames> layouts = {
        {"skin.xml",
         {{"Tavrin版本号", kLabel},
          {"webBrowser", "WebBrowser"},
          {"setting", kButton},
          {"btnStartGame", kButton},
          {"首页", "Option"},
          {"论坛", kButton},
          {"专区", kButton},
          {"ResSetting", "CustomVerticalLayout"},
          {"主界面", ""},
          {"login", kButton},
          {"feedback", kButton},
          {"close", kButton},
          {"min", kButton},
          {"Btn418Logo", kButton},
          {"恢复默认", kButton},
          {"UIDPS", "CheckBox"},
          {"UICheckGuoti", "CheckBox"},
          {"UICheckShiju", "CheckBox"},
          {"UICheckQiuku", "CheckBox"},
          {"UICheckRuyao", "CheckBox"},
          // The account display, reached through the wrapper registry: id 2 the avatar (its
          // background image is set), id 6 the user name, id 7 the sign-in link.
          {"loginHead", ""},
          {"loginName", kLabel},
          {"login", kButton}}},
        {"login.xml",
         {{"Btnclose", kButton},
          {"Btnlogin", kButton},
          {"Btnregister", kButton},
          {"forgetpwd", kButton},
          {"Editusername", "Edit"},
          {"Editpassword", "Edit"},
          {"Labelalert", kLabel},
          {"CheckIssavepwd", "CheckBox"},
          {"Checksynchronizeinfo", "CheckBox"}}},
        {"findpath.xml",
         {{"pathstr", "Edit"},
          {"find", kButton},
          {"surepath", kButton},
          {"canlepath", kButton},
          {"btnclose", kButton}}},
        {"setting.xml", {}},
        {"notify.xml", {}},
        {"MessageWndBig.xml",
         {{"header", kLabel},
          {"messagebox", kLabel},
          {"yesBtn", kButton},
          {"cancleBtn", kButton},
          {"closebtn", kButton},
          {"buttons", "Container"}}},
        {"MessageWndNormal.xml",
         {{"header", kLabel},
          {"messagebox", kLabel},
          {"yesBtn", kButton},
          {"cancleBtn", kButton},
          {"closebtn", kButton},
          {"buttons", "Container"}}},
        {"about.xml",
         {{"version", kLabel},
          {"aboutStr1", kLabel},
          {"aboutStr2", kLabel},
          {"closebtn", kButton}}},
        {"GwMain.xml",
         {{"waiKuang", "VerticalLayout"},
          {"layout", "HorizontalLayout"},
          {"closewndbtn", kButton},
          {"minwndbtn", kButton}}},
        {"GwChildWnd.xml",
         {{"PosImage", kButton},
          {"Region", kLabel},
          {"Rckmine", kLabel},
          {"Equipment", kLabel},
          {"Package", kLabel},
          {"AttackUrl", kButton},
          {"AttackText", kLabel},
          {"retime1", kLabel},
          {"retime2", kLabel},
          {"retime3", kLabel},
          {"retime4", kLabel},
          {"retime5", kLabel},
          {"retime6", kLabel}}},
        {"PING.xml", {{"numPING", kLabel}}},
        {"PicManger.xml",
         {{"picKuang", "VerticalLayout"},
          {"TileLayoutUI1", "HorizontalLayout"},
          {"shanchu", kButton},
          {"fuzhi", kButton},
          {"closebtn", kButton}}},
    };
    return layouts;
}

const std::vector<std::string>& PicturesTheProgramUses()
{
    static const std::vector<std::string> pictures = {
        "首页选中.png",       "登录头像.png",       "启动游戏0.png",     "gw2-闹钟开启.png",
        "gw2-闹钟未开启.png", "gw倒计时报警1.png",  "gw倒计时报警2.png", "gw2-地图代码.png",
        "gw2-分割线.png",     "gw2-任务已完成.png", "滚动条1.png",       "滚动条3.png",
        "picSignal.png",      "删除.png",           "删除亮起.png",      "复制.png",
        "复制亮起.png",       "暂无1.jpg",
    };
    return pictures;
}

const std::vector<std::string>& MenuItemsTheMainWindowKnows()
{
    static const std::vector<std::string> items = {"自定义路径", "Tavrin官网", "检查更新", "关于",
                                                   "启动游戏",   "反馈问题",   "官方网站", "退出"};
    return items;
}

namespace {

// True for names that end in "image" in any mix of ASCII case, with at least one character in
// front: "NormalImage" passes, while "image" alone has length 5 and fails the size test.
bool IsImageAttribute(const std::string& name)
{
    std::string lower;
    // Only A to Z are folded, by hand, so the result does not depend on the locale and bytes
    // outside ASCII pass through unchanged.
    for (char c : name)
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower.size() > 5 && lower.compare(lower.size() - 5, 5, "image") == 0;
}

// name='value' pairs of an attribute list; values quoted with ' or ".
std::vector<std::pair<std::string, std::string>> SplitAttributeList(const std::string& list)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t at = 0;
    // Each round takes one pair and moves past its closing quote. A missing equals sign, opening
    // quote or closing quote ends the scan, and the pairs found so far are still returned.
    while (at < list.size()) {
        const std::size_t equals = list.find('=', at);
        if (equals == std::string::npos)
            break;
        std::string name = list.substr(at, equals - at);
        // A name made only of blanks becomes empty here; the next erase then starts at npos + 1,
        // which is 0, and stays valid.
        name.erase(0, name.find_first_not_of(" \t\r\n"));
        name.erase(name.find_last_not_of(" \t\r\n") + 1);
        const std::size_t open = list.find_first_of("'\"", equals);
        if (open == std::string::npos)
            break;
        // The value ends at the same kind of quote that opened it, so it may contain the other
        // kind: in a="file='x.png'" the value is file='x.png'.
        const std::size_t close = list.find(list[open], open + 1);
        if (close == std::string::npos)
            break;
        pairs.emplace_back(name, list.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return pairs;
}

} // namespace

std::vector<std::string> PicturesNamedBy(const std::string& attribute, const std::string& value)
{
    std::vector<std::string> files;
    if (IsImageAttribute(attribute)) {
        ImageDescriptor image;
        // A non-empty value that gives no usable descriptor is returned as a bracketed message in
        // place of a file name, so it stays visible to the caller. An empty value names no picture
        // and adds nothing.
        if (ParseImageDescriptor(value, image) && !image.IsEmpty())
            files.push_back(image.file);
        else if (!value.empty())
            files.push_back("(unreadable image value: " + value + ")");
        return files;
    }
    // Attribute lists: the scroll bar styles and the value of a Default element.
    const bool isList =
        attribute == "value" ||
        (attribute.size() > 5 && attribute.compare(attribute.size() - 5, 5, "style") == 0);
    // Unlike the image test, this one is case-sensitive: "vscrollbarstyle" counts as a list,
    // "vscrollbarStyle" does not.
    if (!isList)
        return files;
    // The recursion ends because a pair's value is always shorter than the list it was cut from,
    // having lost at least its quotes and equals sign.
    for (const auto& pair : SplitAttributeList(value))
        for (const std::string& file : PicturesNamedBy(pair.first, pair.second))
            files.push_back(file);
    return files;
}

bool ClassServes(const std::string& classes, const std::string& layoutClass)
{
    if (classes.empty())
        return true;
    // Whole words are compared, with case: "Label Text" serves "Text" but not "Tex".
    std::istringstream words(classes);
    std::string word;
    while (words >> word)
        if (word == layoutClass)
            return true;
    return false;
}
