/*
 * Pins down which texts Parse accepts, how nodes are classified and read as integers, how strings
 * are unescaped and how long nodes live. A test goes from the document's Root through FindMember
 * or iteration to child nodes, which are held by shared pointers. Parse judges the outer shape
 * only, and a container is split when it is inspected. Malformed inner text therefore still yields
 * a document, and the trouble shows later as a node of kind Null.
 */
#include "JsonReader.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The value of member "v" of a document that must parse.
struct ValueCase {
    // Placed behind the colon as it stands, so a string value must bring its own quotes.
    const char* text;
    JsonKind kind;
    // Expected from AsInteger for every kind; values without a number, such as arrays and Null,
    // read as 0.
    std::int32_t integer;
};

class JsonValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(JsonValue, IsClassifiedAndReadAsInteger)
{
    const ValueCase& c = GetParam();
    // The value is wrapped in an object because Parse turns down a bare value such as 12. The
    // empty text becomes {"v":}, which still parses and gives a Null member.
    const std::string body = std::string("{\"v\":") + c.text + "}";
    const auto document = Parse(body);
    ASSERT_TRUE(document) << body;
    const JsonNode& root = document->Root();
    const auto member = FindMember(root, "v");
    ASSERT_NE(member, root.end()) << body;
    EXPECT_EQ((*member)->Kind(), c.kind) << body;
    EXPECT_EQ(AsInteger(**member), c.integer) << body;
}

INSTANTIATE_TEST_SUITE_P(
    Values, JsonValue,
    ::testing::Values(
        ValueCase{"1.9", JsonKind::Number, 1}, ValueCase{"-1.9", JsonKind::Number, -1},
        ValueCase{"+7", JsonKind::Number, 7}, ValueCase{".5", JsonKind::Number, 0},
        ValueCase{"1e3", JsonKind::Number, 1000}, ValueCase{"-2.5E-1", JsonKind::Number, 0},
        ValueCase{"0x1F", JsonKind::Number, 0}, // read as decimal: 0
        ValueCase{"017", JsonKind::Number, 17}, // octal digits read as decimal
        ValueCase{"1e999", JsonKind::Number, INT32_MAX},
        ValueCase{"-1e999", JsonKind::Number, INT32_MIN},
        ValueCase{"3000000000", JsonKind::Number, INT32_MAX}, ValueCase{"1.2.3", JsonKind::Null, 0},
        ValueCase{"1e", JsonKind::Null, 0}, ValueCase{"0x", JsonKind::Null, 0},
        ValueCase{"-", JsonKind::Null, 0}, ValueCase{"abc", JsonKind::Null, 0},
        ValueCase{"", JsonKind::Null, 0}, ValueCase{"\"12\"", JsonKind::String, 12},
        ValueCase{"\"-3.7\"", JsonKind::String, -3}, ValueCase{"\" 42abc\"", JsonKind::String, 42},
        ValueCase{"\"1e2\"", JsonKind::String, 100}, ValueCase{"\"x\"", JsonKind::String, 0},
        ValueCase{"\"\"", JsonKind::String, 0}, ValueCase{"\"open", JsonKind::Null, 0},
        ValueCase{"true", JsonKind::Boolean, 1}, ValueCase{"false", JsonKind::Boolean, 0},
        ValueCase{"tru", JsonKind::Null, 0}, ValueCase{"True", JsonKind::Null, 0},
        ValueCase{"falsey", JsonKind::Null, 0}, ValueCase{"null", JsonKind::Null, 0},
        ValueCase{"nope", JsonKind::Null, 0}, ValueCase{"[1,2]", JsonKind::Array, 0},
        ValueCase{"{\"x\":1}", JsonKind::Object, 0}, ValueCase{"[1", JsonKind::Null, 0}));

struct AcceptCase {
    const char* text;
    bool accepted;
};

class JsonAcceptance : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(JsonAcceptance, AcceptsOnlyAnObjectOrArrayAfterBlanksAndComments)
{
    EXPECT_EQ(Parse(GetParam().text).has_value(), GetParam().accepted) << GetParam().text;
}

