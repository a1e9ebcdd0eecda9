#include "IPCToolClassNamePipe.h"
#include "PipeTestClient.h"
#include "PipeTestServer.h"
#include "PipeWire.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class NamePipeServer : public ::testing::Test {
  protected:
    std::wstring name = UniquePipeName();
    ServerWithClock server{name};

    void SetUp() override { ASSERT_TRUE(server.listening); }

    IPCToolClassNamePipe& Pipe() { return *server.pipe; }
    bool HasClients(std::size_t count)
    {
        return WaitUntil([&] { return Pipe().ClientCount() == count; });
    }
};

std::vector<unsigned char> Pattern(std::size_t length, unsigned char seed)
{
    std::vector<unsigned char> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 3);
    return bytes;
}

} // namespace

TEST_F(NamePipeServer, ANewCodeIsEchoedAndGetsItsDeleteEvent)
{
    PipeTestClient client;
    EXPECT_EQ(client.Register(name, 4711), 4711u);
    EXPECT_EQ(Pipe().ClientCount(), 1u);
    HANDLE deleteEvent = OpenEventW(EVENT_ALL_ACCESS, FALSE, (L"delEvent_4711" + name).c_str());
    ASSERT_NE(deleteEvent, nullptr);
    EXPECT_EQ(WaitForSingleObject(deleteEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(deleteEvent);
}

TEST_F(NamePipeServer, CodesZeroAndOneAreAnsweredWithThemselvesAndNotRegistered)
{
    for (std::uint32_t code : {0u, 1u}) {
        PipeTestClient client;
        EXPECT_EQ(client.Register(name, code), code);
        EXPECT_TRUE(client.ServerClosed()) << code;
    }
    EXPECT_EQ(Pipe().ClientCount(), 0u);
}

TEST_F(NamePipeServer, ASecondClientWithTheSameCodeGetsOneAndIsDropped)
{
    PipeTestClient first, second;
    ASSERT_EQ(first.Register(name, 4711), 4711u);
    EXPECT_EQ(second.Register(name, 4711), 1u);
    EXPECT_TRUE(second.ServerClosed());
    EXPECT_EQ(Pipe().ClientCount(), 1u);
}

TEST_F(NamePipeServer, ClientRoleRetriesATakenCodeAsProcessIdPlusCode)
{
    PipeTestClient holder;
    ASSERT_EQ(holder.Register(name, 4711), 4711u);

    IPCToolClassNamePipe client(IPCToolClassNamePipe::RoleClient);
    ASSERT_TRUE(client.Create(name, 4711));
    ASSERT_TRUE(HasClients(2));
    const char hello[] = "hi";
    ASSERT_TRUE(client.SendPacket(hello, 2, 0, pipewire::kTypeUnframed));
    const std::uint32_t retried = GetCurrentProcessId() + 4711u;
    EXPECT_TRUE(WaitUntil([&] { return Pipe().GetPendingCode() == retried; }));
}

TEST_F(NamePipeServer, ClientRoleRetriesCodeOneAndGivesUpOnCodeZero)
{
    IPCToolClassNamePipe refused(IPCToolClassNamePipe::RoleClient);
    EXPECT_FALSE(refused.Create(name, 0));
    EXPECT_EQ(refused.LastError(), 0); // answered, not failed

    IPCToolClassNamePipe retrying(IPCToolClassNamePipe::RoleClient);
    ASSERT_TRUE(retrying.Create(name, 1));
    ASSERT_TRUE(HasClients(1));
    ASSERT_TRUE(retrying.SendPacket("x", 1, 0, pipewire::kTypeUnframed));
    EXPECT_TRUE(WaitUntil([&] { return Pipe().GetPendingCode() == GetCurrentProcessId() + 1u; }));
}

TEST(NamePipeClient, FailsWithTheSystemErrorWhenNoServerListens)
{
    IPCToolClassNamePipe client(IPCToolClassNamePipe::RoleClient);
    EXPECT_FALSE(client.Create(UniquePipeName(), 4711));
    EXPECT_NE(client.LastError(), 0);
    EXPECT_EQ(client.GetPendingCode(), 0u);
    EXPECT_FALSE(client.SendPacket("x", 1, 0, 0));
}

TEST(NamePipeRoles, ARoleOutsideTheKnownOnesIsNoneAndCreatesNothing)
{
    IPCToolClassNamePipe none(7);
    EXPECT_EQ(none.Role(), IPCToolClassNamePipe::RoleNone);
    EXPECT_FALSE(none.Create(UniquePipeName(), 0));
    EXPECT_EQ(none.GetPendingCode(), 0u);
}

TEST_F(NamePipeServer, SendPacketWritesThePayloadAloneForTypeZeroAndAFrameOtherwise)
{
    PipeTestClient client;
    ASSERT_EQ(client.Register(name, 4711), 4711u);

    const std::vector<unsigned char> small = Pattern(5, 1);
    ASSERT_TRUE(Pipe().SendPacket(small.data(), 5, 4711, pipewire::kTypeUnframed));
    EXPECT_EQ(client.BytesWaiting(), 5u);
    std::vector<unsigned char> got(5);
    ASSERT_TRUE(client.Read(got.data(), got.size()));
    EXPECT_EQ(got, small);

    const std::vector<unsigned char> record = Pattern(pipewire::kRecordSize, 9);
    ASSERT_TRUE(Pipe().SendPacket(record.data(), 5212, 4711, pipewire::kTypeRecord));
    EXPECT_EQ(client.BytesWaiting(), 5216u);
    std::vector<unsigned char> frame(5216);
    ASSERT_TRUE(client.Read(frame.data(), frame.size()));
    EXPECT_EQ(std::vector<unsigned char>(frame.begin(), frame.begin() + 4),
              (std::vector<unsigned char>{0x02, 0x00, 0x00, 0x00}));
    EXPECT_EQ(std::vector<unsigned char>(frame.begin() + 4, frame.end()), record);
}

TEST_F(NamePipeServer, AnUnknownCodeHasNoPipe)
{
    PipeTestClient client;
    ASSERT_EQ(client.Register(name, 4711), 4711u);
    unsigned char buffer[4] = {};
    EXPECT_FALSE(Pipe().SendPacket(buffer, 4, 4712, pipewire::kTypeRecord));
    EXPECT_FALSE(Pipe().RecvPacket(buffer, 4, 4712));
    EXPECT_EQ(client.BytesWaiting(), 0u);
}

TEST_F(NamePipeServer, FramesTravelBothWaysBetweenTheTwoRoles)
{
    IPCToolClassNamePipe client(IPCToolClassNamePipe::RoleClient);
    ASSERT_TRUE(client.Create(name, 5000));
    ASSERT_TRUE(HasClients(1));

    const std::vector<unsigned char> shortRecord = Pattern(pipewire::kShortRecordSize, 3);
    ASSERT_TRUE(client.SendPacket(shortRecord.data(), 8, 0, pipewire::kTypeShortRecord));
    ASSERT_TRUE(WaitUntil([&] { return Pipe().GetPendingCode() == 5000u; }));
    unsigned char type[4];
    std::vector<unsigned char> payload(8);
    ASSERT_TRUE(Pipe().RecvPacket(type, 4, 5000));
    ASSERT_TRUE(Pipe().RecvPacket(payload.data(), 8, 5000));
    EXPECT_EQ(pipewire::GetUint32(type), pipewire::kTypeShortRecord);
    EXPECT_EQ(payload, shortRecord);
    EXPECT_EQ(Pipe().GetPendingCode(), 0u);

    EXPECT_EQ(client.GetPendingCode(), 0u);
    ASSERT_TRUE(Pipe().SendPacket(shortRecord.data(), 8, 5000, pipewire::kTypeUnframed));
    EXPECT_EQ(client.GetPendingCode(), 1u);
    std::vector<unsigned char> back(8);
    ASSERT_TRUE(client.RecvPacket(back.data(), 8, 0));
    EXPECT_EQ(back, shortRecord);
}

TEST_F(NamePipeServer, ARecordWrittenInPiecesIsReadWhole)
{
    PipeTestClient client;
    ASSERT_EQ(client.Register(name, 4711), 4711u);
    const std::vector<unsigned char> frame = RecordFrame(pipewire::kKindPeerReady, 5);
    std::thread writer([&] {
        const std::size_t cuts[] = {0, 3, 1000, 4000, frame.size()};
        for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
            client.Write(frame.data() + cuts[i], cuts[i + 1] - cuts[i]);
            Sleep(60);
        }
    });
    std::vector<unsigned char> got(frame.size());
    const bool typeRead = Pipe().RecvPacket(got.data(), 4, 4711);
    const bool recordRead = Pipe().RecvPacket(got.data() + 4, pipewire::kRecordSize, 4711);
    writer.join();
    EXPECT_TRUE(typeRead);
    EXPECT_TRUE(recordRead);
    EXPECT_EQ(got, frame);
}

TEST_F(NamePipeServer, AReadFailsWhenThePeerLeavesInTheMiddleOfARecord)
{
    PipeTestClient client;
    ASSERT_EQ(client.Register(name, 4711), 4711u);
    const std::vector<unsigned char> frame = RecordFrame(pipewire::kKindPeerReady);
    ASSERT_TRUE(client.Write(frame.data(), 100));
    std::thread leaver([&] {
        Sleep(100);
        client.Vanish();
    });
    std::vector<unsigned char> got(frame.size());
    EXPECT_FALSE(Pipe().RecvPacket(got.data(), static_cast<std::uint32_t>(got.size()), 4711));
    leaver.join();
}

TEST_F(NamePipeServer, PollingFollowsTheCursorAndRestartsOnEveryTableChange)
{
    EXPECT_EQ(Pipe().GetPendingCode(), 0u);
    PipeTestClient low, high;
    ASSERT_EQ(high.Register(name, 200), 200u);
    ASSERT_EQ(low.Register(name, 100), 100u);
    ASSERT_TRUE(low.WriteCode(7));
    ASSERT_TRUE(high.WriteCode(8));

    EXPECT_EQ(Pipe().GetPendingCode(), 100u);
    EXPECT_EQ(Pipe().GetPendingCode(), 100u);
    unsigned char bytes[4];
    ASSERT_TRUE(Pipe().RecvPacket(bytes, 4, 100));
    EXPECT_EQ(Pipe().GetPendingCode(), 200u);
    ASSERT_TRUE(low.WriteCode(9)); // behind the cursor
    EXPECT_EQ(Pipe().GetPendingCode(), 200u);

    PipeTestClient newcomer;
    ASSERT_EQ(newcomer.Register(name, 300), 300u);
    EXPECT_EQ(Pipe().GetPendingCode(), 100u); // the insertion restarted the walk

    ASSERT_TRUE(Pipe().RecvPacket(bytes, 4, 100));
    EXPECT_EQ(Pipe().GetPendingCode(), 200u);
    ASSERT_TRUE(low.WriteCode(10));
    newcomer.Depart();
    ASSERT_TRUE(server.SweepUntil(2));
    EXPECT_EQ(Pipe().GetPendingCode(), 100u); // and so did the removal
}

TEST_F(NamePipeServer, TheSweepKeepsADepartedClientUntilItsBytesAreRead)
{
    PipeTestClient withBytes, empty, crashed, staying;
    ASSERT_EQ(withBytes.Register(name, 100), 100u);
    ASSERT_EQ(empty.Register(name, 200), 200u);
    ASSERT_EQ(crashed.Register(name, 300), 300u);
    ASSERT_EQ(staying.Register(name, 400), 400u);
    ASSERT_TRUE(withBytes.WriteCode(42));
    withBytes.Depart();
    empty.Depart();
    crashed.Vanish(); // no delete event: its broken, empty pipe gives it away

    ASSERT_TRUE(server.SweepUntil(2));
    EXPECT_EQ(Pipe().GetPendingCode(), 100u);
    unsigned char bytes[4];
    ASSERT_TRUE(Pipe().RecvPacket(bytes, 4, 100));
    EXPECT_EQ(pipewire::GetUint32(bytes), 42u);
    EXPECT_EQ(Pipe().ClientCount(), 2u); // still there until the next sweep

    ASSERT_TRUE(server.SweepUntil(1));
    EXPECT_TRUE(staying.WriteCode(1));
    EXPECT_TRUE(WaitUntil([&] { return Pipe().GetPendingCode() == 400u; }));
}

TEST_F(NamePipeServer, AClientRoleObjectSignalsItsDepartureWhenDestroyed)
{
    {
        IPCToolClassNamePipe client(IPCToolClassNamePipe::RoleClient);
        ASSERT_TRUE(client.Create(name, 4711));
        ASSERT_TRUE(HasClients(1));
    }
    EXPECT_TRUE(server.SweepUntil(0));
}

TEST_F(NamePipeServer, OnlyThisUserAdministratorsAndTheSystemMayOpenThePipe)
{
    PipeTestClient client;
    ASSERT_EQ(client.Register(name, 4711), 4711u);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(client.Pipe(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr);
    std::vector<std::wstring> trustees;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        ASSERT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        wchar_t* sid = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidW(&ace->SidStart, &sid));
        trustees.push_back(sid);
        LocalFree(sid);
    }
    LocalFree(descriptor);

    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    unsigned char buffer[256];
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    CloseHandle(token);
    wchar_t* self = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &self));
    const std::vector<std::wstring> expected = {L"S-1-5-18", L"S-1-5-32-544", self};
    LocalFree(self);
    EXPECT_EQ(trustees, expected); // no Everyone, no anonymous, no network
}

