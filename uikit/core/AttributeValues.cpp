/*
 * Turns the text of layout attributes into numbers, rectangles, colours, alignments and image
 * references. The parsers share one contract: true means the text was accepted and the output is
 * set, false leaves the output as it was, so a caller can keep its default. Trim strips blanks,
 * SplitCommas cuts lists, and ParseInt reads the numbers for the rectangle, size and image
 * parsers. The helpers work on views into the caller's text, which must outlive them.
 */
#include "AttributeValues.h"

#include "HexDigit.h"
#include "LayoutDocument.h"

#include <vector>

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Yields at least one part, even for empty text, and keeps empty parts: "1,,3" gives three.
// ParseInt refuses an empty part, so such a list fails as a whole.
std::vector<std::string_view> SplitCommas(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t comma = text.find(',');
        parts.push_back(Trim(text.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return parts;
}

} // namespace

// Takes a long long so that callers can pass sums and products that may not fit an int.
int ClampCoordinate(long long value)
{
    if (value > kMaxCoordinate)
        return kMaxCoordinate;
    if (value < -kMaxCoordinate)
        return -kMaxCoordinate;
    return static_cast<int>(value);
}

bool ParseInt(std::string_view text, int& value)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    long long magnitude = 0;
    // Runs to the last character even when the number is already too large, so a stray letter
    // there is still refused. The magnitude cannot pass 1000009: "10000000" stops growing at
    // 1000000 and is clamped to 100000.
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        if (magnitude <= kMaxCoordinate) // beyond that the clamp decides; stop growing
            magnitude = magnitude * 10 + (c - '0');
    }
    value = ClampCoordinate(negative ? -magnitude : magnitude);
    return true;
}

bool ParseRect(std::string_view text, UiRect& rect)
{
    const std::vector<std::string_view> parts = SplitCommas(text);
    if (parts.size() > 4)
        return false;
    // Parts not given keep these zeros: "5" becomes {5,0,0,0}. Empty text fails, since its single
    // part is empty.
    int values[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!ParseInt(parts[i], values[i]))
            return false;
    rect = UiRect{values[0], values[1], values[2], values[3]};
    return true;
}

bool ParseSize(std::string_view text, UiSize& size)
{
    const std::vector<std::string_view> parts = SplitCommas(text);
    if (parts.size() != 2)
        return false;
    UiSize parsed;
    if (!ParseInt(parts[0], parsed.cx) || !ParseInt(parts[1], parsed.cy))
        return false;
    size = parsed;
    return true;
}

bool ParseBool(std::string_view text, bool& value)
{
    text = Trim(text);
    if (EqualsIgnoringCase(text, "true") || text == "1") {
        value = true;
        return true;
    }
    if (EqualsIgnoringCase(text, "false") || text == "0") {
        value = false;
        return true;
    }
    return false;
}

bool ParseColor(std::string_view text, std::uint32_t& argb)
{
    text = Trim(text);
    bool hash = false;
    if (!text.empty() && text.front() == '#') {
        hash = true;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    } else {
        return false;
    }
    // With at most eight digits of four bits each, the shifts below cannot push a digit out of the
    // 32 bits.
    if (text.size() != 6 && text.size() != 8)
        return false;
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    // "#FF8000" becomes 0xFFFF8000, while "0xFF8000" stays 0x00FF8000.
    if (text.size() == 6 && hash)
        value |= 0xFF000000u;
    argb = value;
    return true;
}

// Collects into a local descriptor and copies it out at the end, so an error late in the text
// leaves no half-filled image. A key given twice takes its last value.
bool ParseImageDescriptor(std::string_view text, ImageDescriptor& image)
{
    text = Trim(text);
    ImageDescriptor parsed;
    // Without '=' the whole text is the file name; empty text succeeds with an empty name.
    if (text.find('=') == std::string_view::npos) {
        parsed.file = std::string(text);
        image = parsed;
        return true;
    }
    while (!text.empty()) {
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            return false;
        const std::string_view key = Trim(text.substr(0, equals));
        text.remove_prefix(equals + 1);
        text = Trim(text);
        if (text.empty() || (text.front() != '\'' && text.front() != '"'))
            return false;
        // The value ends at the same kind of quote that opened it, so the other kind may stand
        // inside, as in file="it's.png".
        const char quote = text.front();
        const std::size_t close = text.find(quote, 1);
        if (close == std::string_view::npos)
            return false;
        const std::string_view value = text.substr(1, close - 1);
        text.remove_prefix(close + 1);
        text = Trim(text);

        if (EqualsIgnoringCase(key, "file")) {
            parsed.file = std::string(value);
        } else if (EqualsIgnoringCase(key, "source")) {
            if (!ParseRect(value, parsed.source))
                return false;
            parsed.hasSource = true;
        } else if (EqualsIgnoringCase(key, "dest")) {
            if (!ParseRect(value, parsed.dest))
                return false;
            parsed.hasDest = true;
        } else if (EqualsIgnoringCase(key, "corner")) {
            if (!ParseRect(value, parsed.corner))
                return false;
        } else if (EqualsIgnoringCase(key, "fade")) {
            // Out of range values are accepted and clamped: 300 gives 255, -5 gives 0. Text that
            // is no number fails the whole descriptor.
            int fade = 0;
            if (!ParseInt(value, fade))
                return false;
            parsed.fade = fade < 0 ? 0 : (fade > 255 ? 255 : fade);
        }
        // Unknown keys are skipped: a newer skin may carry hints this kit does not use.
    }
    image = parsed;
    return true;
}

bool ParseHorizontalAlign(std::string_view text, HorizontalAlign& align)
{
    text = Trim(text);
    if (EqualsIgnoringCase(text, "left"))
        align = HorizontalAlign::Left;
    else if (EqualsIgnoringCase(text, "center"))
        align = HorizontalAlign::Center;
    else if (EqualsIgnoringCase(text, "right"))
        align = HorizontalAlign::Right;
    else
        return false;
    return true;
}

// "center" and "vcenter" mean the same here; the horizontal parser takes only "center".
bool ParseVerticalAlign(std::string_view text, VerticalAlign& align)
{
    text = Trim(text);
    if (EqualsIgnoringCase(text, "top"))
        align = VerticalAlign::Top;
    else if (EqualsIgnoringCase(text, "center") || EqualsIgnoringCase(text, "vcenter"))
        align = VerticalAlign::Center;
    else if (EqualsIgnoringCase(text, "bottom"))
        align = VerticalAlign::Bottom;
    else
        return false;
    return true;
}
