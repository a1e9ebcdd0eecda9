/*
 * Counts this process's open handles by fetching the handle table of the whole system and tallying
 * the entries that carry its own process id.
 */
#include "HandleCount.h"

#include <windows.h>

#include <vector>

namespace {

struct HandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handleValue;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG handleAttributes;
    ULONG reserved;
};

// The header of a variable-length reply: `count` entries really follow, though one is declared.
// The layout must match what the system writes.
struct HandleTable {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry entries[1];
};

using QuerySystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

} // namespace

long CountProcessHandles()
{
    auto query = reinterpret_cast<QuerySystemInformation>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation"));
    if (!query)
        return -1;
    std::vector<unsigned char> buffer(1 << 20);
    LONG status = 0;
    for (;;) {
        ULONG needed = 0;
        status = query(kSystemExtendedHandleInformation, buffer.data(),
                       static_cast<ULONG>(buffer.size()), &needed);
        if (status != kStatusInfoLengthMismatch)
            break;
        // Handles may be opened between two calls, so the reported size gets 64 KiB of slack. If
        // no larger size is reported, the buffer doubles, so each retry has more room.
        buffer.resize(needed > buffer.size() ? needed + 65536 : buffer.size() * 2);
    }
    // Negative status values are errors.
    if (status < 0)
        return -1;
    const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
    const ULONG_PTR self = GetCurrentProcessId();
    long count = 0;
    for (ULONG_PTR i = 0; i < table->count; ++i)
        if (table->entries[i].processId == self)
            ++count;
    return count;
}
