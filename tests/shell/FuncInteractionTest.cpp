/*
 * Runs the pipe service and a test client in one process and checks when the peer counts as ready,
 * when queued frames are sent and how quickly the service stops. The fixture starts the service on
 * a fresh pipe name and registers the client before the test body begins. Tests then write record
 * frames into the pipe and either poll the service's state or read back the exact bytes it sends.
 * Fixed sleeps appear where a test has to show that nothing arrives.
 */
#include "FuncInteraction.h"
#include "PipeTestClient.h"
#include "PipeTestServer.h"
#include "PipeWire.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FuncInteractionWithPeer : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Start comes first so that Register finds a server to answer it; if either fails, the
        // test body is skipped.
        ASSERT_EQ(service.Start(), 1);
        ASSERT_EQ(peer.Register(pipeName, kPeerCode), kPeerCode);
    }

    CFuncInteraction::Record MakeRecord(unsigned char seed)
    {
        CFuncInteraction::Record record;
        // The bytes count up from the seed and wrap at 256, so seed 1 gives 1, 2, ... 255, 0.
        // Records with different seeds differ in every byte, so a swapped order shows at once.
        for (std::size_t i = 0; i < record.size(); ++i)
            record[i] = static_cast<unsigned char>(seed + i);
        return record;
    }
    // The next frame the peer receives: type, then `length` bytes.
    std::vector<unsigned char> ReadFrame(std::size_t length)
    {
        // Four bytes for the type come before the payload. A failed or timed-out read returns an
        // empty vector, which can't equal an expected frame.
        std::vector<unsigned char> frame(4 + length);
        if (!peer.Read(frame.data(), frame.size(), 5000))
            frame.clear();
        return frame;
    }

    static constexpr std::uint32_t kPeerCode = 4711;
    // The name is declared before the service because the service is constructed from it.
    std::wstring pipeName = UniquePipeName();
    CFuncInteraction service{pipeName};
    PipeTestClient peer;
};

} // namespace

TEST_F(FuncInteractionWithPeer, ARecordOfKind5000MakesThePeerReady)
{
    ASSERT_TRUE(peer.Write(RecordFrame(pipewire::kKindPeerReady)));
    EXPECT_TRUE(WaitUntil([&] { return service.IsPeerReady(); }));
    EXPECT_EQ(service.PeerCode(), kPeerCode);
}

TEST_F(FuncInteractionWithPeer,
       QueuedFramesWaitForTheReadyPeerThenGoOutShortRecordFirstThenOldestFirst)
{
    const CFuncInteraction::Record first = MakeRecord(1), second = MakeRecord(2);
    const CFuncInteraction::ShortRecord shortRecord = {1, 2, 3, 4, 5, 6, 7, 8};
    service.QueueRecord(first);
    service.QueueRecord(second);
    service.SetShortRecord(shortRecord);

    // One below the ready kind: the peer's code becomes known, but the queue has to stay shut.
    ASSERT_TRUE(peer.Write(RecordFrame(pipewire::kKindPeerReady - 1)));
    ASSERT_TRUE(WaitUntil([&] { return service.PeerCode() == kPeerCode; }));
    Sleep(2500); // two more rounds of the worker
    EXPECT_FALSE(service.IsPeerReady());
    EXPECT_EQ(peer.BytesWaiting(), 0u);

    ASSERT_TRUE(peer.Write(RecordFrame(pipewire::kKindPeerReady)));
    // The short record was set last and still has to come out first; the two records follow in the
    // order they were queued.
    EXPECT_EQ(ReadFrame(8), pipewire::Frame(pipewire::kTypeShortRecord, shortRecord.data(), 8));
    EXPECT_EQ(ReadFrame(first.size()),
              pipewire::Frame(pipewire::kTypeRecord, first.data(), first.size()));
    EXPECT_EQ(ReadFrame(second.size()),
              pipewire::Frame(pipewire::kTypeRecord, second.data(), second.size()));
    EXPECT_TRUE(service.IsPeerReady());
    Sleep(1200);
    EXPECT_EQ(peer.BytesWaiting(), 0u); // each sent once
}

TEST_F(FuncInteractionWithPeer, TheGameEndResetClearsTheReadyMarkUntilThePeerAnnouncesItselfAgain)
{
    ASSERT_TRUE(peer.Write(RecordFrame(pipewire::kKindPeerReady)));
    ASSERT_TRUE(WaitUntil([&] { return service.IsPeerReady(); }));
    service.ResetGameState();
    EXPECT_FALSE(service.IsPeerReady());

    const CFuncInteraction::Record record = MakeRecord(3);
    // Queued while the mark is cleared, so it has to wait for the second announcement.
    service.QueueRecord(record);
    Sleep(1500);
    EXPECT_EQ(peer.BytesWaiting(), 0u);
    ASSERT_TRUE(peer.Write(RecordFrame(pipewire::kKindPeerReady)));
    EXPECT_EQ(ReadFrame(record.size()),
              pipewire::Frame(pipewire::kTypeRecord, record.data(), record.size()));
}

TEST_F(FuncInteractionWithPeer, ARecordArrivingInPiecesAcrossWorkerRoundsStillCounts)
{
    const std::vector<unsigned char> frame = RecordFrame(pipewire::kKindPeerReady);
    // The pieces are bytes 0-1, 2-5, 6-2999 and the rest. The frame must be longer than 3000
    // bytes, or the last length would wrap around.
    const std::size_t cuts[] = {0, 2, 6, 3000, frame.size()};
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
        ASSERT_TRUE(peer.Write(frame.data() + cuts[i], cuts[i + 1] - cuts[i]));
        Sleep(700);
    }
    EXPECT_TRUE(WaitUntil([&] { return service.IsPeerReady(); }));
}

TEST_F(FuncInteractionWithPeer, StopReturnsPromptlyWhileThePeerStallsInTheMiddleOfARecord)
{
    const std::vector<unsigned char> frame = RecordFrame(pipewire::kKindPeerReady);
    ASSERT_TRUE(peer.Write(frame.data(), 100));
    ASSERT_TRUE(WaitUntil([&] { return service.PeerCode() == kPeerCode; }));
    Sleep(200); // the worker is waiting for the rest of the record
    const ULONGLONG start = GetTickCount64();
    service.Stop();
    EXPECT_LT(GetTickCount64() - start, 2000u);
    EXPECT_FALSE(service.IsPeerReady());
    EXPECT_TRUE(peer.ServerClosed());
}

TEST(FuncInteraction, StopWithoutAPeerReturnsPromptlyAndClosesThePipe)
{
    const std::wstring pipeName = UniquePipeName();
    CFuncInteraction service(pipeName);
    ASSERT_EQ(service.Start(), 1);
    EXPECT_EQ(service.Start(), 1); // already running
    PipeTestClient probe;
    // The client comes and goes without registering, so Stop is tested after a connection that led
    // to no peer.
    ASSERT_TRUE(probe.Connect(pipeName));
    probe.Vanish();
    Sleep(1200);
    const ULONGLONG start = GetTickCount64();
    service.Stop();
    EXPECT_LT(GetTickCount64() - start, 2000u);
    EXPECT_FALSE(probe.Connect(pipeName, 300));
}
