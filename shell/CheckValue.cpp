/*
 * Turns stored setting texts into decisions; text that fits no known value falls back to off or
 * Ask.
 */
#include "CheckValue.h"

bool IsCheckValueOn(const std::wstring& value)
{
    size_t at = 0;
    while (at < value.size() && (value[at] == L' ' || (value[at] >= L'\t' && value[at] <= L'\r')))
        ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == L'+' || value[at] == L'-'))
        negative = value[at++] == L'-';
    long long number = 0;
    // Stopping once the number exceeds 1 prevents overflow on long digit runs: "12" ends at 12,
    // "01" at 1.
    for (; at < value.size() && value[at] >= L'0' && value[at] <= L'9' && number <= 1; ++at)
        number = number * 10 + (value[at] - L'0');
    return !negative && number == 1;
}

CloseChoice CloseChoiceOf(const std::wstring& value)
{
    if (value == L"c")
        return CloseChoice::Close;
    if (value == L"m")
        return CloseChoice::MinimiseToTray;
    return CloseChoice::Ask;
}
