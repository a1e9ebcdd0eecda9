/*
 * Pins down the rules behind the overlay and its detail window as plain functions and small state
 * objects, with no window or real clock involved. Rules with many edge cases run from tables,
 * where each row becomes a named test; the rest build a few event records or times inline. The
 * stateful parts, row reloads, muted rows and the clock offset, are driven through a sequence of
 * calls on one object, so the order of statements in those tests is part of what they check.
 */
#include "ClockOffset.h"
#include "OverlayRules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Builds a record with just the fields these tests read; the others keep their defaults. The code
// comes before the grade because more tests need to set it.
EventRecord Event(const wchar_t* name, const wchar_t* time, const wchar_t* code = L"",
                  const wchar_t* grade = L"80")
{
    EventRecord record;
    record.eventName = name;
    record.refreshTime = time;
    record.code = code;
    record.grade = grade;
    return record;
}

struct LinesCase {
    const char* what;
    std::string times;
    // The result has six lines whatever the input, so unused ones are expected as two spaces and
    // not as empty strings.
    std::array<std::string, 6> lines;
};

class DetailLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(DetailLines, TwoTimesPerLineWithOneOrTwoSpaces)
{
    EXPECT_EQ(DetailTimeLines(GetParam().times), GetParam().lines);
}

// Two five-character times are joined by one space, as in "13:00 16:00"; a line with a shorter or
// absent time gets two, as in "7:00  10:00" or "12:00  ". A time counts only once its && has been
// seen, and an empty item stops the reading, so "1:00&&&&2:00&&" yields 1:00 alone. Six lines of
// two hold twelve times, which drops 22:00 and 23:00 from the last row.
INSTANTIATE_TEST_SUITE_P(
    Table, DetailLines,
    ::testing::Values(
        LinesCase{"five times",
                  "0:00&&3:00&&6:00&&9:00&&12:00&&",
                  {"0:00  3:00", "6:00  9:00", "12:00  ", "  ", "  ", "  "}},
        LinesCase{"seven times fill four lines",
                  "1:00&&4:00&&7:00&&10:00&&13:00&&16:00&&19:00&&",
                  {"1:00  4:00", "7:00  10:00", "13:00 16:00", "19:00  ", "  ", "  "}},
        LinesCase{"no times", "", {"  ", "  ", "  ", "  ", "  ", "  "}},
        LinesCase{"an empty item ends the list",
                  "1:00&&&&2:00&&",
                  {"1:00  ", "  ", "  ", "  ", "  ", "  "}},
        LinesCase{"a last item without its separator is not shown",
                  "1:00&&2:00",
                  {"1:00  ", "  ", "  ", "  ", "  ", "  "}},
        LinesCase{"times after the twelfth are cut",
                  "10:00&&11:00&&12:00&&13:00&&14:00&&15:00&&16:00&&17:00&&18:00&&19:00&&20:"
                  "00&&21:00&&22:00&&23:00&&",
                  {"10:00 11:00", "12:00 13:00", "14:00 15:00", "16:00 17:00", "18:00 19:00",
                   "20:00 21:00"}}),
    [](const ::testing::TestParamInfo<LinesCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameterized test's name,
        // so the description is converted. Two descriptions that differ only in punctuation would
        // collide, and duplicate names are rejected.
        std::string name = info.param.what;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(DetailTimes, CollectsTheEventsTimesInFileOrderAndRewritesMidnight)
{
    // The list is deliberately not const: collecting also changes the matching records, turning
    // 24:00 into 0:00 in place. The record of the other event must stay as it was, and a name
    // without records gives an empty string.
    std::vector<EventRecord> all = {Event(L"龙", L"1:00"), Event(L"萨满", L"2:00"),
                                    Event(L"龙", L"24:00"), Event(L"龙", L"12:00")};
    EXPECT_EQ(CollectDetailTimes(all, L"龙"), L"1:00&&0:00&&12:00&&");
    EXPECT_EQ(all[2].refreshTime, L"0:00");
    EXPECT_EQ(all[1].refreshTime, L"2:00");
    EXPECT_EQ(CollectDetailTimes(all, L"巨兽"), L"");
}

TEST(DetailTimes, TheEventNameIsTheLabelBeforeItsFirstSpace)
{
    // A label without a space yields an empty name, not the whole label, and so does one that
    // starts with a space. Callers therefore have to pass the full row text, level included.
    EXPECT_EQ(EventNameOfLabel(L"晶化巨龙 lv:80"), L"晶化巨龙");
    EXPECT_EQ(EventNameOfLabel(L"晶化巨龙"), L"");
    EXPECT_EQ(EventNameOfLabel(L" lv:80"), L"");
    EXPECT_EQ(EventNameOfLabel(L"a b c"), L"a");
}

TEST(DetailPicture, IsNamedAfterTheEventAndNeverLeavesTheSkinArchive)
{
    // A name holding a slash, backslash or colon, or starting with two dots, falls back to the
    // placeholder picture, since it could otherwise be read as a path or address. A dot inside the
    // name is allowed, as 巨龙.v2 shows.
    const struct {
        const wchar_t* eventName;
        const wchar_t* picture;
    } cases[] = {
        {L"晶化巨龙", L"晶化巨龙.jpg"},       {L"暂无", L"暂无1.jpg"},
        {L"C:\\Windows\\boss", L"暂无1.jpg"}, {L"\\\\host\\share\\boss", L"暂无1.jpg"},
        {L"../../boss", L"暂无1.jpg"},        {L"..龙", L"暂无1.jpg"},
        {L"art/boss", L"暂无1.jpg"},          {L"http:boss", L"暂无1.jpg"},
        {L"巨龙.v2", L"巨龙.v2.jpg"},
    };
    // PrintToString is used because a narrow stream does not print a wide string as text.
    for (const auto& c : cases)
        EXPECT_EQ(DetailPictureName(c.eventName), c.picture) << testing::PrintToString(c.eventName);
}

TEST(GuideLink, OnlyWebAddressesAreOpened)
{
    const struct {
        const wchar_t* url;
        bool opened;
    } cases[] = {
        {L"http://wiki.example/boss", true},
        {L"https://wiki.example/boss?a=1", true},
        {L"HTTPS://wiki.example", true},
        {L"file:///C:/Windows/System32/cmd.exe", false},
        {L"file://host/share/x.exe", false},
        {L"\\\\host\\x", false},
        {L"javascript:alert(1)", false},
        {L"C:\\Windows\\System32\\cmd.exe", false},
        {L"cmd.exe", false},
        {L"null", false},
        {L"", false},
        {L"http:///etc/passwd", false},
        {L"http:\\\\host\\x", false},
        {L"ms-settings://x", false},
        {L" http://wiki.example", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebLink(c.url), c.opened) << testing::PrintToString(c.url);
}

// The detail window's size and its gap to the overlay at a display scale.
struct DetailSize {
    int width, height, gap;
};
// Every length doubles from one scale to the other, the gap included, so callers pass sizes that
// are already scaled.
constexpr DetailSize kAt100{320, 470, 5};
constexpr DetailSize kAt200{640, 940, 10};

struct PlacementCase {
    const char* what;
    ScreenRect workArea;
    ScreenRect overlay;
    DetailSize detail;
    ScreenPoint at;
};

class DetailPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(DetailPlacement, BesideTheOverlayInsideTheWorkArea)
{
    const PlacementCase& c = GetParam();
    const ScreenPoint at =
        DetailWindowPosition(c.workArea, c.overlay, c.detail.width, c.detail.height, c.detail.gap);
    EXPECT_EQ(at.x, c.at.x);
    EXPECT_EQ(at.y, c.at.y);
}

// Rectangles are left, top, right, bottom. The right side is tried first: 1595 + 5 + 320 = 1920
// just fits, while 1596 gives 1921 and sends the window left to 1346 - 5 - 320 = 1021. With 550
// pixels free on both sides and 650 needed, the tie goes right and x is pulled back to 1600 - 640
// = 960. The top is the overlay's plus the gap, then kept inside the work area. For an oversized
// window the top left limit wins, giving 0 and not 600 - 640 = -40.
INSTANTIATE_TEST_SUITE_P(
    Table, DetailPlacement,
    ::testing::Values(
        PlacementCase{"near the right edge to the left",
                      {0, 0, 1920, 1040},
                      {1450, 100, 1700, 530},
                      kAt100,
                      {1125, 105}},
        PlacementCase{"mid screen to the right",
                      {0, 0, 1600, 1000},
                      {675, 285, 925, 715},
                      kAt100,
                      {930, 290}},
        PlacementCase{"exactly fits on the right",
                      {0, 0, 1920, 1040},
                      {1345, 40, 1595, 470},
                      kAt100,
                      {1600, 45}},
        PlacementCase{"one pixel short on the right",
                      {0, 0, 1920, 1040},
                      {1346, 40, 1596, 470},
                      kAt100,
                      {1021, 45}},
        PlacementCase{"200 % near the right edge",
                      {0, 0, 1600, 1000},
                      {1090, 30, 1590, 890},
                      kAt200,
                      {440, 40}},
        PlacementCase{
            "200 % mid screen", {0, 0, 1600, 1000}, {200, 30, 700, 890}, kAt200, {710, 40}},
        PlacementCase{"room on neither side: the larger, kept on the screen",
                      {0, 0, 1600, 1000},
                      {550, 70, 1050, 930},
                      kAt200,
                      {960, 60}},
        PlacementCase{"below the work area's bottom: moved up",
                      {0, 0, 1600, 900},
                      {100, 600, 350, 1030},
                      kAt100,
                      {355, 430}},
        PlacementCase{"overlay partly off the left edge",
                      {0, 0, 1600, 1000},
                      {-200, -50, 50, 380},
                      kAt100,
                      {55, 0}},
        PlacementCase{"work area beside a task bar on the left",
                      {60, 0, 1600, 1000},
                      {100, 100, 350, 530},
                      kAt100,
                      {355, 105}},
        PlacementCase{"larger than the work area: top left kept",
                      {0, 0, 600, 400},
                      {100, 100, 350, 530},
                      kAt200,
                      {0, 0}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(RowReloads, AnUnchangedCopyIsNotReadAgainOnceEveryEventHasPassed)
{
    // The stamp's values are, in order, the write time, the size, the day and the month, as the
    // changes below vary them one at a time.
    const TimetableStamp evening{1000, 300, 14, 6};
    RowReloads reloads;
    EXPECT_TRUE(reloads.Due(evening)); // never read yet
    // The flag tells whether the reload found an event still ahead. While it is true the rows can
    // change without the file changing, so an equal stamp is not enough to skip the read.
    reloads.Reloaded(evening, true);
    EXPECT_TRUE(reloads.Due(evening)); // the next occurrence passing moves the rows
    reloads.Reloaded(evening, false);
    EXPECT_FALSE(reloads.Due(evening));

    const struct {
        const char* what;
        TimetableStamp now;
    } changes[] = {
        {"written again", {1001, 300, 14, 6}},
        {"another size", {1000, 301, 14, 6}},
        {"the next day", {1000, 300, 15, 6}},
        {"the same day of the next month", {1000, 300, 14, 7}},
    };
    // Asking does not record the stamp, so each change is compared with the evening one and not
    // with the change before it.
    for (const auto& change : changes)
        EXPECT_TRUE(reloads.Due(change.now)) << change.what;

    // A reload that finds something ahead makes the next request due whatever the stamp.
    reloads.Reloaded(changes[2].now, true);
    EXPECT_TRUE(reloads.Due(changes[2].now));
}

TEST(MutedRows, FollowTheNameAndLevelText)
{
    // Entries are counted, not merged: muting the same text twice takes two unmutes to undo. The
    // level is part of the key, so lv:70 is unaffected by lv:80.
    MutedRows muted;
    muted.Mute(L"龙 lv:80");
    muted.Mute(L"龙 lv:80");
    EXPECT_TRUE(muted.IsMuted(L"龙 lv:80"));
    EXPECT_FALSE(muted.IsMuted(L"龙 lv:70"));
    muted.Unmute(L"龙 lv:80"); // the first of two equal entries
    EXPECT_TRUE(muted.IsMuted(L"龙 lv:80"));
    muted.Unmute(L"龙 lv:80");
    EXPECT_FALSE(muted.IsMuted(L"龙 lv:80"));
    // Unmuting a row that was not muted must be harmless.
    muted.Unmute(L"萨满 lv:30");
}

TEST(CopiedCode, TakesTheLastShownEventWithTheCode)
{
    // The first and third events share a code, so the expected texts show that the later one wins.
    // A code that matches nothing leaves both texts empty.
    const std::vector<EventRecord> shown = {Event(L"龙", L"13:00", L"[&BNABAAA=]"),
                                            Event(L"萨满", L"2:20", L"[&BO4CAAA=]"),
                                            Event(L"魔像", L"8:30", L"[&BNABAAA=]")};
    const CopiedCode copied = CopyTextsFor(shown, L"[&BNABAAA=]");
    EXPECT_EQ(copied.clipboard, L"魔像[&BNABAAA=]刷新时间: 8:30 数据来源于30418激战2Tavrin");
    EXPECT_EQ(copied.balloon,
              L"8:30 魔像已刷新 传送点已经复制，请在游戏聊天窗口按CTRL+V粘贴并发送");
    const CopiedCode none = CopyTextsFor(shown, L"[&unknown]");
    EXPECT_EQ(none.clipboard, L"");
    EXPECT_EQ(none.balloon, L"");
}

TEST(CopiedCode, TheClipboardTakes127CharactersAndTheBalloon255)
{
    // 300 characters exceed both limits, so each cut is really exercised; text under the limit
    // comes back unchanged.
    const std::wstring longText(300, L'码');
    EXPECT_EQ(ClipboardCut(longText), std::wstring(127, L'码'));
    EXPECT_EQ(ClipboardCut(L"short"), L"short");
    EXPECT_EQ(BalloonCut(longText), std::wstring(255, L'码'));
}

TEST(Alarm, FlashImagesAlternate)
{
    // Odd counts show the second image and even counts the first.
    EXPECT_STREQ(FlashImage(1), L"gw倒计时报警2.png");
    EXPECT_STREQ(FlashImage(2), L"gw倒计时报警1.png");
    EXPECT_STREQ(FlashImage(20), L"gw倒计时报警1.png");
}

TEST(ClockOffset, CalendarMillisecondsRoundTrip)
{
    // The samples cover the epoch itself, a leap day in a century year that has one, the end of
    // 2100, which has none, and a time before 1970, whose negative count has to round downwards to
    // give the right day.
    for (const LocalTime& time :
         {LocalTime{1970, 1, 1, 0, 0, 0, 0}, LocalTime{2014, 3, 6, 1, 20, 5, 7},
          LocalTime{2000, 2, 29, 23, 59, 59, 999}, LocalTime{2100, 12, 31, 12, 0, 0, 1},
          LocalTime{1969, 12, 31, 23, 0, 0, 0}})
        EXPECT_EQ(LocalTimeOf(MillisecondsOf(time)), time) << time.year << "-" << time.month;
    // One day, one second and five milliseconds: 86400000 + 1000 + 5.
    EXPECT_EQ(MillisecondsOf({1970, 1, 2, 0, 0, 1, 5}), 86401005);
}

TEST(ClockOffset, ARefusedSetMeasuresTheOffsetAndASuccessfulOneClearsIt)
{
    NetworkClockOffset offset;
    const LocalTime local{2014, 3, 5, 23, 50, 0, 250};
    const LocalTime network{2014, 3, 6, 1, 20, 5, 250};
    const auto read = [&] { return local; };
    // The setter's false makes the function read the local clock and store network minus local:
    // from 23:50:00 to 1:20:05 the next day is 1 h 30 min 5 s, or 5405000 ms.
    EXPECT_FALSE(SetClockOrMeasureOffset(
        network, [](const LocalTime&) { return false; }, read, offset));
    EXPECT_EQ(offset.OffsetMs(), (90 * 60 + 5) * 1000);
    // Later local readings move on with the network's time, across midnight and month ends.
    EXPECT_EQ(offset.Apply({2014, 3, 31, 23, 0, 0, 0}), (LocalTime{2014, 4, 1, 0, 30, 5, 0}));

    std::vector<LocalTime> set;
    // The same offset object is reused on purpose, so that the zero below proves the earlier
    // measurement was cleared. Keeping it after a successful set would add the correction twice.
    EXPECT_TRUE(SetClockOrMeasureOffset(
        network,
        [&](const LocalTime& time) {
            set.push_back(time);
            return true;
        },
        read, offset));
    EXPECT_EQ(set, std::vector<LocalTime>{network});
    EXPECT_EQ(offset.OffsetMs(), 0);
    EXPECT_EQ(offset.Apply(local), local);
}

TEST(ClockOffset, ANetworkTimeBehindTheLocalClockGivesANegativeOffset)
{
    NetworkClockOffset offset;
    // The network time is the first argument and the local one the second; swapping them flips the
    // sign. Here 3:00 minus 17:00 gives minus 14 hours.
    offset.Measure({2014, 3, 5, 3, 0, 0, 0}, {2014, 3, 5, 17, 0, 0, 0});
    EXPECT_EQ(offset.OffsetMs(), -14LL * 3600 * 1000);
    EXPECT_EQ(offset.Apply({2014, 3, 5, 17, 30, 10, 0}), (LocalTime{2014, 3, 5, 3, 30, 10, 0}));
    // Going back 14 hours from 2:00 on 1 March crosses into February, which has 28 days in 2014.
    EXPECT_EQ(offset.Apply({2014, 3, 1, 2, 0, 0, 0}), (LocalTime{2014, 2, 28, 12, 0, 0, 0}));
}

} // namespace
