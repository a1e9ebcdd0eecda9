#include "TimetableFile.h"
#include "TimetableFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// "name@time" of each record, to compare lists at a glance.
std::vector<std::wstring> Occurrences(const std::vector<EventRecord>& records)
{
    std::vector<std::wstring> texts;
    for (const EventRecord& record : records)
        texts.push_back(record.eventName + L"@" + record.refreshTime);
    return texts;
}

using Texts = std::vector<std::wstring>;

TEST_F(TimetableFixture, AFileInTimeOrderShowsEachEventsSoonestOccurrence)
{
    WriteEvents({{"A", "8:00"}, {"B", "10:00"}, {"A", "12:00"}, {"B", "14:00"}, {"A", "16:00"}});
    At(11, 0);
    ASSERT_TRUE(timetable.LoadTimetable());
    EXPECT_EQ(Occurrences(timetable.ShownEvents()), (Texts{L"A@12:00", L"B@14:00"}));
    EXPECT_EQ(timetable.EventNames(), (Texts{L"A", L"B"}));
    EXPECT_EQ(timetable.AllEvents().size(), 5u);
}

TEST_F(TimetableFixture, AFileOutOfTimeOrderShowsTheFirstUpcomingInFileOrder)
{
    WriteEvents({{"A", "16:00"}, {"B", "9:00"}, {"A", "12:00"}, {"B", "13:00"}});
    At(11, 0);
    ASSERT_TRUE(timetable.LoadTimetable());
    EXPECT_EQ(Occurrences(timetable.ShownEvents()), (Texts{L"A@16:00", L"B@13:00"}));
}

TEST_F(TimetableFixture, EventsWithNothingLeftTodayShowTheirLastOccurrenceAfterTheOthers)
{
    WriteEvents({{"C", "8:00"}, {"A", "7:00"}, {"B", "20:00"}, {"A", "9:00"}, {"D", ""}});
    At(11, 0);
    ASSERT_TRUE(timetable.LoadTimetable());
    EXPECT_EQ(Occurrences(timetable.ShownEvents()),
              (Texts{L"B@20:00", L"C@8:00", L"A@9:00", L"D@"}));
    EXPECT_EQ(timetable.EventNames(), (Texts{L"C", L"A", L"B", L"D"}));

    At(23, 0);
    ASSERT_TRUE(timetable.LoadTimetable());
    EXPECT_EQ(Occurrences(timetable.ShownEvents()),
              (Texts{L"C@8:00", L"A@9:00", L"B@20:00", L"D@"}));
}

TEST_F(TimetableFixture, NamesAreComparedExactlyAndAMissingNameIsTheEmptyName)
{
    WriteCopy(
        "<r><Event EventName=\"a\" RefreshTime=\"13:00\"/><Event EventName=\"A\" "
        "RefreshTime=\"14:00\"/><Event RefreshTime=\"15:00\"/><Event RefreshTime=\"16:00\"/></r>");
    At(12, 0);
    ASSERT_TRUE(timetable.LoadTimetable());
    EXPECT_EQ(Occurrences(timetable.ShownEvents()), (Texts{L"a@13:00", L"A@14:00", L"@15:00"}));
    EXPECT_EQ(timetable.EventNames(), (Texts{L"a", L"A", L""}));
}

TEST_F(TimetableFixture, ReadsAllFourteenAttributesAndOnlyEventChildrenOfTheRoot)
{
    WriteCopy(R"(<?xml version="1.0"?>
<AnyRoot>
  <Note EventName="skipped" RefreshTime="13:00"/>
  <Event Type="t" EventName="n" Grade="80" Code="[&amp;BNABAAA=]" RefreshTime="13:00"
         Region="r" Rockmine="k" Equipment="e" Package="p" PosImage="i.jpg" AttackText="a"
         AttackUrl="null" BossImage="b.jpg" Duration="15">content is ignored<Event EventName="nested"/></Event>
  <Event/>
</AnyRoot>
<!-- trailing comment -->)");
    ASSERT_TRUE(timetable.LoadTimetable());
    ASSERT_EQ(timetable.AllEvents().size(), 2u);
    const EventRecord expected{L"t", L"n", L"80",    L"[&BNABAAA=]", L"13:00", L"r",     L"k",
                               L"e", L"p", L"i.jpg", L"a",           L"null",  L"b.jpg", L"15"};
    EXPECT_EQ(timetable.AllEvents()[0], expected);
    EXPECT_EQ(timetable.AllEvents()[1], EventRecord{});
}

TEST_F(TimetableFixture, AMissingCopyLeavesTheListsAndAMalformedOneEmptiesThem)
{
    WriteEvents({{"A", "13:00"}});
    ASSERT_TRUE(timetable.LoadTimetable());
    std::filesystem::remove(folder / "gwxml2.xml");
    EXPECT_FALSE(timetable.LoadTimetable());
    EXPECT_EQ(timetable.ShownEvents().size(), 1u);

    for (const char* bad : {"<Events><Event EventName=\"A\" RefreshTime=\"13:00\"/>", // unclosed
                            "", "not xml at all", "<Events/>"}) {
        WriteEvents({{"A", "13:00"}});
        ASSERT_TRUE(timetable.LoadTimetable());
        WriteCopy(bad);
        EXPECT_TRUE(timetable.LoadTimetable()) << bad;
        EXPECT_TRUE(timetable.AllEvents().empty()) << bad;
        EXPECT_TRUE(timetable.ShownEvents().empty()) << bad;
        EXPECT_TRUE(timetable.EventNames().empty()) << bad;
    }
}

