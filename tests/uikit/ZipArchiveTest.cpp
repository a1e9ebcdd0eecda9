/*
 * Checks ZipArchive against archives that MakeZip builds from name and content pairs. Each test
 * opens the bytes and then reads entries by name. The damage tests alter bytes between MakeZip and
 * Open, so they depend on where the zip format puts its data and size fields. Bytes that are no
 * complete archive must fail at Open, while a wrong checksum or size must fail only when the entry
 * is read.
 */
#include "ZipArchive.h"
#include "ZipFixture.h"

#include <gtest/gtest.h>

namespace {

// Offset of the first central directory record ("PK\1\2") in an archive.
std::size_t CentralRecord(const std::string& zip)
{
    // Gives npos when the signature does not occur, which callers must check before they add a
    // field offset.
    return zip.find(std::string("PK\x01\x02", 4));
}

// Overwrites four bytes in place, lowest byte first as zip stores its numbers: 150 becomes 96 00
// 00 00 in hex. The string must already reach at least to `at` + 3.
void Put32(std::string& bytes, std::size_t at, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

TEST(ZipArchive, ReadsStoredAndDeflatedEntriesByName)
{
    // 5000 equal bytes deflate to a small fraction of their size, so reading them back has to
    // produce far more than the archive holds.
    const std::string big(5000, 'x');
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(MakeZip({{"skin.xml", "<Window/>", true},
                                      {"images/Close.png", big, false},
                                      {"中文/图片.png", "cn", false}})));
    std::string content;
    EXPECT_TRUE(archive.Read("skin.xml", content));
    EXPECT_EQ("<Window/>", content);
    EXPECT_TRUE(archive.Read("images/Close.png", content));
    EXPECT_EQ(big, content);
    EXPECT_TRUE(archive.Read("中文/图片.png", content));
    EXPECT_EQ("cn", content);
}

TEST(ZipArchive, MatchesNamesLikeTheFileSystemDoes)
{
    ZipArchive archive;
    ASSERT_TRUE(archive.Open(MakeZip({{"images/Close.png", "png"}})));
    // Letter case, the slash direction and a leading "./" or "/" make no difference, but the whole
    // path must match: neither the bare file name nor a shortened one is found.
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"images/Close.png", true},
        {"IMAGES\\close.PNG", true},
        {"./images/close.png", true},
        {"/images/close.png", true},
        {"close.png", false},
        {"images/close.pn", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::string content;
        EXPECT_EQ(c.found, archive.Read(c.name, content)) << c.name;
        EXPECT_EQ(c.found, archive.Contains(c.name)) << c.name;
    }
}

TEST(ZipArchive, ListsFilesButNotFolders)
{
    ZipArchive archive;
    // An entry whose name ends in a slash stands for a folder and is left out; the files keep
    // their order from the archive.
    ASSERT_TRUE(archive.Open(MakeZip({{"folder/", ""}, {"folder/a.xml", "a"}, {"b.png", "b"}})));
    EXPECT_EQ((std::vector<std::string>{"folder/a.xml", "b.png"}), archive.Names());
}

TEST(ZipArchive, RefusesWhatIsNotAnArchive)
{
    const std::string good = MakeZip({{"a.xml", "content"}});
    // The end record of a zip without a comment takes 22 bytes, so cutting off 10 leaves it
    // incomplete even though all the entry data is still there.
    for (const std::string& bytes :
         {std::string(), std::string("not a zip at all"), good.substr(0, good.size() / 2),
          good.substr(0, good.size() - 10)}) {
        ZipArchive archive;
        EXPECT_FALSE(archive.Open(bytes));
        EXPECT_FALSE(archive.IsOpen());
        std::string content;
        EXPECT_FALSE(archive.Read("a.xml", content));
    }
}

TEST(ZipArchive, RefusesDamagedEntryData)
{
    // Storing without compression keeps the content readable in the archive, so the search for
    // "aaaa" lands on its first byte; the entry's name has no such run.
    std::string zip = MakeZip({{"a.txt", std::string(200, 'a') + "tail", true}});
    // Stored data follows the local header; change one byte of it so that the CRC no longer fits.
    const std::size_t data = zip.find("aaaa");
    ASSERT_NE(std::string::npos, data);
    zip[data + 10] = 'b';
    ZipArchive archive;
    // The directory is intact, so Open succeeds; the damage shows only when Read checks the
    // content, and the output must then stay empty.
    ASSERT_TRUE(archive.Open(zip));
    std::string content;
    EXPECT_FALSE(archive.Read("a.txt", content));
    EXPECT_TRUE(content.empty());
}

TEST(ZipArchive, RefusesEntriesWhoseRecordedSizeLies)
{
    const std::string original = MakeZip({{"a.txt", std::string(100, 'a'), false}});
    const std::size_t central = CentralRecord(original);
    ASSERT_NE(std::string::npos, central);
    // The uncompressed size lives at offset 24 of a central directory record.
    for (unsigned claimed : {50u, 150u, 0x7FFFFFFFu}) {
        // Each claim is written into a fresh copy. The true size is 100, so 50 is too small, 150
        // asks for more than the data yields, and 0x7FFFFFFF is far beyond it.
        std::string zip = original;
        Put32(zip, central + 24, claimed);
        ZipArchive archive;
        ASSERT_TRUE(archive.Open(zip));
        std::string content;
        EXPECT_FALSE(archive.Read("a.txt", content)) << claimed;
    }
}

TEST(ZipArchive, MovesWithItsEntries)
{
    ZipArchive first;
    ASSERT_TRUE(first.Open(MakeZip({{"a.xml", "moved"}})));
    // Everything after the move goes through `second`, which must have taken over both the entry
    // list and the bytes it refers to.
    ZipArchive second = std::move(first);
    std::string content;
    EXPECT_TRUE(second.Read("a.xml", content));
    EXPECT_EQ("moved", content);
}
