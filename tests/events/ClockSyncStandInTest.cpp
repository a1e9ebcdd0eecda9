/*
 * Runs SyncClockOnce against a local daytime service, with the reading and setting of the clock
 * replaced by lambdas so that the machine's own time plays no part in the job. A test either
 * scripts the reply through SetFault or leaves the service its own answer, runs one exchange, and
 * then looks at the times collected in the fixture.
 */
#include "ClockSync.h"
#include "DevServer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

// SyncClock against the stand-in's Daytime service; the clock setter is the test's.
class ClockSyncStandIn : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.Started()) << server.Error(); }

    ClockSyncJob Job()
    {
        ClockSyncJob job;
        job.server = L"127.0.0.1";
        job.port = static_cast<unsigned short>(server.Port("daytime"));
        job.receiveTimeoutMs = 1000;
        // The reply carries no milliseconds; the 7 read here is what the expected times end with.
        job.readLocalTime = [] { return LocalTime{2001, 1, 1, 0, 0, 0, 7}; };
        // Captures the fixture, so the job must not be used after the test ends.
        job.setLocalTime = [this](const LocalTime& time) {
            set.push_back(time);
            // Reports a refused setting, yet the tests expect SyncClockOnce to return true: its
            // result does not depend on this one.
            return false;
        };
        return job;
    }

    TempFolder served;
    DevServer server{served.Path(), {"daytime"}};
    std::vector<LocalTime> set;
};

TEST_F(ClockSyncStandIn, TheChosenReplySetsChinaTime)
{
    ASSERT_TRUE(server.SetFault(
        "/", R"("body": "56721 14-03-05 17:20:05 50 0 0 585.6 UTC(NIST) *")", "daytime"));
    EXPECT_TRUE(SyncClockOnce(Job()));
    ASSERT_EQ(set.size(), 1u);
    // 17:20:05 UTC plus 8 hours is 25:20:05, hence 01:20:05 on the 6th.
    EXPECT_EQ(set[0], (LocalTime{2014, 3, 6, 1, 20, 5, 7}));
}

TEST_F(ClockSyncStandIn, TheLastEveningOfAMonthCarriesIntoTheNextMonthAndYear)
{
    ASSERT_TRUE(server.SetFault("/", R"("body": "57022 14-12-31 23:30:00 00 0 0 50.0 UTC(NIST) *")",
                                "daytime"));
    EXPECT_TRUE(SyncClockOnce(Job()));
    ASSERT_EQ(set.size(), 1u);
    // 23:30 plus 8 hours is 31:30, which carries through day, month and year to 07:30 on 1 January
    // 2015.
    EXPECT_EQ(set[0], (LocalTime{2015, 1, 1, 7, 30, 0, 7}));
}

TEST_F(ClockSyncStandIn, AReplyWithoutSpacesSetsNothing)
{
    ASSERT_TRUE(server.SetFault("/", R"("body": "5672114-03-0517:20:05")", "daytime"));
    EXPECT_FALSE(SyncClockOnce(Job()));
    EXPECT_TRUE(set.empty());
}

TEST_F(ClockSyncStandIn, AServerThatNeverAnswersEndsTheWorkerWithinItsTimeOut)
{
    ASSERT_TRUE(server.SetFault("/", R"("stall": 30)", "daytime"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SyncClockOnce(Job()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_TRUE(set.empty());
    // One recorded request shows that the server was reached, so the failure is not a refused
    // connection.
    EXPECT_EQ(server.Requests("daytime").size(), 1u);
}

// 100-nanosecond ticks of a time, for comparing two times.
long long Ticks(const SYSTEMTIME& time)
{
    FILETIME asFile;
    SystemTimeToFileTime(&time, &asFile);
    return static_cast<long long>((static_cast<unsigned long long>(asFile.dwHighDateTime) << 32) |
                                  asFile.dwLowDateTime);
}

TEST_F(ClockSyncStandIn, TheServicesOwnAnswerIsTheCurrentTimeEightHoursAhead)
{
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    EXPECT_TRUE(SyncClockOnce(Job()));
    ASSERT_EQ(set.size(), 1u);
    SYSTEMTIME china = {};
    china.wYear = static_cast<WORD>(set[0].year);
    china.wMonth = static_cast<WORD>(set[0].month);
    china.wDay = static_cast<WORD>(set[0].day);
    china.wHour = static_cast<WORD>(set[0].hour);
    china.wMinute = static_cast<WORD>(set[0].minute);
    china.wSecond = static_cast<WORD>(set[0].second);
    const long long second = 10000000;
    // Eight hours are 288,000,000,000 ticks. The five seconds of tolerance cover the exchange
    // itself and the milliseconds, which china leaves at zero.
    EXPECT_NEAR(static_cast<double>(Ticks(china) - Ticks(utc)), 8.0 * 3600 * second, 5.0 * second);
}

} // namespace