// 世界头目 ("world boss") and 时间 in the encodings a timetable may come in.
const std::wstring kBoss = L"\u4E16\u754C\u5934\u76EE";
const std::string kBossGbk = "\xCA\xC0\xBD\xE7\xCD\xB7\xC4\xBF";
const std::string kBossUtf8 = "\xE4\xB8\x96\xE7\x95\x8C\xE5\xA4\xB4\xE7\x9B\xAE";

TEST_F(TimetableFixture, AGbkFileWithItsDeclarationLoads)
{
    WriteCopy("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Events><Event EventName=\"" + kBossGbk +
              "\" Region=\"" + kBossGbk + "\" RefreshTime=\"13:00\"/></Events>");
    At(12, 0);
    ASSERT_TRUE(timetable.LoadTimetable());
    ASSERT_EQ(timetable.ShownEvents().size(), 1u);
    EXPECT_EQ(timetable.ShownEvents()[0].eventName, kBoss);
    EXPECT_EQ(timetable.ShownEvents()[0].region, kBoss);
}

TEST_F(TimetableFixture, AByteOrderMarkDecidesTheEncoding)
{
    // UTF-8 with a mark and a declaration that says otherwise: the mark wins.
    WriteCopy("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GBK\"?><E><Event EventName=\"" +
              kBossUtf8 + "\"/></E>");
    ASSERT_TRUE(timetable.LoadTimetable());
    ASSERT_EQ(timetable.AllEvents().size(), 1u);
    EXPECT_EQ(timetable.AllEvents()[0].eventName, kBoss);

    // UTF-16 little-endian with its mark.
    const std::u16string text = u"<E><Event EventName=\"\u4E16\u754C\u5934\u76EE\"/></E>";
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    WriteCopy(bytes);
    ASSERT_TRUE(timetable.LoadTimetable());
    ASSERT_EQ(timetable.AllEvents().size(), 1u);
    EXPECT_EQ(timetable.AllEvents()[0].eventName, kBoss);
}

TEST_F(TimetableFixture, UndecodableTextGivesNoEvents)
{
    for (const std::string xml :
         {"<?xml version=\"1.0\" encoding=\"no-such-set\"?><E><Event EventName=\"A\"/></E>",
          // a lead byte of GBK followed by the end of the attribute
          "<?xml version=\"1.0\" encoding=\"GBK\"?><E><Event EventName=\"\x81\"/></E>\xCA"}) {
        WriteCopy(xml);
        EXPECT_TRUE(timetable.LoadTimetable());
        EXPECT_TRUE(timetable.AllEvents().empty()) << xml;
    }
}

TEST(TimetableDeclaration, NamesTheEncodingOfTheDeclarationOnly)
{
    EXPECT_EQ(DeclaredEncoding("<?xml version=\"1.0\" encoding=\"GBK\"?><a/>"), "GBK");
    EXPECT_EQ(DeclaredEncoding("<?xml version='1.0' encoding = 'gb2312' standalone='yes'?>"),
              "gb2312");
    EXPECT_EQ(DeclaredEncoding("<?xml version=\"1.0\"?><a encoding=\"GBK\"/>"), "");
    EXPECT_EQ(DeclaredEncoding("<a/><?xml version=\"1.0\" encoding=\"GBK\"?>"), "");
    EXPECT_EQ(DeclaredEncoding("<?xml encoding=\"GBK"), "");
}

TEST_F(TimetableFixture, AdvanceEventMovesOnlyThatEventToItsNextOccurrence)
{
    WriteEvents({{"A", "12:00"}, {"B", "12:30"}, {"A", "13:00"}, {"A", "14:00"}});
    At(11, 0);
    ASSERT_TRUE(timetable.LoadTimetable());
    ASSERT_EQ(Occurrences(timetable.ShownEvents()), (Texts{L"A@12:00", L"B@12:30"}));

    At(13, 30); // the clock was set forward
    std::wstring timeLabel = L"12:00";
    EXPECT_TRUE(timetable.AdvanceEvent(timeLabel, L"A"));
    EXPECT_EQ(timeLabel, L"14:00");
    EXPECT_EQ(Occurrences(timetable.ShownEvents()), (Texts{L"A@14:00", L"B@12:30"}));
    EXPECT_EQ(timetable.ShownEvents()[0].code, L"[&A14:00]");

    timeLabel = L"12:30";
    EXPECT_FALSE(timetable.AdvanceEvent(timeLabel, L"B"));
    EXPECT_EQ(timeLabel, L"12:30");
    EXPECT_EQ(Occurrences(timetable.ShownEvents()), (Texts{L"A@14:00", L"B@12:30"}));
}

} // namespace
