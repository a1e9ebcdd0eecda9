#include "SystemCalls.h"

#include <gtest/gtest.h>

// The test system has every one of them: a misspelt name or module would leave one null and
// quietly switch off what it does (per-monitor scaling, thread names).
TEST(SystemCalls, EveryFunctionIsFoundOnASystemThatHasIt)
{
    const SystemCalls& calls = theSystemCalls();
    EXPECT_NE(calls.getDpiForWindow, nullptr);
    EXPECT_NE(calls.setProcessDpiAwarenessContext, nullptr);
    EXPECT_NE(calls.setThreadDescription, nullptr);
}
