/*
 * Reads lenient JSON into a tree that is split only as far as it is visited. Parse strips blanks
 * and comments into one compact string, and every node is an offset and length within that shared
 * string. A node classifies itself on construction from its first and last characters, decoding
 * strings and numbers at once; a container creates its children the first time its kind, size or
 * range is asked for. Faults inside a container therefore do not fail Parse but show up later in
 * the nodes concerned.
 */
#include "JsonReader.h"

#include "HexDigit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexRun(std::string_view text, std::size_t at, std::size_t count)
{
    // A run cut off by the end of the text is refused as a whole, so callers may read all `count`
    // digits after a true result.
    if (at + count > text.size())
        return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (HexDigitValue(text[i]) < 0)
            return false;
    return true;
}

unsigned HexRunValue(std::string_view text, std::size_t at, std::size_t count)
{
    // Expects a run that IsHexRun has accepted. "00E9" gives 14 * 16 + 9 = 233.
    unsigned value = 0;
    for (std::size_t i = at; i < at + count; ++i)
        value = value * 16 + static_cast<unsigned>(HexDigitValue(text[i]));
    return value;
}

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}

void AppendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The text between a string's quotes with its escapes resolved. \u escapes become UTF-8; a
// surrogate pair is combined and a lone surrogate becomes U+FFFD.
std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        char escaped = text[++i];
        switch (escaped) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        case 'u':
            if (IsHexRun(text, i + 1, 4)) {
                unsigned code = HexRunValue(text, i + 1, 4);
                // Leaves `i` on the last hexadecimal digit; the loop's own step then moves past
                // it.
                i += 4;
                if (code >= 0xD800 && code < 0xDC00 && i + 2 < text.size() && text[i + 1] == '\\' &&
                    text[i + 2] == 'u' && IsHexRun(text, i + 3, 4)) {
                    unsigned low = HexRunValue(text, i + 3, 4);
                    if (low >= 0xDC00 && low < 0xE000) {
                        // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        i += 6;
                    }
                }
                // Reached with a surrogate only when no pair was formed. A second escape that is
                // not a low surrogate was not consumed and is decoded on its own in the next
                // round.
                if (code >= 0xD800 && code < 0xE000)
                    code = 0xFFFD;
                AppendUtf8(out, code);
            } else {
                out += escaped;
            }
            break;
        case 'x':
            if (IsHexRun(text, i + 1, 2)) {
                out += static_cast<char>(HexRunValue(text, i + 1, 2));
                i += 2;
            } else {
                out += escaped;
            }
            break;
        default:
            // Octal needs exactly three digits: \101 gives 64 + 0 + 1 = 65, "A", while \0 without
            // two more octal digits gives the character "0".
            if (IsOctal(escaped) && i + 2 < text.size() && IsOctal(text[i + 1]) &&
                IsOctal(text[i + 2])) {
                unsigned value = static_cast<unsigned>(
                    (escaped - '0') * 64 + (text[i + 1] - '0') * 8 + (text[i + 2] - '0'));
                // Three octal digits reach 511, so only the low eight bits are kept: \777 gives
                // 255.
                out += static_cast<char>(value & 0xFF);
                i += 2;
            } else {
                // Quote, backslash and slash land here too: each stands for itself.
                out += escaped;
            }
            break;
        }
    }
    return out;
}

// Number syntax: sign, digits with at most one point (a leading point is fine), an optional
// exponent; or 0x with hexadecimal digits. Octal forms pass as plain digits.
bool HasNumberSyntax(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // At least one digit must follow the prefix, and everything up to the end must be hexadecimal.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        return i + 2 < text.size() && IsHexRun(text, i + 2, text.size() - i - 2);
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size() && (IsDigit(text[i]) || text[i] == '.'); ++i) {
        if (text[i] == '.') {
            if (point)
                return false;
            point = true;
        } else {
            // Digits on both sides of the point count together, so "5." and ".5" pass but "."
            // alone does not.
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    // Anything left over spoils the number, so "12abc" is refused here although ReadDecimal would
    // take its 12.
    return i == text.size();
}

// The longest decimal number at the start of `text` (after blanks), as strtod would read it but
// without hexadecimal, infinity or locale: "0x1F" reads 0, "017" reads 17, "12abc" reads 12.
double ReadDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    // The sign is taken off by hand because std::from_chars does not accept a plus.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    // Decimal position of the first significant digit, to tell overflow from underflow.
    long magnitude = 0;
    bool seenSignificant = false;
    bool point = false;
    for (; i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && !point)); ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        ++digits;
        if (text[i] != '0')
            seenSignificant = true;
        // "123.4" ends with 3 and "0.001" with -2; leading zeros before the point do not count.
        if (!point && seenSignificant)
            ++magnitude;
        else if (point && !seenSignificant)
            --magnitude;
    }
    if (digits == 0)
        return 0;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // A separate index, so that an "e" without digits after it is left out of the number:
        // "12e" reads 12.
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            negativeExponent = text[j++] == '-';
        if (j < text.size() && IsDigit(text[j])) {
            for (; j < text.size() && IsDigit(text[j]); ++j)
                if (exponent < 100000)
                    exponent = exponent * 10 + (text[j] - '0');
            if (negativeExponent)
                exponent = -exponent;
            i = j;
        }
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + i, value);
    (void)end;
    // from_chars reports both too large and too small this way and leaves `value` alone. "1e400"
    // has 1 + 400 > 0 and becomes infinity; "0.001e-400" has -2 - 400 and becomes 0.
    if (error == std::errc::result_out_of_range)
        value = seenSignificant && magnitude + exponent > 0 ? HUGE_VAL : 0.0;
    return negative ? -value : value;
}

