#include "GameCommand.h"

#include <gtest/gtest.h>

TEST(GameFolderFromCommand, TakesTheFolderBeforeTheGameExecutable)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"\"D:\\Games\\Gw2\\Gw2.exe\" %1", L"D:\\Games\\Gw2"},
        {L"\"C:\\Program Files\\Gw2\\Gw2.exe\" -autologin -bmp", L"C:\\Program Files\\Gw2"},
        {L"\"C:\\激战2\\Gw2.exe\"", L"C:\\激战2"},
        {L"\"D:\\Gw2.exe\"", L"D:"},
        // Unquoted: the drive letter stays.
        {L"D:\\Games\\Gw2\\Gw2.exe %1", L"D:\\Games\\Gw2"},
        // 2 characters or less: ignored.
        {L"", L""},
        {L"a", L""},
        {L"\"\"", L""},
        // Nothing before the name.
        {L"\"Gw2.exe\"", L""},
        {L"\"\\Gw2.exe\"", L""},
        {L"Gw2.exe", L"Gw2.exe"},
        // No game executable named: the value as it is (it will not pass the path check).
        {L"\"D:\\Other\\game.exe\"", L"\"D:\\Other\\game.exe\""},
        // The name is matched as written.
        {L"\"D:\\Gw2\\gw2.exe\"", L"\"D:\\Gw2\\gw2.exe\""},
    };
    for (const auto& [command, folder] : cases)
        EXPECT_EQ(GameFolderFromCommand(command), folder) << testing::PrintToString(command);
}
