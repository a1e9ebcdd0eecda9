/*
 * Compares the whole text that DeleteBatText makes for a folder and a choice of form, with no
 * files involved. The folder must end in a backslash, as the names are joined straight to it.
 */
#include "DeleteBat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The one-second wait runs the system's program by its full path; Wine's interpreter, which has
// no such file, has the bare command built in.
const std::wstring kWait = L"if exist \"%SystemRoot%\\System32\\choice.exe\" "
                           L"(\"%SystemRoot%\\System32\\choice.exe\" /t 1 /d y >nul) "
                           L"else (choice /t 1 /d y >nul)\r\n";

} // namespace

TEST(DeleteBatText, ReplacingFormSwapsTheUpdaterThenStartsTheProgram)
{
    // Windows refuses to delete a running program, so the batch goes back to :try, waiting a
    // second each round, until Updater.exe is gone; only then is its name free for the rename.
    EXPECT_EQ(DeleteBatText(L"C:\\Games\\Orvane\\", true),
              L":try\r\n" + kWait +
                  L"del \"C:\\Games\\Orvane\\Updater.exe\"\r\n"
                  L"if exist \"C:\\Games\\Orvane\\Updater.exe\" goto :try\r\n"
                  L"rename Updater.exe.tmp Updater.exe\r\n"
                  L"start \"\" \"C:\\Games\\Orvane\\Orvane.exe\"\r\n"
                  L"del \"C:\\Games\\Orvane\\delete.bat\"\r\n");
}

TEST(DeleteBatText, PlainFormWaitsOnceThenStartsTheProgram)
{
    // The label stays in the plain form although nothing jumps to it.
    EXPECT_EQ(DeleteBatText(L"D:\\\u6fc0\u62182 Tavrin\\", false),
              L":try\r\n" + kWait +
                  L"start \"\" \"D:\\\u6fc0\u62182 Tavrin\\Orvane.exe\"\r\n"
                  L"del \"D:\\\u6fc0\u62182 Tavrin\\delete.bat\"\r\n");
}

TEST(DeleteBatText, PercentSignsAreDoubledAndOtherSpecialsStayQuoted)
{
    // A percent sign is expanded even inside quotes, so %PATH% would be replaced by the variable's
    // value; doubled, it stands for itself. The ampersand and the caret lose their meaning inside
    // quotes and stay as they are.
    EXPECT_EQ(DeleteBatText(L"C:\\100%PATH% & ^more!\\", true),
              L":try\r\n" + kWait +
                  L"del \"C:\\100%%PATH%% & ^more!\\Updater.exe\"\r\n"
                  L"if exist \"C:\\100%%PATH%% & ^more!\\Updater.exe\" goto :try\r\n"
                  L"rename Updater.exe.tmp Updater.exe\r\n"
                  L"start \"\" \"C:\\100%%PATH%% & ^more!\\Orvane.exe\"\r\n"
                  L"del \"C:\\100%%PATH%% & ^more!\\delete.bat\"\r\n");
}
