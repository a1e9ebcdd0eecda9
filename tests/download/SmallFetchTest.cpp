/*
 * Checks FetchSmall against a local server that serves a temporary folder, into which the fixture
 * writes two small files before each test. One test passes the same request object to two fetches,
 * and the other runs a table of cases through the overload that takes no request. In both, the
 * result code and the bytes are checked together.
 */
#include "SmallFetch.h"

#include "DevServer.h"
#include "Files.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SmallFetchTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Started()) << server.Error();
        ASSERT_TRUE(WriteFileBytes(served / L"small.txt", std::string(1000, 'a')));
        ASSERT_TRUE(WriteFileBytes(served / L"other.txt", "other"));
    }

    std::wstring Url(const wchar_t* path) const { return server.Url() + path; }

    // Declared before the server, which is built from this path and so is also destroyed first.
    TempFolder served;
    DevServer server{served.Path()};
};

TEST_F(SmallFetchTest, FetchesWholeBodiesOneAfterAnotherThroughOneRequest)
{
    CHttpRequest request;
    const FetchedFile first = FetchSmall(request, Url(L"/small.txt"), 1000);
    // The shorter body comes second, so bytes left over from the first 1000 would show in the
    // comparison.
    const FetchedFile second = FetchSmall(request, Url(L"/other.txt"), 1000);
    request.Close();
    EXPECT_EQ(first.result, FetchResult::Fetched);
    EXPECT_EQ(first.bytes, std::string(1000, 'a'));
    EXPECT_EQ(second.result, FetchResult::Fetched);
    EXPECT_EQ(second.bytes, "other");
}

TEST_F(SmallFetchTest, WhatIsNotAWholeBodyWithinTheLimitIsNeverHandedOut)
{
    struct Case {
        const char* rule; // on /small.txt; none when null
        const wchar_t* path;
        std::size_t limit;
        // The limit is inclusive: the 1000 bytes of small.txt are fetched at 1000 and refused at
        // 999.
        FetchResult expected;
    } cases[] = {
        {nullptr, L"/missing.txt", 1000, FetchResult::Failed},
        {R"("status": 500)", L"/small.txt", 1000, FetchResult::Failed},
        {R"("drop_after": 400)", L"/small.txt", 1000, FetchResult::Failed}, // cut short
        {nullptr, L"/small.txt", 999, FetchResult::TooLarge},               // announced
        {R"("chunked": true)", L"/small.txt", 999, FetchResult::TooLarge},  // as it arrives
        {R"("chunked": true)", L"/small.txt", 1000, FetchResult::Fetched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rule ? c.rule : "no rule") << " limit " << c.limit);
        // The case without a rule at limit 999 follows one with a rule on the same path, so each
        // starts from a reset server.
        ASSERT_TRUE(server.Reset());
        if (c.rule) {
            ASSERT_TRUE(server.SetFault("/small.txt", c.rule));
        }
        const FetchedFile file = FetchSmall(Url(c.path), c.limit);
        EXPECT_EQ(file.result, c.expected);
        EXPECT_EQ(file.bytes.empty(), c.expected != FetchResult::Fetched);
    }
}

} // namespace
