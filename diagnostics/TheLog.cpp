#include "Log.h"

#include "WorkerThread.h"

// Created before the entry point runs, so that the first instruction of WinMain may log.
Log* theLog = new Log();

namespace {

// Whatever escapes a worker ends up in the interface log, so that support sees which worker
// stopped and why.
void LogWorkerFailure(const std::string& worker, const std::string& what)
{
    std::wstring text = L"worker " + std::wstring(worker.begin(), worker.end()) + L" ended: ";
    // Exception texts are meant for developers; anything but ASCII is not worth a code page.
    for (const char c : what)
        text += static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'?';
    if (theLog)
        theLog->Write(LogInter, text + L"\n", true);
}

const bool kWorkerFailuresLogged = (SetWorkerFailureReporter(LogWorkerFailure), true);

} // namespace
