// Any bytes as a layout file: parsing and reading every attribute the builder understands must
// stay within bounds, and the stacking arithmetic must cope with whatever sizes result.
#include "AttributeValues.h"
#include "BoxLayout.h"
#include "LayoutDocument.h"

#include <cstddef>
#include <cstdint>

namespace {

// Gives every attribute value to every parser, whatever the attribute is called, so that each
// parser also meets text meant for another. Nothing checks the results; the run only has to
// survive them. The recursion is bounded because ParseLayout refuses trees that are nested too
// deeply.
void Visit(const LayoutElement& element)
{
    UiRect rect;
    UiSize size;
    std::uint32_t colour = 0;
    bool flag = false;
    int number = 0;
    ImageDescriptor image;
    HorizontalAlign h;
    VerticalAlign v;
    std::vector<BoxChild> children;
    for (const auto& attribute : element.attributes) {
        const std::string& value = attribute.second;
        ParseRect(value, rect);
        ParseSize(value, size);
        ParseColor(value, colour);
        ParseBool(value, flag);
        ParseInt(value, number);
        ParseImageDescriptor(value, image);
        ParseHorizontalAlign(value, h);
        ParseVerticalAlign(value, v);
    }
    // Here values are picked by attribute name, to give each child a box with sizes taken from the
    // input.
    for (const LayoutElement& child : element.children) {
        BoxChild box;
        if (const std::string* pos = child.Attribute("pos"))
            ParseRect(*pos, box.floatPos);
        if (const std::string* width = child.Attribute("width"))
            ParseInt(*width, box.fixedWidth);
        if (const std::string* height = child.Attribute("height"))
            ParseInt(*height, box.fixedHeight);
        if (const std::string* padding = child.Attribute("padding"))
            ParseRect(*padding, box.padding);
        if (const std::string* floating = child.Attribute("float"))
            ParseBool(*floating, box.floating);
        children.push_back(box);
        Visit(child);
    }
    // Reached for elements without children too, so stacking an empty list is also exercised.
    LayoutBox(BoxDirection::Vertical, rect, rect.left, rect.top, number, children, size);
    LayoutBox(BoxDirection::Horizontal, rect, rect.left, rect.top, number, children, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const LayoutParseResult result =
        ParseLayout(std::string_view(reinterpret_cast<const char*>(data), size));
    // A refused input has already exercised the parser and leaves no tree to visit.
    if (result.ok)
        Visit(result.root);
    // libFuzzer expects 0 from an ordinary run; trouble shows as a crash or a sanitizer report,
    // not as a return value.
    return 0;
}
