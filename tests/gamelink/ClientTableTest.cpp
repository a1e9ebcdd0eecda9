#include "ClientTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct FakeClient {
    int waitingBytes = 0;
    bool departed = false;
    bool testFails = false;
};
using Client = std::shared_ptr<FakeClient>;

class ClientTableTest : public ::testing::Test {
  protected:
    Client Add(std::uint32_t code, int waitingBytes = 0)
    {
        auto client = std::make_shared<FakeClient>();
        client->waitingBytes = waitingBytes;
        EXPECT_TRUE(table.Insert(code, client));
        return client;
    }
    std::uint32_t Poll()
    {
        return table.NextPending([](const Client& c) { return c->waitingBytes > 0; });
    }
    bool SweepDeparted()
    {
        return table.Sweep([](const Client& c) {
            if (c->testFails)
                return SweepVerdict::Fail;
            return c->departed && c->waitingBytes == 0 ? SweepVerdict::Remove : SweepVerdict::Keep;
        });
    }

    ClientTable<Client> table;
};

} // namespace

TEST_F(ClientTableTest, EmptyTableAnswersZero)
{
    EXPECT_EQ(Poll(), 0u);
    EXPECT_EQ(Poll(), 0u);
}

TEST_F(ClientTableTest, LowerCodeIsAnsweredUntilItsBytesAreRead)
{
    Client high = Add(200, 4);
    Client low = Add(100, 4);
    EXPECT_EQ(Poll(), 100u);
    EXPECT_EQ(Poll(), 100u);
    low->waitingBytes = 0;
    EXPECT_EQ(Poll(), 200u);
    EXPECT_EQ(Poll(), 200u);
}

TEST_F(ClientTableTest, CursorMovesOnAndWrapsToZeroOnceBeforeStartingOver)
{
    Client low = Add(100, 4);
    Client high = Add(200, 4);
    EXPECT_EQ(Poll(), 100u);
    low->waitingBytes = 0;
    EXPECT_EQ(Poll(), 200u);
    low->waitingBytes = 4; // behind the cursor now
    EXPECT_EQ(Poll(), 200u);
    high->waitingBytes = 0;
    EXPECT_EQ(Poll(), 0u); // end of the round
    EXPECT_EQ(Poll(), 100u);
}

TEST_F(ClientTableTest, AnyInsertionRestartsAtTheLowestCode)
{
    Client low = Add(100, 4);
    Client high = Add(200, 4);
    EXPECT_EQ(Poll(), 100u);
    low->waitingBytes = 0;
    EXPECT_EQ(Poll(), 200u);
    low->waitingBytes = 4;
    Add(300);
    EXPECT_EQ(Poll(), 100u);

    low->waitingBytes = 0;
    EXPECT_EQ(Poll(), 200u);
    low->waitingBytes = 4;
    // A refused duplicate counts as a change as well.
    EXPECT_FALSE(table.Insert(300, std::make_shared<FakeClient>()));
    EXPECT_EQ(Poll(), 100u);
}

TEST_F(ClientTableTest, RemovalRestartsAtTheLowestCode)
{
    Client low = Add(100, 4);
    Client middle = Add(200, 4);
    Client high = Add(300);
    EXPECT_EQ(Poll(), 100u);
    low->waitingBytes = 0;
    EXPECT_EQ(Poll(), 200u);
    low->waitingBytes = 4;
    high->departed = true;
    EXPECT_TRUE(SweepDeparted());
    EXPECT_EQ(table.Size(), 2u);
    EXPECT_EQ(Poll(), 100u);
}

TEST_F(ClientTableTest, RemovingTheEntryUnderTheCursorIsSafe)
{
    Client low = Add(100);
    Client high = Add(200, 4);
    EXPECT_EQ(Poll(), 200u);
    high->waitingBytes = 0;
    high->departed = true;
    EXPECT_TRUE(SweepDeparted());
    low->waitingBytes = 1;
    EXPECT_EQ(Poll(), 100u);
}

TEST_F(ClientTableTest, SweepKeepsDepartedClientsWithUnreadBytesAndStopsAtAFailedTest)
{
    Client a = Add(100, 3);
    Client b = Add(200);
    Client c = Add(300);
    a->departed = b->departed = c->departed = true;
    EXPECT_TRUE(SweepDeparted());
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Find(100), a);

    Client d = Add(400);
    d->departed = true;
    a->testFails = true;
    EXPECT_FALSE(SweepDeparted());
    EXPECT_EQ(table.Size(), 2u); // 400 was never visited
    a->testFails = false;
    a->waitingBytes = 0;
    EXPECT_TRUE(SweepDeparted());
    EXPECT_EQ(table.Size(), 0u);
}

TEST_F(ClientTableTest, FindAndClear)
{
    Client a = Add(100, 1);
    EXPECT_EQ(table.Find(100), a);
    EXPECT_EQ(table.Find(101), nullptr);
    EXPECT_EQ(Poll(), 100u);
    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find(100), nullptr);
    EXPECT_EQ(Poll(), 0u);
}
