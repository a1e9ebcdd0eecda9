/*
 * Exercises the timetable download end to end against a local HTTP server and scratch folders: one
 * folder is served, the other stands in for the installation. A fetch writes the file to the user
 * folder first and then loads that copy, so the tests look at both the bytes on disk and the
 * events in memory, after success and after failure. The last test checks the texts shown for each
 * failure.
 */
#include "DevServer.h"
#include "Files.h"
#include "SystemClock.h"
#include "TempFolder.h"
#include "TimetableFetch.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// 世界头目 in GBK, as the content server may publish it.
const std::string kGbkTimetable =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Events>\r\n"
    "<Event EventName=\"\xCA\xC0\xBD\xE7\xCD\xB7\xC4\xBF\" "
    "Code=\"[&amp;BNABAAA=]\" RefreshTime=\"24:00\"/>\r\n</Events>\r\n";

class TimetableFetchTest : public ::testing::Test {
  protected:
    // The download runs first, as the argument, and its result decides whether the copy is loaded.
    TimetableFetch Fetch()
    {
        return LoadFetchedTimetable(timetable, DownloadTimetable(TimetableUrl(server.Url()),
                                                                 timetable.LocalCopy().wstring()));
    }

    void SetUp() override
    {
        ASSERT_TRUE(CreateDirectoryW((served / L"tools").c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(served / L"tools\\gwxml2.xml", kGbkTimetable));
        // The user folder has to exist beforehand, because the download does not create it.
        ASSERT_TRUE(CreateDirectoryW((install / L"user").c_str(), nullptr));
        ASSERT_TRUE(server.Started()) << server.Error();
    }

    // Declaration order matters: the server and the timetable are initialized from the folders
    // above them, and are destroyed before those folders.
    TempFolder served;
    TempFolder install;
    DevServer server{served.Path()};
    EventTimetable timetable{TimetableLocalCopy(install.Path()), ReadSystemLocalTime};
};

TEST_F(TimetableFetchTest, DownloadsIntoTheUserFolderAndLoadsTheCopy)
{
    EXPECT_EQ(TimetableUrl(L"http://content.example"), L"http://content.example/tools/gwxml2.xml");
    ASSERT_EQ(Fetch(), TimetableFetch::Loaded);
    EXPECT_EQ(ReadFileBytes(install / L"user\\gwxml2.xml"), kGbkTimetable);
    // A fatal check, since the next line indexes the first event.
    ASSERT_EQ(timetable.ShownEvents().size(), 1u);
    EXPECT_EQ(timetable.ShownEvents()[0].eventName, L"世界头目");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/tools/gwxml2.xml");
}

TEST_F(TimetableFetchTest, AFailedDownloadNeitherReadsNorChangesThePreviousCopy)
{
    ASSERT_EQ(Fetch(), TimetableFetch::Loaded);
    // The served file is replaced as well, so a fetch that ignored the 404 would show up as
    // changed bytes or a lost event.
    ASSERT_TRUE(server.SetFault("/tools/gwxml2.xml", R"("status": 404)"));
    ASSERT_TRUE(WriteFileBytes(served / L"tools\\gwxml2.xml", "<Events/>"));
    EXPECT_EQ(Fetch(), TimetableFetch::NetworkError);
    EXPECT_EQ(ReadFileBytes(install / L"user\\gwxml2.xml"), kGbkTimetable);
    EXPECT_EQ(timetable.ShownEvents().size(), 1u);
}

TEST_F(TimetableFetchTest, WithoutTheUserFolderTheDownloadFails)
{
    // RemoveDirectoryW removes only an empty folder, so this has to come before any fetch. The
    // missing target is then reported as a network error, not as a missing copy.
    ASSERT_TRUE(RemoveDirectoryW((install / L"user").c_str()));
    EXPECT_EQ(Fetch(), TimetableFetch::NetworkError);
    EXPECT_TRUE(timetable.AllEvents().empty());
}

TEST(TimetableFetchMessages, SayWhatFailed)
{
    const FetchFailureMessage network = MessageFor(TimetableFetch::NetworkError);
    EXPECT_EQ(network.title, L"错误");
    EXPECT_EQ(network.text, L"\n\t网络连接错误");
    const FetchFailureMessage missing = MessageFor(TimetableFetch::CopyMissing);
    EXPECT_EQ(missing.title, L"错误");
    EXPECT_EQ(missing.text, L"\n\txml数据文件不存在");
}

} // namespace
