// Times BuildLocalManifest over an installation folder: prints one line "ms <milliseconds>" per
// run, measured inside the program so that Wine's start-up does not count.
#include "MyFun.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: manifest_bench FOLDER [RUNS]\n");
        return 2;
    }
    std::wstring folder = argv[1];
    if (folder.back() != L'\\')
        folder += L'\\';
    const int runs = argc > 2 ? _wtoi(argv[2]) : 1;

    CMyFun fun;
    for (int i = 0; i < runs; ++i) {
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        if (!fun.BuildLocalManifest(folder)) {
            std::fprintf(stderr, "BuildLocalManifest failed\n");
            return 1;
        }
        QueryPerformanceCounter(&end);
        std::printf("ms %.1f\n", (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart);
        std::fflush(stdout);
    }
    return 0;
}