// Splits the inside of a container on commas that are outside strings and nested containers.
std::vector<std::string_view> SplitTopLevel(std::string_view inside)
{
    // The parts are views into `inside`, which lets SplitOnce turn them back into offsets.
    // 1,[2,3],"a,b" gives three parts.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    long depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        char c = inside[i];
        if (inString) {
            // Steps over the escaped character, so that an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == ',' && depth == 0) {
            parts.push_back(inside.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last part has no comma after it. It is added even when empty, so the result holds at
    // least one part.
    parts.push_back(inside.substr(start));
    return parts;
}

// Position of the first colon outside strings, or npos.
std::size_t FindColon(std::string_view member)
{
    // Colons inside a quoted name are passed over: for "a:b":1 the result is 5.
    bool inString = false;
    for (std::size_t i = 0; i < member.size(); ++i) {
        char c = member[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ':') {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string MemberName(std::string_view text)
{
    // The length check keeps a single quote character from serving as both ends. A name without
    // quotes is accepted as it stands.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return Unescape(text.substr(1, text.size() - 2));
    return std::string(text);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

JsonNode::JsonNode(std::shared_ptr<const std::string> source, std::size_t offset,
                   std::size_t length, std::string name)
    : m_source(std::move(source)), m_offset(offset), m_length(length), m_name(std::move(name))
{
    // Runs last, since it reads the source, offset and length set above. Holding the shared source
    // keeps the text alive as long as any node exists.
    Classify();
}

void JsonNode::Classify()
{
    const std::string_view text(m_source->data() + m_offset, m_length);
    // An empty value, as after the comma in "[1,]", keeps the kind the node started with, as does
    // text that fits none of the cases below.
    if (text.empty())
        return;
    switch (text.front()) {
    case '"':
        if (text.size() >= 2 && text.back() == '"') {
            m_kind = JsonKind::String;
            m_text = Unescape(text.substr(1, text.size() - 2));
        }
        return;
    case 't':
    case 'T':
        // The comparison is exact, so "True" gets this far but is not a boolean.
        if (text == "true") {
            m_kind = JsonKind::Boolean;
            m_flag = true;
        }
        return;
    case 'f':
    case 'F':
        if (text == "false")
            m_kind = JsonKind::Boolean;
        return;
    case 'n':
    case 'N':
        return;
    case '[':
        // Only the outer brackets are checked here; the contents are looked at when SplitOnce
        // runs.
        if (text.size() >= 2 && text.back() == ']')
            m_kind = JsonKind::Array;
        return;
    case '{':
        if (text.size() >= 2 && text.back() == '}')
            m_kind = JsonKind::Object;
        return;
    default:
        if (HasNumberSyntax(text)) {
            m_kind = JsonKind::Number;
            m_number = ReadDecimal(text);
        }
        return;
    }
}

void JsonNode::SplitOnce() const
{
    if (m_split)
        return;
    // Set before the work, so that the split is never repeated, whatever its outcome. This changes
    // the node inside const calls and takes no lock, so threads sharing a tree must take turns.
    m_split = true;
    // Two characters are just the brackets. Splitting their empty inside would give one empty part
    // and thus a child that does not exist.
    if ((m_kind != JsonKind::Array && m_kind != JsonKind::Object) || m_length < 3)
        return;
    const std::string_view inside(m_source->data() + m_offset + 1, m_length - 2);
    const std::vector<std::string_view> parts = SplitTopLevel(inside);
    m_children.reserve(std::max<std::size_t>(8, parts.size()));
    for (std::string_view part : parts) {
        // Children address the whole shared text, not their parent's part of it.
        const std::size_t offset = static_cast<std::size_t>(part.data() - m_source->data());
        if (m_kind == JsonKind::Array) {
            m_children.push_back(
                std::make_shared<JsonNode>(m_source, offset, part.size(), std::string()));
            continue;
        }
        const std::size_t colon = FindColon(part);
        if (colon == std::string_view::npos) {
            // A member without a name makes the whole object unusable.
            m_children.clear();
            m_kind = JsonKind::Null;
            return;
        }
        // The value begins after the colon: for "a":5 at offset 10 the colon is at 3, so the value
        // is at 14 with length 5 - 3 - 1 = 1.
        m_children.push_back(std::make_shared<JsonNode>(m_source, offset + colon + 1,
                                                        part.size() - colon - 1,
                                                        MemberName(part.substr(0, colon))));
    }
}

JsonKind JsonNode::Kind() const
{
    // The split comes first because it can turn an object into Null; the kind found from the
    // brackets alone is not final.
    SplitOnce();
    return m_kind;
}

JsonNode::const_iterator JsonNode::begin() const
{
    // The children no longer change after the split, so iterators stay usable as long as the node
    // lives.
    SplitOnce();
    return m_children.begin();
}

JsonNode::const_iterator JsonNode::end() const
{
    SplitOnce();
    return m_children.end();
}

std::size_t JsonNode::size() const
{
    SplitOnce();
    return m_children.size();
}

JsonDocument::JsonDocument(std::shared_ptr<JsonNode> root, std::vector<std::string> leadingComments)
    : m_root(std::move(root)), m_leadingComments(std::move(leadingComments))
{
}

std::optional<JsonDocument> Parse(std::string_view text)
{
    // Drop blanks and comments outside strings; stop at the first byte that cannot be JSON.
    auto compact = std::make_shared<std::string>();
    compact->reserve(text.size());
    std::vector<std::string> comments;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '"') {
            // Strings are copied with their quotes and escapes, so blanks and comment marks inside
            // them survive; escapes are resolved later by the node. An unclosed string runs to the
            // end of the text.
            const std::size_t start = i++;
            while (i < text.size()) {
                const char inside = text[i++];
                if (inside == '\\' && i < text.size())
                    ++i;
                else if (inside == '"')
                    break;
            }
            compact->append(text.substr(start, i - start));
        } else if (IsBlank(c)) {
            ++i;
        } else if (c == '/' && next == '*') {
            std::size_t close = text.find("*/", i + 2);
            std::size_t end = close == std::string_view::npos ? text.size() : close + 2;
            // Only comments ahead of the first kept character are collected; later ones are
            // dropped.
            if (compact->empty())
                comments.emplace_back(text.substr(i, end - i));
            i = end;
        } else if ((c == '/' && next == '/') || c == '#') {
            std::size_t end = text.find_first_of("\r\n", i);
            if (end == std::string_view::npos)
                end = text.size();
            if (compact->empty())
                comments.emplace_back(text.substr(i, end - i));
            i = end;
        } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E ||
                   c == '/') {
            // What was kept so far is still judged below, so stray bytes after the closing bracket
            // do no harm, while a stop in the middle usually fails the bracket check.
            break;
        } else {
            *compact += c;
            ++i;
        }
    }
    if (compact->size() < 2)
        return std::nullopt;
    const char first = compact->front();
    const char last = compact->back();
    if (!((first == '{' && last == '}') || (first == '[' && last == ']')))
        return std::nullopt;
    // Taken before the call below, which moves `compact` away and leaves it null.
    const std::size_t length = compact->size();
    auto root = std::make_shared<JsonNode>(std::move(compact), 0, length, std::string());
    return JsonDocument(std::move(root), std::move(comments));
}

JsonNode::const_iterator FindMember(const JsonNode& node, std::string_view name)
{
    // Asking for the end splits the node, so an object that proves unusable is searched as an
    // empty range. With duplicate names the first one wins, and a miss returns a value equal to
    // node.end().
    const JsonNode::const_iterator end = node.end();
    for (auto child = node.begin(); child != end; ++child)
        if ((*child)->Name() == name)
            return child;
    return end;
}

std::int32_t AsInteger(const JsonNode& node)
{
    double value = 0;
    switch (node.Kind()) {
    case JsonKind::Number:
        value = node.Number();
        break;
    case JsonKind::String:
        // Text is read as far as it is a number: "12abc" gives 12 and "abc" gives 0.
        value = ReadDecimal(node.Text());
        break;
    case JsonKind::Boolean:
        return node.Flag() ? 1 : 0;
    default:
        return 0;
    }
    // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    value = std::trunc(value);
    // Converting a double outside the target's range is undefined, so both ends are clamped first;
    // "1e400" gives 2147483647. Written with a negation so that a NaN would be caught here too.
    if (!(value >= std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}
