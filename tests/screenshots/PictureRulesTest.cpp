/*
 * Pins down the rules behind the screenshot manager that need no window: which files are listed,
 * how they sort by time, how labels are shortened, where tiles sit, the bytes of a dropped-files
 * block and which paths count as below the folder. Most tests walk a table of inputs and expected
 * results through one function. The expected values are written out by hand, so a changed rule
 * shows up as a difference here.
 */
#include "PictureRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The comparison is case-sensitive and covers the whole name: other capitals, a leading space or a
// further extension all leave the file listed.
TEST(ScanFilter, OnlyTheExactThumbnailCacheNameIsLeftOut)
{
    const struct {
        const wchar_t* name;
        bool listed;
    } cases[] = {
        {L"Thumbs.db", false},    {L"thumbs.DB", true},  {L"THUMBS.DB", true},
        {L"Thumbs.db.jpg", true}, {L"Thumbs.d", true},   {L"gw001.jpg", true},
        {L"notes.txt", true},     {L" Thumbs.db", true}, {L"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.listed, IsListedFile(c.name)) << std::wstring(c.name).size();
}

TEST(TimeOrder, TheTextOrdersLikeTheTime)
{
    // Padding with zeros is what makes text order equal time order: "2000-02" sorts before
    // "2000-10", whereas "2000-2" would sort after it. The pairs below cross such a step from one
    // digit to two in the seconds, the month and the hour.
    EXPECT_EQ(L"2013-09-05 21:07:03", TimeText(2013, 9, 5, 21, 7, 3));
    // Each pair is in time order; the texts must sort the same way.
    const std::vector<std::wstring> ascending = {
        TimeText(1999, 12, 31, 23, 59, 59), TimeText(2000, 1, 1, 0, 0, 0),
        TimeText(2000, 1, 1, 0, 0, 9),      TimeText(2000, 1, 1, 0, 0, 10),
        TimeText(2000, 2, 1, 0, 0, 0),      TimeText(2000, 10, 1, 0, 0, 0),
        TimeText(2000, 10, 1, 9, 0, 0),     TimeText(2000, 10, 1, 10, 0, 0),
    };
    for (size_t i = 1; i < ascending.size(); ++i)
        EXPECT_LT(ascending[i - 1], ascending[i]) << i;
}

TEST(TimeOrder, FilesWithTheSameSecondAreAllKept)
{
    // The time text is the key, so two files of the same second share one; the list must keep both
    // rather than drop the later arrival.
    PictureList pictures;
    pictures.emplace(TimeText(2020, 5, 1, 12, 0, 1), L"C:\\Quill\\b.jpg");
    pictures.emplace(TimeText(2020, 5, 1, 12, 0, 0), L"C:\\Quill\\c.jpg");
    pictures.emplace(TimeText(2020, 5, 1, 12, 0, 1), L"C:\\Quill\\a.jpg");
    ASSERT_EQ(3u, pictures.size());
    // The file added second has the earliest time and comes first. The order of the two files
    // sharing a second is not checked.
    EXPECT_EQ(L"C:\\Quill\\c.jpg", pictures.begin()->second);
}

// ASCII letters and digits count 1 and Chinese characters 2. Characters are kept while the running
// width stays below 23, and the three dots are added on top of that.
TEST(Labels, NamesNarrowerThan23AreKeptElseCutBeforeWidth23)
{
    const struct {
        std::wstring name;
        std::wstring shown;
    } cases[] = {
        {L"", L""},
        {L"1234567890123456789012", L"1234567890123456789012"},     // width 22
        {L"12345678901234567890123", L"1234567890123456789012..."}, // width 23
        {L"123456789012345678901234567", L"1234567890123456789012..."},
        // Twelve Chinese characters: width 24, the twelfth reaches 23.
        {L"激战二截图激战二截图激战", L"激战二截图激战二截图激..."},
        // Eleven: width 22, kept.
        {L"激战二截图激战二截图激", L"激战二截图激战二截图激"},
        // A wide character that jumps from 22 over 23: cut before it.
        {L"123456789012345678901激", L"123456789012345678901..."},
        // Width 20 and a wide one: 22, kept.
        {L"12345678901234567890激", L"12345678901234567890激"},
        // A space and other controls count 2, "~" (126) counts 1.
        {L"a b c d e f g h", L"a b c d e f g h"},
        {L"a b c d e f g h i", L"a b c d e f g h..."},
        {L"~~~~~~~~~~~~~~~~~~~~~~", L"~~~~~~~~~~~~~~~~~~~~~~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, ShortenLabel(c.name)) << c.name.size();
}

// The folder is taken off with or without its closing backslash, and the rest is then shortened as
// one text: "sub\" uses 4 of the width of 22, leaving room for 18 digits.
TEST(Labels, FilesInSubFoldersKeepTheirSubFolder)
{
    EXPECT_EQ(L"2013\\a.jpg",
              LabelText(L"C:\\Pictures\\Quill", L"C:\\Pictures\\Quill\\2013\\a.jpg"));
    EXPECT_EQ(L"a.jpg", LabelText(L"C:\\Pictures\\Quill\\", L"C:\\Pictures\\Quill\\a.jpg"));
    EXPECT_EQ(L"sub\\123456789012345678...",
              LabelText(L"D:\\Q", L"D:\\Q\\sub\\123456789012345678901234.jpg"));
}

TEST(Tiles, ThreeTilesOf222PixelsToARow)
{
    // Each position, counted from 1, moves both rectangles right by 222: labels start at 222 *
    // position - 185 and thumbnails at 222 * position - 210, so position 2 gives 259 and 234.
    const struct {
        int position;
        TileRect label;
        TileRect thumbnail;
    } cases[] = {
        {1, {37, 0, 187, 323}, {12, 10, 222, 150}},
        {2, {259, 0, 409, 323}, {234, 10, 444, 150}},
        {3, {481, 0, 631, 323}, {456, 10, 666, 150}},
    };
    for (const auto& c : cases) {
        const TileRect label = LabelRect(c.position), thumbnail = ThumbnailRect(c.position);
        EXPECT_EQ(c.label.left, label.left);
        EXPECT_EQ(c.label.right, label.right);
        EXPECT_EQ(c.label.bottom, label.bottom);
        EXPECT_EQ(c.thumbnail.left, thumbnail.left);
        EXPECT_EQ(c.thumbnail.top, thumbnail.top);
        EXPECT_EQ(c.thumbnail.right, thumbnail.right);
        EXPECT_EQ(c.thumbnail.bottom, thumbnail.bottom);
        EXPECT_EQ(kThumbnailWidth, thumbnail.right - thumbnail.left);
        EXPECT_EQ(kThumbnailHeight, thumbnail.bottom - thumbnail.top);
    }
}

namespace {

// Each character as two bytes, low byte first.
std::string Utf16(const std::u16string& text)
{
    // Built by shifting rather than by copying memory, so the result does not depend on the
    // machine's byte order. A character beyond the first plane is already two char16_t units and
    // gives four bytes.
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

} // namespace

TEST(DroppedFiles, HeaderWithWideNamesThenEachPathInUtf16ThenOneMoreZero)
{
    // "%" stays as it is; Korean and a character beyond the first plane have no place in the
    // Chinese code page.
    const std::string block =
        DroppedFilesBlock({L"C:\\a%b.jpg", L"C:\\\uD55C\uAE00.png", L"C:\\\U00020000"});
    // The header is 20 bytes: the offset of the names (0x14, its own size), 12 zero bytes for the
    // drop point and the non-client flag, and a 1 marking wide names. The lengths are passed
    // explicitly because a plain literal would end at its first zero byte. The last four zeros are
    // the end of the third path and the end of the list, two bytes each.
    const std::string expected =
        std::string("\x14\0\0\0", 4) + std::string(12, '\0') + std::string("\1\0\0\0", 4) +
        Utf16(u"C:\\a%b.jpg") + std::string(2, '\0') + Utf16(u"C:\\\uD55C\uAE00.png") +
        std::string(2, '\0') + Utf16(u"C:\\\U00020000") + std::string(4, '\0');
    EXPECT_EQ(expected, block);
}

TEST(DroppedFiles, AnEmptyListIsTheHeaderAndOneZero)
{
    const std::string block = DroppedFilesBlock({});
    EXPECT_EQ(std::string("\x14\0\0\0", 4) + std::string(12, '\0') + std::string("\1\0\0\0", 4) +
                  std::string(2, '\0'),
              block);
}

// The result names each folder on the way down and then the file itself, outermost first; an empty
// result means the path is refused.
TEST(Deleting, OnlyPathsBelowTheFolderStepByStep)
{
    using Steps = std::vector<std::wstring>;
    // Sharing leading characters is not enough: "C:\Quill" starts with "C:\Q" but has no backslash
    // after it. A ".." refuses the path wherever it stands, without being resolved first, and so
    // does an empty step from a doubled or closing backslash.
    const struct {
        const wchar_t* folder;
        const wchar_t* path;
        Steps steps;
    } cases[] = {
        {L"C:\\Q", L"C:\\Q\\a.jpg", {L"C:\\Q\\a.jpg"}},
        {L"C:\\Q\\", L"C:\\Q\\a.jpg", {L"C:\\Q\\a.jpg"}},
        {L"C:\\Q",
         L"C:\\Q\\2014\\b\\a.jpg",
         {L"C:\\Q\\2014", L"C:\\Q\\2014\\b", L"C:\\Q\\2014\\b\\a.jpg"}},
        // Not below: a neighbour sharing the start of the name, the folder itself, elsewhere.
        {L"C:\\Q", L"C:\\Quill\\a.jpg", {}},
        {L"C:\\Q", L"C:\\Q", {}},
        {L"C:\\Q", L"C:\\Q\\", {}},
        {L"C:\\Q", L"D:\\a.jpg", {}},
        {L"", L"\\a.jpg", {}},
        // Steps that climb or stand still, and empty ones.
        {L"C:\\Q", L"C:\\Q\\..\\a.jpg", {}},
        {L"C:\\Q", L"C:\\Q\\b\\..\\..\\a.jpg", {}},
        {L"C:\\Q", L"C:\\Q\\.\\a.jpg", {}},
        {L"C:\\Q", L"C:\\Q\\b\\\\a.jpg", {}},
        {L"C:\\Q", L"C:\\Q\\b\\", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.steps, PathsBelow(c.folder, c.path)) << std::wstring(c.path).size();
}
