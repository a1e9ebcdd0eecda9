// The kit at the display scales players use: the prefix's display density is set to 96, 144 and
// 192 dots per inch and a fresh process (the density is read when a process starts) shows a kit
// window and reports what it measured.

#include "DisplayDensity.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

using Report = std::map<std::string, std::vector<long>>;

// Runs the probe and reads its report; empty when it failed.
Report RunProbe(const std::wstring& reportPath)
{
    std::wstring command =
        L"\"" + ProgramFolder() + L"uikit_dpi_probe.exe\" \"" + reportPath + L"\"";
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return {};
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(process.hProcess, 1);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!ended || code != 0)
        return {};
    Report report;
    std::ifstream in(reportPath.c_str());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        long number;
        while (words >> number)
            report[key].push_back(number);
    }
    return report;
}

bool Near(long actual, double expected)
{
    return std::fabs(static_cast<double>(actual) - expected) <= 1.0;
}

} // namespace

TEST(DisplayScale, WindowControlsAndTextScaleWithTheDisplayDensity)
{
    TempFolder temp;
    const RECT button = {101, 61, 181, 91}; // the probe layout's button, in layout units
    long inkAt96 = 0;
    for (int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        const double scale = dpi / 96.0;
        Report report;
        {
            DisplayDensity density(static_cast<DWORD>(dpi));
            ASSERT_TRUE(density.IsSet());
            report = RunProbe(temp / (L"report" + std::to_wstring(dpi) + L".txt"));
        }
        ASSERT_FALSE(report.empty()) << "the probe did not run";
        ASSERT_EQ(1u, report["dpi"].size());
        EXPECT_EQ(dpi, report["dpi"][0]);

        // The window is its layout size at the scale (300 x 200 layout units).
        ASSERT_EQ(2u, report["window"].size());
        EXPECT_TRUE(Near(report["window"][0], 300 * scale)) << report["window"][0];
        EXPECT_TRUE(Near(report["window"][1], 200 * scale)) << report["window"][1];

        // Code still reads the layout's numbers.
        EXPECT_EQ((std::vector<long>{button.left, button.top, button.right, button.bottom}),
                  report["layoutpos"]);

        // A screen reader sees the button where it is drawn.
        const std::vector<long>& bounds = report["bounds"];
        ASSERT_EQ(4u, bounds.size());
        EXPECT_TRUE(Near(bounds[0], button.left * scale)) << bounds[0];
        EXPECT_TRUE(Near(bounds[1], button.top * scale)) << bounds[1];
        EXPECT_TRUE(Near(bounds[2], button.right * scale)) << bounds[2];
        EXPECT_TRUE(Near(bounds[3], button.bottom * scale)) << bounds[3];

        // A click at its scaled centre reaches it.
        EXPECT_EQ(std::vector<long>{1}, report["clicked"]);

        // The label's text is drawn at the scaled font height (a square glyph: its ink height
        // grows with the font, give or take the rounding of hinting).
        const std::vector<long>& ink = report["ink"];
        ASSERT_EQ(2u, ink.size()) << "no text drawn";
        const long inkHeight = ink[1] - ink[0] + 1;
        EXPECT_LT(ink[1], std::lround(40 * scale)); // inside the label
        if (dpi == 96)
            inkAt96 = inkHeight;
        else
            EXPECT_LE(std::fabs(inkHeight - inkAt96 * scale), 2.0)
                << inkHeight << " against " << inkAt96;
    }
}
