/*
 * Runs a table of names through IsSafeManifestName and compares each verdict with the one the row
 * expects.
 */
#include "ManifestName.h"

#include <gtest/gtest.h>

TEST(IsSafeManifestName, KeepsEveryNameInsideTheInstallation)
{
    // Dots are refused where they form a whole component or end one: "..data" and "a..b.dll" pass,
    // "...\evil.dll" and "evil.dll." do not. Device names count in either case and with an
    // extension or a blank after them, so "com1" and "COM1 .dll" fail, while the two digits of
    // "COM10.txt" make it an ordinary name.
    const struct {
        const wchar_t* name;
        bool safe;
    } cases[] = {
        {L"Orvane.exe", true},
        {L"skin\\OrvaneUI.ui", true},
        {L"user\\default\\config.ini", true},
        {L"..data", true},
        {L"a..b.dll", true},
        {L".hidden", true},
        {L"\u6fc0\u6218.txt", true},
        {L"console.dll", true},
        {L"COM10.txt", true},
        {L"", false},
        {L"..", false},
        {L".", false},
        {L"..\\evil.dll", false},
        {L"../evil.dll", false},
        {L"skin\\..\\..\\evil.dll", false},
        {L"skin\\.\\a.dll", false},
        {L".. \\evil.dll", false},
        {L"...\\evil.dll", false},
        {L"evil.dll.", false},
        {L"evil.dll ", false},
        {L"C:\\evil.dll", false},
        {L"C:evil.dll", false},
        {L"\\evil.dll", false},
        {L"/evil.dll", false},
        {L"data/sub/file.bin", false},
        {L"\\\\server\\share\\evil.dll", false},
        {L"\\\\?\\C:\\evil.dll", false},
        {L"skin\\\\a.dll", false},
        {L"skin\\", false},
        {L"Orvane.exe:payload", false},
        {L"Orvane.exe::$DATA", false},
        {L"CON", false},
        {L"nul.txt", false},
        {L"skin\\Aux.dll", false},
        {L"com1", false},
        {L"LPT9.log", false},
        {L"COM1 .dll", false},
        {L"com\u00b9", false},
        {L"CONOUT$", false},
        {L"a*.dll", false},
        {L"a?.dll", false},
        {L"a|b", false},
        {L"a<b", false},
        {L"a\"b", false},
        {L"line\nbreak", false},
        {L"tab\tname", false},
    };
    // EXPECT_EQ lets the loop go on after a wrong row, and PrintToString keeps line breaks and
    // tabs readable in the message.
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeManifestName(c.name), c.safe)
            << testing::PrintToString(std::wstring(c.name));
}
