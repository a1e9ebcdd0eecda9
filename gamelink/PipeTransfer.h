#pragma once

#include <windows.h>

// Whole-record transfers on a pipe. The pipe is a byte stream: one read may return part of a
// record, so these keep going until all `length` bytes have moved. They give up, returning false,
// when the peer is gone, an operation fails, or `stop` (may be null) is signalled; an operation
// still in flight is then cancelled and its completion awaited, so the buffer is free on return.
// Work on overlapped and plain handles alike (on a plain handle each step simply blocks).
bool ReadWhole(HANDLE pipe, void* buffer, DWORD length, HANDLE stop);
bool WriteWhole(HANDLE pipe, const void* buffer, DWORD length, HANDLE stop);

// Bytes waiting to be read on `pipe`; false when the peek fails.
bool PeekWaitingBytes(HANDLE pipe, DWORD& waiting);
