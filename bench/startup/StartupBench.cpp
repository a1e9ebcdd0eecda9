// Cold start under Wine: from CreateProcess to the first visible top-level window of the given
// class in the new process, for three starts in turn each round: the companion, a bare window
// program and the companion again from a second installation whose server base the stand-in
// servers answer only after a delay; each window is closed, its process awaited and the system
// left to settle before the next start. Prints every run, the medians, their ratios, the
// companion's extra time over the bare window in both series and that extra in delays. Beside
// each start it prints when the window's thread first answered a message after that: both
// programs paint their window before they reach their message loop, so the window has been
// painted by then.
//
//   startup_bench RUNS DELAY_MS BARE_FOLDER BARE_EXE BARE_CLASS FOLDER EXE CLASS DELAYED_FOLDER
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

// One program's starts over the rounds.
struct Series {
    std::wstring folder;
    std::wstring exe;
    const wchar_t* className;
    const wchar_t* label;
    std::vector<double> shown, answered;
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 10) {
        std::fprintf(stderr, "usage: startup_bench RUNS DELAY_MS BARE_FOLDER BARE_EXE BARE_CLASS "
                             "FOLDER EXE CLASS DELAYED_FOLDER\n");
        return 2;
    }
    const int runs = _wtoi(argv[1]);
    const double delayMs = _wtof(argv[2]);
    Series bare{argv[3], argv[4], argv[5], L"bare window", {}, {}};
    Series companion{argv[6], argv[7], argv[8], L"companion", {}, {}};
    Series delayed{argv[9], argv[7], argv[8], L"companion, fetches delayed", {}, {}};
    Series* const order[] = {&companion, &bare, &delayed};
    for (int run = 1; run <= runs; ++run) {
        std::printf("run %d:", run);
        for (Series* series : order) {
            Sleep(kSettleMs);
            const Start start = TimeOneStart(series->folder, series->exe, series->className);
            if (start.shown < 0 || start.answered < 0) {
                std::fprintf(stderr, "\nrun %d: the %ls window did not %s\n", run, series->label,
                             start.shown < 0 ? "appear" : "answer");
                return 1;
            }
            std::printf(" %ls %.0f ms (answers at %.0f);", series->label, start.shown,
                        start.answered);
            series->shown.push_back(start.shown);
            series->answered.push_back(start.answered);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    const double bareShown = Median(bare.shown), bareAnswered = Median(bare.answered);
    for (const Series* series : {&companion, &delayed}) {
        const double shown = Median(series->shown), answered = Median(series->answered);
        std::printf("median: %ls %.0f ms (answers at %.0f), bare window %.0f ms (answers at %.0f), "
                    "ratio %.2f (answering %.2f)\n",
                    series->label, shown, answered, bareShown, bareAnswered, shown / bareShown,
                    answered / bareAnswered);
    }
    // The extra is what the companion adds to a bare window's start; the delayed series shows how
    // many of the delayed fetches the window still waits for one after another.
    const double extra = Median(companion.shown) - bareShown;
    const double extraDelayed = Median(delayed.shown) - bareShown;
    std::printf("extra over the bare window: %.0f ms undelayed (%.2f x %.0f ms), %.0f ms with "
                "each start-up file delayed by %.0f ms (%.2f x %.0f ms)\n",
                extra, extra / delayMs, delayMs, extraDelayed, delayMs, extraDelayed / delayMs,
                delayMs);
    std::printf("round trips the window waits for: %.2f (the delays' share of the extra: %.0f ms "
                "/ %.0f ms)\n",
                (extraDelayed - extra) / delayMs, extraDelayed - extra, delayMs);
    return 0;
}
