// What the companion trusts in its program folder: what it says about a folder that standard
// users may write.
#include "CompanionFixture.h"
#include "Files.h"
#include "FolderAccessList.h"

#include <windows.h>

namespace {

constexpr char kWritableRecord[] = "startup:program folder writable by standard users: ";

} // namespace

TEST_F(CompanionTest, AFolderStandardUsersMayWriteIsLoggedAtEachStartAndWarnedAboutOnce)
{
    ASSERT_TRUE(SetInstalledAccessList(install.Path(), kEveryoneModifies));
    const std::string record = kWritableRecord + Narrow(install.Path());

    ASSERT_TRUE(Start());
    SeenBox box = WaitForBox();
    ASSERT_NE(box.window, nullptr) << "no warning";
    EXPECT_EQ(box.header, L"Tavrin提示");
    EXPECT_NE(box.message.find(install.Path()), std::wstring::npos)
        << testing::PrintToString(box.message);
    EXPECT_FALSE(box.cancelShown);
    // The program goes on only once the player has seen it.
    EXPECT_TRUE(ProcessWindows(orvane.Id(), L"TavrinUIFram", false).empty());
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    ASSERT_NE(WaitForMainWindow(), nullptr);
    EXPECT_EQ(Setting(L"Startup", L"WritableFolderWarned"), install.Path());
    EXPECT_EQ(Count(LogRecords(), record), 1u);
    EXPECT_TRUE(ClosesCleanly());

    // The next start logs the folder again and asks nothing.
    ASSERT_TRUE(Start());
    ASSERT_NE(WaitForMainWindow(), nullptr);
    EXPECT_FALSE(ShowsABox(orvane.Id()));
    EXPECT_EQ(Count(LogRecords(), record), 2u);
    EXPECT_TRUE(ClosesCleanly());

    // A warning about another folder (the installation was moved) is not one about this folder.
    ASSERT_TRUE(WriteSetting(L"Startup", L"WritableFolderWarned", L"D:\\Games\\Orvane"));
    ASSERT_TRUE(Start());
    box = WaitForBox();
    ASSERT_NE(box.window, nullptr) << "no warning";
    ASSERT_TRUE(Answer(box, L"yesBtn"));
    ASSERT_NE(WaitForMainWindow(), nullptr);
    EXPECT_EQ(Setting(L"Startup", L"WritableFolderWarned"), install.Path());
    EXPECT_TRUE(ClosesCleanly());
}
