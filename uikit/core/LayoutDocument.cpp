/*
 * Turns XML text into a tree of LayoutElement copies that no longer depends on pugixml. The whole
 * buffer is parsed first, then the document is checked for exactly one root element, and a
 * recursive copy enforces the depth and count limits as it goes. A failure at any of these steps
 * gives an error text and an empty root.
 */
#include "LayoutDocument.h"

#include <pugixml.hpp>

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z is folded, without the locale, so the bytes of non-ASCII UTF-8 characters
        // must match exactly.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

const std::string* LayoutElement::Attribute(std::string_view name) const
{
    for (const auto& attribute : attributes)
        if (EqualsIgnoringCase(attribute.first, name))
            return &attribute.second;
    return nullptr;
}

namespace {

// `count` is shared by the whole recursion and limits the total, while `depth` belongs to one
// branch. The root has depth 0, so 65 levels pass and a 66th fails.
bool CopyElement(const pugi::xml_node& node, LayoutElement& element, std::size_t depth,
                 std::size_t& count, std::string& error)
{
    if (depth > kMaxLayoutDepth) {
        error = "elements nested too deeply";
        return false;
    }
    if (++count > kMaxLayoutElements) {
        error = "too many elements";
        return false;
    }
    element.tag = node.name();
    for (const pugi::xml_attribute& attribute : node.attributes())
        element.attributes.emplace_back(attribute.name(), attribute.value());
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        element.children.emplace_back();
        if (!CopyElement(child, element.children.back(), depth + 1, count, error))
            return false;
    }
    return true;
}

} // namespace

LayoutParseResult ParseLayout(std::string_view xml)
{
    LayoutParseResult result;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        result.error =
            std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset);
        return result;
    }
    const pugi::xml_node top = document.document_element();
    if (!top) {
        result.error = "no root element";
        return result;
    }
    // document_element gives the first element, so a second root can only come after it.
    for (pugi::xml_node node = top.next_sibling(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element) {
            result.error = "more than one root element";
            return result;
        }
    }
    std::size_t count = 0;
    if (!CopyElement(top, result.root, 0, count, result.error)) {
        // Drops what was copied before the limit was hit.
        result.root = LayoutElement{};
        return result;
    }
    result.ok = true;
    return result;
}
