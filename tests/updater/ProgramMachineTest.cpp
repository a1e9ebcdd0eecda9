/*
 * Feeds ProgramMachine with program heads built in memory and IsProgramFileName with plain names,
 * so no real program is needed. ProgramHead makes a minimal valid head; the failure cases cut or
 * damage such a head and expect nullopt.
 */
#include "ProgramMachine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The start of a program: the DOS header pointing at `offset`, the PE signature there, then the
// machine field.
std::string ProgramHead(std::uint32_t offset, std::uint16_t machine)
{
    // The 24 bytes hold the signature and the 20-byte file header, whose first field is the
    // machine.
    std::string head(offset + 24, '\0');
    head[0] = 'M';
    head[1] = 'Z';
    for (int i = 0; i < 4; ++i)
        head[0x3C + i] = static_cast<char>(offset >> (8 * i));
    // The length is given because the literal contains NULs, which would otherwise end it after
    // "PE".
    head.replace(offset, 4, std::string("PE\0\0", 4));
    head[offset + 4] = static_cast<char>(machine & 0xFF);
    head[offset + 5] = static_cast<char>(machine >> 8);
    return head;
}

TEST(ProgramMachine, ReadsTheMachineOfThePeHeader)
{
    EXPECT_EQ(ProgramMachine(ProgramHead(0x80, 0x8664)), std::optional<std::uint16_t>(0x8664));
    EXPECT_EQ(ProgramMachine(ProgramHead(0x80, 0x014C)), std::optional<std::uint16_t>(0x014C));
    EXPECT_EQ(ProgramMachine(ProgramHead(0x40, 0xAA64)), std::optional<std::uint16_t>(0xAA64));
}

TEST(ProgramMachine, AnythingElseHasNoMachine)
{
    // The machine field ends at 0x80 + 6, so even the longest cut, 0x85 bytes, lacks its second
    // byte.
    const std::string good = ProgramHead(0x80, 0x8664);
    // Every cut short of the machine field.
    for (std::size_t length = 0; length < 0x80 + 6; ++length)
        EXPECT_EQ(ProgramMachine(good.substr(0, length)), std::nullopt) << length;

    std::string noDos = good;
    noDos[1] = 'X';
    std::string noPe = good;
    noPe[0x81] = 'X';
    std::string farOff = good;
    farOff[0x3F] = '\x7F'; // the header would lie 2 GiB into the file
    // An offset of 0xFFFFFFFF plus 6 is 5 in 32 bits, so a bounds check that wraps would accept
    // it.
    std::string wrapping = good;
    for (int i = 0; i < 4; ++i)
        wrapping[0x3C + i] = '\xFF';
    for (const std::string& head : {noDos, noPe, farOff, wrapping, std::string("MZ")})
        EXPECT_EQ(ProgramMachine(head), std::nullopt);
}

TEST(IsProgramFileName, ExeAndDllInAnyCase)
{
    // The dot is required and the extension must end the whole name, so "exe" and "data\b.exe\c"
    // do not count as programs.
    const struct {
        const wchar_t* name;
        bool program;
    } cases[] = {
        {L"Orvane.exe", true},  {L"libLog_VC90.dll", true},
        {L"skin\\a.DLL", true}, {L"UPDATER.EXE", true},
        {L"Exe", false},        {L"a.exe.tmp", false},
        {L"readme.txt", false}, {L"exe", false},
        {L"a.ex", false},       {L"", false},
        {L"a.dl", false},       {L"data\\b.exe\\c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsProgramFileName(c.name), c.program) << testing::PrintToString(c.name);
}

} // namespace
