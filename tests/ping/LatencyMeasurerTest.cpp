/*
 * Runs the measurer against a real ServerList with lambdas in place of network probes. A test
 * fills the list, calls Start, polls the list until a result shows, and then checks what Stop
 * leaves behind. An interval of one hour rules out a second round during a test, while 20 ms
 * brings repeated rounds. The list and whatever a probe captures are declared before the measurer,
 * so they are destroyed after it.
 */
#include "LatencyMeasurer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Waits up to five seconds for `condition`; a measurer that never delivers fails the test.
template <typename Condition> bool Eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The condition is tested before the clock, so it gets at least one try.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(LatencyMeasurer, WritesEachAddressOnceIntoEveryEntryThatCarriesIt)
{
    ServerList list;
    list.Replace({{L"A", L"a:1", 999}, {L"B", L"b:1", 999}, {L"A2", L"a:1", 999}});
    std::mutex lock;
    std::map<std::wstring, int> probes;
    LatencyMeasurer measurer(
        list,
        [&](const std::wstring& address, const std::atomic<bool>&) {
            std::lock_guard<std::mutex> hold(lock);
            ++probes[address];
            return address == L"a:1" ? 12 : kUnreachableLatency;
        },
        1h);
    measurer.Start();
    ASSERT_TRUE(Eventually([&] { return list.LatencyOf(L"b:1") == kUnreachableLatency; }));
    measurer.Stop();
    EXPECT_EQ(list.Entries(), (std::vector<ServerEntry>{
                                  {L"A", L"a:1", 12}, {L"B", L"b:1", -1}, {L"A2", L"a:1", 12}}));
    // Read without the lock, which relies on Stop having ended the probing. The address a:1 stands
    // in two entries but is probed once.
    EXPECT_EQ(probes, (std::map<std::wstring, int>{{L"a:1", 1}, {L"b:1", 1}}));
}

TEST(LatencyMeasurer, RefreshesAfterItsIntervalAndSeesAReplacedList)
{
    ServerList list;
    list.Replace({{L"A", L"a", 999}});
    std::atomic<int> round{0};
    LatencyMeasurer measurer(
        list, [&](const std::wstring&, const std::atomic<bool>&) { return ++round; }, 20ms);
    measurer.Start();
    ASSERT_TRUE(Eventually([&] { return list.LatencyOf(L"a").value_or(0) >= 3; }));
    list.Replace({{L"B", L"b", 999}});
    // A missing entry counts as 999 too, so only a value written for the new address ends the
    // wait.
    ASSERT_TRUE(Eventually([&] { return list.LatencyOf(L"b").value_or(999) != 999; }));
}

TEST(LatencyMeasurer, StopCutsAProbeShortAndKeepsItsResultOut)
{
    ServerList list;
    list.Replace({{L"A", L"slow", 999}});
    std::atomic<bool> probing{false};
    LatencyMeasurer measurer(
        list,
        [&](const std::wstring&, const std::atomic<bool>& stopping) {
            probing = true;
            while (!stopping)
                std::this_thread::sleep_for(1ms);
            return 5;
        },
        1h);
    measurer.Start();
    // Stop must arrive while the probe is running, or the test would not show that a probe is cut
    // short.
    ASSERT_TRUE(Eventually([&] { return probing.load(); }));
    measurer.Stop(); // would hang here if the probe never saw the request
    EXPECT_EQ(list.LatencyOf(L"slow"), kUnmeasuredLatency);
}

TEST(LatencyMeasurer, StopEndsTheRestAtOnce)
{
    ServerList list;
    LatencyMeasurer measurer(
        list, [](const std::wstring&, const std::atomic<bool>&) { return 0; }, 1h);
    measurer.Start();
    // With an empty list there is nothing to probe, so this leaves time to reach the one-hour rest
    // that Stop has to interrupt.
    std::this_thread::sleep_for(20ms);
    const auto before = std::chrono::steady_clock::now();
    measurer.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
}

} // namespace
