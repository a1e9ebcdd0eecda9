#pragma once

// Waiting in a test for something another thread or process does.

#include <windows.h>

#include <functional>

// Polls `condition` every `stepMs` while dispatching this thread's messages (its windows and a
// COM apartment must keep answering); true as soon as it holds, false after `timeoutMs`.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000, DWORD stepMs = 50);