TEST(NamePipeShutdown, DestroyingAnIdleServerReturnsPromptly)
{
    auto server = std::make_unique<IPCToolClassNamePipe>();
    ASSERT_TRUE(server->Create(UniquePipeName(), 0));
    Sleep(200); // the server thread is waiting for a client by now
    const ULONGLONG start = GetTickCount64();
    server.reset();
    EXPECT_LT(GetTickCount64() - start, 2000u);
}

TEST(NamePipeShutdown, DestroyingTheServerWhileAClientStallsMidHandshakeReturnsPromptly)
{
    const std::wstring name = UniquePipeName();
    auto server = std::make_unique<IPCToolClassNamePipe>();
    ASSERT_TRUE(server->Create(name, 0));
    PipeTestClient stalled;
    ASSERT_TRUE(stalled.Connect(name));
    ASSERT_TRUE(stalled.Write("\x01\x02", 2)); // half a code, then nothing
    Sleep(300);
    const ULONGLONG start = GetTickCount64();
    server.reset();
    EXPECT_LT(GetTickCount64() - start, 2000u);
    EXPECT_TRUE(stalled.ServerClosed());
}

TEST(NamePipeShutdown, AReadWaitingForAStalledPeerEndsOnShutdown)
{
    const std::wstring name = UniquePipeName();
    IPCToolClassNamePipe server;
    ASSERT_TRUE(server.Create(name, 0));
    PipeTestClient stalled;
    ASSERT_EQ(stalled.Register(name, 4711), 4711u);
    const std::vector<unsigned char> frame = RecordFrame(pipewire::kKindPeerReady);
    ASSERT_TRUE(stalled.Write(frame.data(), 1000));

    std::atomic<bool> finished{false};
    bool result = true;
    std::thread reader([&] {
        std::vector<unsigned char> record(frame.size());
        result = server.RecvPacket(record.data(), static_cast<std::uint32_t>(record.size()), 4711);
        finished = true;
    });
    Sleep(300);
    EXPECT_FALSE(finished);
    server.Shutdown();
    EXPECT_TRUE(WaitUntil([&] { return finished.load(); }, 2000));
    reader.join();
    EXPECT_FALSE(result);
}

TEST(NamePipeShutdown, ASecondServerObjectServesTheNameAfterTheFirstIsGone)
{
    const std::wstring name = UniquePipeName();
    for (int round = 0; round < 2; ++round) {
        IPCToolClassNamePipe server;
        ASSERT_TRUE(server.Create(name, 0));
        PipeTestClient client;
        EXPECT_EQ(client.Register(name, 4711), 4711u) << round;
    }
}
