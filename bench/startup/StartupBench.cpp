// Cold start under Wine: from CreateProcess to the first visible top-level window of the given
// class in the new process, for two programs in turn, several runs each; each window is closed
// and its process awaited before the next start. Prints every run, both medians and their ratio.
//
//   startup_bench RUNS FOLDER_A EXE_A CLASS_A FOLDER_B EXE_B CLASS_B
#include "BenchSupport.h"
#include "Handles.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Milliseconds from the start to the window shown; negative on failure.
double TimeOneStart(const std::wstring& folder, const std::wstring& exe, const wchar_t* className)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"\"" + folder + L"\\" + exe + L"\"";
    const double started = MillisecondsNow();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process))
        return -1;
    const UniqueHandle processHandle(process.hProcess);
    const UniqueHandle threadHandle(process.hThread);
    HWND found = nullptr;
    double elapsed = -1;
    for (;;) {
        found = VisibleWindowOf(process.dwProcessId, className);
        const double ms = MillisecondsNow() - started;
        if (found) {
            elapsed = ms;
            break;
        }
        if (ms > 60000 || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
            break;
        Sleep(2);
    }
    if (found)
        PostMessageW(found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    return elapsed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 8) {
        std::fprintf(stderr,
                     "usage: startup_bench RUNS FOLDER_A EXE_A CLASS_A FOLDER_B EXE_B CLASS_B\n");
        return 2;
    }
    const int runs = _wtoi(argv[1]);
    std::vector<double> a, b;
    for (int run = 1; run <= runs; ++run) {
        const double first = TimeOneStart(argv[2], argv[3], argv[4]);
        const double second = TimeOneStart(argv[5], argv[6], argv[7]);
        if (first < 0 || second < 0) {
            std::fprintf(stderr, "run %d: a window did not appear\n", run);
            return 1;
        }
        std::printf("run %d: %ls %.0f ms, %ls %.0f ms\n", run, argv[3], first, argv[6], second);
        std::fflush(stdout);
        a.push_back(first);
        b.push_back(second);
    }
    const double medianA = Median(a), medianB = Median(b);
    std::printf("median: %ls %.0f ms, %ls %.0f ms, ratio %.2f\n", argv[3], medianA, argv[6],
                medianB, medianA / medianB);
    return 0;
}
