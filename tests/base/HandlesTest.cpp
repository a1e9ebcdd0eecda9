#include "Files.h"
#include "Handles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A resource that records every close, so that a double or a missing close shows.
struct CountedTraits {
    using Handle = int;
    static std::vector<int> closed;
    static bool closeResult;
    static Handle None() { return -1; }
    static bool IsValid(Handle h) { return h >= 0; }
    static bool Close(Handle h)
    {
        closed.push_back(h);
        return closeResult;
    }
};
std::vector<int> CountedTraits::closed;
bool CountedTraits::closeResult = true;

using Counted = UniqueResource<CountedTraits>;

class UniqueResourceTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CountedTraits::closed.clear();
        CountedTraits::closeResult = true;
    }
    static const std::vector<int>& Closed() { return CountedTraits::closed; }
};

bool IsOpenKernelHandle(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

} // namespace

TEST_F(UniqueResourceTest, ClosesOnceWhenTheLastOwnerEnds)
{
    {
        Counted first(7);
        Counted second(std::move(first));
        EXPECT_FALSE(first.Valid());
        Counted third;
        third = std::move(second);
        EXPECT_EQ(third.Get(), 7);
        EXPECT_TRUE(Closed().empty());
    }
    EXPECT_EQ(Closed(), std::vector<int>{7});
}

TEST_F(UniqueResourceTest, MoveAssignmentClosesWhatTheTargetHeld)
{
    Counted target(1);
    Counted source(2);
    target = std::move(source);
    EXPECT_EQ(Closed(), std::vector<int>{1});
    target = std::move(target); // a self-move keeps the resource
    EXPECT_EQ(target.Get(), 2);
    EXPECT_EQ(Closed(), std::vector<int>{1});
}

TEST_F(UniqueResourceTest, ReleaseHandsOverWithoutClosingAndResetClosesTheOldOne)
{
    Counted owner(3);
    EXPECT_EQ(owner.Release(), 3);
    EXPECT_FALSE(owner);
    owner.Reset(4);
    owner.Reset(5);
    EXPECT_EQ(Closed(), std::vector<int>{4});
    *owner.Receive() = 6; // closes 5 before the new one comes in
    EXPECT_EQ(Closed(), (std::vector<int>{4, 5}));
    EXPECT_EQ(owner.Get(), 6);
}

TEST_F(UniqueResourceTest, CloseReportsTheResultAndLeavesNothingToCloseLater)
{
    {
        Counted failing(8);
        CountedTraits::closeResult = false;
        EXPECT_FALSE(failing.Close());
        EXPECT_FALSE(failing.Valid());
        CountedTraits::closeResult = true;
        Counted fine(9);
        EXPECT_TRUE(fine.Close());
        Counted empty;
        EXPECT_FALSE(empty.Close());
    }
    EXPECT_EQ(Closed(), (std::vector<int>{8, 9}));
}

TEST(KernelHandle, BothFailureValuesMeanNoneAndARealHandleIsClosed)
{
    EXPECT_FALSE(UniqueHandle(INVALID_HANDLE_VALUE).Valid());
    EXPECT_FALSE(UniqueHandle(nullptr).Valid());
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        UniqueHandle event(raw);
        EXPECT_TRUE(IsOpenKernelHandle(raw));
    }
    EXPECT_FALSE(IsOpenKernelHandle(raw));
}

TEST(StdioFile, CloseFlushesBeforeTheOwnerEnds)
{
    TempFolder temp;
    const std::wstring path = temp / L"out.txt";
    StdioFile file(_wfopen(path.c_str(), L"wb"));
    ASSERT_TRUE(file);
    ASSERT_GE(std::fputs("written", file.Get()), 0);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file);
    EXPECT_EQ(ReadFileBytes(path), "written");
}

// Each successful initialisation must be undone exactly once: one undo too many ends COM for the
// whole thread, which a later initialisation shows by answering S_OK instead of S_FALSE.
TEST(ComInitScope, UndoesOnlyASuccessfulInitialisationAndOnlyOnce)
{
    ComInitScope outer(COINIT_APARTMENTTHREADED);
    ASSERT_EQ(outer.Result(), S_OK);
    {
        ComInitScope nested(COINIT_APARTMENTTHREADED);
        EXPECT_EQ(nested.Result(), S_FALSE);
        nested.End();
        EXPECT_FALSE(nested.Succeeded());
    }
    {
        ComInitScope otherModel(COINIT_MULTITHREADED);
        EXPECT_EQ(otherModel.Result(), RPC_E_CHANGED_MODE);
    }
    ComInitScope probe(COINIT_APARTMENTTHREADED);
    EXPECT_EQ(probe.Result(), S_FALSE);
}
