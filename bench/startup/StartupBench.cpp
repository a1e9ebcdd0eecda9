// Cold start under Wine: from CreateProcess to the first visible top-level window of the given
// class in the new process, for two programs in turn, several runs each; each window is closed,
// its process awaited and the system left to settle before the next start. Prints every run,
// both medians and their ratio. Beside each start it prints when the window's thread first
// answered a message after that: both programs paint their window before they reach their message
// loop, so the window has been painted by then.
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

// Wine stays busy for a while after a program ends: a bare window started right after the
// companion had closed took 120 ms, one started after a pause 40 ms. Each start waits this long
// so that none pays for the one before.
constexpr DWORD kSettleMs = 1500;

struct Start {
    double shown = -1;    // ms from the start to the window shown; negative on failure
    double answered = -1; // ms from the start to the window's first answer after that
};

Start TimeOneStart(const std::wstring& folder, const std::wstring& exe, const wchar_t* className)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::wstring commandLine = L"\"" + folder + L"\\" + exe + L"\"";
    const double started = MillisecondsNow();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process))
        return {};
    const UniqueHandle processHandle(process.hProcess);
    const UniqueHandle threadHandle(process.hThread);
    HWND found = nullptr;
    Start result;
    for (;;) {
        found = VisibleWindowOf(process.dwProcessId, className);
        const double ms = MillisecondsNow() - started;
        if (found) {
            result.shown = ms;
            break;
        }
        if (ms > 60000 || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
            break;
        Sleep(2);
    }
    if (found) {
        DWORD_PTR ignored = 0;
        if (SendMessageTimeoutW(found, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored))
            result.answered = MillisecondsNow() - started;
        PostMessageW(found, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    return result;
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
    std::vector<double> a, b, answeredA, answeredB;
    for (int run = 1; run <= runs; ++run) {
        Sleep(kSettleMs);
        const Start first = TimeOneStart(argv[2], argv[3], argv[4]);
        Sleep(kSettleMs);
        const Start second = TimeOneStart(argv[5], argv[6], argv[7]);
        if (first.shown < 0 || second.shown < 0) {
            std::fprintf(stderr, "run %d: a window did not appear\n", run);
            return 1;
        }
        if (first.answered < 0 || second.answered < 0) {
            std::fprintf(stderr, "run %d: a window did not answer\n", run);
            return 1;
        }
        std::printf("run %d: %ls %.0f ms (answers at %.0f), %ls %.0f ms (answers at %.0f)\n", run,
                    argv[3], first.shown, first.answered, argv[6], second.shown, second.answered);
        std::fflush(stdout);
        a.push_back(first.shown);
        b.push_back(second.shown);
        answeredA.push_back(first.answered);
        answeredB.push_back(second.answered);
    }
    const double medianA = Median(a), medianB = Median(b);
    std::printf("answering: %ls %.0f ms, %ls %.0f ms, ratio %.2f\n", argv[3], Median(answeredA),
                argv[6], Median(answeredB), Median(answeredA) / Median(answeredB));
    std::printf("median: %ls %.0f ms, %ls %.0f ms, ratio %.2f\n", argv[3], medianA, argv[6],
                medianB, medianA / medianB);
    return 0;
}
