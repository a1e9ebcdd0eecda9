/*
 * Checks the text rules of the server list: how a file's lines become entries, how names and
 * addresses look entries up, and how an address splits into host and port. The file and address
 * rules are tables, each row running as its own parameterised test, while the lookups use one
 * hand-filled ServerList. None of this touches the network.
 */
#include "ServerAddress.h"
#include "ServerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Byte-for-byte widening: enough for the ASCII lines of these tests and shows what each line held.
std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct FileCase {
    const char* name;
    std::string file;
    std::vector<ServerEntry> entries;
};

class ServerListFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ServerListFile, GivesOneEntryPerLineWithATab)
{
    // Whole vectors are compared, so order, number of entries and the starting latency of 999
    // count as well as the texts.
    EXPECT_EQ(ParseServerList(GetParam().file, Widen), GetParam().entries);
}

// Only the first tab splits a line: "A\tB\tC" gives the name "A" and the address "B\tC". A lone
// tab still makes an entry with both parts empty, whereas a line without a tab, blank ones
// included, makes none.
INSTANTIATE_TEST_SUITE_P(
    Lines, ServerListFile,
    ::testing::Values(
        FileCase{"LfLines",
                 "One\t10.0.0.1:6112\nTwo\t10.0.0.2:6112\n",
                 {{L"One", L"10.0.0.1:6112", 999}, {L"Two", L"10.0.0.2:6112", 999}}},
        FileCase{"CrLfLinesLeaveNoCarriageReturn",
                 "One\t10.0.0.1\r\nTwo\t10.0.0.2\r\n",
                 {{L"One", L"10.0.0.1", 999}, {L"Two", L"10.0.0.2", 999}}},
        FileCase{
            "LastLineWithoutEnd", "One\ta\r\nTwo\tb", {{L"One", L"a", 999}, {L"Two", L"b", 999}}},
        FileCase{"FurtherTabsBelongToTheAddress", "A\tB\tC\n", {{L"A", L"B\tC", 999}}},
        FileCase{"LinesWithoutTabAreSkipped",
                 "header\n\n\r\nA\tB\nno tab here\r\n",
                 {{L"A", L"B", 999}}},
        FileCase{"EmptyNameAndEmptyAddressAreEntries",
                 "\tB\nA\t\n\t\r\n",
                 {{L"", L"B", 999}, {L"A", L"", 999}, {L"", L"", 999}}},
        FileCase{"EmptyFile", "", {}}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

TEST(ServerList, NamesAndAddressesSelectTheirFirstEntry)
{
    ServerList list;
    // Both a name and an address occur twice, so the lookups below show which entry wins.
    list.Replace({{L"Same", L"first", 999}, {L"Same", L"second", 999}, {L"Other", L"first", 999}});
    EXPECT_EQ(list.AddressOf(L"Same"), L"first");
    EXPECT_EQ(list.AddressOf(L"same"), L"");
    EXPECT_EQ(list.LatencyOf(L"first"), 999);
    // An unknown address gives no value at all, which keeps it apart from a known one still at
    // 999.
    EXPECT_EQ(list.LatencyOf(L"none"), std::nullopt);

    // Writing goes further than reading: every entry with this address gets the value, so the
    // first and third become 42 and the second stays at 999.
    list.SetLatency(L"first", 42);
    EXPECT_EQ(list.Entries(),
              (std::vector<ServerEntry>{
                  {L"Same", L"first", 42}, {L"Same", L"second", 999}, {L"Other", L"first", 42}}));
}

// For an invalid address the host and port are placeholders, as the test compares them only when
// an endpoint came back.
struct AddressCase {
    const wchar_t* address;
    bool valid;
    const wchar_t* host;
    unsigned short port;
};

class ServerAddressRule : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressRule, GivesHostAndPort)
{
    const AddressCase& c = GetParam();
    const std::optional<ServerEndpoint> endpoint = ParseServerAddress(c.address);
    ASSERT_EQ(endpoint.has_value(), c.valid) << c.address;
    if (endpoint) {
        EXPECT_EQ(endpoint->host, c.host);
        EXPECT_EQ(endpoint->port, c.port);
    }
}

// Surrounding blanks and a carriage return are dropped. A port must be a whole number from 1 to
// 65535, and "host:" is refused rather than given the default. An IPv6 address needs brackets to
// carry a port: "fe80::1" has several colons and is taken as a host alone.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ServerAddressRule,
    ::testing::Values(AddressCase{L"127.0.0.1:6112", true, L"127.0.0.1", 6112},
                      AddressCase{L"  game.example:80 \r", true, L"game.example", 80},
                      AddressCase{L"10.1.2.3", true, L"10.1.2.3", kDefaultGamePort},
                      AddressCase{L"[::1]:9000", true, L"::1", 9000},
                      AddressCase{L"[::1]", true, L"::1", kDefaultGamePort},
                      AddressCase{L"fe80::1", true, L"fe80::1", kDefaultGamePort},
                      AddressCase{L"host:65535", true, L"host", 65535},
                      AddressCase{L"host:65536", false, L"", 0},
                      AddressCase{L"host:0", false, L"", 0}, AddressCase{L"host:", false, L"", 0},
                      AddressCase{L"host:12ab", false, L"", 0},
                      AddressCase{L":6112", false, L"", 0}, AddressCase{L"[::1", false, L"", 0},
                      AddressCase{L"[::1]x", false, L"", 0}, AddressCase{L"", false, L"", 0},
                      AddressCase{L"   ", false, L"", 0}));

} // namespace