// What counts is the first and last character once blanks, comments and anything after an ending
// byte are gone. "[}" fails because the brackets do not pair, and " trailing" fails because the
// text no longer ends in a brace. The garbage behind a control byte is cut off first, so that text
// passes. An unclosed string inside the braces goes unnoticed here.
INSTANTIATE_TEST_SUITE_P(
    Bodies, JsonAcceptance,
    ::testing::Values(AcceptCase{"", false}, AcceptCase{"12", false}, AcceptCase{"\"abc\"", false},
                      AcceptCase{"{", false}, AcceptCase{"}{", false}, AcceptCase{"[}", false},
                      AcceptCase{"{}", true}, AcceptCase{"[1,2]", true},
                      AcceptCase{" \t\r\n/* c */ {\"a\":1}", true},
                      AcceptCase{"# hash\n{\"a\":1}", true}, AcceptCase{"// line\r\n[1]", true},
                      AcceptCase{"{\"a\":1} trailing", false},
                      AcceptCase{"{\"a\":1}\x01garbage", true}, // text ends at the control byte
                      AcceptCase{"{\"a\":1/2}", false},         // a lone slash ends the text
                      AcceptCase{"\xEF\xBB\xBF{}", false},      // a byte order mark is not JSON
                      AcceptCase{"/* never closed {\"a\":1}", false},
                      AcceptCase{"{\"a\":\"}", true}));

TEST(JsonParse, KeepsStringsAsTheyStand)
{
    // Blanks, a slash and non-ASCII bytes inside strings belong to the value.
    const auto document = Parse("{ \"msg\" : \"\xE7\x99\xBB \xE5\xBD\x95 / # x\" }");
    ASSERT_TRUE(document);
    const auto msg = FindMember(document->Root(), "msg");
    ASSERT_NE(msg, document->Root().end());
    EXPECT_EQ((*msg)->Text(), "\xE7\x99\xBB \xE5\xBD\x95 / # x");
}

TEST(JsonParse, AttachesLeadingCommentsToTheDocumentAndDropsInnerOnes)
{
    // Leading comments keep their markers but lose the line end, CR included: "#c\r\n" becomes
    // "#c". Inner comments are gone before the value is classified; otherwise x would not be a
    // plain number.
    const auto document = Parse("/*a*/ //b\n #c\r\n{\"x\":/* inner */1 // tail\n}");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->LeadingComments(), (std::vector<std::string>{"/*a*/", "//b", "#c"}));
    const auto x = FindMember(document->Root(), "x");
    ASSERT_NE(x, document->Root().end());
    EXPECT_EQ((*x)->Kind(), JsonKind::Number);
    EXPECT_EQ(AsInteger(**x), 1);
}

struct EscapeCase {
    const char* escaped;
    std::string decoded;
};

class JsonEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscape, Decodes)
{
    // A one-element array is the smallest text that Parse accepts around a string. The size check
    // below also shows that the comma in "a,b:c" does not split the element.
    const std::string body = std::string("[\"") + GetParam().escaped + "\"]";
    const auto document = Parse(body);
    ASSERT_TRUE(document) << body;
    ASSERT_EQ(document->Root().size(), 1u);
    const JsonNode& value = **document->Root().begin();
    ASSERT_EQ(value.Kind(), JsonKind::String) << body;
    EXPECT_EQ(value.Text(), GetParam().decoded) << body;
}

INSTANTIATE_TEST_SUITE_P(
    Strings, JsonEscape,
    ::testing::Values(EscapeCase{"a\\\"b", "a\"b"}, EscapeCase{"\\\\", "\\"},
                      EscapeCase{"\\/", "/"}, EscapeCase{"\\b\\f\\n\\r\\t\\v", "\b\f\n\r\t\v"},
                      EscapeCase{"\\u0041", "A"}, EscapeCase{"\\u767b", "\xE7\x99\xBB"},
                      EscapeCase{"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
                      EscapeCase{"\\ud83dx", "\xEF\xBF\xBDx"}, EscapeCase{"\\u12", "u12"},
                      EscapeCase{"\\x41", "A"}, EscapeCase{"\\x4", "x4"}, EscapeCase{"\\101", "A"},
                      EscapeCase{"\\18", "18"}, EscapeCase{"\\u0000", std::string(1, '\0')},
                      EscapeCase{"\\q", "q"}, EscapeCase{"a,b:c", "a,b:c"}));

TEST(JsonFindMember, SplitsOnlyOnTopLevelCommas)
{
    // Commas and colons inside quotes or nested brackets must not count. "b" therefore has three
    // children, 1, 2 and [3,4], and the last member is named "f:g" because its name ends at the
    // closing quote, not at the first colon.
    const auto document =
        Parse("{\"a\":\"x,y\",\"b\":[1,2,[3,4]],\"c\":{\"d\":3,\"e\":4},\"f:g\":5}");
    ASSERT_TRUE(document);
    const JsonNode& root = document->Root();
    ASSERT_EQ(root.size(), 4u);
    std::vector<std::string> names;
    for (const auto& child : root)
        names.push_back(child->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "f:g"}));
    EXPECT_EQ((*FindMember(root, "a"))->Text(), "x,y");
    EXPECT_EQ((*FindMember(root, "b"))->size(), 3u);
    const JsonNode& c = **FindMember(root, "c");
    EXPECT_EQ(AsInteger(**FindMember(c, "e")), 4);
    EXPECT_EQ(AsInteger(**FindMember(root, "f:g")), 5);
}

