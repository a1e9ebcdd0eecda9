#include "DaytimeReply.h"

namespace {

constexpr int kChinaOffsetHours = 8;

// Drops everything up to and including the first space after the first character; false when
// there is no such space.
bool SkipField(std::string_view& text)
{
    const size_t space = text.find(' ', 1);
    if (space == std::string_view::npos)
        return false;
    text.remove_prefix(space + 1);
    return true;
}

bool TwoDigits(std::string_view text, size_t at, int& value)
{
    if (text.size() < at + 2)
        return false;
    const char high = text[at], low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9')
        return false;
    value = (high - '0') * 10 + (low - '0');
    return true;
}

// Three two-digit fields at 0, 3 and 6, as in "14-03-05" and "17:20:05".
bool ThreeFields(std::string_view text, int& first, int& second, int& third)
{
    return TwoDigits(text, 0, first) && TwoDigits(text, 3, second) && TwoDigits(text, 6, third);
}

} // namespace

std::optional<LocalTime> ChinaTimeFromDaytimeReply(std::string_view reply, int milliseconds)
{
    // The reply is text: a zero byte ends it.
    reply = reply.substr(0, reply.find('\0'));

    LocalTime utc;
    int twoDigitYear = 0;
    if (!SkipField(reply) || !ThreeFields(reply, twoDigitYear, utc.month, utc.day))
        return std::nullopt;
    if (!SkipField(reply) || !ThreeFields(reply, utc.hour, utc.minute, utc.second))
        return std::nullopt;
    utc.year = 2000 + twoDigitYear;
    utc.milliseconds = milliseconds;
    if (!IsValidLocalTime(utc))
        return std::nullopt;
    return AddHours(utc, kChinaOffsetHours);
}
