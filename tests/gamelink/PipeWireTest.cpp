/*
 * Checks the pipe protocol's byte layouts, names and number rules by calling its functions
 * directly, without opening a pipe. Frame headers, names, reply outcomes and codes are compared
 * with values written out here, so a change to what the two ends exchange fails a test. The tests
 * share no state and can run in any order.
 */
#include "PipeWire.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pipewire;

TEST(PipeWireFrame, TypeZeroIsThePayloadAloneOtherTypesCarryALittleEndianType)
{
    struct Case {
        std::uint32_t type;
        std::size_t length;
        std::vector<unsigned char> header;
    };
    const Case cases[] = {
        {kTypeUnframed, 5, {}},
        {kTypeUnframed, 0, {}},
        {kTypeRecord, kRecordSize, {0x02, 0x00, 0x00, 0x00}},
        {kTypeShortRecord, kShortRecordSize, {0x03, 0x00, 0x00, 0x00}},
        {0x01020304u, 3, {0x04, 0x03, 0x02, 0x01}},
        {kTypeRecord, 0, {0x02, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> payload(c.length);
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<unsigned char>(i * 7 + 1);
        const std::vector<unsigned char> frame = Frame(c.type, payload.data(), payload.size());
        // Must end the test on a mismatch: the comparisons below take their length from the
        // expected bytes and would read past a shorter frame.
        ASSERT_EQ(frame.size(), c.header.size() + c.length) << "type " << c.type;
        EXPECT_TRUE(std::equal(c.header.begin(), c.header.end(), frame.begin()))
            << "type " << c.type;
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), frame.begin() + c.header.size()))
            << "type " << c.type;
    }
}

TEST(PipeWireFrame, ARecordFrameIs5216BytesStartingWithTwo)
{
    std::vector<unsigned char> record(kRecordSize, 0xAB);
    const std::vector<unsigned char> frame = Frame(kTypeRecord, record.data(), record.size());
    EXPECT_EQ(frame.size(), 5216u);
    EXPECT_EQ(GetUint32(frame.data()), 2u);
}

TEST(PipeWireNames, DeleteEventNamesPrintTheCodeAsASignedDecimal)
{
    EXPECT_EQ(DeleteEventName(4711, L"QuillCtrl"), L"delEvent_4711QuillCtrl");
    // Above the signed range the number wraps: an unsigned print would give 2147483648 here and so
    // name a different event.
    EXPECT_EQ(DeleteEventName(0x80000000u, L"QuillCtrl"), L"delEvent_-2147483648QuillCtrl");
    EXPECT_EQ(DeleteEventName(0xFFFFFFFFu, L"P"), L"delEvent_-1P");
    EXPECT_EQ(FullPipeName(L"QuillCtrl"), L"\\\\.\\pipe\\QuillCtrl");
}

TEST(PipeWireHandshake, RepliesBelowTwoAreAnswersAndEverythingElseAComparedUnsignedCode)
{
    // The boundary is between 1 and 2; the last two codes would count as below 2 in a signed
    // comparison.
    const std::pair<std::uint32_t, HandshakeOutcome> cases[] = {
        {0, HandshakeOutcome::Refused},
        {1, HandshakeOutcome::CodeTaken},
        {2, HandshakeOutcome::Registered},
        {4711, HandshakeOutcome::Registered},
        {0x80000000u, HandshakeOutcome::Registered},
        {0xFFFFFFFFu, HandshakeOutcome::Registered},
    };
    for (const auto& [reply, outcome] : cases)
        EXPECT_EQ(ReadHandshakeReply(reply), outcome) << reply;
}

TEST(PipeWireHandshake, RetryCodeIsProcessIdPlusCodeWrappingAt32Bits)
{
    EXPECT_EQ(RetryCode(1234, 4711), 5945u);
    // The sum is 0x100000010, of which the low 32 bits, 0x10, remain.
    EXPECT_EQ(RetryCode(0xFFFFFFF0u, 0x20), 0x10u);
}

TEST(PipeWireBytes, LittleEndianRoundTripAndRecordKind)
{
    unsigned char bytes[4];
    PutUint32(5000, bytes);
    EXPECT_EQ(bytes[0], 0x88);
    EXPECT_EQ(bytes[1], 0x13);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(bytes[3], 0x00);
    EXPECT_EQ(GetUint32(bytes), 5000u);
    EXPECT_EQ(RecordKind(bytes, 4), kKindPeerReady);
    // Three bytes are too few for a kind, which gives 0.
    EXPECT_EQ(RecordKind(bytes, 3), 0u);
    // Each of these bytes has its top bit set, so a sign-extended byte would spoil the ones above
    // it.
    PutUint32(0xDEADBEEFu, bytes);
    EXPECT_EQ(GetUint32(bytes), 0xDEADBEEFu);
}