TEST(JsonFindMember, ReportsTheEndWhenNothingMatches)
{
    const auto document = Parse("{\"Status\":1,\"x\":{\"status\":1},\"n\":5,\"a\":1,\"a\":2}");
    ASSERT_TRUE(document);
    const JsonNode& root = document->Root();
    EXPECT_EQ(FindMember(root, "status"), root.end()); // case matters, and no descent
    const JsonNode& n = **FindMember(root, "n");
    EXPECT_EQ(FindMember(n, "n"), n.end());           // not a container
    EXPECT_EQ(AsInteger(**FindMember(root, "a")), 1); // the first of equal names
}

TEST(JsonFindMember, AMemberWithoutColonTurnsTheObjectIntoNull)
{
    // The outer braces are fine, so Parse succeeds and the fault turns up when the object is
    // split. A trailing comma counts as one more member, an empty one without a colon. The whole
    // object is lost, including the well-formed "a".
    for (const char* body : {"{\"a\":1,\"b\"}", "{\"a\":1,}", "{x}"}) {
        const auto document = Parse(body);
        ASSERT_TRUE(document) << body;
        EXPECT_EQ(document->Root().Kind(), JsonKind::Null) << body;
        EXPECT_EQ(FindMember(document->Root(), "a"), document->Root().end()) << body;
    }
}

TEST(JsonFindMember, ShortContainersHaveNoChildren)
{
    for (const char* body : {"{}", "[]", "[[]]"}) {
        const auto document = Parse(body);
        ASSERT_TRUE(document) << body;
        // For "[[]]" the empty container under test is the inner array; the other two are
        // themselves the root.
        const JsonNode& first =
            std::string(body) == "[[]]" ? **document->Root().begin() : document->Root();
        EXPECT_EQ(first.size(), 0u) << body;
    }
    const auto one = Parse("[7]");
    ASSERT_TRUE(one);
    ASSERT_EQ(one->Root().size(), 1u);
    EXPECT_EQ(AsInteger(**one->Root().begin()), 7);
}

TEST(JsonNodes, OutliveTheirDocument)
{
    // Lives outside the block, so the document and its copy are both gone by the time this node is
    // first split.
    std::shared_ptr<JsonNode> inner;
    {
        const auto document = Parse("{\"outer\":{\"status\":\"5\"}}");
        ASSERT_TRUE(document);
        inner = *FindMember(document->Root(), "outer");
        const JsonDocument copy = *document;
        EXPECT_EQ(&copy.Root(), &document->Root()); // copies share their nodes
    }
    // The source text stays alive as long as a node needs it (the split happens only now).
    ASSERT_NE(FindMember(*inner, "status"), inner->end());
    EXPECT_EQ(AsInteger(**FindMember(*inner, "status")), 5);
}

TEST(JsonNodes, DeepNestingIsSplitOnlyAsFarAsItIsInspected)
{
    // Deep enough that recursing through every level would endanger the stack. The loop inspects
    // 100 levels, and the node it ends on is still an array with far more below it.
    const std::size_t depth = 200000;
    const std::string body = std::string(depth, '[') + "1" + std::string(depth, ']');
    const auto document = Parse(body);
    ASSERT_TRUE(document);
    const JsonNode* node = &document->Root();
    for (int level = 0; level < 100; ++level) {
        ASSERT_EQ(node->size(), 1u);
        node = node->begin()->get();
    }
    EXPECT_EQ(node->Kind(), JsonKind::Array);
}

} // namespace
