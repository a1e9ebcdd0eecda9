#include "PingDisplay.h"

#include "ServerList.h"

#include <cwchar>

PingLabel PingLabelFor(int latency)
{
    wchar_t text[50] = {};
    std::swprintf(text, sizeof text / sizeof text[0], L"Ping:%d ms", latency);
    // An unreachable server is as bad as a slow one; other values below zero do not occur.
    const bool bad = latency > kPingGoodLimit || latency == kUnreachableLatency;
    return PingLabel{text, bad ? kPingBadColour : kPingGoodColour};
}

std::optional<int> PingReading::Pass(std::int64_t nowSeconds,
                                     const std::function<std::optional<int>()>& latency)
{
    if (m_shownOnce && nowSeconds - m_lastShown <= 1)
        return std::nullopt;
    m_shownOnce = true;
    m_lastShown = nowSeconds;
    if (const std::optional<int> found = latency())
        m_value = *found;
    return m_value;
}
