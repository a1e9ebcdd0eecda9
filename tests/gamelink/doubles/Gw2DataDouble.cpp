// Gw2Data.dll for the tests: SetValue records each call's four switches.
#include <windows.h>

#include <array>
#include <mutex>
#include <vector>

namespace {
std::mutex lock;
std::vector<std::array<int, 4>> calls;
} // namespace

extern "C" int __cdecl SetValue(int guoti, int shiju, int qiuku, int ruyao)
{
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back({guoti, shiju, qiuku, ruyao});
    return 1;
}

// Copies up to `capacity` recorded calls, four values each, into `values`; returns the number of
// calls recorded so far.
extern "C" int __cdecl RecordedSetValueCalls(int* values, int capacity)
{
    std::lock_guard<std::mutex> guard(lock);
    for (int call = 0; call < capacity && call < static_cast<int>(calls.size()); ++call)
        for (int i = 0; i < 4; ++i)
            values[call * 4 + i] = calls[call][i];
    return static_cast<int>(calls.size());
}
