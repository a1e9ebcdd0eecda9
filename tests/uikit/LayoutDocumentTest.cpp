/*
 * Feeds layout text to the parser and checks the tree it returns, or its refusal. Accepted text
 * keeps its order and comes out as UTF-8 whatever its encoding was. Refused text gives an error
 * message and no partial tree.
 */
#include "LayoutDocument.h"

#include <gtest/gtest.h>

TEST(LayoutDocument, KeepsElementsAndAttributesInOrder)
{
    const LayoutParseResult result =
        ParseLayout("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<Window size=\"400,300\"><!-- note -->\n"
                    "  <VerticalLayout name=\"body\">text between<Label text=\"标题\" "
                    "name=\"t\"/><Button/></VerticalLayout>"
                    "</Window>");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ("Window", result.root.tag);
    // Attribute names are found regardless of case.
    ASSERT_NE(nullptr, result.root.Attribute("SIZE"));
    EXPECT_EQ("400,300", *result.root.Attribute("size"));
    ASSERT_EQ(1u, result.root.children.size());
    const LayoutElement& body = result.root.children[0];
    // Only elements become children: the loose text before the label is dropped.
    ASSERT_EQ(2u, body.children.size());
    EXPECT_EQ("Label", body.children[0].tag);
    ASSERT_EQ(2u, body.children[0].attributes.size());
    EXPECT_EQ("text", body.children[0].attributes[0].first);
    // The two characters of the title as UTF-8, three bytes each.
    EXPECT_EQ("\xE6\xA0\x87\xE9\xA2\x98", body.children[0].attributes[0].second);
    EXPECT_EQ(nullptr, body.children[1].Attribute("name"));
}

TEST(LayoutDocument, ReadsUtf16WithByteOrderMark)
{
    const char16_t text[] = u"\uFEFF<Window><Label text=\"中\"/></Window>";
    // The view is sized in bytes and leaves out the terminating zero, which would otherwise be
    // parsed as text.
    const LayoutParseResult result = ParseLayout(
        std::string_view(reinterpret_cast<const char*>(text), sizeof text - sizeof(char16_t)));
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(1u, result.root.children.size());
    EXPECT_EQ("\xE4\xB8\xAD", *result.root.children[0].Attribute("text"));
}

TEST(LayoutDocument, RefusesMalformedAndOversizedFiles)
{
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "<a>";
    for (int i = 0; i < 100; ++i)
        deep += "</a>";
    std::string wide = "<Window>";
    // Well formed like the deep case, so only its number of elements can get it refused.
    for (int i = 0; i < 20001; ++i)
        wide += "<b/>";
    wide += "</Window>";

    const std::string cases[] = {
        "",
        "just text",
        "<Window><Label></Window>",
        "<Window attr=\"unterminated></Window>",
        "<Window/><Second/>",
        "<?xml version=\"1.0\"?>",
        deep,
        wide,
    };
    for (const std::string& xml : cases) {
        const LayoutParseResult result = ParseLayout(xml);
        // Shows just the start, as the wide case runs to over 80,000 characters.
        EXPECT_FALSE(result.ok) << xml.substr(0, 60);
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(result.root.children.empty());
    }
}

TEST(LayoutDocument, AcceptsTheDeepestAllowedNesting)
{
    std::string xml;
    // The <= makes kMaxLayoutDepth + 1 elements: the root does not count as a level, so a limit of
    // 3 would allow 4 nested tags.
    for (std::size_t i = 0; i <= kMaxLayoutDepth; ++i)
        xml += "<a>";
    for (std::size_t i = 0; i <= kMaxLayoutDepth; ++i)
        xml += "</a>";
    EXPECT_TRUE(ParseLayout(xml).ok);
}
