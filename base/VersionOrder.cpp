#include "VersionOrder.h"

#include <cstdint>

namespace {

// The decimal integer prefix of a text (leading blanks, an optional sign, digits); saturates
// instead of overflowing so that absurd parts still compare sensibly.
std::int64_t DecimalPrefix(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (value < (INT64_MAX - 9) / 10)
            value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

// The part before the first dot; the text continues after it (or stays whole without a dot).
std::int64_t TakePart(std::string& text)
{
    const size_t dot = text.find('.');
    const std::int64_t value = DecimalPrefix(text.substr(0, dot));
    if (dot != std::string::npos)
        text.erase(0, dot + 1);
    return value;
}

int Order(std::int64_t server, std::int64_t local)
{
    return server > local ? 1 : server < local ? -1 : 0;
}

} // namespace

int CompareVersions(const std::string& server, const std::string& local)
{
    std::string s = server;
    std::string l = local;
    for (int pass = 0; pass < 3; ++pass) {
        const int order = Order(TakePart(s), TakePart(l));
        if (order != 0)
            return order;
    }
    return Order(DecimalPrefix(s), DecimalPrefix(l));
}
